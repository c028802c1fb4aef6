// Patch-cord creation in the editing component: the pending cord (a real
// cord of the patcher with one free end) from its start at a port through
// its bend points to the port it joins, taking the end of a selected cord
// by its handle to move or duplicate it, dragging a cord's inner segments,
// and the handles of the single selected cord. The pointer handling
// (PatcherComponent_mouse.cpp) calls in here; every change of the patcher
// goes through its edit controller as one undo step.
#include "jpatcherlib/views/editing/PatcherComponent.h"

#include <algorithm>

#include "core/kernel/base/post.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/patcher/box/jbox_io.h"
#include "jpatcherlib/patcher/edit/jpatchercontroller.h"
#include "jpatcherlib/patcher/access/jpatcher_accessors.h"
#include "jpatcherlib/patcher/access/jpatcher_query.h"
#include "jpatcherlib/patcher/access/jpatcher_traverse.h"
#include "jpatcherlib/patcher/cords/jpatchline_geometry.h"
#include "jpatcherlib/patcher/cords/jpatchline_paint.h"
#include "jpatcherlib/views/editing/patchlinehandle_seam.h"
#include "jpatcherlib/views/tools/PatcherComponentListener.h"

// Keeps at most one cord under construction in pendingCord: one of its boxes is set, the other is
// null, and its free end is a bend point, the last one for a cord from an outlet and the first for
// one from an inlet. Updating that point also searches for a port and leaves the answer in the
// hover state, which the next press or release reads to join or to add a bend. finishPendingLine
// hands a joined cord to the controller; abandonPendingLine then frees one that did not join and
// closes the transaction that handleDragConnection opened. While activeHandle is set, that handle
// outlives the rebuilding of the others.
ZUN_SEAM_DEFINE(patchlinehandle, t_patchlinehandle_seam, k_patchlinehandle_seam_slots)

namespace {

// Half the side of the square around the pointer in which a box is a
// target, in canvas units; clicks of a segmented cord must be on the box.
constexpr double k_targetReach = 24;
constexpr double k_segmentedTargetReach = 1;
// How far a bent cord's legs may lean and still be drawn level or plumb.
constexpr double k_segmentedStraightThreshold = 5.0;

t_jpatchercontroller *controller_of(t_jpatcher *p)
{
    return (t_jpatchercontroller *)jpatcher_get_controller(p);
}

t_atom object_atom(void *o)
{
    t_atom a;
    atom_setobj(&a, o);
    return a;
}

// The boxes whose patching rectangle meets the square of half side r around
// (x, y), in a new array the caller frees.
std::vector<t_atom> boxes_near(t_jpatcher *p, double x, double y, double r)
{
    long count = 0;
    t_atom *boxes = nullptr;
    if (jpatcher_getboxes(p, &count, &boxes) != 0 || !boxes)
        return {};
    // The rectangle is corner and size, so (100, 50) with r = 24 gives {76, 26, 48, 48}.
    t_rect square{x - r, y - r, 2 * r, 2 * r};
    jpatcher_rectintersectsboxrect(p, &square, gensym("patching_rect"), &count, boxes);
    // count is read after the filter has lowered it, so only the boxes that meet the square are
    // copied. The array is freed here and the vector owns its copies.
    std::vector<t_atom> near(boxes, boxes + count);
    sysmem_freeptr(boxes);
    return near;
}

// What a cord's move or duplicate keeps of the old cord: its bend points,
// colour and hidden flag.
struct CordLook {
    std::vector<double> midpoints;
    t_atom_float color[4] = {0, 0, 0, 1};
    // Stays false for a duplicate, which never calls look_of; the new cord then keeps the colour
    // and hidden flag it was created with.
    bool hasColor = false;
    long hidden = 0;
};

CordLook look_of(t_jpatchline *l)
{
    CordLook look;
    long ac = 0;
    t_atom *av = nullptr;
    // The list is flat, x then y for each bend, so two bends arrive as four atoms. A cord without
    // the list leaves midpoints empty.
    if (object_attr_getvalueof((t_object *)l, gensym("midpoints"), &ac, &av) == 0 && av) {
        for (long i = 0; i < ac; i++)
            look.midpoints.push_back(atom_getfloat(av + i));
        sysmem_freeptr(av);
    }
    t_jrgba c{};
    jpatchline_get_color(l, &c);
    look.color[0] = (t_atom_float)c.red;
    look.color[1] = (t_atom_float)c.green;
    look.color[2] = (t_atom_float)c.blue;
    look.color[3] = (t_atom_float)c.alpha;
    look.hasColor = true;
    look.hidden = jpatchline_get_hidden(l);
    return look;
}

} // namespace

// ---- The pending cord.

void PatcherComponent::startConnecting(t_jbox *box, long index, bool fromOutlet, const juce::MouseEvent &e)
{
    if (pendingCord) {
        bug("startConnecting: a cord is pending already");
        return;
    }
    // The arguments are the patcher, outlet box, outlet number, inlet box and inlet number.
    // Starting at outlet 2 of a box gives (patcher, box, 2, null, -1); starting at its inlet 2
    // gives (patcher, null, -1, box, 2).
    t_atom av[5];
    av[0] = object_atom(patcher);
    atom_setobj(av + (fromOutlet ? 1 : 3), box);
    atom_setlong(av + (fromOutlet ? 2 : 4), index);
    atom_setobj(av + (fromOutlet ? 3 : 1), nullptr);
    atom_setlong(av + (fromOutlet ? 4 : 2), -1);
    pendingCord = (t_jpatchline *)object_new_typed(gensym("nobox"), gensym("jpatchline"), 5, av);
    if (!pendingCord)
        return;
    pendingFromOutlet = fromOutlet;
    jpatchline_set_straightthresh(pendingCord, segmentedConnecting ? k_segmentedStraightThreshold : 0);
    notifyListeners(&PatcherComponentListener::mouseConnectBegin);
    // The insertion must come first: it creates the bend point that serves as the free end, and
    // the update only moves an existing point, then looks for a port near it.
    insertPendingLineEndpoint(e);
    updatePendingLineEndpoint(e);
    // When an end is being dragged, its handle passes to the new cord. Selecting that cord too
    // matters later, because setPatchlineHandleComponent drops a handle whose line is not
    // selected.
    if (activeHandle)
        if (PatchlineComponent *c = PatchlineComponentFromPatchline(pendingCord)) {
            activeHandle->moveHandleToPatchline(c);
            selectedLines.addToSelection(c);
        }
}

void PatcherComponent::insertPendingLineEndpoint(const juce::MouseEvent &e)
{
    if (!pendingCord) {
        bug("insertPendingLineEndpoint: no pending cord");
        return;
    }
    double x, y;
    canvasPointOf(e, x, y);
    // The previous free end stays behind as a fixed bend and the new point becomes the free end.
    // From an outlet, bends A, B pressed at C become A, C, C, and later moves shift only the last.
    jpatchline_insertsegment(pendingCord, pendingFromOutlet ? -1 : 0, x, y);
}

void PatcherComponent::updatePendingLineEndpoint(const juce::MouseEvent &e)
{
    if (!pendingCord) {
        bug("updatePendingLineEndpoint: no pending cord");
        return;
    }
    double x, y;
    canvasPointOf(e, x, y);
    jpatchline_setmidpoint(pendingCord, pendingFromOutlet ? -1 : 0, x, y);
    if (reconnecting)
        jpatchline_dostraighten(pendingCord, 1);
    // The search uses the pointer's own position, not the point as straightening may have left it.
    updateHighlightedInletOrOutlet(x, y);
}

// Narrows the boxes near the pointer in stages, then picks the nearest box and its nearest port.
// The result goes to updateMouseNearParameters, from which the press and finish handlers learn
// what to join.
void PatcherComponent::updateHighlightedInletOrOutlet(double x, double y)
{
    if (!pendingCord)
        return;
    t_jbox *box1 = jpatchline_get_box1(pendingCord), *box2 = jpatchline_get_box2(pendingCord);
    if (box1 && box2) {
        bug("updateHighlightedInletOrOutlet: the pending cord has both its ends");
        return;
    }
    // From an outlet the free end looks for inlets, from an inlet for outlets.
    bool toInlet = box1 != nullptr;
    t_jbox *fixed = toInlet ? box1 : box2;
    long fixedPort = toInlet ? jpatchline_get_outletnum(pendingCord) : jpatchline_get_inletnum(pendingCord);
    std::vector<t_atom> boxes =
        boxes_near(patcher, x, y, segmentedConnecting ? k_segmentedTargetReach : k_targetReach);
    long count = (long)boxes.size();
    t_jbox *found = nullptr;
    long port = -1;
    if (count > 0) {
        t_atom self = object_atom(fixed);
        // The cord's own box is taken out, so this search never offers a port of the box it starts
        // from.
        jpatcher_excludeboxes(patcher, 1, &self, &count, boxes.data());
        // With the background locked, only boxes whose "background" attribute is 0 remain
        // candidates.
        if (jpatcher_get_bglocked(patcher)) {
            t_atom foreground;
            atom_setlong(&foreground, 0);
            jpatcher_queryattr(patcher, gensym("background"), 0, 0, 1, &foreground, &count, boxes.data());
        }
        if (toInlet)
            jpatcher_inletcanconnect(patcher, fixed, fixedPort, &count, boxes.data());
        else
            jpatcher_outletcanconnect(patcher, fixed, fixedPort, &count, boxes.data());
        // The box is settled before the port: if the nearest box's nearest port does not fit, no
        // farther box is tried.
        t_jbox *nearest = nullptr;
        if (count > 0)
            jpatcher_nearestbox(patcher, view, x, y, count, boxes.data(), &nearest);
        if (nearest) {
            t_atom one = object_atom(nearest);
            if (toInlet)
                jpatcher_nearestinlet(patcher, view, x, y, 1, &one, &found, &port);
            else
                jpatcher_nearestoutlet(patcher, view, x, y, 1, &one, &found, &port);
            // The earlier filter judged whole boxes; this judges the exact pair of ports. The call
            // takes inlet box, outlet box, outlet number, inlet number, hence the swapped
            // arguments for the two directions.
            bool joins = found && port >= 0 &&
                         (toInlet ? jbox_outletcanconnecttoinlet(found, fixed, fixedPort, port)
                                  : jbox_outletcanconnecttoinlet(fixed, found, port, fixedPort)) != 0;
            if (!joins)
                found = nullptr;
        }
    }
    // A failed search must clear the hover state as well, or the next press would join the port
    // found before.
    if (BoxComponent *c = found ? boxComponentFromBox(found) : nullptr)
        updateMouseNearParameters(toInlet ? HITTEST_INLET : HITTEST_OUTLET, c, port);
    else
        updateMouseNearParameters(HITTEST_NOTHING, nullptr, 0);
}

void PatcherComponent::handlePressWithPendingLine(const juce::MouseEvent &e, bool onBox)
{
    if (!pendingCord)
        return;
    ToolkitModifiers mods = modifiersOf(e);
    if (!onBox && mods.keys.isAltDown()) {
        // The newest bend point goes; a cord with only its free end keeps it.
        long n = jpatchline_get_nummidpoints(pendingCord);
        // The free end is kept and its neighbour removed. With three points from an outlet the
        // free end is 2 and point 1 goes; from an inlet the free end is 0 and again point 1 goes.
        if (n > 1)
            jpatchline_removesegment(pendingCord, pendingFromOutlet ? n - 2 : 1);
        return;
    }
    if (onBox && mods.keys.isCommandDown()) {
        abandonPendingLine();
        return;
    }
    // Refreshes the hover state at the press itself, so the choice between joining and bending
    // does not rest on an earlier pointer position.
    updatePendingLineEndpoint(e);
    if ((hoverPlace == HITTEST_INLET || hoverPlace == HITTEST_OUTLET) && getMouseNearBox())
        finishPendingLine(e);
    else
        insertPendingLineEndpoint(e);
}

void PatcherComponent::finishPendingLine(const juce::MouseEvent &e)
{
    if (!pendingCord)
        return;
    BoxComponent *target = (hoverPlace == HITTEST_INLET || hoverPlace == HITTEST_OUTLET) ? getMouseNearBox() : nullptr;
    // Dropping a moved end on the port it came from counts as no join: the new cord is freed and
    // the transaction cancelled, which leaves the old cord as it was. A duplicate is exempt, since
    // reconnecting is false for it.
    bool backOnOrigin = reconnecting && activeHandle && target && target->getBox() == reconnectOriginBox &&
                        hoverIndex == reconnectOriginIndex;
    t_jbox *nextBox = nullptr;
    long nextPort = -1;
    bool nextFromOutlet = pendingFromOutlet;
    if (target && !backOnOrigin) {
        // Shift chains another cord from the same fixed port. Box and port are read now because
        // pendingCord no longer points to the cord once the join succeeds.
        if (modifiersOf(e).keys.isShiftDown()) {
            t_jbox *fixed = pendingFromOutlet ? jpatchline_get_box1(pendingCord) : jpatchline_get_box2(pendingCord);
            long port = pendingFromOutlet ? jpatchline_get_outletnum(pendingCord) : jpatchline_get_inletnum(pendingCord);
            if (fixed && port >= 0) {
                nextBox = fixed;
                nextPort = port;
            }
        }
        // The joined cord is selected only when no further cord follows it.
        if (!nextBox)
            if (PatchlineComponent *c = PatchlineComponentFromPatchline(pendingCord))
                selectedLines.addToSelection(c);
        jpatchline_removesegment(pendingCord, pendingFromOutlet ? -1 : 0);   // the free end goes
        // Zero means success and the patcher takes the cord over. On failure pendingCord stays
        // set, so abandonPendingLine below frees it.
        if (jpatchercontroller_completeconnection(controller_of(patcher), (t_object *)pendingCord,
                                                  (t_object *)target->getBox(), hoverIndex) == 0)
            pendingCord = nullptr;   // the patcher's cord now
    }
    // Must be read before abandonPendingLine, which clears pendingCord in either case. That call
    // notifies mouseConnectEnd itself for an unjoined cord, so listeners hear it once per cord.
    const bool connected = !pendingCord;
    abandonPendingLine();
    if (connected)
        notifyListeners(&PatcherComponentListener::mouseConnectEnd);
    if (nextBox) {
        startConnecting(nextBox, nextPort, nextFromOutlet, e);
        segmentedConnecting = true;
    }
}

void PatcherComponent::abandonPendingLine()
{
    // Tells failure from success further down: after a successful join pendingCord is already null
    // here, and the transaction is ended instead of cancelled.
    bool wasPending = pendingCord != nullptr;
    if (t_jpatchline *cord = pendingCord) {
        // Cleared before the free, so code reached from object_free or the listeners finds no
        // pointer to a dead cord.
        pendingCord = nullptr;
        object_free(cord);
        notifyListeners(&PatcherComponentListener::mouseConnectEnd);
    }
    if (transactionOpen) {
        t_jpatchercontroller *c = controller_of(patcher);
        // The controller knows this view only while the transaction closes; a duplicate's
        // transaction is ended even if its cord did not join.
        jpatchercontroller_setpatcherview(c, view);
        // A reconnection that did not connect brings the old cord back.
        if (wasPending && reconnecting)
            jpatchercontroller_canceltransaction(c);
        else
            jpatchercontroller_endtransaction(c);
        jpatchercontroller_setpatcherview(c, nullptr);
        transactionOpen = false;
        reconnecting = false;
    }
}

void PatcherComponent::patcherviewnotify_activate(long flag)
{
    if (!flag && pendingCord)
        abandonPendingLine();
}

// ---- Segments and cord ends.

void PatcherComponent::handleDragPatchline(const juce::MouseEvent &e)
{
    if (!draggedSegment)
        return;
    setMovingOrSizing(true);
    double x, y, lastx, lasty;
    canvasPointOf(e, x, y);
    // The last point is kept in world coordinates and converted anew on each event, so the
    // difference is in canvas units: from (100, 40) to (103, 38) moves the segment by 3, -2.
    worldToCanvas(lastMousePoint.x, lastMousePoint.y, lastx, lasty);
    t_atom cord = object_atom(draggedSegment->getPatchline());
    jpatchercontroller_movesegment(controller_of(patcher), &cord, firstSegmentStep, segmentIndex, x - lastx,
                                   y - lasty);
    // Only the first step of a drag is passed as the first; the controller is told that later ones
    // continue it.
    firstSegmentStep = false;
    lastMousePoint = worldPointOf(e);
}

void PatcherComponent::handleDragConnection(const juce::MouseEvent &e)
{
    if (reconnecting || !activeHandle)
        return;
    PatchlineComponent *line = getMouseNearLine();
    if (!line) {
        bug("handleDragConnection: the pointer is over no cord");
        return;
    }
    bool duplicate = modifiersOf(e).keys.isAltDown();
    reconnecting = !duplicate;
    segmentedConnecting = false;
    t_jpatchercontroller *c = controller_of(patcher);
    // Opened before the old cord is removed, so removal and new connection form one undo step, or
    // are cancelled together.
    if (!transactionOpen) {
        jpatchercontroller_begintransaction_localized(c, gensym(duplicate ? "dupconnection" : "moveconnection"));
        transactionOpen = true;
    }
    // Remembered so that finishPendingLine can recognise a drop back on the starting port.
    reconnectOriginBox = activeHandle->getBox();
    reconnectOriginIndex = activeHandle->getIndex();
    bool outletSide = activeHandle->getIsOnOutletSide();
    // The end the handle does not hold stays, and the new cord starts there.
    t_jpatchline *old = line->getPatchline();
    // Holding the outlet end leaves the inlet box fixed, so the new cord starts from an inlet and
    // looks for an outlet; holding the inlet end is the reverse.
    t_jbox *fixed = outletSide ? jpatchline_get_box2(old) : jpatchline_get_box1(old);
    long fixedPort = outletSide ? jpatchline_get_inletnum(old) : jpatchline_get_outletnum(old);
    t_symbol *type = jpatchline_gettype(old);
    CordLook look;
    if (duplicate) {
        selectedLines.deselectAll();
    } else {
        // The look is copied before removelines, after which the old cord must not be read.
        look = look_of(old);
        t_atom gone = object_atom(old);
        jpatchercontroller_removelines(c, 1, &gone);
    }
    startConnecting(fixed, fixedPort, !outletSide, e);
    if (!pendingCord)
        return;
    if (type) {
        t_atom a;
        atom_setsym(&a, type);
        object_attr_setvalueof((t_object *)pendingCord, gensym("defpaintmethod"), 1, &a);
    }
    // Setting the attribute replaces the whole list, including the free end startConnecting made,
    // so the pointer's point is added again on the free side. Bends 10 20 30 40 with the pointer
    // at (50, 60) become 50 60 10 20 30 40 for the outlet end, 10 20 30 40 50 60 for the inlet
    // end.
    if (!look.midpoints.empty()) {
        double x, y;
        canvasPointOf(e, x, y);
        std::vector<double> points = look.midpoints;
        points.insert(outletSide ? points.begin() : points.end(), {x, y});
        std::vector<t_atom> atoms(points.size());
        for (size_t i = 0; i < points.size(); i++)
            atom_setfloat(&atoms[i], points[i]);
        object_attr_setvalueof((t_object *)pendingCord, gensym("midpoints"), (long)atoms.size(), atoms.data());
    }
    if (look.hasColor) {
        t_atom rgba[4];
        for (int i = 0; i < 4; i++)
            atom_setfloat(rgba + i, look.color[i]);
        object_attr_setvalueof((t_object *)pendingCord, gensym("color"), 4, rgba);
        jpatchline_set_hidden(pendingCord, look.hidden);
    }
    // Runs last because the new bend list changed the points: it sets the free end again,
    // straightens a moved cord and repeats the port search.
    updatePendingLineEndpoint(e);
}

// ---- The handles of the selected cord.

std::vector<PatchlineHandleComponent *> PatcherComponent::getPatchlineHandleComponents() const
{
    // The pointers are borrowed; lineHandles keeps ownership, and they die with the next rebuild
    // unless active.
    std::vector<PatchlineHandleComponent *> all;
    for (const auto &h : lineHandles)
        all.push_back(h.get());
    return all;
}

void PatcherComponent::createPatchlineHandleComponent(PatchlineComponent *line)
{
    auto make = patchlinehandle_seam().make;
    if (activeHandle || !line || !make)
        return;
    t_jpatchline *l = line->getPatchline();
    long n = jpatchline_get_nummidpoints(l);
    long b1 = jpatchline_get_box1(l) ? 1 : 0, b2 = jpatchline_get_box2(l) ? 1 : 0;
    // Points are numbered along the cord, counting an end only if its box exists. With two bends
    // and both boxes the last is 2 + 1 - 0 = 3; with only the first box it is 2 + 0 - 0 = 2, and
    // with only the second 2 + 1 - 1 = 2.
    for (long point : {0L, n + b2 - (1 - b1)}) {
        PatchlineHandleComponent *h = make(this, line, point);
        if (!h)
            continue;
        lineHandles.emplace_back(h);
        tools->addAndMakeVisible(h);
        h->update();
    }
}

void PatcherComponent::freePatchlineHandleComponents()
{
    // A handle's destructor takes it out of the tools layer.
    std::erase_if(lineHandles, [this](const auto &h) { return h.get() != activeHandle; });
}

// The handles, the active one included, stay alive without a line, so none keeps a pointer to the
// component given.
void PatcherComponent::releasePatchlineHandleComponentLine(PatchlineComponent *line)
{
    for (const auto &h : lineHandles)
        if (h->getLineComponent() == line)
            h->moveHandleToPatchline(nullptr);
}

void PatcherComponent::updatePatchlineHandleComponents()
{
    // The active handle survives this and is only updated below; no new handles are made while it
    // is held.
    freePatchlineHandleComponents();
    if (activeHandle) {
        activeHandle->update();
        return;
    }
    // Several selected cords, or none, get no handles. An item that is not a cord component casts
    // to null, which the creation ignores.
    if (selectedLines.getNumSelected() == 1)
        createPatchlineHandleComponent(dynamic_cast<PatchlineComponent *>(selectedLines.getSelectedItem(0)));
}

// A non-null handle becomes the active one and is spared by rebuilds. Null ends that: a handle
// with no line, or with an unselected one, is destroyed, then the handles are rebuilt from the
// selection.
void PatcherComponent::setPatchlineHandleComponent(PatchlineHandleComponent *handle)
{
    if (!handle && activeHandle) {
        PatchlineComponent *line = activeHandle->getLineComponent();
        if (!line || !selectedLines.isSelected(line)) {
            // activeHandle is cleared before the erase destroys the component, so nothing reads it
            // as active while it goes; the copy identifies which entry to erase.
            PatchlineHandleComponent *doomed = activeHandle;
            activeHandle = nullptr;
            std::erase_if(lineHandles, [doomed](const auto &h) { return h.get() == doomed; });
        }
    }
    activeHandle = handle;
    if (!handle)
        updatePatchlineHandleComponents();
}
