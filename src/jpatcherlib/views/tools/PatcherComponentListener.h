// What the editing component of a view reports about the pointer to its
// listeners (C++ only, for the program's own views; not in the plug-in
// table): the pointer coming over and leaving inlets, outlets, boxes and
// cords, cords being drawn, boxes moved and sized, and its own end. Each
// report goes to every listener, the last registered first; every default
// does nothing. The editing component registers the assistance, the layout
// and the probe listeners when it is made; a listener it made deletes
// itself in freeingPatcherComponent. Main thread.
#pragma once

class PatcherComponent;
class PatchlineComponent;

class PatcherComponentListener {
public:
    virtual ~PatcherComponentListener() = default;

    // The editing component is being destroyed (each listener once).
    virtual void freeingPatcherComponent(PatcherComponent *) {}
    // The pointer came over, or left, an outlet or an inlet of a box.
    virtual void mouseEnterOutletArea(PatcherComponent *) {}
    virtual void mouseExitOutletArea(PatcherComponent *) {}
    virtual void mouseEnterInletArea(PatcherComponent *) {}
    virtual void mouseExitInletArea(PatcherComponent *) {}
    // A new patch cord starts being dragged; the pending cord ends.
    virtual void mouseConnectBegin(PatcherComponent *) {}
    virtual void mouseConnectEnd(PatcherComponent *) {}
    // The pointer enters, leaves, moves over, presses and releases on a box.
    virtual void mouseEnterBox(PatcherComponent *) {}
    virtual void mouseExitBox(PatcherComponent *) {}
    virtual void mouseMoveOverBox(PatcherComponent *) {}
    virtual void mouseDownOverBox(PatcherComponent *) {}
    // Never reported: drags on a box come as moves and sizes.
    virtual void mouseDragOnBox(PatcherComponent *) {}
    virtual void mouseUpOverBox(PatcherComponent *) {}
    // The pointer came over, or left, a patch cord.
    virtual void mouseEnterLine(PatcherComponent *) {}
    virtual void mouseExitLine(PatcherComponent *) {}
    // Moving boxes begins (the scaling tool's drags too), takes one step,
    // ends.
    virtual void mouseDragBoxBegin(PatcherComponent *) {}
    virtual void mouseDraggedBox(PatcherComponent *) {}
    virtual void mouseDragBoxEnd(PatcherComponent *) {}
    // Sizing boxes begins, takes one step, ends.
    virtual void mouseSizeBoxBegin(PatcherComponent *) {}
    virtual void mouseSizedBox(PatcherComponent *) {}
    virtual void mouseSizeBoxEnd(PatcherComponent *) {}
    // The component of a patch cord is about to go.
    virtual void freeingLine(PatcherComponent *, PatchlineComponent *) {}
};
