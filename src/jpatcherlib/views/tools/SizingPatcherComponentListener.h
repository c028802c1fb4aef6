// Grid snapping and layout bubbles of an editing view (C++ only, for the
// program's own views; not in the plug-in table): after every step of a
// move or a size in an unlocked view the boxes snap to the patcher's grid,
// as one group that keeps its arrangement, and the change shows in a bubble
// beside them, or in the clue window with "layoutbubbles" off. A move snaps
// with the view's "gridsnap", Command reversing it; a size snaps only with
// Command held, and only the edges its handle moves. Main thread.
#pragma once

#include "core/kernel/base/types.h"
#include "jpatcherlib/patcher/box/jbox.h"
#include "jpatcherlib/views/tools/PatcherComponentListener.h"

class MyBubbleMessageComponent;

class SizingPatcherComponentListener : public PatcherComponentListener {
public:
    // The edges snapBoxesToGrid snaps, and move mode (boxes only shift).
    enum EdgeFlags : long { SNAP_LEFT = 1, SNAP_TOP = 2, SNAP_RIGHT = 4, SNAP_BOTTOM = 8, SNAP_MOVE = 16 };
    // The edges the handle of a sizing mode moves.
    static long edgesForSizingMode(long mode);

    explicit SizingPatcherComponentListener(PatcherComponent *editor);
    ~SizingPatcherComponentListener() override;

    // Shifts (and grows) the n boxes by the offsets that snap the reference
    // box's edges of the flags to the grid, unless snapping is off (the
    // view's "gridsnap", reversed by Command) and not forced.
    static void snapBoxesToGrid(PatcherComponent *editor, long n, t_atom *boxes, t_jbox *reference, long flags,
                                bool forced);
    // The offset of a drag step changed so that the selected box under the
    // pointer lands where snapBoxesToGrid would put it after the step: the
    // boxes then go there at once rather than there and back. Unchanged when
    // moves do not snap or no selected box is under the pointer.
    static void snapDragOffset(PatcherComponent *editor, double &dx, double &dy);

    void mouseDragBoxBegin(PatcherComponent *) override;
    void mouseSizeBoxBegin(PatcherComponent *) override;
    void mouseDragBoxEnd(PatcherComponent *) override;
    void mouseSizeBoxEnd(PatcherComponent *) override;
    void mouseDraggedBox(PatcherComponent *) override;
    void mouseSizedBox(PatcherComponent *) override;
    void freeingPatcherComponent(PatcherComponent *) override;

    MyBubbleMessageComponent *getBubble() const { return bubble; }

private:
    void makeAssistanceComponent();
    void freeAssistanceComponent();
    void endGesture();
    // Points the bubble at the canvas rectangle grown by 10 screen pixels.
    void showAt(PatcherComponent *editor, const t_rect &canvas, const char *text);

    MyBubbleMessageComponent *bubble = nullptr;   // given up through deleteMe
    PatcherComponent *editor;
};
