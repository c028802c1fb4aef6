// Pointer handling in the editing component: what a press, drag, release,
// move, entry or exit on a box or on the empty canvas means. In a locked
// view, or with Command held in an unlocked one, a press that the box's own
// hit test accepts belongs to the box until the release ("unlockedinteraction"
// is 1 meanwhile); every other press in an unlocked view edits: selects by
// click, Shift and rubber band, presses cords, and hands the rest to the
// tools (cord creation in PatcherComponent_connect.cpp; moving and sizing
// and the window area in PatcherComponent_move.cpp). Positions
// kept are world pixels.
#include "jpatcherlib/views/editing/PatcherComponent.h"

#include <algorithm>

#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/notify.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/seams/shell_seam.h"
#include "jpatcherlib/patcher/box/jbox_accessors.h"
#include "jpatcherlib/patcher/box/jbox_hittest.h"
#include "jpatcherlib/patcher/edit/jpatchercontroller.h"
#include "jpatcherlib/patcher/access/jpatcher_accessors.h"
#include "jpatcherlib/patcher/jpatcher_geometry.h"
#include "jpatcherlib/patcher/cords/jpatchline.h"
#include "jpatcherlib/views/tools/PatcherComponentListener.h"

namespace {

// Key of the mark that dragRubberBand puts on each selected component and selectWithin reads back
// when Shift toggles.
constexpr const char *k_selected_at_drag_start = "selected_at_drag_start";

bool preference_on(const char *name)
{
    return PatcherComponent::preferenceOn(name);
}

bool any_modifier(const ToolkitModifiers &m)
{
    return m.keys.isAnyModifierKeyDown() || m.control;
}

void set_unlockedinteraction(t_object *view, long on)
{
    if (view)
        object_attr_setlong(view, gensym("unlockedinteraction"), on);
}

} // namespace

// ---- Small steps.

juce::Point<int> PatcherComponent::worldPointOf(const juce::MouseEvent &e) const
{
    // Events arrive relative to a box or to the canvas; turning both into world pixels makes them
    // comparable with pressPoint and with each other.
    return e.getEventRelativeTo(world).getPosition();
}

void PatcherComponent::canvasPointOf(const juce::MouseEvent &e, double &cx, double &cy) const
{
    juce::Point<int> p = worldPointOf(e);
    worldToCanvas(p.x, p.y, cx, cy);
}

ToolkitModifiers PatcherComponent::modifiersOf(const juce::MouseEvent &e) const
{
    return toolkit_modifiers_of_event(e.mods);
}

void PatcherComponent::notifyView(const char *message)
{
    if (view)
        object_notify(view, gensym(message), nullptr);
}

void PatcherComponent::notifySelectionChanged(t_symbol *type)
{
    // The next duplicate starts from the controller's own offset again.
    clearLastDuplicateSpan();
    // Only changes made while the button is down are recorded; the canvas release reads the flag
    // to decide whether a Command release goes on to refresh the hover.
    if (mouseIsDown)
        selectionChangedDuringPress = true;
    if (type == gensym("patchline"))
        updatePatchlineHandleComponents();
}

// Must run before a box or cord component is deleted, since the selections, the hover, the press
// and the segment drag all hold plain pointers to it.
void PatcherComponent::forgetComponent(SelectableComponent *c)
{
    selectedBoxes.deselect(c);
    selectedLines.deselect(c);
    // Goes through updateMouseNearParameters rather than clearing the field, so listeners hear the
    // exit while the component still exists.
    if (hoverComponent == c)
        updateMouseNearParameters(HITTEST_NOTHING, nullptr, 0);
    if (pressedComponent == c)
        pressedComponent = nullptr;
    if (draggedSegment == c)
        draggedSegment = nullptr;
    // currentBoxes and otherLayoutStarts run in parallel, so the same index leaves both: losing
    // box 2 of 5 drops start 2 as well. The start goes first because erasing from currentBoxes
    // invalidates the iterator the index comes from.
    if (auto at = std::find(currentBoxes.begin(), currentBoxes.end(), c); at != currentBoxes.end()) {
        otherLayoutStarts.erase(otherLayoutStarts.begin() + (at - currentBoxes.begin()));
        currentBoxes.erase(at);
    }
}

// What the listeners hear of a place left or entered; the body of a box,
// an inlet, an outlet and a cord have their own reports.
void PatcherComponent::tellListenersLeaving(long place, SelectableComponent *, long)
{
    switch (place) {
    case HITTEST_BOX:
        notifyListeners(&PatcherComponentListener::mouseExitBox);
        break;
    case HITTEST_INLET:
        notifyListeners(&PatcherComponentListener::mouseExitInletArea);
        break;
    case HITTEST_OUTLET:
        notifyListeners(&PatcherComponentListener::mouseExitOutletArea);
        break;
    case HITTEST_PATCHLINE:
        notifyListeners(&PatcherComponentListener::mouseExitLine);
        break;
    default:
        break;
    }
}

void PatcherComponent::tellListenersEntering(long place, SelectableComponent *, long)
{
    switch (place) {
    case HITTEST_BOX:
        notifyListeners(&PatcherComponentListener::mouseEnterBox);
        break;
    case HITTEST_INLET:
        notifyListeners(&PatcherComponentListener::mouseEnterInletArea);
        break;
    case HITTEST_OUTLET:
        notifyListeners(&PatcherComponentListener::mouseEnterOutletArea);
        break;
    case HITTEST_PATCHLINE:
        notifyListeners(&PatcherComponentListener::mouseEnterLine);
        break;
    default:
        break;
    }
}

// ---- Hover.

void PatcherComponent::updateMouseNearParameters(long place, SelectableComponent *component, long index)
{
    // Pointer motion calls this constantly; the comparison turns repeated reports of the same
    // place into nothing, so listeners hear only changes.
    if (place == hoverPlace && component == hoverComponent && index == hoverIndex)
        return;
    // The exit is sent while the hover fields still hold the old place, and the entry after they
    // hold the new one, so a listener that asks getMouseNearBox or getMouseNearLine gets the
    // matching answer both times.
    tellListenersLeaving(hoverPlace, hoverComponent, hoverIndex);
    hoverPlace = place;
    hoverComponent = component;
    hoverIndex = index;
    tellListenersEntering(place, component, index);
}

BoxComponent *PatcherComponent::getMouseNearBox() const
{
    // The cast gives null both when nothing is hovered and when the hovered component is a cord,
    // so callers need no separate test of the place.
    return dynamic_cast<BoxComponent *>(hoverComponent);
}

PatchlineComponent *PatcherComponent::getMouseNearLine() const
{
    return dynamic_cast<PatchlineComponent *>(hoverComponent);
}

// ---- Cords under the pointer.

PatchlineComponent *PatcherComponent::getPatchLineForMouseEvent(const juce::MouseEvent &e, long *segment)
{
    // While a cord handle is active its cord is the answer wherever the pointer is. The segment is
    // not written on this path, so callers set it to 0 beforehand.
    if (activeHandle)
        return activeHandle->getLineComponent();
    if (!cords->isVisible())
        return nullptr;
    // The cords layer's pixels are the world's: the point is converted once.
    juce::Point<int> p = worldPointOf(e);
    auto hits = [&](PatchlineComponent *c) { return c && c->isVisible() && c->hitTestWorld(p, segment); };
    // Selected cords are tried before the rest, so where cords cross or overlap the one already
    // selected keeps the click.
    for (int i = 0; i < selectedLines.getNumSelected(); i++)
        if (auto *c = dynamic_cast<PatchlineComponent *>(selectedLines.getSelectedItem(i)); hits(c))
            return c;
    for (PatchlineComponent *c : lineComponents)
        if (hits(c))
            return c;
    return nullptr;
}

void PatcherComponent::handleClickOnPatchline(const juce::MouseEvent &e, PatchlineComponent *cord, long segment)
{
    if (!cord)
        return;
    ToolkitModifiers mods = modifiersOf(e);
    bool popup = toolkit_is_popup_click(mods);
    pressHit = HITTEST_PATCHLINE;
    pressModifiers = mods;
    pressedComponent = cord;
    // Command on any segment but the first removes a segment, and the controller counts from one
    // lower: a click on segment 1 passes 0. It returns before the selection is touched or a drag
    // is begun.
    if (mods.keys.isCommandDown() && segment > 0) {
        t_atom line;
        atom_setobj(&line, cord->getPatchline());
        jpatchercontroller_removesegment((t_jpatchercontroller *)jpatcher_get_controller(patcher), &line, segment - 1);
        return;
    }
    // Shift toggles the cord and ends the press there, except for a popup click that leaves
    // something selected, which goes on to the steps below.
    if (mods.keys.isShiftDown()) {
        if (selectedLines.isSelected(cord))
            selectedLines.deselect(cord);
        else
            selectedLines.addToSelection(cord);
        if (!(popup && selectedLines.getNumSelected() > 0))
            return;
    }
    // A popup click on a cord that is already selected keeps the whole selection; any other click
    // that gets here narrows it to this cord.
    if (!selectedLines.isSelected(cord) || !popup) {
        clearSelection();
        selectedLines.addToSelection(cord);
    }
    // With two midpoints a cord has segments 0, 1 and 2, and only 1 passes this test; with one
    // midpoint or none, no segment can be dragged.
    if (!popup) {
        // The first and last segments stay with their boxes.
        if (segment > 0 && segment < jpatchline_get_nummidpoints(cord->getPatchline())) {
            draggedSegment = cord;
            segmentIndex = segment;
            lastMousePoint = worldPointOf(e);
            // The transaction stays open for the whole drag and is closed by whichever mouseUp
            // gets the release. The flag keeps a second begin from being issued before that end.
            if (!transactionOpen) {
                jpatchercontroller_begintransaction_localized(
                    (t_jpatchercontroller *)jpatcher_get_controller(patcher), gensym("movesegment"));
                transactionOpen = true;
            }
            firstSegmentStep = true;
        }
        return;
    }
    // The press set the marker to false, so this makes it true, and the box's mouseUp then returns
    // early for the release of this popup click.
    popupReleaseMarker = !popupReleaseMarker;
}

// ---- The rubber band.

void PatcherComponent::selectWithin(bool selectBoxes, bool includeCords, const juce::Rectangle<int> *rectangle,
                                    bool toggle)
{
    if (getLocked())
        return;
    bool presentation = getPresentation();
    // Clearing the flag, rather than returning, leaves the cord selection as it is in presentation
    // while boxes are still chosen.
    if (presentation)
        includeCords = false;
    auto chosen = [&](SelectableComponent *c, bool touching) {
        // With toggle the result is an exclusive or of touching now and selected when the drag
        // began. A box selected at the start drops out when the band reaches it and comes back
        // when the band shrinks away; a component without the mark reads as not selected.
        if (!toggle)
            return touching;
        return touching != (bool)c->getProperties()[k_selected_at_drag_start];
    };
    if (selectBoxes) {
        // The selection is built anew on each step, which is why the state at the start of the
        // drag has to be kept on the components and not read from the set.
        selectedBoxes.deselectAll();
        bool bglocked = jpatcher_get_bglocked(patcher) != 0;
        // Box bounds include a margin around the visible box, scaled by the zoom; a margin of 4 at
        // zoom 1.5 would take 6 pixels off each side, so the band has to reach the box itself.
        int inset = (int)(BoxComponent::getMargin() * getZoomFactor());
        for (BoxComponent *c : boxComponents) {
            t_jbox *b = c->getBox();
            bool back = jbox_get_background(b) != 0;
            // A background box can be chosen only while the background is both unlocked and
            // visible; a foreground box depends on foreground visibility alone.
            bool eligible = back ? !bglocked && getBackgroundVisible() : getForegroundVisible();
            if (!eligible || (presentation && !jbox_get_presentation(b)))
                continue;
            // A null rectangle counts as touching everything, so the same loop also serves to
            // select all eligible boxes.
            bool touching = !rectangle || c->getBounds().reduced(inset).intersects(*rectangle);
            if (chosen(c, touching))
                selectedBoxes.addToSelection(c);
        }
    }
    if (includeCords) {
        selectedLines.deselectAll();
        // Tested after the deselection, so hidden cords end up unselected rather than keeping an
        // old selection nobody can see.
        if (!cords->isVisible())
            return;
        for (PatchlineComponent *c : lineComponents) {
            bool touching = !rectangle || c->intersects(*rectangle, nullptr);
            if (chosen(c, touching))
                selectedLines.addToSelection(c);
        }
    }
}

void PatcherComponent::repaintDragRect()
{
    // Only a band that is empty both ways is skipped: a perfectly horizontal or vertical drag has
    // one side of 0 and still needs painting.
    if (rubberBand.getWidth() == 0 && rubberBand.getHeight() == 0)
        return;
    juce::Rectangle<int> area = rubberBand.expanded(1);
    repaint(getLocalArea(world, area));
}

void PatcherComponent::dragRubberBand(const juce::MouseEvent &e)
{
    juce::Point<int> at = worldPointOf(e);
    lastMousePoint = at;
    // The rectangle is built from two opposite corners in either order, so dragging up or to the
    // left of the press works too.
    juce::Rectangle<int> band = juce::Rectangle<int>(pressPoint, at);
    if (!rubberBandActive) {
        rubberBandActive = true;
        std::vector<SelectableComponent *> all(boxComponents.begin(), boxComponents.end());
        all.insert(all.end(), lineComponents.begin(), lineComponents.end());
        // Marks outlive the drag that set them, so they are wiped from every box and cord before
        // the present selection is marked. This happens on the first step only, before
        // selectWithin changes the selection.
        for (SelectableComponent *c : all)
            c->getProperties().remove(k_selected_at_drag_start);
        for (SelectedComponentSet *set : {&selectedBoxes, &selectedLines})
            for (int i = 0; i < set->getNumSelected(); i++)
                set->getSelectedItem(i)->getProperties().set(k_selected_at_drag_start, true);
    } else {
        // The area of the old band is repainted before the rectangle is replaced and that of the
        // new one after it; leaving out the first would leave traces of the old outline when the
        // band shrinks.
        repaintDragRect();
    }
    setRubberBand(true, band);
    repaintDragRect();
    ToolkitModifiers mods = modifiersOf(e);
    RepaintBatch batch(*this);
    // Alt brings cords into the band and Shift toggles. Both are read afresh on each step, so
    // pressing or letting go of a key takes effect at the next motion.
    selectWithin(true, mods.keys.isAltDown(), &band, mods.keys.isShiftDown());
}

void PatcherComponent::showObjectPalette(const juce::MouseEvent &e)
{
    double cx, cy;
    canvasPointOf(e, cx, cy);
    // Snapping works on canvas coordinates, so it follows the conversion and comes before the
    // point is packed into the message.
    if (view && object_attr_getlong(view, gensym("gridsnap")))
        jpatcher_snappointtogrid(patcher, &cx, &cy);
    t_atom av[2];
    atom_setfloat(av, cx);
    atom_setfloat(av + 1, cy);
    object_method_typed(view, gensym("objectpalette"), 2, av, nullptr);
}

// ---- Presses.

bool PatcherComponent::mouseDown(const juce::MouseEvent &e, BoxComponent *box, long hit, long index,
                                 bool editOnRelease_)
{
    t_jbox *b = box->getBox();
    bool ignores = jbox_get_ignoreclick(b) != 0;
    // Anything left waiting from an earlier gesture is thrown away, since it would otherwise be
    // applied against the new press point.
    dropDragSteps();
    mouseIsDown = true;
    notifyView("startdrag");
    pressPoint = worldPointOf(e);
    popupReleaseMarker = false;
    ToolkitModifiers mods = modifiersOf(e);
    bool belongs = false;
    // The sizing handle and a cord being drawn keep their editing meaning even in a locked view or
    // with Command held.
    if ((getLocked() || mods.keys.isCommandDown()) && hit != HITTEST_SIZINGHANDLE && !pendingCord) {
        if (ignores)
            return false;
        // The flag goes on before the box's hit test and is taken back if the test answers 0, so
        // it stays on only for a press the box has accepted.
        set_unlockedinteraction(view, 1);
        double cx, cy;
        canvasPointOf(e, cx, cy);
        long code = 0, at = 0;
        jbox_hittest(b, view, cx, cy, &code, &at);
        if (code == 0)
            set_unlockedinteraction(view, 0);
        else
            belongs = true;
    }
    // Closing the text editor can delete the very box that was pressed, so the box is watched
    // through a pointer that turns null, and nothing below touches it before the check.
    juce::Component::SafePointer<BoxComponent> alive(box);
    if (hit != HITTEST_SIZINGHANDLE && editBox)
        endEditBox();
    if (!alive)
        return false;
    if (belongs)
        return true;

    // A caller that already knows what was hit, such as the sizing handle, is believed; otherwise
    // the box is asked here.
    if (hit != HITTEST_NOTHING) {
        pressHit = hit;
        pressIndex = index;
    } else {
        removeInspectorButtonAndSizingTool();
        if (pendingCord) {
            handlePressWithPendingLine(e, true);
            return false;
        }
        double cx, cy;
        canvasPointOf(e, cx, cy);
        jbox_hittest(b, view, cx, cy, &pressHit, &pressIndex);
        // With the cords layer hidden no connection can be started, so an inlet or outlet counts
        // as the body of the box.
        if (!cords->isVisible() && (pressHit == HITTEST_INLET || pressHit == HITTEST_OUTLET))
            pressHit = HITTEST_BOX;
        // A cord drawn over a box takes the press from the box's body, but an inlet or outlet
        // takes it from the cord; otherwise a connected outlet could hardly be pressed.
        if (pressHit != HITTEST_INLET && pressHit != HITTEST_OUTLET) {
            long segment = 0;
            if (PatchlineComponent *cord = getPatchLineForMouseEvent(e, &segment)) {
                handleClickOnPatchline(e, cord, segment);
                return false;
            }
        }
    }
    if (pressHit != HITTEST_INLET)
        viewport->enableDragAutoScroll(true);
    // Pressing brings the hover into line with the hit just found, which may differ from what the
    // last motion reported.
    updateMouseNearParameters(pressHit, box, pressIndex);
    pressModifiers = mods;
    duplicatedByDrag = false;
    pressOnBox(e, box, pressHit, mods, editOnRelease_);
    return false;
}

// Step 8 and 9 of a press on a box: what the hit starts, then the selection.
void PatcherComponent::pressOnBox(const juce::MouseEvent &e, BoxComponent *box, long hit, const ToolkitModifiers &mods,
                                  bool editOnRelease_)
{
    bool popup = toolkit_is_popup_click(mods);
    switch (hit) {
    case HITTEST_OUTLET:
    case HITTEST_INLET:
        // A plain press on an inlet opens its menu, while a popup press there starts a cord from
        // the inlet. An outlet starts a cord with either.
        if (hit == HITTEST_INLET && !popup) {
            box->showInletMenu(pressIndex, mods.keys.isAltDown());
            return;
        }
        clearSelection();
        // Shift inverts the preference: with it on, Shift gives an unsegmented cord; with it off,
        // Shift gives a segmented one.
        segmentedConnecting = preference_on("segpatchcords") != mods.keys.isShiftDown();
        startConnecting(box->getBox(), pressIndex, hit == HITTEST_OUTLET, e);
        return;
    case HITTEST_BOX:
    case HITTEST_SIZINGHANDLE:
        pressedComponent = box;
        notifyListeners(&PatcherComponentListener::mouseDownOverBox);
        break;
    default:
        return;
    }
    // Shift adds a box at the press but leaves removal to the release, so a selected box can still
    // be dragged with Shift held. addedByPress keeps the release from removing the box this press
    // has just added.
    if (mods.keys.isShiftDown()) {
        if (!selectedBoxes.isSelected(box)) {
            selectedBoxes.addToSelection(box);
            addedByPress = true;
        }
        return;
    }
    bool selectText = preference_on(getPresentation() ? "selecttextonclick_presentation" : "selecttextonclick_patching");
    // A box already in the selection leaves it whole, so that a drag moves the group; if no drag
    // follows, mouseUp narrows the selection to this box.
    if (!selectedBoxes.isSelected(box)) {
        selectedBoxes.deselectAll();
        selectedBoxes.addToSelection(box);
        selectedLines.deselectAll();
        // With the preference off, the first click only selects and a later click on the selected
        // box can set editOnRelease; with it on, the first click does both.
        if (!selectText)
            return;
    }
    if (!any_modifier(mods) && editOnRelease_)
        editOnRelease = true;
}

void PatcherComponent::mouseDown(const juce::MouseEvent &e)
{
    // Same start as a press on a box: old steps go first, so none is measured from the new press
    // point.
    dropDragSteps();
    mouseIsDown = true;
    if (content->isShowing())
        content->grabKeyboardFocus();
    popupReleaseMarker = false;
    pressPoint = lastMousePoint = worldPointOf(e);
    // An empty band at the press point makes repaintDragRect do nothing if the button comes up
    // without a drag.
    rubberBand = juce::Rectangle<int>(pressPoint.x, pressPoint.y, 0, 0);
    endEditBox();
    // A locked canvas still takes the focus and records the press, but starts no selection, cord
    // or window sizing.
    if (getLocked())
        return;
    viewport->enableDragAutoScroll(true);
    notifyView("startdrag");
    ToolkitModifiers mods = modifiersOf(e);
    if (pendingCord) {
        handlePressWithPendingLine(e, false);
        return;
    }
    bool popup = toolkit_is_popup_click(mods);
    // Boxes are deselected before looking for a cord, whereas the cords wait until neither a cord
    // nor a window edge has been hit; handleClickOnPatchline needs the old cord selection to
    // decide what to keep.
    if (!mods.keys.isShiftDown() && !popup)
        selectedBoxes.deselectAll();
    long segment = 0;
    if (PatchlineComponent *cord = getPatchLineForMouseEvent(e, &segment)) {
        handleClickOnPatchline(e, cord, segment);
        return;
    }
    // The result is a set of bits: 1 for the width, 2 for the height, 4 for the device width. A
    // corner gives 3 and sets both the width and height flags; 0 means no edge is near.
    if (int edges = canSizeOpenRect(e)) {
        openRectWidth = (edges & 1) != 0;
        openRectHeight = (edges & 2) != 0;
        deviceWidth = (edges & 4) != 0;
        beginSizeOpenRect();
    } else if (!mods.keys.isShiftDown() && !popup) {
        selectedLines.deselectAll();
    }
    // Cleared at the end, after the press's own deselecting, so that the flag speaks for the drag
    // that follows.
    selectionChangedDuringPress = false;
}

// ---- Drags.

// A step of a move, a size or the rubber band costs more than the time
// between two pointer motions when it takes many boxes. The first step is
// taken at once; the motions that come while the toolkit hands over the
// events read meanwhile only leave the newest point, which is taken once
// those events are through (the posted update runs after them). So a slow
// step drops intermediate points rather than falling behind the pointer,
// and the screen is painted between steps. Every offset counts from the
// press, so the points left out change nothing of where the boxes end.
void PatcherComponent::takeDragStep(const juce::MouseEvent &e, bool onBox)
{
    // Converted at once because a waiting event may be relative to a box that moves before the
    // step is taken; the world does not move with the box.
    juce::MouseEvent inWorld = e.getEventRelativeTo(world);
    if (dragStepsWaiting) {
        // Emptied and built again in place, because a MouseEvent has constant members and cannot
        // be assigned over.
        waitingDrag.reset();
        waitingDrag.emplace(inWorld);
        waitingDragOnBox = onBox;
        return;
    }
    // The flag is set and the update posted before the step runs, so motions that arrive during a
    // slow step are kept as waiting ones instead of nesting another step.
    dragStepsWaiting = true;
    triggerAsyncUpdate();
    applyDragStep(inWorld, onBox);
}

void PatcherComponent::handleAsyncUpdate()
{
    // Nothing came in since the last step, so the cycle ends and the next motion is taken at once.
    // For motions at 10, 12 and 15: 10 is applied directly, 12 waits and is replaced by 15, this
    // update applies 15, and the next one finds nothing and stops here.
    if (!waitingDrag) {
        dragStepsWaiting = false;
        return;
    }
    // Copied out and cleared before it is applied, which leaves the slot free for a motion that
    // arrives meanwhile.
    juce::MouseEvent e = *waitingDrag;
    waitingDrag.reset();
    triggerAsyncUpdate();
    applyDragStep(e, waitingDragOnBox);
}

// Discards the waiting step, for the start of a gesture; flushDragSteps is the counterpart that
// applies it, for the end of one.
void PatcherComponent::dropDragSteps()
{
    cancelPendingUpdate();
    dragStepsWaiting = false;
    waitingDrag.reset();
}

void PatcherComponent::flushDragSteps()
{
    // The posted update is cancelled first, otherwise it could run after the release and find the
    // gesture's state already reset.
    cancelPendingUpdate();
    dragStepsWaiting = false;
    if (!waitingDrag)
        return;
    juce::MouseEvent e = *waitingDrag;
    waitingDrag.reset();
    applyDragStep(e, waitingDragOnBox);
}

void PatcherComponent::applyDragStep(const juce::MouseEvent &e, bool onBox)
{
    // Remembered so that finishDragSteps can tell whether the release point has already been
    // applied.
    lastDragStep = worldPointOf(e);
    if (!onBox) {
        dragRubberBand(e);
        return;
    }
    double px, py, cx, cy;
    // Both points are converted and subtracted in canvas units, so the offset is the same distance
    // in the patcher at any zoom: 50 world pixels at zoom 2 are 25 units.
    worldToCanvas(pressPoint.x, pressPoint.y, px, py);
    canvasPointOf(e, cx, cy);
    if (pressHit == HITTEST_BOX)
        dragBoxes(e, cx - px, cy - py);
    else if (pressHit == HITTEST_SIZINGHANDLE)
        sizeBoxes(e, cx - px, cy - py);
}

// The release point is the gesture's last: the boxes end displaced by it
// less the press point, whatever steps were left out before it. It is
// read before the steps waiting move the box it is relative to.
void PatcherComponent::finishDragSteps(const juce::MouseEvent &e, bool onBox)
{
    juce::MouseEvent release = e.getEventRelativeTo(world);
    flushDragSteps();
    // A release without a drag must not become a step, or a click that slipped by a pixel would
    // move the box. Only a gesture already under way takes the release point.
    bool dragging = onBox ? moving || sizing : rubberBandActive;
    if (dragging && worldPointOf(release) != lastDragStep)
        applyDragStep(release, onBox);
}

bool PatcherComponent::mouseDrag(const juce::MouseEvent &e, BoxComponent *)
{
    // The press was given to the box, so its drags go there too and no editing step is taken.
    if (getUnlockedInteraction())
        return true;
    // A cord being drawn comes before a dragged segment, and both before the boxes; a press that
    // landed on a cord sets pressHit to HITTEST_PATCHLINE, so it cannot move the box beneath it.
    if (pendingCord)
        updatePendingLineEndpoint(e);
    else if (draggedSegment)
        handleDragPatchline(e);
    else if (pressHit == HITTEST_BOX || pressHit == HITTEST_SIZINGHANDLE)
        takeDragStep(e, true);
    lastMousePoint = worldPointOf(e);
    return false;
}

void PatcherComponent::mouseDrag(const juce::MouseEvent &e)
{
    if (getLocked())
        return;
    // The order settles which gesture owns the motion; the rubber band is what remains when no
    // cord, segment, handle or window edge was taken at the press.
    if (pendingCord)
        updatePendingLineEndpoint(e);
    else if (draggedSegment)
        handleDragPatchline(e);
    else if (activeHandle)
        handleDragConnection(e);
    else if (openRectWidth || openRectHeight)
        dragOpenRect(e);
    else
        takeDragStep(e, false);
}

// ---- Releases.

void PatcherComponent::releaseReset()
{
    // Kept for the double-click test on the canvas, which wants the press before this one to have
    // landed on nothing as well.
    previousPressHit = pressHit;
    pressHit = HITTEST_NOTHING;
    pressIndex = 0;
    pressedComponent = nullptr;
    rubberBandActive = false;
    editOnRelease = false;
    duplicatedByDrag = false;
    addedByPress = false;
    segmentIndex = 0;
    movingOrSizing = false;
}

bool PatcherComponent::mouseUp(const juce::MouseEvent &e, BoxComponent *box)
{
    finishDragSteps(e, true);
    viewport->enableDragAutoScroll(false);
    // The box's interaction ends here, with the flag put back to 0 before the return, since the
    // editing steps below do not apply to it.
    if (getUnlockedInteraction()) {
        set_unlockedinteraction(view, 0);
        mouseIsDown = false;
        return true;
    }
    ToolkitModifiers mods = modifiersOf(e);
    bool popup = toolkit_is_popup_click(mods);
    // A segmented cord outlives the release and goes on following the pointer; an ordinary one is
    // finished where the button comes up.
    if (pendingCord) {
        // Only a true click gets in: the release is on the box that was pressed and nothing was
        // moved, sized or duplicated. A drag therefore keeps its selection.
        if (!segmentedConnecting)
            finishPendingLine(e);
    } else if (pressHit == HITTEST_BOX && pressedComponent == box && !duplicatedByDrag && !moving && !sizing &&
               !getLocked()) {
        if (mods.keys.isShiftDown()) {
            if (!addedByPress)
                selectedBoxes.deselect(box);
        } else if (mods.keys.isAltDown()) {
            box->help();
        } else if (!popup) {
            clearSelection();
            // With editing on release the box's text opens instead, and a box
            // whose text is being edited stays unselected; text editing comes
            // with the edit box.
            selectedBoxes.addToSelection(box);
        }
    }
    bool popupRelease = popup && !mods.keys.isAltDown() && !pendingCord;
    // True when this popup press landed on a cord, as handleClickOnPatchline turns the marker on,
    // or when a popup release came before without a press in between. The steps below are then
    // left out.
    if (popupRelease && popupReleaseMarker) {
        popupReleaseMarker = false;
        mouseIsDown = false;
        return false;
    }
    // Read before the pointer is cleared, because the bounds are recomputed only after the
    // transaction has been closed.
    bool segmentDragged = draggedSegment != nullptr;
    releaseReset();
    draggedSegment = nullptr;
    if (transactionOpen) {
        transactionOpen = false;
        jpatchercontroller_endtransaction((t_jpatchercontroller *)jpatcher_get_controller(patcher));
    }
    endSizeBoxes();
    endMoveBoxes();
    if (!pendingCord)
        notifyListeners(&PatcherComponentListener::mouseUpOverBox);
    if (segmentDragged)
        doUpdateBounds();
    notifyView("enddrag");
    mouseIsDown = false;
    if (popupRelease)
        popupReleaseMarker = true;
    return false;
}

void PatcherComponent::mouseUp(const juce::MouseEvent &e)
{
    // Steps are finished first, while rubberBandActive still tells whether a band was being drawn.
    if (!getLocked())
        finishDragSteps(e, false);
    viewport->enableDragAutoScroll(false);
    ToolkitModifiers mods = modifiersOf(e);
    bool popup = toolkit_is_popup_click(mods);
    if (getLocked()) {
        if (popup && popupReleaseMarker) {
            popupReleaseMarker = false;
            mouseIsDown = false;
            return;
        }
        if (popup)
            popupReleaseMarker = true;
        mouseIsDown = false;
        // Sent only if the view has such a method, which zgetfn finds out; a view without it gets
        // no message.
        if (mods.keys.isCommandDown() && view && zgetfn(view, gensym("updatecommand")))
            object_method(view, gensym("updatecommand"), gensym("edit"));
        return;
    }
    // Kept in a local because the flag is cleared right away, while the double-click test and the
    // scaling below still need to know.
    bool wasBand = rubberBandActive;
    rubberBandActive = false;
    bool pending = pendingCord != nullptr;
    if (!pending) {
        if (transactionOpen) {
            transactionOpen = false;
            // The palette opens on a quick second click with no modifier, when this press and the
            // one before both hit nothing. A long press, a band or a dragged segment rules it out.
            jpatchercontroller_endtransaction((t_jpatchercontroller *)jpatcher_get_controller(patcher));
        } else if (!wasBand && !any_modifier(mods) && pressHit == HITTEST_NOTHING &&
                   previousPressHit == HITTEST_NOTHING && e.getNumberOfClicks() >= 2 &&
                   e.getLengthOfMousePress() < juce::MouseEvent::getDoubleClickTimeout()) {
            showObjectPalette(e);
        }
    } else if (!segmentedConnecting || mods.keys.isCommandDown()) {
        // Command abandons the cord, whether segmented or not. Without it an ordinary cord is
        // finished here, and a segmented one skips this branch and stays pending.
        if (mods.keys.isCommandDown())
            abandonPendingLine();
        else
            finishPendingLine(e);
        mouseIsDown = false;
        return;
    }
    if (wasBand && mods.keys.isCommandDown())
        menu_scale();
    // Both values are taken before releaseReset and the line after it wipe them; the tests further
    // down depend on what the press had hit.
    long hit = pressHit;
    bool segmentDropped = draggedSegment != nullptr;
    releaseReset();
    openRectWidth = openRectHeight = deviceWidth = false;
    draggedSegment = nullptr;
    // Repainted while the band still has its rectangle, so that the area it covered is drawn again
    // without it.
    repaintDragRect();
    setRubberBand(false, rubberBand);
    notifyView("enddrag");
    if (segmentDropped)
        doUpdateBounds();
    mouseIsDown = false;
    if (pending || hit != HITTEST_NOTHING)
        return;
    if (mods.keys.isCommandDown() && !selectionChangedDuringPress)
        return;
    if (popup) {
        // Popup releases alternate: the first sets the marker and stops here, the next clears it
        // and goes on to refresh the hover.
        bool was = popupReleaseMarker;
        popupReleaseMarker = !was;
        if (!was)
            return;
    }
    // The gesture may have changed what lies under a pointer that is now still, so the cord there
    // is looked up without waiting for a motion.
    long segment = 0;
    if (PatchlineComponent *cord = getPatchLineForMouseEvent(e, &segment))
        updateMouseNearParameters(HITTEST_PATCHLINE, cord, segment);
}

// ---- Moves, entries and exits.

bool PatcherComponent::mouseMove(const juce::MouseEvent &e, BoxComponent *box)
{
    if (getLocked())
        return true;
    if (pendingCord) {
        updatePendingLineEndpoint(e);
        return false;
    }
    lastMousePoint = worldPointOf(e);
    double cx, cy;
    canvasPointOf(e, cx, cy);
    long code = 0, index = 0;
    jbox_hittest(box->getBox(), view, cx, cy, &code, &index);
    long segment = 0;
    // As with a press, a cord is looked for only over the box's body or where the box reports
    // nothing, so inlets and outlets keep the hover to themselves.
    PatchlineComponent *cord = code == HITTEST_NOTHING || code == HITTEST_BOX ? getPatchLineForMouseEvent(e, &segment)
                                                                             : nullptr;
    if (cord) {
        updateMouseNearParameters(HITTEST_PATCHLINE, cord, 0);
    } else {
        updateMouseNearParameters(code, box, index);
        if (code == HITTEST_BOX)
            notifyListeners(&PatcherComponentListener::mouseMoveOverBox);
    }
    updateInspectorButtonAndSizingTool(e, box, code);
    return false;
}

void PatcherComponent::mouseMove(const juce::MouseEvent &e)
{
    lastMousePoint = worldPointOf(e);
    // The pointer is over the empty canvas now, so what was shown for a box goes away, even while
    // a cord is being drawn.
    removeInspectorButtonAndSizingTool();
    if (pendingCord) {
        updatePendingLineEndpoint(e);
        return;
    }
    long segment = 0;
    if (PatchlineComponent *cord = getPatchLineForMouseEvent(e, &segment)) {
        // The segment is part of what is compared, so passing from segment 0 to segment 1 of one
        // cord reports an exit and an entry.
        updateMouseNearParameters(HITTEST_PATCHLINE, cord, segment);
        return;
    }
    updateMouseNearParameters(HITTEST_NOTHING, nullptr, 0);
    if (!getLocked()) {
        static const juce::MouseCursor::StandardCursorType cursors[] = {
            juce::MouseCursor::NormalCursor, juce::MouseCursor::RightEdgeResizeCursor,
            juce::MouseCursor::BottomEdgeResizeCursor, juce::MouseCursor::BottomRightCornerResizeCursor};
        // The mask drops the device-width bit and keeps the index within the four cursors: 5
        // becomes 1, the right edge, and 3 is the corner.
        content->setMouseCursor(cursors[canSizeOpenRect(e) & 3]);
    }
}

bool PatcherComponent::mouseEnter(const juce::MouseEvent &, BoxComponent *box)
{
    if (getLocked())
        return true;
    notifyListeners(&PatcherComponentListener::mouseEnterBox);
    return false;
}

bool PatcherComponent::mouseExit(const juce::MouseEvent &, BoxComponent *box)
{
    if (hoverPlace == HITTEST_INLET || hoverPlace == HITTEST_OUTLET)
        tellListenersLeaving(hoverPlace, hoverComponent, hoverIndex);
    // Done before the lock test, so a hover left from the unlocked state is cleared in a locked
    // view too.
    updateMouseNearParameters(HITTEST_NOTHING, nullptr, 0);
    if (getUnlockedInteraction() || getLocked())
        return true;
    box->setMouseCursor(juce::MouseCursor::NormalCursor);
    return false;
}

bool PatcherComponent::mouseDoubleClick(const juce::MouseEvent &e, BoxComponent *)
{
    // Follows the rule for presses: the box gets its double click in a locked view or with Command
    // held.
    return getLocked() || modifiersOf(e).keys.isCommandDown();
}

bool PatcherComponent::mouseWheelMove(const juce::MouseEvent &, float, float, BoxComponent *)
{
    return getLocked();
}

bool PatcherComponent::keyPressed(const juce::KeyPress &, BoxComponent *)
{
    // Unlike the wheel, keys also go to the box during an interaction in an unlocked view.
    return getLocked() || getUnlockedInteraction();
}

bool PatcherComponent::focusGained(juce::Component::FocusChangeType, BoxComponent *)
{
    return getLocked() || getUnlockedInteraction();
}

// A view shown inside a box has the box's component among its parents.
void PatcherComponent::mouseEnter(const juce::MouseEvent &)
{
    auto *box = findParentComponentOfClass<BoxComponent>();
    if (!box)
        return;
    // The annotation depends on the lock of the view that holds the box, not on this inner one.
    auto *outer = dynamic_cast<PatcherComponent *>(box->getPatcherComponent());
    if (outer && outer->getLocked())
        box->showAnnotation();
}

void PatcherComponent::mouseExit(const juce::MouseEvent &)
{
    // Cleared without asking for the lock, so an annotation does not stay behind if the outer view
    // was unlocked while it showed.
    if (auto *box = findParentComponentOfClass<BoxComponent>())
        box->clearAnnotation();
}

// Left empty because a double click on the canvas is recognised in mouseUp from the click count.
void PatcherComponent::mouseDoubleClick(const juce::MouseEvent &) {}
