// The scaling tool: its frame and areas round the span of its boxes, the
// drags that move or stretch the group (each step mapped from where the
// drag began, so rounding never accumulates), the cords' corner points
// stretched with it, and the report of the drag.
#include "jpatcherlib/views/tools/BoxScalingComponent.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/patcher/access/jpatcher_query.h"
#include "jpatcherlib/patcher/box/jbox_accessors.h"
#include "jpatcherlib/patcher/box/jbox_rect.h"
#include "jpatcherlib/patcher/edit/jpatchercontroller.h"
#include "jpatcherlib/patcher/file/jpatcher_save.h"
#include "jpatcherlib/patcher/jpatcher.h"
#include "jpatcherlib/views/clue/jclue.h"
#include "jpatcherlib/views/editing/PatcherComponent.h"
#include "jpatcherlib/views/tools/MyBubbleComponent.h"

namespace {

// Asks for the keys held now, not those of a mouse event, so report can use it too, where there is
// no event at hand.
bool command_held()
{
    return juce::ModifierKeys::getCurrentModifiers().isCommandDown();
}

bool shift_held()
{
    return juce::ModifierKeys::getCurrentModifiers().isShiftDown();
}

double property(BoxComponent *c, const char *name)
{
    // A property that was never set reads as 0; stretch relies on this to tell that no font size
    // is recorded yet.
    return (double)c->getProperties()[juce::Identifier(name)];
}

// How far a coordinate of the start span lies along the new one.
double map_axis(double v, double start, double startSize, double to, double toSize)
{
    // A span from 100, 200 wide, stretched to 300 wide from the same place takes 150 to (150 -
    // 100) * 1.5 + 100 = 175. A span of no size has no ratio, so the coordinate just shifts with
    // it.
    return startSize != 0 ? (v - start) * (toSize / startSize) + to : v - start + to;
}

} // namespace

void BoxScalingComponent::toggle(PatcherComponent *editor)
{
    if (!editor)
        return;
    if (editor->getScalingTool()) {
        editor->setScalingTool(nullptr);
        return;
    }
    // With nothing selected no tool is made, so a frame never starts without a selection.
    if (editor->boxselectcount() > 0)
        editor->setScalingTool(std::make_unique<BoxScalingComponent>(editor, true));
}

BoxScalingComponent::BoxScalingComponent(PatcherComponent *editor_, bool scaleMode_)
    : ZoomableComponent(editor_->getZoomController()), editor(editor_), scaleMode(scaleMode_)
{
    // Both lists are copied into vectors and the returned arrays freed here. They are fixed for
    // the life of the tool: a later change of selection does not alter which boxes it scales.
    long count = 0;
    t_atom *atoms = nullptr;
    if (editor->getSelectedBoxes(&count, &atoms, 0, 0) == 0 && atoms)
        boxes.assign(atoms, atoms + count);
    sysmem_freeptr(atoms);
    long n = 0;
    t_atom *lines = nullptr;
    if (!boxes.empty())
        jpatcher_getfullyconnectedlines(editor->getPatcher(), (long)boxes.size(), boxes.data(), &n, &lines);
    if (lines)
        cords.assign(lines, lines + n);
    sysmem_freeptr(lines);
    setWantsKeyboardFocus(false);
}

BoxScalingComponent::~BoxScalingComponent()
{
    // The bubble sits on the desktop rather than inside this component, so it has to be given up
    // by hand if the tool goes in the middle of a drag.
    freeScaleAssistanceComponent();
}

bool BoxScalingComponent::scalesBoxes() const
{
    // Command inverts the mode: with scaleMode true it gives false, with scaleMode false it gives
    // true. As it is read at each step, pressing the key during a drag switches at the next step.
    return scaleMode != command_held();
}

void BoxScalingComponent::getBoundsCanvasRelative(double &x, double &y, double &width, double &height)
{
    // The span is worked out anew from the boxes, and resized, report and mouseDown all use the
    // stored result. A span at 20, 30 of 100 by 50 gives a component at 14, 24 of 112 by 62, the
    // inset leaving room for the handles that stick out.
    span = {0, 0, 0, 0};
    if (!boxes.empty())
        jpatcher_boxspan(editor->getPatcher(), editor->getPatcherView(), (long)boxes.size(), boxes.data(), &span);
    x = span.x - inset;
    y = span.y - inset;
    width = span.width + 2 * inset;
    height = span.height + 2 * inset;
    if (dragging)
        report();
}

// Compares the present span with the one at the press, so the figures are totals for the drag: 200
// wide grown to 250 reads 125.0%. A start size of 0 reads as 100% to avoid dividing by it.
void BoxScalingComponent::report()
{
    if (!bubble)
        makeScaleAssistanceComponent();
    const bool moving = grabbed == 8;
    char text[128];
    if (moving)
        snprintf(text, sizeof text, "Δx=%.0f Δy=%.0f", span.x - startSpan.x, span.y - startSpan.y);
    else
        snprintf(text, sizeof text, "width=%.1f%% height=%.1f%%",
                 startSpan.width != 0 ? span.width / startSpan.width * 100 : 100.0,
                 startSpan.height != 0 ? span.height / startSpan.height * 100 : 100.0);
    const bool scaling = scalesBoxes();
    if (PatcherComponent::preferenceOn("layoutbubbles")) {
        char shown[192];
        snprintf(shown, sizeof shown, "%s: %s", moving ? "move" : scaling ? "scale" : "scale spacing", text);
        showScaleAssistanceComponentAt(span, shown);
    } else {
        jclue_writetext(0, moving ? "Move Objects" : scaling ? "Scale Objects" : "Scale Object Spacing", text);
    }
}

void BoxScalingComponent::makeScaleAssistanceComponent()
{
    freeScaleAssistanceComponent();
    bubble = new MyBubbleMessageComponent(editor);
    // No fade either way, as the bubble has to keep up with the drag.
    bubble->setFadeTimes(0, 0);
    bubble->putOnDesktop();
}

void BoxScalingComponent::freeScaleAssistanceComponent()
{
    if (bubble)
        bubble->deleteMe();
    // Cleared so that a second call, such as the destructor's after mouseUp, does nothing and
    // report knows to make a new bubble.
    bubble = nullptr;
}

void BoxScalingComponent::showScaleAssistanceComponentAt(const t_rect &canvas, const char *text)
{
    if (!bubble)
        return;
    int left, top, right, bottom;
    editor->canvasToScreen(canvas.x, canvas.y, left, top);
    editor->canvasToScreen(canvas.x + canvas.width, canvas.y + canvas.height, right, bottom);
    // Grown by 10 screen pixels on each side, as the handles reach 4 canvas units beyond the span.
    bubble->showAt(juce::Rectangle<int>(left, top, right - left, bottom - top).expanded(10),
                   juce::String::fromUTF8(text));
}

void BoxScalingComponent::resized()
{
    // The areas are in canvas units from the span's top-left corner, without zoom or inset.
    // Handles are centred on their points: with a span 100 wide, the top ones start at -4, 46 and
    // 96. The numbering is shared with the cursor table in mouseMove and the edge tests in
    // stretch, so the three must change together.
    const int hs = (int)(handleSize / 2), s = (int)handleSize;
    const int w = (int)span.width, h = (int)span.height;
    const int mx = (int)std::round(span.width / 2) - hs, my = (int)std::round(span.height / 2) - hs;
    areas[0] = {-hs, -hs, s, s};
    areas[1] = {mx, -hs, s, s};
    areas[2] = {w - hs, -hs, s, s};
    areas[3] = {w - hs, my, s, s};
    areas[4] = {w - hs, h - hs, s, s};
    areas[5] = {mx, h - hs, s, s};
    areas[6] = {-hs, h - hs, s, s};
    areas[7] = {-hs, my, s, s};
    areas[8] = {0, 0, w, h};
}

int BoxScalingComponent::whichSizingRect(int x, int y) const
{
    const double zoom = editor->getZoomFactor();
    // Undoes the zoom, then the inset: at zoom 2, pixel 20 becomes 20 / 2 - 6 = 4. The inside
    // overlaps the inner part of the handles, and being last in the search it loses to them.
    const juce::Point<int> p((int)(x / zoom - inset), (int)(y / zoom - inset));
    for (int i = 0; i < 9; i++)
        if (areas[i].contains(p))
            return i;
    return -1;
}

bool BoxScalingComponent::hitTest(int x, int y)
{
    return whichSizingRect(x, y) >= 0;
}

void BoxScalingComponent::paint(juce::Graphics &g, const juce::AffineTransform &transform)
{
    // The areas count from the span's corner, which lies one inset inside the component, so they
    // are shifted by 6 - 0.5 = 5.5 before the given transform applies.
    const juce::AffineTransform t =
        juce::AffineTransform::translation((float)(inset - 0.5), (float)(inset - 0.5)).followedBy(transform);
    g.setColour(editor->getCurrentBackgroundColour().contrasting(0.75f).withAlpha(0.75f));
    for (const juce::Rectangle<int> &a : areas) {
        juce::Path outline;
        outline.addRectangle(a.toFloat());
        g.strokePath(outline, juce::PathStrokeType(1.0f), t);
    }
}

void BoxScalingComponent::mouseMove(const juce::MouseEvent &e)
{
    // Indexed by area number; opposite handles share a cursor, and the last entry is for the
    // inside.
    static const juce::MouseCursor::StandardCursorType cursors[] = {
        juce::MouseCursor::TopLeftCornerResizeCursor,  juce::MouseCursor::UpDownResizeCursor,
        juce::MouseCursor::TopRightCornerResizeCursor, juce::MouseCursor::LeftRightResizeCursor,
        juce::MouseCursor::TopLeftCornerResizeCursor,  juce::MouseCursor::UpDownResizeCursor,
        juce::MouseCursor::TopRightCornerResizeCursor, juce::MouseCursor::LeftRightResizeCursor,
        juce::MouseCursor::DraggingHandCursor};
    const int area = whichSizingRect(e.x, e.y);
    if (area >= 0)
        setMouseCursor(cursors[area]);
}

void BoxScalingComponent::mouseExit(const juce::MouseEvent &)
{
    setMouseCursor(juce::MouseCursor::NormalCursor);
}

void BoxScalingComponent::mouseDown(const juce::MouseEvent &e)
{
    // The area and the span are fixed here for the whole drag. Later steps measure from startSpan,
    // while span itself follows the boxes.
    grabbed = whichSizingRect(e.x, e.y);
    cornersSaved = false;
    startSpan = span;
}

void BoxScalingComponent::mouseDrag(const juce::MouseEvent &e)
{
    if (grabbed < 0)
        return;
    if (grabbed == 8) {
        // The move is opened at the first drag event, not at the press, so a plain click records
        // nothing.
        if (!dragging) {
            editor->beginMoveBoxes((long)boxes.size(), boxes.data(), "Scale");
            dragging = true;
        }
        const double zoom = editor->getZoomFactor();
        // Passes the whole distance since the press, not the part since the last event: 30 pixels
        // at zoom 1.5 is 20 canvas units.
        editor->moveBoxes(e.getDistanceFromDragStartX() / zoom, e.getDistanceFromDragStartY() / zoom);
    } else {
        stretch(e);
    }
    // Has to follow the change to the boxes, since the new bounds and the report are taken from
    // where they now stand.
    updateComponentBounds();
}

void BoxScalingComponent::stretch(const juce::MouseEvent &e)
{
    double px, py, cx, cy;
    // Both points are converted through the component as it is placed now, so their difference
    // holds although the frame itself moves during the drag.
    editor->componentPositionToCanvas(this, e.getMouseDownX(), e.getMouseDownY(), px, py);
    editor->componentPositionToCanvas(this, e.x, e.y, cx, cy);
    const double dx = cx - px, dy = cy - py;
    const t_rect &s = startSpan;
    double left = s.x, top = s.y, right = s.x + s.width, bottom = s.y + s.height;
    // A handle moves the edges it lies on: 0 moves left and top, 7 only left. The opposite edges
    // stay where they were at the press.
    if (grabbed == 0 || grabbed == 6 || grabbed == 7)
        left += dx;
    if (grabbed == 2 || grabbed == 3 || grabbed == 4)
        right += dx;
    if (grabbed == 0 || grabbed == 1 || grabbed == 2)
        top += dy;
    if (grabbed == 4 || grabbed == 5 || grabbed == 6)
        bottom += dy;
    if (shift_held())
        constrainAspectRatio(grabbed, left, top, right, bottom, startSpan);
    if (!dragging) {
        // The cords' corners as they stand before a box moves (which lines
        // the corners next to its ports up again), recorded before the
        // boxes: an undo puts the boxes back first, then the corners.
        if (!cords.empty() && !cornersRead)
            initMidpoints();
        // A cord counts as bent with at least one x, y pair. If none is, a count of 0 is passed
        // and no cord is recorded with the move.
        const bool bent = std::any_of(corners.begin(), corners.end(), [](const auto &c) { return c.size() >= 2; });
        editor->beginMoveBoxes((long)boxes.size(), boxes.data(), "Scale", bent ? (long)cords.size() : 0,
                               cords.data());
        cornersSaved = bent;
        dragging = true;
    }
    const t_rect to = {left, top, right - left, bottom - top};
    t_jpatcher *patcher = editor->getPatcher();
    auto *controller = (t_jpatchercontroller *)jpatcher_get_controller(patcher);
    t_symbol *which = gensym(editor->getPresentation() ? "presentation_rect" : "patching_rect");
    const bool scaling = scalesBoxes();
    // Paired with the finish call at the end; nothing between them may return early, or the update
    // would stay open.
    jpatcher_beginbulkupdate(patcher);
    for (t_atom &atom : boxes) {
        auto *b = (t_jbox *)atom_getobj(&atom);
        BoxComponent *c = b ? editor->boxComponentFromBox(b) : nullptr;
        if (!c)
            continue;
        // Places and sizes come from the values at the start of the drag, not the box's present
        // rectangle, which earlier steps have already changed.
        const double bx = property(c, "start_x"), by = property(c, "start_y");
        const double bw = property(c, "start_width"), bh = property(c, "start_height");
        double f = property(c, "start_fontsize");
        const bool growy = jbox_get_growy(b) != 0, growboth = jbox_get_growboth(b) != 0;
        const bool scaled = !jbox_get_nogrow(b) && scaling;
        if (scaled && !growy && !growboth) {
            // The first time a box is scaled, its font size is saved to the open transaction and
            // remembered before anything alters it. This may come well into a drag, if Command
            // changes the mode.
            if (f == 0) {
                jpatchercontroller_saveattr(controller, jpatchercontroller_toptransaction(controller), 1, &atom,
                                            gensym("fontsize"));
                f = jbox_get_fontsize(b);
                c->getProperties().set("start_fontsize", f);
            }
        } else if (f > 0) {
            // A recorded size on a box not scaled at this step means an earlier step may have
            // changed its font, so the start size is put back.
            jbox_set_fontsize(b, f);
        }
        t_rect r;
        // The place is mapped in both modes; only the size depends on whether the box is scaled.
        r.x = map_axis(bx, s.x, s.width, to.x, to.width);
        r.y = map_axis(by, s.y, s.height, to.y, to.height);
        if (scaled) {
            // The width comes from mapping both edges. With the span 100 to 300 stretched to 100
            // to 400, a box at 150, 40 wide, gets edges 175 and 235, so 60.
            r.width = map_axis(bx + bw, s.x, s.width, to.x, to.width) - r.x;
            // Only growboth boxes take their height from the vertical stretch. A growy box becomes
            // square, and others keep their proportions: 40 by 20 widened to 60 becomes 60 by 30.
            // For these two, dragging the top or bottom middle handle without Shift alters the
            // place but not the size.
            if (growboth)
                r.height = map_axis(by + bh, s.y, s.height, to.y, to.height) - r.y;
            else if (growy)
                r.height = r.width;
            else
                r.height = bw != 0 ? bh * r.width / bw : bh;
            jbox_setrect_scalefontsize(b, which, &r);
        } else {
            // The start size is written back too, which undoes any scaling from earlier steps of
            // the same drag.
            r.width = bw;
            r.height = bh;
            jpatchercontroller_setboxrect(controller, 0, &atom, which, &r);
        }
    }
    // Comes after the boxes, because moving a box shifts the corners next to its ports; these
    // values then replace the shifted ones.
    stretchCorners(to);
    jpatcher_finishbulkupdate(patcher);
}

void BoxScalingComponent::initMidpoints()
{
    // Set even if no cord has corners, so they are read once per drag. The outer list keeps one
    // entry per cord at the same index, empty where the attribute could not be read.
    cornersRead = true;
    corners.assign(cords.size(), {});
    for (size_t i = 0; i < cords.size(); i++) {
        long ac = 0;
        t_atom *av = nullptr;
        if (object_attr_getvalueof((t_object *)atom_getobj(&cords[i]), gensym("midpoints"), &ac, &av) == 0 && av)
            corners[i].assign(av, av + ac);
        sysmem_freeptr(av);
    }
}

void BoxScalingComponent::freeMidpoints()
{
    // Forgets the corners so that the next stretch reads them as they then stand. While the list
    // is empty, stretchCorners does nothing.
    corners.clear();
    cornersRead = false;
}

void BoxScalingComponent::stretchCorners(const t_rect &to)
{
    const t_rect &s = startSpan;
    for (size_t i = 0; i < corners.size(); i++) {
        const std::vector<t_atom> &points = corners[i];
        if (points.size() < 2)
            continue;
        // The atoms are x, y pairs, and an odd one at the end is dropped: 5 atoms give 4. The
        // result goes into a new list, because the start values are needed again at the next step.
        std::vector<t_atom> moved(points.size() - points.size() % 2);
        for (size_t k = 0; k + 1 < points.size(); k += 2) {
            const double x = (float)atom_getfloat(&points[k]), y = (float)atom_getfloat(&points[k + 1]);
            // The same mapping as map_axis, except that with a start size of 0 the coordinate
            // stays put instead of shifting with the span.
            atom_setfloat(&moved[k], s.width != 0 ? to.x + to.width * (x - s.x) / s.width : x);
            atom_setfloat(&moved[k + 1], s.height != 0 ? to.y + to.height * (y - s.y) / s.height : y);
        }
        object_attr_setvalueof((t_object *)atom_getobj(&cords[i]), gensym("midpoints"), (long)moved.size(), moved.data());
    }
}

void BoxScalingComponent::mouseUp(const juce::MouseEvent &)
{
    // Closes the move only if a drag opened one, so a press and release without dragging leaves no
    // step to undo.
    if (dragging)
        editor->endMoveBoxes();
    dragging = false;
    cornersSaved = false;
    freeScaleAssistanceComponent();
    freeMidpoints();
}
