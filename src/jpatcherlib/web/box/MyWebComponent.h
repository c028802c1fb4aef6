// The web view component: one for each patcher view that shows a web view
// box, held by the box's component in that view (which owns it) and listed
// by the box (which does not). It draws nothing itself: it carries the
// page's native view and keeps it over the part of the box that can be
// seen, shown only in a locked top view, for a box that is not hidden and
// for the address the box asked its views to show. It watches itself and
// its parents, so that moves, scrolls and resizes of the view re-place the
// page. Main thread. C++ only.
#pragma once

#include <memory>
#include <string>

#include <juce_gui_basics/juce_gui_basics.h>

#include "core/kernel/base/types.h"
#include "jpatcherlib/web/box/jweb_internal.h"
#include "jpatcherlib/web/native/webnative.h"

class MyWebComponent : public juce::Component, public juce::ComponentMovementWatcher {
public:
    // A component for the box in the view, made from the view's component
    // (its answer to "getcomponent"); the native view is made at once when
    // the view is in a window already.
    MyWebComponent(t_jweb *box, t_object *view, juce::Component *viewComponent);
    ~MyWebComponent() override;

    // The native view and its controller, when the view is in a window.
    void makeView();
    // The address to the page (nothing for null), scrolling as the box says;
    // a component whose page went with the helper makes a new one first.
    void navigate(t_symbol *address);
    void reload();
    void makeVisible();
    void makeInvisible();
    // The next (previous) match; a text other than the last one starts anew.
    void searchNext(const char *text);
    void searchPrev(const char *text);
    void copySelected();
    bool canCut() const { return false; }
    bool canCopy() const { return false; }
    bool canPaste() const { return false; }
    bool canSelectAll() const { return false; }
    void cut() {}
    void copy() {}
    void paste() {}
    void selectAll() {}
    t_object *getView() const { return view; }
    // The native view's scrolling as the box's "scrollbars" says.
    void applyScrollbars();
    // Records the box's autosize margins from this view's visible canvas.
    void recordMargins();
    // Places the native view over the visible part of the box.
    void boxScreenRectChanged();
    // Tears the native view and its controller down.
    void killItAll();

    bool hasNativeView() const { return native != nullptr; }
    // True when the component has a native view or its view is in a window
    // where one can be made.
    bool canShow() const;
    bool isNativeVisible() const { return native && native->isVisible(); }

    // The part of the component that can be seen: its bounds within every
    // parent's, less what later opaque siblings of it and of its parents
    // cover (with includeSiblings), in its own coordinates.
    static juce::RectangleList<int> visibleArea(juce::Component &c, bool includeSiblings);

    void paint(juce::Graphics &) override {}
    void componentMovedOrResized(bool wasMoved, bool wasResized) override;
    void componentPeerChanged() override;
    void componentVisibilityChanged() override;
    using juce::ComponentMovementWatcher::componentMovedOrResized;
    using juce::ComponentMovementWatcher::componentVisibilityChanged;

private:
    void createWebViewAndBundle();
    void attachTo(t_object *topview);

    t_jweb *box;
    t_object *view;
    t_object *attachedTopView = nullptr;   // the top view the box is a client of through this component
    void *nativeWindow = nullptr;          // the view's window when the native view was made
    bool hasLastSearch = false;
    std::string lastSearch;                // the text of the last search
    std::unique_ptr<WebNativeView> native;
    bool placing = false;                  // inside boxScreenRectChanged (autosize resizes the box)
};
