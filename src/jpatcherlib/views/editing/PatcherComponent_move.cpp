// Moving and sizing boxes in the editing component: the pointer's drags on
// a box, the arrow keys and the scaling tool call these. Every gesture is
// one transaction of the patcher's edit controller, opened at its begin (or
// by the Option-duplicate before it) and closed at its common end, with the
// start rectangles and the cords' bend points recorded first, so that one
// undo puts everything back. Also the initial window area's edges, which a
// press on the empty canvas drags.
#include "jpatcherlib/views/editing/PatcherComponent.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/attr.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/notify.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/graphics/jgraphics_matrix.h"
#include "jpatcherlib/patcher/box/jbox_accessors.h"
#include "jpatcherlib/patcher/box/jbox_rect.h"
#include "jpatcherlib/patcher/edit/jpatchercontroller.h"
#include "jpatcherlib/patcher/file/jpatcher_save.h"
#include "jpatcherlib/patcher/access/jpatcher_accessors.h"
#include "jpatcherlib/patcher/access/jpatcher_query.h"
#include "jpatcherlib/views/input/localize.h"
#include "jpatcherlib/views/tools/PatcherComponentListener.h"
#include "jpatcherlib/views/tools/SizingPatcherComponentListener.h"

namespace {

// The component properties a box carries while it is moved or sized.
const juce::Identifier &prop_start_x()
{
    // Function-local statics are built at the first call and kept, so no identifier is constructed
    // before something asks for it.
    static const juce::Identifier id("start_x");
    return id;
}
const juce::Identifier &prop_start_y()
{
    static const juce::Identifier id("start_y");
    return id;
}
const juce::Identifier &prop_start_width()
{
    static const juce::Identifier id("start_width");
    return id;
}
const juce::Identifier &prop_start_height()
{
    static const juce::Identifier id("start_height");
    return id;
}
const juce::Identifier &prop_start_fontsize()
{
    static const juce::Identifier id("start_fontsize");
    return id;
}
const juce::Identifier &prop_sizing_box()
{
    static const juce::Identifier id("sizing_box");
    return id;
}

// The symbol is looked up once and kept. A symbol has one address per name, which is why moveBoxes
// can tell the two layouts apart by comparing pointers.
t_symbol *patching_rect()
{
    static t_symbol *const s = gensym("patching_rect");
    return s;
}

t_symbol *presentation_rect()
{
    static t_symbol *const s = gensym("presentation_rect");
    return s;
}

// Reads the modifiers at the time of the step, not those of the press, so Shift can be pressed or
// let go in the middle of a gesture and the next step follows it.
bool shift_held()
{
    return juce::ModifierKeys::getCurrentModifiers().isShiftDown();
}

// A start property, or the rectangle's own value when it is not set.
double start_value(BoxComponent *c, const juce::Identifier &id, double current)
{
    const juce::var *v = c->getProperties().getVarPointer(id);
    return v ? (double)*v : current;
}

bool has_fontsize(t_jbox *b)
{
    static t_symbol *const fontsize = gensym("fontsize");
    return object_attr_get((t_object *)b, fontsize) != nullptr;
}

// In these four tests a corner mode answers to one horizontal and one vertical edge, a side mode
// to a single edge. sizeBoxes uses them to route the pointer's offset to the dragged edges.
bool moves_left(long mode)
{
    return mode == SIZING_TOPLEFT || mode == SIZING_BOTTOMLEFT || mode == SIZING_LEFT;
}
bool moves_right(long mode)
{
    return mode == SIZING_TOPRIGHT || mode == SIZING_RIGHT || mode == SIZING_BOTTOMRIGHT;
}
bool moves_top(long mode)
{
    return mode == SIZING_TOPLEFT || mode == SIZING_TOP || mode == SIZING_TOPRIGHT;
}
bool moves_bottom(long mode)
{
    return mode == SIZING_BOTTOMRIGHT || mode == SIZING_BOTTOM || mode == SIZING_BOTTOMLEFT;
}

// The four edge offsets of one box during a size step.
struct EdgeOffsets {
    // Offsets are added to the edges of the start rectangle, with right and down positive: growing
    // a box by 10 at its left edge is left = -10.
    double left = 0, top = 0, right = 0, bottom = 0;
};

} // namespace

// Bends the four proposed edges, in place, until width to height is again the start's ratio. The
// edges must already hold the start rectangle plus the drag. With an empty start side they stay as
// given, so nothing is divided by zero.
void constrainAspectRatio(long mode, double &l, double &t, double &r, double &b, const t_rect &start)
{
    const double x0 = start.x, y0 = start.y, w0 = start.width, h0 = start.height;
    // Every rule divides by the start width or height.
    if (w0 == 0 || h0 == 0)
        return;
    switch (mode) {
    case SIZING_TOP:
    case SIZING_BOTTOM: {
        // The width follows the dragged height and the change is split over both sides, so the box
        // stays centred. From 100 by 50 at x 0, a height of 100 gives d = 100, l = -50 and r =
        // 150: 200 by 100.
        double d = w0 * (b - t) / h0 - w0;
        l = x0 - d / 2;
        r = x0 + w0 + d / 2;
        break;
    }
    case SIZING_RIGHT:
    case SIZING_LEFT: {
        // The same with the axes exchanged: 100 by 50 at y 0 pulled to a width of 200 gives d =
        // 50, t = -25 and b = 75.
        double d = h0 * (r - l) / w0 - h0;
        t = y0 - d / 2;
        b = y0 + h0 + d / 2;
        break;
    }
    case SIZING_TOPLEFT:
        // At a corner the side that grew more in proportion leads and the other follows, with the
        // opposite corner fixed. From 100 by 50 at 0, 0 with l = -20 and t = 0, the test is 50 *
        // 20 >= 0, so the width leads: t = 50 - 50 * 120 / 100 = -10, giving 120 by 60.
        if (w0 * (t - y0) + h0 * (x0 - l) >= 0)
            t = b - h0 * (r - l) / w0;
        else
            l = r - w0 * (b - t) / h0;
        break;
    case SIZING_TOPRIGHT:
        if (w0 * (t - y0 - h0) + h0 * (r - x0) >= 0)
            t = b - h0 * (r - l) / w0;
        else
            r = l + w0 * (b - t) / h0;
        break;
    case SIZING_BOTTOMRIGHT:
        // Multiplying across compares the new height over h0 with the new width over w0 without a
        // division. On a tie the proportions already agree, so either branch gives the same
        // rectangle.
        if (w0 * (b - y0) + h0 * (x0 - r) > 0)
            r = l + w0 * (b - t) / h0;
        else
            b = t + h0 * (r - l) / w0;
        break;
    case SIZING_BOTTOMLEFT:
        if (w0 * (b - y0 - h0) + h0 * (l - x0) > 0)
            l = r - w0 * (b - t) / h0;
        else
            b = t + h0 * (r - l) / w0;
        break;
    default:
        break;
    }
}

// ---- Taking and letting go of the boxes.

// The boxes from the last given to the first, each with a component here
// and a readable rectangle, get their start properties.
void PatcherComponent::takeCurrentBoxes(long count, t_atom *boxes)
{
    bool presentation = getPresentation();
    t_symbol *shown = presentation ? presentation_rect() : patching_rect();
    t_symbol *other = presentation ? patching_rect() : presentation_rect();
    // Clearing the list does not take the start properties off the components it held;
    // finishMoveOrSizeObjects does that. An earlier gesture therefore has to be ended before new
    // boxes are taken.
    currentBoxes.clear();
    otherLayoutStarts.clear();
    for (long i = count - 1; i >= 0; i--) {
        auto *b = (t_jbox *)atom_getobj(boxes + i);
        BoxComponent *c = b ? boxComponentFromBox(b) : nullptr;
        t_rect r{}, o{};
        if (!c || jbox_get_rect_for_sym(b, shown, &r) != 0)
            continue;
        jbox_get_rect_for_sym(b, other, &o);
        juce::NamedValueSet &props = c->getProperties();
        props.set(prop_start_x(), r.x);
        props.set(prop_start_y(), r.y);
        props.set(prop_start_width(), r.width);
        props.set(prop_start_height(), r.height);
        props.set(prop_sizing_box(), true);
        currentBoxes.push_back(c);
        // Pushed together with currentBoxes, so the same index means the same box in both vectors.
        // moveBoxes relies on this, and a box skipped above must be missing from both.
        otherLayoutStarts.push_back({o.x, o.y});
    }
}

// Works in two ways. With *count at 0 it allocates the array, which the caller then frees, and
// sets the count; with no boxes that gives null and 0. Otherwise the caller's own array is filled,
// and a count smaller than the number of boxes is refused with -1.
t_err PatcherComponent::getCurrentBoxes(long *count, t_atom **atoms)
{
    if (!count || !atoms)
        return -1;
    long n = (long)currentBoxes.size();
    if (*count == 0) {
        *atoms = n ? (t_atom *)sysmem_newptr(n * (long)sizeof(t_atom)) : nullptr;
        *count = n;
    } else if (*count < n) {
        return -1;
    }
    for (long i = 0; i < n; i++)
        atom_setobj(*atoms + i, currentBoxes[(size_t)i]->getBox());
    return 0;
}

// The common end of moves and sizes. It measures the boxes' span first, because the list is
// emptied further down, then drops the start properties, closes the transaction and lastly brings
// the view up to date.
void PatcherComponent::finishMoveOrSizeObjects()
{
    t_rect span = {0, 0, 0, 0};
    bool had = !currentBoxes.empty();
    if (had) {
        std::vector<t_atom> boxes(currentBoxes.size());
        for (size_t i = 0; i < boxes.size(); i++)
            atom_setobj(&boxes[i], currentBoxes[i]->getBox());
        jpatcher_boxspan(patcher, view, (long)boxes.size(), boxes.data(), &span);
    }
    for (BoxComponent *c : currentBoxes) {
        juce::NamedValueSet &props = c->getProperties();
        for (const juce::Identifier *id : {&prop_sizing_box(), &prop_start_x(), &prop_start_y(), &prop_start_width(),
                                           &prop_start_height(), &prop_start_fontsize()})
            props.remove(*id);
    }
    currentBoxes.clear();
    otherLayoutStarts.clear();
    // The flag is lowered before the call, so code that runs while the transaction ends already
    // finds it closed. A second pass through here does not end it again.
    if (transactionOpen) {
        transactionOpen = false;
        jpatchercontroller_endtransaction((t_jpatchercontroller *)jpatcher_get_controller(patcher));
    }
    movingOrSizing = false;
    // Without boxes the span is still the zero rectangle, and scrolling to it would jump to the
    // origin.
    if (!had)
        return;
    t_rect visible = getVisibleCanvasRect();
    static t_symbol *const ask = gensym("getvisiblecanvasrect");
    // The component's own visible rectangle is the default. A view that has this method gets the
    // chance to fill in another one.
    if (view && zgetfn(view, ask))
        object_method(view, ask, &visible);
    // If some part of the moved boxes is still in sight the scroll position is left alone; the
    // view scrolls when they have gone out of sight entirely.
    if (jgraphics_rectintersectsrect(&span, &visible))
        doUpdateBounds();
    else
        scrollViewportToShow(&span, true);
}

// ---- Moves.

void PatcherComponent::beginMoveBoxes(long count, t_atom *boxes, const char *verb, long lineCount, t_atom *lines)
{
    if (moving) {
        jassertfalse;   // the old move ends first
        endMoveBoxes();
    }
    auto *controller = (t_jpatchercontroller *)jpatcher_get_controller(patcher);
    // After an Option-duplicate the transaction is already open. The move then joins it and keeps
    // its name, so that copying and moving are undone together.
    if (!transactionOpen) {
        const char *word = nullptr;
        localize_lookupstring(gensym("things"), gensym(count == 1 ? "box" : "boxes"), &word);
        std::string name = std::string(verb ? verb : "Move") + " " + (word ? word : "");
        jpatchercontroller_begintransaction(controller, name.c_str());
        transactionOpen = true;
    }
    // Cords named by the caller have their bend points recorded here. Those that moveBoxes finds
    // by itself are recorded at its first step.
    if (lineCount > 0 && lines)
        jpatchercontroller_savelinemidpoints(controller, lineCount, lines);
    // The rectangles have to be recorded before any step places a box, or undo would return to a
    // place on the way.
    jpatchercontroller_saveboxrects(controller, getPresentation() ? presentation_rect() : patching_rect(), count,
                                    boxes);
    takeCurrentBoxes(count, boxes);
    moving = true;
    firstMoveStep = true;
    notifyListeners(&PatcherComponentListener::mouseDragBoxBegin);
    if (view)
        object_notify(view, gensym("startmoveboxes"), nullptr);
    movingOrSizing = true;
}

// The atoms are just a carrier: takeCurrentBoxes keeps components, so the array can be freed right
// after the begin. With nothing selected no move starts, and a following moveBoxes returns at
// once.
void PatcherComponent::beginMoveSelectedBoxes()
{
    long count = 0;
    t_atom *boxes = nullptr;
    if (getSelectedBoxes(&count, &boxes, 0, 0) == 0 && count > 0)
        beginMoveBoxes(count, boxes, "Move");
    sysmem_freeptr(boxes);
}

// The offset is the total since the begin, not the change since the last step. A box that started
// at x 100 and gets 5, then 12, stands at 105, then 112. Repeated steps therefore add up no
// rounding.
void PatcherComponent::moveBoxes(double dx, double dy)
{
    if (!moving || currentBoxes.empty())
        return;
    bool presentation = getPresentation();
    bool movePatching = duplicatedByDrag || !presentation;
    bool movePresentation = duplicatedByDrag || presentation;
    if (shift_held()) {
        // Shift holds the move to its larger axis while the other offset is below 10, after
        // dropping fractions. With 4, 30 the x offset becomes 0; with 25, 30 both stay. A tie such
        // as 3, 3 keeps the horizontal part.
        long ax = std::labs((long)dx), ay = std::labs((long)dy);
        if (ay > ax && ax < 10)
            dx = 0;
        else if (ay <= ax && ay < 10)
            dy = 0;
    }
    // A drag that the layout listener snaps goes to the snapped place at
    // once (a duplicate moves both layouts, of which the listener snaps the
    // shown one only: it is left to the listener).
    if (pressHit == HITTEST_BOX && !duplicatedByDrag)
        for (PatcherComponentListener *l : listeners)
            if (dynamic_cast<SizingPatcherComponentListener *>(l)) {
                // This runs after the Shift rule, so the snapping starts from the offset already
                // held to an axis.
                SizingPatcherComponentListener::snapDragOffset(this, dx, dy);
                break;
            }
    auto *controller = (t_jpatchercontroller *)jpatcher_get_controller(patcher);
    t_jbox *first = currentBoxes.front()->getBox();
    RepaintBatch batch(*this);
    // The first box is the yardstick for the cords: its patching place is read here, before the
    // boxes are moved, and again afterwards.
    t_rect before{};
    if (movePatching)
        jbox_get_rect_for_sym(first, patching_rect(), &before);

    jpatcher_beginbulkupdate(patcher);
    for (size_t i = 0; i < currentBoxes.size(); i++) {
        BoxComponent *c = currentBoxes[i];
        t_jbox *b = c->getBox();
        t_atom box;
        atom_setobj(&box, b);
        const juce::NamedValueSet &props = c->getProperties();
        for (t_symbol *which : {patching_rect(), presentation_rect()}) {
            // True when the layout being handled is the one on view. The start properties belong
            // to that layout; the other one's start is in otherLayoutStarts.
            bool shownLayout = (which == presentation_rect()) == presentation;
            if (!(which == patching_rect() ? movePatching : movePresentation))
                continue;
            // A box outside the presentation has no place there to move.
            if (which == presentation_rect() && !jbox_get_presentation(b))
                continue;
            // Read for the width and height, which a move keeps; x and y are replaced below.
            t_rect r{};
            if (jbox_get_rect_for_sym(b, which, &r) != 0)
                continue;
            // A move in both layouts takes each from where it stood in it.
            r.x = (shownLayout ? (double)props[prop_start_x()] : otherLayoutStarts[i].x) + dx;
            r.y = (shownLayout ? (double)props[prop_start_y()] : otherLayoutStarts[i].y) + dy;
            jpatchercontroller_setboxrect(controller, 0, &box, which, &r);
        }
    }
    jpatcher_finishbulkupdate(patcher);
    // Sent after the bulk update has finished, so the listeners find the boxes at their new
    // places.
    if (pressHit == HITTEST_BOX)
        notifyListeners(&PatcherComponentListener::mouseDraggedBox);

    if (movePatching) {
        std::vector<t_atom> boxes(currentBoxes.size());
        for (size_t i = 0; i < boxes.size(); i++)
            atom_setobj(&boxes[i], currentBoxes[i]->getBox());
        long count = 0;
        t_atom *lines = nullptr;
        jpatcher_getfullyconnectedlines(patcher, (long)boxes.size(), boxes.data(), &count, &lines);
        if (count > 0) {
            t_rect after{};
            jbox_get_rect_for_sym(first, patching_rect(), &after);
            if (firstMoveStep)
                jpatchercontroller_savelinemidpoints(controller, count, lines);
            // Boxes are placed from their start, but cords are shifted by the difference from the
            // previous step. Steps of 5 and then 12 move the bend points by 5 and then 7.
            // Measuring the first box, instead of using dx, makes the cords follow where it really
            // went.
            if (after.x != before.x || after.y != before.y)
                jpatchercontroller_movelines(controller, 0, count, lines, after.x - before.x, after.y - before.y);
        }
        sysmem_freeptr(lines);
    }
    // Lowered even when no cord was found, so bend points are recorded by the first step or not at
    // all.
    firstMoveStep = false;
}

// The listeners are told while currentBoxes is still filled and moving is still set.
// finishMoveOrSizeObjects comes last because it empties the list.
void PatcherComponent::endMoveBoxes()
{
    if (!moving)
        return;
    notifyListeners(&PatcherComponentListener::mouseDragBoxEnd);
    moving = false;
    if (view)
        object_notify(view, gensym("endmoveboxes"), nullptr);
    finishMoveOrSizeObjects();
}

// The copies an Option-drag makes stand where the boxes they copy stand.
void PatcherComponent::duplicateSelectionForDrag()
{
    // Set for two readers: dragBoxes does not duplicate again while it stands, and moveBoxes moves
    // both layouts.
    duplicatedByDrag = true;
    auto *controller = (t_jpatchercontroller *)jpatcher_get_controller(patcher);
    if (!transactionOpen) {
        jpatchercontroller_begintransaction_command(controller, gensym("dup"));
        transactionOpen = true;
    }
    // The call returns the earlier setting, which is put back after the duplicate, so a setting
    // that was already on stays on.
    long was = jpatchercontroller_disableoffset(controller, 1);
    lastDuplicateSpan = {0, 0, 0, 0};
    menu_dup();
    jpatchercontroller_disableoffset(controller, was);
}

// Option counts as it was at the press. Until the pointer is more than 3 away nothing moves at
// all, so the originals stay put before the copies are made. The duplicate must precede the begin,
// which takes whatever is selected at that moment.
void PatcherComponent::dragBoxes(const juce::MouseEvent &e, double dx, double dy)
{
    if (pressModifiers.keys.isAltDown() && !duplicatedByDrag) {
        if (e.getDistanceFromDragStart() <= 3)
            return;
        duplicateSelectionForDrag();
    }
    if (!moving)
        beginMoveSelectedBoxes();
    moveBoxes(dx, dy);
}

// ---- Sizes.

void PatcherComponent::beginSizeBoxes(long count, t_atom *boxes, long mode)
{
    if (sizing) {
        jassertfalse;   // the old size ends first
        endSizeBoxes();
    }
    auto *controller = (t_jpatchercontroller *)jpatcher_get_controller(patcher);
    if (!transactionOpen) {
        jpatchercontroller_begintransaction_localized(controller, gensym(count == 1 ? "sizebox" : "sizeboxes"));
        transactionOpen = true;
    }
    // Unlike a move, a size records no bend points, since its steps shift no cords.
    jpatchercontroller_saveboxrects(controller, getPresentation() ? presentation_rect() : patching_rect(), count,
                                    boxes);
    takeCurrentBoxes(count, boxes);
    sizing = true;
    movingOrSizing = true;
    sizingMode = mode;
    notifyListeners(&PatcherComponentListener::mouseSizeBoxBegin);
}

void PatcherComponent::beginSizeSelectedBoxes(long mode)
{
    long count = 0;
    t_atom *boxes = nullptr;
    if (getSelectedBoxes(&count, &boxes, 0, 0) == 0 && count > 0)
        beginSizeBoxes(count, boxes, mode);
    sysmem_freeptr(boxes);
}

// Like moveBoxes, takes the total offset since the begin. Each box is worked out anew from its
// start rectangle, so a limit met on one step leaves no trace in the next.
void PatcherComponent::sizeBoxes(double dx, double dy)
{
    if (!sizing) {
        jassertfalse;
        return;
    }
    const long mode = sizingMode;
    EdgeOffsets given;
    // For the bottom left handle, an offset of -10, 5 gives left = -10 and bottom = 5: the box
    // becomes 10 wider and 5 higher, and its top right corner stays.
    given.left = moves_left(mode) ? dx : 0;
    given.right = moves_right(mode) ? dx : 0;
    given.top = moves_top(mode) ? dy : 0;
    given.bottom = moves_bottom(mode) ? dy : 0;
    const bool shift = shift_held();
    t_symbol *which = getPresentation() ? presentation_rect() : patching_rect();
    auto *controller = (t_jpatchercontroller *)jpatcher_get_controller(patcher);

    RepaintBatch batch(*this);
    jpatcher_beginbulkupdate(patcher);
    for (BoxComponent *c : currentBoxes) {
        t_jbox *b = c->getBox();
        if (jbox_get_nogrow(b))
            continue;
        // growboth sizes freely and growy alone keeps the proportions. With neither, the height is
        // fixed, unless Shift is held and the box has a font size: then the font is scaled with
        // the rectangle. Shift keeps the proportions in every case.
        bool growy = jbox_get_growy(b) != 0, growboth = jbox_get_growboth(b) != 0;
        bool keepAspect = shift || (growy && !growboth);
        bool canGrowY = growy || growboth;
        bool scalesFont = !canGrowY && shift && has_fontsize(b);
        t_rect now{};
        jbox_get_rect_for_sym(b, which, &now);
        const t_rect start = {start_value(c, prop_start_x(), now.x), start_value(c, prop_start_y(), now.y),
                              start_value(c, prop_start_width(), now.width),
                              start_value(c, prop_start_height(), now.height)};
        EdgeOffsets o = given;
        t_rect r{};
        // The first pass builds the wished rectangle and asks the box about it. If the box wants
        // another size, the offsets are corrected and the second pass builds the rectangle again,
        // which also reapplies the aspect rule.
        for (int pass = 0; pass < 2; pass++) {
            double left = start.x + o.left, top = start.y + o.top;
            double right = start.x + start.width + o.right, bottom = start.y + start.height + o.bottom;
            if (keepAspect)
                constrainAspectRatio(mode, left, top, right, bottom, start);
            r = {left, top, right - left, bottom - top};
            if (scalesFont)
                break;
            // With a fixed height both y and height go back to the start, as a top handle or the
            // aspect rule may have changed either.
            if (!canGrowY) {
                r.y = start.y;
                r.height = start.height;
            }
            if (pass == 1)
                break;   // the last pass's rectangle stands unchecked
            t_rect allowed = r;
            jbox_checksize(b, which, &allowed);
            if (allowed.width == r.width && allowed.height == r.height)
                break;
            // The dragged edges take up what the box refused.
            if (allowed.width != r.width) {
                if (moves_left(mode))
                    o.left -= allowed.width - r.width;
                else
                    o.right += allowed.width - r.width;
            }
            if (allowed.height != r.height) {
                // This range test depends on the order of the sizing constants: modes from right
                // to left correct the bottom edge, the others the top. Reordering them would move
                // the wrong edge.
                if (mode >= SIZING_RIGHT && mode <= SIZING_LEFT)
                    o.bottom += allowed.height - r.height;
                else
                    o.top -= allowed.height - r.height;
            }
        }
        t_atom box;
        atom_setobj(&box, b);
        juce::NamedValueSet &props = c->getProperties();
        double startFont = start_value(c, prop_start_fontsize(), 0);
        if (scalesFont) {
            // Zero means that no font size has been kept yet. The first scaling step records the
            // attribute in the open transaction and remembers the size, before the scaling changes
            // it.
            if (startFont == 0) {
                jpatchercontroller_saveattr(controller, jpatchercontroller_toptransaction(controller), 1, &box,
                                            gensym("fontsize"));
                props.set(prop_start_fontsize(), jbox_get_fontsize(b));
            }
            jbox_setrect_scalefontsize(b, which, &r);
        } else {
            // If Shift is let go after the font was scaled, the font returns to its starting size
            // before the plain rectangle is set.
            if (startFont > 0)
                jbox_set_fontsize(b, startFont);
            jpatchercontroller_setboxrect(controller, 0, &box, which, &r);
        }
    }
    jpatcher_finishbulkupdate(patcher);
    // Steps made with no mouse button down are not announced to the listeners.
    if (juce::ModifierKeys::getCurrentModifiers().isAnyMouseButtonDown())
        notifyListeners(&PatcherComponentListener::mouseSizedBox);
}

void PatcherComponent::endSizeBoxes()
{
    if (!sizing)
        return;
    notifyListeners(&PatcherComponentListener::mouseSizeBoxEnd);
    sizing = false;
    sizingMode = SIZING_NONE;
    finishMoveOrSizeObjects();
}

// The first drag of a sizing-handle press begins the size: of the box whose
// text is being edited alone, else of the selected boxes.
void PatcherComponent::sizeBoxes(const juce::MouseEvent &, double dx, double dy)
{
    if (!sizing) {
        if (editBox) {
            t_atom box;
            atom_setobj(&box, editBox->getBox());
            beginSizeBoxes(1, &box, pressIndex);
        } else {
            beginSizeSelectedBoxes(pressIndex);
        }
    }
    // Asked again because the begin does nothing when no box is selected, and the other sizeBoxes
    // asserts that a size is running.
    if (sizing)
        sizeBoxes(dx, dy);
}

// ---- The initial window area.

bool PatcherComponent::canSizeOpenRect(const juce::MouseEvent &e, bool &width, bool &height, bool &device)
{
    // Both directions are allowed unless the view's owner has the method and says otherwise. An
    // owner that refuses the height switches the test to the device's dimensions.
    long widthAllowed = 1, heightAllowed = 1;
    width = height = device = false;
    static t_symbol *const ask = gensym("cansizeopenrect");
    t_object *owner = view ? object_attr_getobj(view, gensym("owner")) : nullptr;
    if (owner && zgetfn(owner, ask)) {
        object_method(owner, ask, &widthAllowed, &heightAllowed);
        if (!heightAllowed)
            device = true;
    }
    double x, y;
    canvasPointOf(e, x, y);
    double area[4] = {0, 0, 0, 0};
    object_attr_getdouble_array(patcher, gensym("openrect"), 4, area);
    double w = area[2], h = area[3];
    if (device) {
        w = object_attr_getfloat(patcher, gensym("devicewidth"));
        h = object_attr_getfloat(patcher, gensym("deviceheight"));
    }
    // The cast drops the fraction, so 2.9 away still counts as near and 3 does not.
    auto near = [](double d) { return std::labs((long)d) <= 2; };
    // An edge is grabbed just along its own length, plus a margin of 2; if the other side is below
    // 1 its length is unlimited. With an area of 400 by 300, the point 401, 150 gives the width
    // and 401, 301 gives both.
    width = widthAllowed && w > 0 && near(x - w) && (h < 1 || y < h + 2);
    height = heightAllowed && h != 0 && near(y - h) && (w < 1 || x < w + 2);
    return width || height;
}

// Bits: 1 the width, 2 the height, 4 the device width.
int PatcherComponent::canSizeOpenRect(const juce::MouseEvent &e)
{
    bool width, height, device;
    if (!canSizeOpenRect(e, width, height, device))
        return 0;
    // The device bit comes with the width and never with the height, because device is set just
    // when the height is refused. The possible results are 0, 1, 2, 3 and 5.
    return (width ? 1 : 0) | (height ? 2 : 0) | (device ? 4 : 0);
}

// The press on an edge of the area: what it was, in its own transaction.
void PatcherComponent::beginSizeOpenRect()
{
    auto *controller = (t_jpatchercontroller *)jpatcher_get_controller(patcher);
    double area[4] = {0, 0, 0, 0};
    object_attr_getdouble_array(patcher, gensym("openrect"), 4, area);
    openRectAtPress = {area[0], area[1], area[2], area[3]};
    // For a device the drag starts from the device width, while x, y and the height still come
    // from openrect.
    if (deviceWidth)
        openRectAtPress.width = object_attr_getfloat(patcher, gensym("devicewidth"));
    jpatchercontroller_begintransaction_localized(
        controller, gensym(deviceWidth ? "Change Device Width" : "Change Initial Window Position"));
    transactionOpen = true;
    // Recorded into the topmost transaction, so it has to follow the begin above.
    jpatchercontroller_savepatcherattr(controller, jpatchercontroller_toptransaction(controller),
                                       gensym(deviceWidth ? "devicewidth" : "openrect"));
}

// Works from the area at the press, so the pointer keeps its distance from the edge: width 400,
// pressed at 401 and dragged to 450, gives 449. Neither side goes below 5, even when the pointer
// passes the origin.
void PatcherComponent::dragOpenRect(const juce::MouseEvent &e)
{
    double px, py, cx, cy;
    worldToCanvas(pressPoint.x, pressPoint.y, px, py);
    canvasPointOf(e, cx, cy);
    t_rect r = openRectAtPress;
    if (openRectWidth)
        r.width = std::max(5.0, openRectAtPress.width + cx - px);
    if (openRectHeight)
        r.height = std::max(5.0, openRectAtPress.height + cy - py);
    // A device drag writes the width alone and leaves openrect as it was.
    if (deviceWidth) {
        object_attr_setfloat(patcher, gensym("devicewidth"), (t_atom_float)r.width);
        return;
    }
    const double area[4] = {r.x, r.y, r.width, r.height};
    object_attr_setdouble_array(patcher, gensym("openrect"), 4, area);
}
