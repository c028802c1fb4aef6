// The layout listener: every move or size step of the editing component
// snaps the boxes to the grid and reports the change (Δx and Δy of a move,
// Δw and Δh of a size) in a bubble that shows and goes without fading, or
// in the clue window.
#include "jpatcherlib/views/tools/SizingPatcherComponentListener.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/graphics/text/jfont.h"
#include "jpatcherlib/patcher/access/jpatcher_query.h"
#include "jpatcherlib/patcher/box/jbox_accessors.h"
#include "jpatcherlib/patcher/box/jbox_rect.h"
#include "jpatcherlib/patcher/jpatcher_geometry.h"
#include "jpatcherlib/views/clue/jclue.h"
#include "jpatcherlib/views/editing/PatcherComponent.h"
#include "jpatcherlib/views/input/ZunLookAndFeel.h"
#include "jpatcherlib/views/tools/MyBubbleComponent.h"

namespace {

bool layoutbubbles_on()
{
    return PatcherComponent::preferenceOn("layoutbubbles");
}

bool command_held()
{
    return juce::ModifierKeys::getCurrentModifiers().isCommandDown();
}

// The boxes being moved or sized, freed with the holder.
struct CurrentBoxes {
    // Stays 0 when the editor cannot give the boxes, and the callers then return before reading an
    // atom.
    long count = 0;
    t_atom *atoms = nullptr;
    explicit CurrentBoxes(PatcherComponent *editor)
    {
        if (editor->getCurrentBoxes(&count, &atoms) != 0)
            count = 0;
    }
    ~CurrentBoxes() { sysmem_freeptr(atoms); }
    // A copy would free the same atoms a second time.
    CurrentBoxes(const CurrentBoxes &) = delete;
    CurrentBoxes &operator=(const CurrentBoxes &) = delete;
    // The index is not checked: it must lie between 0 and count - 1.
    t_jbox *box(long i) const { return (t_jbox *)atom_getobj(atoms + i); }
};

double start_property(PatcherComponent *editor, t_jbox *box, const char *name)
{
    // Reads a value stored on the box's component when the gesture began. A missing component or
    // property gives 0, so a difference taken from it is then the full coordinate.
    BoxComponent *c = editor->boxComponentFromBox(box);
    return c ? (double)c->getProperties()[juce::Identifier(name)] : 0.0;
}

// Moves snap with the view's "gridsnap", Command reversing it.
bool moves_snap(PatcherComponent *editor)
{
    t_object *view = editor->getPatcherView();
    const bool on = view && object_attr_getlong(view, gensym("gridsnap")) != 0;
    // Snapping is on when exactly one of the two holds: "gridsnap" on without Command, or off with
    // Command. A null view counts as off.
    return on != command_held();
}

std::string description_of(t_jbox *box)
{
    t_symbol *d = object_attr_getsym(box, gensym("description"));
    return d ? d->s_name : "";
}

std::string format(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char *fmt, ...)
{
    // Longer text is cut at 511 bytes, which a long box description could reach.
    char text[512];
    va_list args;
    va_start(args, fmt);
    vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    return text;
}

// What the layout bubble or the clue window says with "layoutbubbles" off.
void report(PatcherComponent *editor, MyBubbleMessageComponent *bubble, const t_rect &span, const std::string &text,
            const char *heading, void (*show)(PatcherComponent *, MyBubbleMessageComponent *, const t_rect &,
                                              const char *))
{
    // The bubble may be null even with the preference on, for instance when it was turned on in
    // mid-gesture; the text then goes to the clue window.
    if (layoutbubbles_on() && bubble)
        show(editor, bubble, span, text.c_str());
    else
        jclue_writetext(0, heading, text.c_str());
}

void show_bubble(PatcherComponent *editor, MyBubbleMessageComponent *bubble, const t_rect &canvas, const char *text)
{
    // Both corners are converted, so the view's zoom and scroll enter the size as well as the
    // place. Corners at 100, 50 and 200, 90 on the screen give a rectangle of 100 by 40, which
    // grows to 120 by 60 at 90, 40.
    int left, top, right, bottom;
    editor->canvasToScreen(canvas.x, canvas.y, left, top);
    editor->canvasToScreen(canvas.x + canvas.width, canvas.y + canvas.height, right, bottom);
    bubble->showAt(juce::Rectangle<int>(left, top, right - left, bottom - top).expanded(10),
                   juce::String::fromUTF8(text));
}

} // namespace

long SizingPatcherComponentListener::edgesForSizingMode(long mode)
{
    // Indexed by the sizing mode, clockwise from the top left corner: 0 is left and top, 3 is
    // right, 4 is right and bottom, 7 is left. Any other mode gives 0, with which snapBoxesToGrid
    // finds no offset and changes nothing.
    static const long edges[] = {SNAP_LEFT | SNAP_TOP, SNAP_TOP,    SNAP_TOP | SNAP_RIGHT,   SNAP_RIGHT,
                                 SNAP_RIGHT | SNAP_BOTTOM, SNAP_BOTTOM, SNAP_BOTTOM | SNAP_LEFT, SNAP_LEFT};
    return mode >= 0 && mode < 8 ? edges[mode] : 0;
}

SizingPatcherComponentListener::SizingPatcherComponentListener(PatcherComponent *editor_) : editor(editor_) {}

SizingPatcherComponentListener::~SizingPatcherComponentListener()
{
    freeAssistanceComponent();
}

void SizingPatcherComponentListener::freeingPatcherComponent(PatcherComponent *)
{
    // Requires a listener made with new; the destructor gives up the bubble, and no member may be
    // used afterwards.
    delete this;
}

void SizingPatcherComponentListener::makeAssistanceComponent()
{
    // Gives up a bubble left from an earlier gesture, so that the listener holds one at most.
    freeAssistanceComponent();
    bubble = new MyBubbleMessageComponent(editor);
    bubble->setFadeTimes(0, 0);
    bubble->putOnDesktop();
}

void SizingPatcherComponentListener::freeAssistanceComponent()
{
    if (bubble)
        bubble->deleteMe();
    // Cleared because the bubble deletes itself; a second call then does nothing.
    bubble = nullptr;
}

void SizingPatcherComponentListener::showAt(PatcherComponent *p, const t_rect &canvas, const char *text)
{
    if (bubble)
        show_bubble(p, bubble, canvas, text);
}

void SizingPatcherComponentListener::mouseDragBoxBegin(PatcherComponent *)
{
    // Without a bubble, report writes each step to the clue window instead.
    if (layoutbubbles_on())
        makeAssistanceComponent();
}

void SizingPatcherComponentListener::mouseSizeBoxBegin(PatcherComponent *)
{
    if (layoutbubbles_on())
        makeAssistanceComponent();
}

void SizingPatcherComponentListener::endGesture()
{
    // Removes what the steps left showing: the bubble, or the text in the clue window.
    if (layoutbubbles_on())
        freeAssistanceComponent();
    else
        jclue_clear();
}

void SizingPatcherComponentListener::mouseDragBoxEnd(PatcherComponent *)
{
    endGesture();
}

void SizingPatcherComponentListener::mouseSizeBoxEnd(PatcherComponent *)
{
    endGesture();
}

void SizingPatcherComponentListener::snapBoxesToGrid(PatcherComponent *p, long n, t_atom *boxes, t_jbox *reference,
                                                     long flags, bool forced)
{
    if (n == 0 || !reference)
        return;
    t_object *view = p->getPatcherView();
    // A size passes forced, since Command, which asks for its snap, would turn moves_snap off in a
    // view with "gridsnap" on.
    if (!forced && !moves_snap(p))
        return;
    t_rect r{};
    if (jbox_get_rect_for_view(reference, view, &r) != 0)
        return;
    // Only the reference box is measured against the grid; its offsets are then applied to all n
    // boxes, which keeps their arrangement but may leave the others off the grid.
    double L = r.x, T = r.y, R = r.x + r.width, B = r.y + r.height;
    jpatcher_snappointtogrid(p->getPatcher(), &L, &T);
    jpatcher_snappointtogrid(p->getPatcher(), &R, &B);
    // The grid call changes both coordinates of a corner, so edges without a flag are put back,
    // which makes their offsets exactly 0.
    if (!(flags & SNAP_LEFT))
        L = r.x;
    if (!(flags & SNAP_TOP))
        T = r.y;
    if (!(flags & SNAP_RIGHT))
        R = r.x + r.width;
    if (!(flags & SNAP_BOTTOM))
        B = r.y + r.height;
    double dL = L - r.x, dT = T - r.y, dR = R - (r.x + r.width), dB = B - (r.y + r.height);
    // In a move the right and bottom edges follow the left and top ones, so the growth computed
    // below is 0.
    if (flags & SNAP_MOVE) {
        dR = dL;
        dB = dT;
    }
    // Boxes already in place are not written again.
    if (dL == 0 && dT == 0 && dR == 0 && dB == 0)
        return;
    for (long i = 0; i < n; i++) {
        auto *b = (t_jbox *)atom_getobj(boxes + i);
        t_rect now{};
        if (!b || jbox_get_rect_for_view(b, view, &now) != 0)
            continue;
        // The growth is the right offset less the left one. A left edge moved by -5 with the right
        // one still shifts x by -5 and widens the box by 5, so its right edge stays put; a right
        // edge moved by 5 only widens it.
        now.x += dL;
        now.y += dT;
        if (!jbox_get_nogrow(b)) {
            // Taken before the width changes. A box that grows in y only through its width keeps
            // its proportions: 100 by 50 has the ratio 2, so a width of 110 gives a height of 55.
            // A height of 0 gives the ratio 0, which leaves the height alone.
            const double ratio = now.height != 0 ? now.width / now.height : 0;
            now.width += dR - dL;
            if (jbox_get_growboth(b))
                now.height += dB - dT;
            else if (jbox_get_growy(b) && ratio != 0)
                now.height = now.width / ratio;
        }
        jbox_set_rect_for_view(b, view, &now);
    }
}

void SizingPatcherComponentListener::snapDragOffset(PatcherComponent *p, double &dx, double &dy)
{
    if (!moves_snap(p))
        return;
    BoxComponent *under = p->getMouseNearBox();
    if (!under || !p->getSelectedBoxSet().isSelected(under))
        return;
    // The offset counts from where the box stood when the drag began, not from the previous step.
    const double x = start_property(p, under->getBox(), "start_x");
    const double y = start_property(p, under->getBox(), "start_y");
    double left = x + dx, top = y + dy;
    jpatcher_snappointtogrid(p->getPatcher(), &left, &top);
    // If the box began at 22 and dx is 10, it would land at 32; should the grid put that at 30, dx
    // becomes 8.
    dx = left - x;
    dy = top - y;
}

void SizingPatcherComponentListener::mouseDraggedBox(PatcherComponent *p)
{
    CurrentBoxes current(p);
    if (current.count == 0)
        return;
    t_rect span{};
    // Measured before the snap; it serves both the search for the nearest box and the place of the
    // bubble.
    jpatcher_boxspan(p->getPatcher(), p->getPatcherView(), current.count, current.atoms, &span);
    BoxComponent *under = p->getMouseNearBox();
    if (!under)
        return;
    t_jbox *reference = nullptr;
    // The selected box under the pointer leads the snap, as in snapDragOffset, so both agree on
    // the target. If the box under the pointer is not selected, the moved box nearest the span's
    // top left corner leads.
    if (p->getSelectedBoxSet().isSelected(under))
        reference = under->getBox();
    else
        jpatcher_nearestbox(p->getPatcher(), p->getPatcherView(), span.x, span.y, current.count, current.atoms,
                            &reference);
    if (!reference)
        return;
    snapBoxesToGrid(p, current.count, current.atoms, reference, SNAP_LEFT | SNAP_TOP | SNAP_MOVE, false);
    // Read again after the snap, so the numbers tell where the box really landed. The casts drop
    // the fraction towards zero: 7.9 shows as 7 and -7.9 as -7.
    t_rect r{};
    jbox_get_rect_for_view(reference, p->getPatcherView(), &r);
    const int dx = (int)(r.x - start_property(p, reference, "start_x"));
    const int dy = (int)(r.y - start_property(p, reference, "start_y"));
    std::string text;
    // The form with Δ is the same for one box or several; the description and position appear only
    // in the plain form for a single box.
    if (jgraphics_fontname_hasglyph(zunSystemFontName().c_str()))
        text = format("Δx: %d Δy: %d", dx, dy);
    else if (current.count > 1)
        text = format("dx: %d dy: %d", dx, dy);
    else
        text = format("%s: dx: %d dy: %d, x: %d y: %d", description_of(reference).c_str(), dx, dy, (int)r.x,
                      (int)r.y);
    report(p, bubble, span, text, current.count > 1 ? "Move Objects" : "Move Object", show_bubble);
}

void SizingPatcherComponentListener::mouseSizedBox(PatcherComponent *p)
{
    CurrentBoxes current(p);
    if (current.count == 0)
        return;
    t_rect span{};
    jpatcher_boxspan(p->getPatcher(), p->getPatcherView(), current.count, current.atoms, &span);
    // The box under the pointer is the reference, and the sizing mode limits the snap to the edges
    // its handle moves.
    if (command_held())
        if (BoxComponent *under = p->getMouseNearBox())
            snapBoxesToGrid(p, current.count, current.atoms, under->getBox(), edgesForSizingMode(p->getSizingMode()),
                            true);
    // The first box stands for the group in the numbers shown; the count check above ensures that
    // it exists.
    t_jbox *first = current.box(0);
    t_rect r{};
    jbox_get_rect_for_view(first, p->getPatcherView(), &r);
    const int dw = (int)(r.width - start_property(p, first, "start_width"));
    const int dh = (int)(r.height - start_property(p, first, "start_height"));
    std::string text;
    // A single box that does not grow both ways reports no Δh, only its resulting height.
    if (current.count > 1)
        text = format("Δw: %d Δh: %d", dw, dh);
    else if (jbox_get_growboth(first))
        text = format("%s: Δw: %d Δh: %d, w: %d h: %d", description_of(first).c_str(), dw, dh, (int)r.width,
                      (int)r.height);
    else
        text = format("%s: Δw: %d, w: %d h: %d", description_of(first).c_str(), dw, (int)r.width, (int)r.height);
    report(p, bubble, span, text, current.count > 1 ? "Size Objects" : "Size Object", show_bubble);
}
