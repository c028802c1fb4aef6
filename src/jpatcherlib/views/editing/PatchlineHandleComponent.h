// The handle at one end of the single selected patch cord of an editing
// view (C++ only, for the program's own views; not in the plug-in table).
// The editing component keeps two in its tools layer, one at the outlet end
// (point 0) and one at the inlet end, made through the patch-cord handle
// seam (`patchlinehandle_seam.h`); dragging one takes that end of the cord
// off its box. What a handle must answer the editing component is here: the
// cord component it follows, its side, and the box and port number of that
// end, which follow from the two. Main thread.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "jpatcherlib/patcher/cords/jpatchline.h"
#include "jpatcherlib/views/editing/PatchlineComponent.h"

class PatchlineHandleComponent : public juce::Component {
public:
    ~PatchlineHandleComponent() override = default;

    // Stops following the current cord component and follows line (null:
    // none, the cord went).
    virtual void moveHandleToPatchline(PatchlineComponent *line) = 0;
    // The cord component followed, or null.
    virtual PatchlineComponent *getLineComponent() const = 0;
    // Whether the handle lies at the outlet end (point 0).
    virtual bool getIsOnOutletSide() const = 0;
    // Re-places the handle on its cord.
    virtual void update() = 0;

    // The cord followed, or null.
    t_jpatchline *getLine() const
    {
        PatchlineComponent *c = getLineComponent();
        return c ? c->getPatchline() : nullptr;
    }
    // The box at the handle's end: the source box on the outlet side, the
    // destination box otherwise; null without a cord.
    t_jbox *getBox() const
    {
        t_jpatchline *l = getLine();
        return !l ? nullptr : getIsOnOutletSide() ? jpatchline_get_box1(l) : jpatchline_get_box2(l);
    }
    // The outlet number on the outlet side, else the inlet number; -1
    // without a cord.
    long getIndex() const
    {
        t_jpatchline *l = getLine();
        return !l ? -1 : getIsOnOutletSide() ? jpatchline_get_outletnum(l) : jpatchline_get_inletnum(l);
    }
};
