// The colour picker run over patch cords and boxes of a patcher view
// (C++ only, for the program's own views; not in the plug-in table): it starts
// from the first target's "color", sits beside the first target, and sets
// "color" of every target at each change as the user picks, all of one
// opening being one undoable edit of the patcher ("colorchange"). The
// view's "color" message runs it over the selected cords, then the
// selected boxes. Main thread.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "core/kernel/base/types.h"

class JColourSelector;
class PatcherComponent;
struct _atomarray;
struct _jpatchercontroller;

class PatcherColourPopup : public juce::ChangeListener {
public:
    // Runs one whole opening of the picker over the targets (object atoms of
    // cords and boxes of the editing component's patcher) and returns when it
    // closes. A first target without a readable "color" opens nothing.
    PatcherColourPopup(PatcherComponent *editor, long argc, t_atom *argv);
    ~PatcherColourPopup() override;

    // Every change of the picker colours all the targets.
    void changeListenerCallback(juce::ChangeBroadcaster *source) override;

private:
    struct _jpatchercontroller *controller = nullptr;
    char firstChange = 1;   // no change applied yet
    struct _atomarray *targets = nullptr;
    JColourSelector *picker = nullptr;   // while it is open
};

// The view's colour command: the picker over the editing component's
// selected cords, then its selected boxes; nothing without a selection.
void patchercolourpopup_run_selection(PatcherComponent *editor);
