// What the toolkit's menus, components and windows gain for the program
// (C++ only, for the program's own menus and windows; not in the plug-in
// table): the active-window lock, the search for a component that accepts
// a screen point, listeners of popup menus, and a modal component's way to
// swallow the click that ends it. The toolkit's classes
// stay as they are: each addition is kept beside them and called by the
// menu and window code that uses it. Main thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <set>

// ---- Desktop settings (process-wide).
// While locked, bringing a window to the front does not activate it or give
// it the keyboard focus, and a window's request for focus does nothing; the
// window object sets it. Unlocked at start.
bool desktop_getactivewindowlocked(void);
void desktop_setactivewindowlocked(bool locked);
// A popup menu that sees a click outside itself dismisses itself
// asynchronously, so the click does not reach what lies beneath: always true.
bool desktop_ignoreclickoutsidemenu(void);

// ---- Finding a component.
// The front-most desktop window showing the screen point and, in it, the
// deepest component under the point (by the components' own hit tests) that
// accept takes, else its nearest parent that accept takes; null when none
// does. Windows that let the mouse through (tooltips) are passed over.
juce::Component *findAcceptableComponentAt(juce::Point<int> screen,
                                           const std::function<bool(juce::Component &)> &accept);

// ---- Listeners of popup menus.
// Told what the pointer highlights in a menu, and asked about clicks outside.
class PopupMenuListener {
public:
    virtual ~PopupMenuListener() = default;
    // The highlighted item changed: its id, text and flags, or id 0, empty
    // text and false flags when none is highlighted.
    virtual void mouseOverMenuItem(const juce::PopupMenu &menu, const juce::String &text, int id, bool active,
                                   bool ticked, bool separator) = 0;
    // A click landed outside the modal menu: true keeps the menu open (also
    // through the release of that click). False by default.
    virtual bool mouseOutsideMenu(const juce::PopupMenu &menu);
};

// The listeners a popup menu has: each once, ordered by address. The menu
// keeps one beside it; its window calls the two events.
class PopupMenuListeners {
public:
    // Adds the listener (the caller's, which must outlive its membership);
    // null and a listener already there are ignored.
    void addPopupMenuListener(PopupMenuListener *listener);
    void removePopupMenuListener(PopupMenuListener *listener);
    int size() const { return (int)listeners.size(); }
    // Tells every listener, the last first.
    void highlightedItemChanged(const juce::PopupMenu &menu, int id, const juce::String &text, bool active,
                                bool ticked, bool separator) const;
    // Asks every listener, the last first: the answer of the one asked last
    // (the first in order); false without listeners, so the menu is dismissed.
    bool clickOutsideMenu(const juce::PopupMenu &menu) const;

private:
    std::set<PopupMenuListener *> listeners;
};

// ---- Leaving a modal state.
// Asks that the click that ends the component's modal state be dropped
// (typically set just before it leaves that state); false clears it.
void component_setignoremodalexitevent(juce::Component &modal, bool ignore);
bool component_getignoremodalexitevent(const juce::Component &modal);
// A mouse-down reached blocked while modal is modal: clears the request,
// calls modal's inputAttemptWhenModal, and answers whether the mouse-down is
// dropped (the request was made meanwhile, or blocked was deleted). Focus
// moves and file drops call inputAttemptWhenModal alone.
bool component_swallows_modal_exit_click(juce::Component &modal, juce::Component *blocked);
