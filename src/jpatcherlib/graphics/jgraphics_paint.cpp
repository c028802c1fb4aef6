// Painting with a drawing context: line settings, fill, stroke and paint
// with the source's brush, and the fast calls boxes use to fill and frame
// rectangles and draw lines with the last solid colour, without a path.
#include "jpatcherlib/graphics/jgraphics_paint.h"

#include <algorithm>
#include <cmath>

#include "jpatcherlib/graphics/jgraphics_context.h"
#include "jpatcherlib/graphics/jgraphics_internal.h"
#include "jpatcherlib/graphics/jgraphics_matrix.h"
#include "jpatcherlib/graphics/jgraphics_path.h"
#include "jpatcherlib/graphics/jgraphics_toolkit.h"

// ---- Line settings.

void jgraphics_set_line_width(t_jgraphics *g, double width)
{
    // Kept unscaled: the matrix in force at the stroke, not at this call, decides the drawn width.
    g->state->line_width = width;
}

double jgraphics_get_line_width(t_jgraphics *g)
{
    return g->state->line_width;
}

t_jgraphics_line_cap jgraphics_set_line_cap(t_jgraphics *g, t_jgraphics_line_cap cap)
{
    return (t_jgraphics_line_cap)(g->state->line_cap = cap);
}

t_jgraphics_line_cap jgraphics_get_line_cap(t_jgraphics *g)
{
    return (t_jgraphics_line_cap)g->state->line_cap;
}

t_jgraphics_line_join jgraphics_set_line_join(t_jgraphics *g, t_jgraphics_line_join join)
{
    return (t_jgraphics_line_join)(g->state->line_join = join);
}

t_jgraphics_line_join jgraphics_get_line_join(t_jgraphics *g)
{
    return (t_jgraphics_line_join)g->state->line_join;
}

t_jgraphics_fill_rule jgraphics_set_fill_rule(t_jgraphics *g, t_jgraphics_fill_rule rule)
{
    return (t_jgraphics_fill_rule)(g->state->fill_rule = rule);
}

t_jgraphics_fill_rule jgraphics_get_fill_rule(t_jgraphics *g)
{
    return (t_jgraphics_fill_rule)g->state->fill_rule;
}

void jgraphics_set_dash(t_jgraphics *g, const double *dashes, long count, double offset)
{
    // A refused call leaves the earlier dashes and offset in place. Count 0 passes even with a
    // null pointer and empties the list.
    if (count < 0 || (count > 0 && !dashes))
        return;
    g->state->dashes.assign(dashes, dashes + count);
    g->state->dash_offset = offset;
}

// ---- Fill, stroke and paint.

double jgraphics_scale_factor_from_transform(const juce::AffineTransform &t)
{
    if (t.isIdentity())
        return 1.0;
    // The ends of a diagonal of length 1. Its length after mapping is the scale: 2 for a scaling
    // by 2, about 2.24 for a scaling by 3 and 1, since the diagonal averages the squares of both
    // axes.
    float x0 = 0, y0 = 0, x1 = 0.70710677f, y1 = 0.70710677f;
    t.transformPoints(x0, y0, x1, y1);
    // Taking the difference of the mapped ends cancels any translation.
    return std::hypot(x1 - x0, y1 - y0);
}

// Hands the source's brush for the state's pattern space to the Graphics;
// without a source the Graphics keeps the fill it has.
static juce::Graphics *take_brush(t_jgraphics *g, double opacity)
{
    t_jgraphics_state &st = *g->state;
    juce::Graphics *graphics = jgraphics_graphics(g);
    if (graphics && st.source)
        graphics->setFillType(st.source->getBrush(st.pattern_space.followedBy(st.device_transform), opacity));
    // Null when there is nothing to draw on; callers test for it before drawing.
    return graphics;
}

void jgraphics_fill_preserve(t_jgraphics *g)
{
    t_jgraphics_state &st = *g->state;
    // The path carries its own winding flag, so the state's rule is copied to it before each fill.
    // It happens even without a Graphics, because jgraphics_in_fill asks the same path.
    g->path.setUsingNonZeroWinding(st.fill_rule == JGRAPHICS_FILL_RULE_WINDING);
    if (juce::Graphics *graphics = take_brush(g, 1.0))
        graphics->fillPath(g->path, st.device_transform);
}

void jgraphics_fill(t_jgraphics *g)
{
    jgraphics_fill_preserve(g);
    g->path.clear();
}

static juce::PathStrokeType stroke_type(const t_jgraphics_state &st, double scale)
{
    auto cap = st.line_cap == JGRAPHICS_LINE_CAP_BUTT    ? juce::PathStrokeType::butt
               : st.line_cap == JGRAPHICS_LINE_CAP_ROUND ? juce::PathStrokeType::rounded
                                                         : juce::PathStrokeType::square;
    auto join = st.line_join == JGRAPHICS_LINE_JOIN_MITER   ? juce::PathStrokeType::mitered
                : st.line_join == JGRAPHICS_LINE_JOIN_ROUND ? juce::PathStrokeType::curved
                                                            : juce::PathStrokeType::beveled;
    // The caller picks the scale to suit the space the stroke is built in: a line width of 1.5 at
    // scale 2 becomes 3.
    return juce::PathStrokeType((float)(st.line_width * scale), join, cap);
}

// Dash lengths that move along a line: all finite and not negative, with a
// positive total. Others would never reach the end of the path.
static bool dashes_advance(const std::vector<float> &dashes)
{
    double total = 0;
    for (float d : dashes) {
        // The finite test is needed beside the sign test, as a NaN is not below 0. Single zero
        // lengths pass: 4 and 0 total 4.
        if (!std::isfinite(d) || d < 0)
            return false;
        total += d;
    }
    return total > 0;
}

void jgraphics_stroke_preserve(t_jgraphics *g)
{
    t_jgraphics_state &st = *g->state;
    g->path.setUsingNonZeroWinding(st.fill_rule == JGRAPHICS_FILL_RULE_WINDING);
    juce::Graphics *graphics = take_brush(g, 1.0);
    if (!graphics)
        return;
    // The path is already in device space, so the two branches differ in where the width is
    // applied. With a user scale of 2 and a device scale of 2, width 1 is stroked here at 4; the
    // dashed branch builds it at 2 and the final fill doubles it.
    if (st.dashes.empty() || !dashes_advance(st.dashes)) {
        // The Graphics strokes the transformed path: the width is in its units.
        double scale = jgraphics_scale_factor_from_transform(st.user_to_device.followedBy(st.device_transform));
        graphics->strokePath(g->path, stroke_type(st, scale), st.device_transform);
        return;
    }
    // Dashes are laid out in device space, then filled through the device transform.
    double scale = jgraphics_scale_factor_from_transform(st.user_to_device);
    // A copy, so the state keeps its lengths in user units and a second stroke does not scale them
    // twice. Lengths 4 and 2 at scale 1.5 become 6 and 3.
    std::vector<float> lengths(st.dashes);
    for (float &d : lengths)
        d = (float)(d * scale);
    // The dashes go into a path of their own, which leaves the current path intact for callers
    // that preserve it.
    juce::Path outline;
    stroke_type(st, scale).createDashedStroke(outline, g->path, lengths.data(), (int)lengths.size());
    graphics->fillPath(outline, st.device_transform);
}

void jgraphics_stroke(t_jgraphics *g)
{
    jgraphics_stroke_preserve(g);
    // Cleared even when there was no Graphics to stroke on.
    g->path.clear();
}

void jgraphics_paint_with_alpha(t_jgraphics *g, double alpha)
{
    if (juce::Graphics *graphics = take_brush(g, alpha))
        graphics->fillAll();
}

void jgraphics_paint(t_jgraphics *g)
{
    jgraphics_paint_with_alpha(g, 1.0);
}

// ---- Fast calls.

// The Graphics with the last solid colour, and the user-to-screen transform.
static juce::Graphics *fast_graphics(t_jgraphics *g, juce::AffineTransform &t)
{
    juce::Graphics *graphics = jgraphics_graphics(g);
    if (graphics) {
        // This replaces the brush held by the Graphics; a later fill or stroke with a source sets
        // its own again through take_brush.
        graphics->setColour(g->state->color);
        // Written only when a Graphics exists, so callers may use t only after testing the
        // returned pointer.
        t = jgraphics_get_user_to_screen_transform(g);
    }
    return graphics;
}

static juce::Point<float> mapped(const juce::AffineTransform &t, double x, double y)
{
    return juce::Point<float>((float)x, (float)y).transformedBy(t);
}

static juce::Rectangle<int> whole_pixels(juce::Point<float> p1, juce::Point<float> p2)
{
    // The size is rounded from the distance between the points, not from their rounded positions.
    // From 10.4 to 20.6 the left edge is 10 and the width is 10, so the size does not change with
    // the fractional position.
    return {(int)jgraphics_round(p1.x), (int)jgraphics_round(p1.y), (int)jgraphics_round(p2.x - p1.x),
            (int)jgraphics_round(p2.y - p1.y)};
}

void jgraphics_rectangle_fill_fast(t_jgraphics *g, double x, double y, double width, double height)
{
    juce::AffineTransform t;
    if (juce::Graphics *graphics = fast_graphics(g, t))
        graphics->fillRect(whole_pixels(mapped(t, x, y), mapped(t, x + width, y + height)));
}

void jgraphics_rectangle_draw_fast(t_jgraphics *g, double x, double y, double width, double height, double border)
{
    juce::AffineTransform t;
    if (juce::Graphics *graphics = fast_graphics(g, t)) {
        // p3 lies one border in from the corner, and its x distance from p1 is the border in
        // target pixels: 1 unit at scale 2 gives 2. Below half a pixel it rounds to 0.
        auto p1 = mapped(t, x, y), p3 = mapped(t, x + border, y + border);
        graphics->drawRect(whole_pixels(p1, mapped(t, x + width, y + height)), (int)jgraphics_round(p3.x - p1.x));
    }
}

void jgraphics_line_draw_fast(t_jgraphics *g, double x1, double y1, double x2, double y2, double linewidth)
{
    juce::AffineTransform t;
    if (juce::Graphics *graphics = fast_graphics(g, t)) {
        // The thickness is measured as for the frame's border but stays fractional, as do the end
        // points: 0.5 units at scale 1.5 draws 0.75 thick.
        auto p1 = mapped(t, x1, y1), p3 = mapped(t, x1 + linewidth, y1 + linewidth);
        graphics->drawLine(juce::Line<float>(p1, mapped(t, x2, y2)), p3.x - p1.x);
    }
}

void jgraphics_diagonal_line_fill(t_jgraphics *g, double linewidth, t_rect r)
{
    double w = r.width, h = r.height;
    // Written as a negated test so that NaN is refused too. A positive width allows the divisions
    // below, and a positive line width makes the loop advance.
    if (!(w > 0 && h > 0 && linewidth > 0))
        return;
    jgraphics_save(g);
    jgraphics_scale(g, w, w);
    // Divided by w because the scaling multiplies it back: 2 units in a rectangle 100 wide is
    // stored as 0.02.
    jgraphics_set_line_width(g, linewidth / w);
    double e = h / w;
    // Units are now rectangle widths. For 100 by 50, e is 0.5 and the limit is 4; a line width of
    // 2 steps by 0.05, giving about 80 strokes.
    double limit = std::max(2 * (w / h), 2 * e);
    for (double s = 0; s < limit; s += 2.5 * linewidth / w) {
        jgraphics_move_to(g, s, r.y);
        // Left by e and down by e: a 45 degree line as tall as the rectangle.
        jgraphics_rel_line_to(g, -e, e);
        // Stroking also clears the path, so the next pass does not draw this line again.
        jgraphics_stroke(g);
    }
    jgraphics_restore(g);
}
