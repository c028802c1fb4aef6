// Nested event loops for modal windows, menus and the program's own waits
// (C++ only). The toolkit's own nested loops reuse one list of ready event
// sources at every level, so a loop nested in an event handler frees the
// list the outer level is still walking; these loops hand each ready source
// to the toolkit one by one and leave that list alone. Main thread only.
#pragma once

#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

// Dispatches the toolkit's events while keep_going answers true; false
// when the application was asked to quit meanwhile (the loop then ends),
// else true. Without a running toolkit it returns true at once.
bool modal_loop_run(const std::function<bool()> &keep_going);

// Shows a component modally and waits until it leaves its modal state; its
// exit code (0 when the application quit first, the component then no
// longer modal).
int modal_loop_runcomponent(juce::Component &component);

// Shows a modal dialog not yet visible (an alert, a file chooser, a text
// window) over a window (the front window of ours when null) and waits as
// modal_loop_runcomponent does: the dialog is that window's for the window
// manager and stays above every window, so that it never waits hidden
// behind another of the program's windows.
int modal_loop_rundialog(juce::Component &dialog, juce::Component *over = nullptr);

// Shows a popup menu and waits for it to close; the chosen item's id, 0 for
// none.
int modal_loop_showmenu(juce::PopupMenu &menu, const juce::PopupMenu::Options &options);
