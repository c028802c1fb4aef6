// What a box component asks of the editing component that owns it
// (C++ only, for the program's own views; not in the plug-in table). The patcher
// editing component (editing/PatcherComponent.h) answers it, and so do the
// tests' stand-in owners. Main thread.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include "core/kernel/base/types.h"

class BoxComponent;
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
    // The colour that fills selected boxes (preference "box_selectioncolor").
    virtual juce::Colour getBoxSelectionColour() = 0;
};
