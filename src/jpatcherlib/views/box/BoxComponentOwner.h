// What a box component asks of the editing component that owns it
// (C++ only, for the program's own views; not in the plug-in table). The patcher
// editing component (editing/PatcherComponent.h) answers it, and so do the
// tests' stand-in owners. Main thread.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "core/kernel/base/types.h"

class BoxComponent;
class BoxPictureCache;
class ZoomController;

class BoxComponentOwner {
public:
    virtual ~BoxComponentOwner() = default;
    // The patcher view object the owner shows (never null while it lives).
    virtual t_object *getPatcherView() = 0;
    // The view's zoom controller, which places the owner's box components.
    virtual ZoomController *getZoomController() = 0;
    // The box component whose text is being edited, or null.
    virtual BoxComponent *getCurrentEditBox() = 0;
    // Makes the box component (or null) the one whose text is edited.
    virtual void setCurrentEditBox(BoxComponent *) {}
    // The colour that fills selected boxes (preference "box_selectioncolor").
    virtual juce::Colour getBoxSelectionColour() = 0;
    // Whether the view is on screen: its window shown and not minimised.
    // An owner keeps this from its window's notices, so that box components
    // never ask the window system; the default asks through the editing
    // component.
    virtual bool isViewShowing()
    {
        juce::Component *c = getEditingComponent();
        return c && c->isShowing();
    }
    // A box component whose class hears of its moves and visibility is
    // watched (on) or no longer (off): the owner tells it when the view's
    // window moves, changes or shows or hides. The default tells nothing.
    virtual void watchBoxMovement(BoxComponent *, bool) {}
    // The pictures of frames and bodies the owner's box components share,
    // or null when each draws its own (the default).
    virtual BoxPictureCache *getBoxPictureCache() { return nullptr; }

    // ---- Events of a box component, offered to the owner first: each
    // answers whether the box's object is to receive the event; false means
    // the owner used it (or ignored it) for editing.
    // A press: hit and index name what was pressed (0 and 0: the owner
    // hit-tests); editOnRelease lets the release start text editing.
    virtual bool mouseDown(const juce::MouseEvent &e, BoxComponent *box, long hit, long index,
                           bool editOnRelease) = 0;
    virtual bool mouseDrag(const juce::MouseEvent &e, BoxComponent *box) = 0;
    virtual bool mouseUp(const juce::MouseEvent &e, BoxComponent *box) = 0;
    virtual bool mouseMove(const juce::MouseEvent &e, BoxComponent *box) = 0;
    virtual bool mouseEnter(const juce::MouseEvent &e, BoxComponent *box) = 0;
    virtual bool mouseExit(const juce::MouseEvent &e, BoxComponent *box) = 0;
    virtual bool mouseDoubleClick(const juce::MouseEvent &e, BoxComponent *box) = 0;
    virtual bool mouseWheelMove(const juce::MouseEvent &e, float dx, float dy, BoxComponent *box) = 0;
    virtual bool keyPressed(const juce::KeyPress &key, BoxComponent *box) = 0;
    virtual bool focusGained(juce::Component::FocusChangeType type, BoxComponent *box) = 0;
    // The component that takes the keyboard focus back from a box (Escape).
    virtual juce::Component *getEditingComponent() = 0;
};
