// Cord components and watchpoint badges: the cord drawn by itself through
// a context on the view, hit tests in world pixels, the pulse timer, and
// the badge's place on the cord, colours and number.
#include "jpatcherlib/views/editing/PatchlineComponent.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/kernel/containers/attr_args.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/msg_debug.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/graphics/jgraphics_context.h"
#include "jpatcherlib/graphics/jgraphics_toolkit.h"
#include "jpatcherlib/patcher/access/jpatcher_accessors.h"
#include "jpatcherlib/patcher/cords/jpatchline_paint.h"
#include "jpatcherlib/views/editing/PatcherComponent.h"
#include "jpatcherlib/views/view/patcherview_jgraphics.h"

// Stands between a cord and the view that shows it: the cord supplies its rectangle, its drawing
// and its hit result by message, and the code here converts between canvas units and pixels. A hit
// test goes from component pixels to world pixels to canvas units before the cord is asked. The
// badge works out its place from the cord's points and listens to the cord component, so it must
// be deleted while that component still exists. Pulse phase and watchpoint are read from the cord
// at each use, not cached.
const juce::Colour PatchlineBadgeComponent::s_monitor(234, 161, 88);
const juce::Colour PatchlineBadgeComponent::s_break(221, 70, 82);
const juce::Colour PatchlineBadgeComponent::s_disabled(204, 219, 204);

PatchlineComponent::PatchlineComponent(PatcherComponent *o, t_jpatchline *l)
    : SelectableComponent(o->getZoomController()), owner(o), cord(l)
{
    getProperties().set(PROP_PATCHLINECOMPONENT, true);
    getProperties().set(PROP_SELECTED, false);
    setInterceptsMouseClicks(false, false);
    // The badge needs owner and cord, so it is made last, once both are set.
    if (jpatchline_get_wiretap(cord))
        addWiretapBadge();
}

PatchlineComponent::~PatchlineComponent()
{
    // The component holds its effect by plain pointer, so it is detached before the effect objects
    // are deleted.
    setComponentEffect(nullptr);
    savedEffect.reset();
    glow.reset();
    // The badge's destructor takes its listener off this component, which therefore has to be
    // intact still; leaving this to a later stage would be too late.
    badge.reset();
    if (getParentComponent())
        getParentComponent()->repaint(getBounds());
    stopTimer();
}

t_symbol *PatchlineComponent::getType()
{
    return gensym("patchline");
}

void PatchlineComponent::getBoundsCanvasRelative(double &x, double &y, double &width, double &height)
{
    // Zeros stand when the cord leaves the rectangle unwritten, giving an empty place at the
    // canvas origin.
    t_rect r = {0, 0, 0, 0};
    object_method(cord, gensym("getbounds"), &r);
    x = r.x;
    y = r.y;
    width = r.width;
    height = r.height;
}

void PatchlineComponent::paint(juce::Graphics &g, const juce::AffineTransform &transform)
{
    int ox = 0, oy = 0;
    // The offset is where canvas (0, 0) lies in world pixels; less the component's position, it is
    // that point in the component's own pixels. With offset (500, 500) and position (520, 540) the
    // origin goes to (-20, -40).
    getZoomController()->getOffset(&ox, &oy);
    // The cord draws in canvas coordinates: (0, 0) is the world's origin.
    g.setOrigin(juce::Point<int>(ox, oy) - getPosition());
    double x, y, w, h;
    getBoundsCanvasRelative(x, y, w, h);
    t_object *view = owner->getPatcherView();
    t_jgraphics *jg = jgraphics_create_internal(g, transform, w, h);
    // The view carries the context only during the cord's "paint" message. It is taken off before
    // the context is destroyed, so the view never keeps a pointer to a dead one.
    patcherview_set_jgraphics(view, jg);
    object_method(cord, gensym("paint"), view, (void *)(t_ptr_int)(isSelected() ? 1 : 0));
    patcherview_set_jgraphics(view, nullptr);
    jgraphics_destroy(jg);
}

bool PatchlineComponent::hitTest(int x, int y, long *segment)
{
    // The parent is the cords layer, whose pixels are the world's.
    return hitTestWorld(juce::Point<int>(x, y) + getPosition(), segment);
}

bool PatchlineComponent::hitTestWorld(juce::Point<int> p, long *segment)
{
    // The tolerance grows with the zoom: a side of 3 pixels at zoom 1, 6 at zoom 2. At zoom 0.25
    // the product truncates to 0, and the minimum of 1 keeps the square from being empty.
    int side = std::max(1, (int)(getZoomController()->getZoomFactor() * 3));
    return intersects({p.x - side / 2, p.y - side / 2, side, side}, segment);
}

// Cheap tests on the component's bounds come first, and the cord is asked only when they leave the
// answer open. The segment is written only after the cord has answered, so a caller that reads it
// must set it beforehand.
bool PatchlineComponent::intersects(juce::Rectangle<int> world, long *segment)
{
    juce::Rectangle<int> bounds = getBounds();
    if (!bounds.intersects(world))
        return false;
    if (world.contains(bounds))
        return true;
    double x0, y0, x1, y1;
    // Both corners are converted and the size taken from their difference, because "hittest"
    // expects x, y, width and height in canvas units.
    ZoomController *zc = getZoomController();
    zc->worldToCanvas(world.getX(), world.getY(), x0, y0);
    zc->worldToCanvas(world.getRight(), world.getBottom(), x1, y1);
    t_atom av[4], result;
    atom_setfloat(av, x0);
    atom_setfloat(av + 1, y0);
    atom_setfloat(av + 2, x1 - x0);
    atom_setfloat(av + 3, y1 - y0);
    // Preset to -1, the value for no hit, so a cord that succeeds without filling in the result
    // counts as missed.
    atom_setlong(&result, -1);
    if (object_method_typed(cord, gensym("hittest"), 4, av, &result) != 0)
        return false;
    long hit = atom_getlong(&result);
    if (segment)
        *segment = hit;
    return hit != -1;
}

void PatchlineComponent::notify_linechanged()
{
    // Placed elsewhere, the cord repaints its old and new places; in place,
    // its new shape is repainted.
    juce::Rectangle<int> before = getBounds();
    updateComponentBounds();
    if (getBounds() == before)
        repaint();
    // The badge hears of moves and resizes by itself, but a corner moved inside unchanged bounds
    // sends no such notice; hence the direct call.
    if (badge)
        badge->updateComponentBounds();
}

void PatchlineComponent::updatePulsation()
{
    if (!jpatchline_get_pulsate(cord)) {
        stopTimer();
        jpatchline_set_pulsephase(cord, 0);
        repaint();
        return;
    }
    // Starting a running timer would begin its interval again, so repeated calls could hold the
    // next pulse step back.
    if (!isTimerRunning())
        startTimer(k_pulseInterval);
}

void PatchlineComponent::timerCallback()
{
    jpatchline_set_pulsephase(cord, jpatchline_get_pulsephase(cord) + 1);
    repaint();
}

void PatchlineComponent::addWiretapBadge()
{
    // The layer only displays the badge; this pointer owns it, and assigning a new one deletes any
    // earlier badge.
    badge = std::make_unique<PatchlineBadgeComponent>(this);
    owner->getPatchingToolsLayer()->addAndMakeVisible(badge.get());
    badge->updateComponentBounds();
}

void PatchlineComponent::removeWiretapBadge()
{
    badge.reset();
}

// ---- The badge.

PatchlineBadgeComponent::PatchlineBadgeComponent(PatchlineComponent *l)
    : ZoomableComponent(l->getZoomController()), line(l)
{
    shadow.setShadowProperties(juce::DropShadow(juce::Colours::black.withAlpha(0.6f), 2, {0, 0}));
    setComponentEffect(&shadow);
    setInterceptsMouseClicks(false, false);
    line->addComponentListener(this);
}

PatchlineBadgeComponent::~PatchlineBadgeComponent()
{
    // The shadow is a member and goes before the base component does, so the effect is detached
    // first.
    setComponentEffect(nullptr);
    line->removeComponentListener(this);
}

namespace {

t_pt point_of(t_jpatchline *l, const char *attr)
{
    double v[2] = {0, 0};
    object_attr_getdouble_array(l, gensym(attr), 2, v);
    return {v[0], v[1]};
}

// A segment reaches the size when its x or y extent, taken with its sign,
// does.
bool long_enough(t_pt a, t_pt b, double size)
{
    return b.x - a.x >= size || b.y - a.y >= size;
}

} // namespace

// With no corner points the badge sits at the middle of the cord's rectangle; otherwise at the
// middle of the first segment that reaches 18 units, or of segment 0 when none does. For points
// (0, 0), (10, 0) and (10, 40), segment 0 reaches only 10, segment 1 reaches 40, so the centre is
// (10, 20) and the rectangle starts at (2, 12).
void PatchlineBadgeComponent::getBoundsCanvasRelative(double &x, double &y, double &width, double &height)
{
    t_jpatchline *l = line->getPatchline();
    const double s = k_size;
    t_pt centre;
    long n = jpatchline_get_nummidpoints(l);
    if (n == 0) {
        double bx, by, bw, bh;
        line->getBoundsCanvasRelative(bx, by, bw, bh);
        centre = {bx + bw / 2, by + bh / 2};
    } else {
        // Two more slots than corners: the start point goes before them and the end point after.
        std::vector<t_pt> pts((size_t)n + 2);
        pts[0] = point_of(l, "startpoint");
        jpatchline_get_midpoints(l, pts.data() + 1, n);
        pts[(size_t)n + 1] = point_of(l, "endpoint");
        size_t chosen = 0;
        if (!long_enough(pts[0], pts[1], s + 2)) {
            for (size_t i = 1; i + 1 < pts.size(); i++)
                if (long_enough(pts[i], pts[i + 1], s + 2)) {
                    chosen = i;
                    break;
                }
        }
        centre = {(pts[chosen].x + pts[chosen + 1].x) / 2, (pts[chosen].y + pts[chosen + 1].y) / 2};
    }
    x = centre.x - s / 2;
    y = centre.y - s / 2;
    width = height = s + 2;
}

juce::String PatchlineBadgeComponent::getText() const
{
    // An id of -1 stands for no number, so a missing watchpoint gives an empty string.
    t_object *w = jpatchline_get_wiretap(line->getPatchline());
    long id = w ? wiretap_get_id(w) : -1;
    return id == -1 ? juce::String() : juce::String(id);
}

void PatchlineBadgeComponent::paint(juce::Graphics &g, const juce::AffineTransform &transform)
{
    t_jpatchline *l = line->getPatchline();
    t_object *view = line->getPatcherComponent()->getPatcherView();
    // A cord hidden in a locked view shows no badge either.
    if (jpatchline_get_hidden(l) && patcherview_get_locked(view))
        return;
    t_object *w = jpatchline_get_wiretap(l);
    long flags = w ? wiretap_get_flags(w) : 0;
    const float s = (float)k_size;
    // The break colour is paler while message tracing is off.
    juce::Colour brk = s_break.withAlpha(msg_debug_gettracing() ? 1.0f : 0.68f);
    // From here on, drawing is in canvas units from the badge's corner.
    g.addTransform(transform);
    // Bit 1 selects the monitor colour and bit 2 the break colour. With both set, a break disc of
    // 9.6 units lies inside the monitor disc of 16, leaving a ring 3.2 wide.
    if ((flags & 3) == 3) {
        g.setColour(s_monitor);
        g.fillEllipse(0, 0, s, s);
        g.setColour(brk);
        g.fillEllipse(0.2f * s, 0.2f * s, 0.6f * s, 0.6f * s);
    } else {
        g.setColour((flags & 1) ? s_monitor : (flags & 2) ? brk : s_disabled);
        g.fillEllipse(0, 0, s, s);
    }
    g.setColour(flags ? juce::Colours::white : juce::Colours::darkgrey);
    g.setFont(juce::Font("Arial", getFontSize(), juce::Font::bold));
    g.drawText(getText(), juce::Rectangle<float>(0, 0, s, s), juce::Justification::centred, false);
}

void PatchlineBadgeComponent::componentMovedOrResized(juce::Component &, bool, bool)
{
    updateComponentBounds();
}
