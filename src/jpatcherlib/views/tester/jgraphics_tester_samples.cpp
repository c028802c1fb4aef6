// The demonstration box's thirty drawing samples, and the two that show the
// picture it read. Most begin by scaling to the size they are given and
// setting a line width of 0.04, so that they draw in a unit square. The
// samples that make image surfaces free them once drawn.
#include "jpatcherlib/views/tester/jgraphics_tester_internal.h"

#include <cmath>

#include "jpatcherlib/graphics/images/jgraphics_surface.h"
#include "jpatcherlib/graphics/images/jsvg.h"
#include "jpatcherlib/graphics/jgraphics_context.h"
#include "jpatcherlib/graphics/jgraphics_matrix.h"
#include "jpatcherlib/graphics/jgraphics_paint.h"
#include "jpatcherlib/graphics/jgraphics_path.h"
#include "jpatcherlib/graphics/jgraphics_pattern.h"
#include "jpatcherlib/graphics/text/jfont.h"
#include "jpatcherlib/graphics/text/jgraphics_text.h"
#include "jpatcherlib/graphics/text/jtextlayout.h"

namespace {

constexpr double k_pi = 3.14159265358979323846;

// The order matters to readers of the samples: the line width is in the scaled units, so in a box
// 100 wide 0.04 comes out as 4. Samples that don't call this work in the box's own units.
void snippet_normalize(t_jgraphics *g, double w, double h)
{
    jgraphics_scale(g, w, h);
    jgraphics_set_line_width(g, 0.04);
}

// Centred on the origin, not on the unit square: without a transform three of its corners lie
// outside the box and just the one at 0.5, 0.5 falls within. A rotation about the origin turns it
// in place.
void jgraphics_tester_rectangle(t_jgraphics *g, double w, double h)
{
    snippet_normalize(g, w, h);
    jgraphics_rectangle(g, -0.5, -0.5, 1, 1);
    jgraphics_stroke(g);
}

// The arc with its centre and the radii to its ends in translucent red.
void arc_with_radii(t_jgraphics *g, bool negative)
{
    // From 45 to 180 degrees. The positive direction sweeps 135 degrees between these ends and the
    // negative one the remaining 225, so the two samples together make the full circle.
    const double xc = 0.5, yc = 0.5, radius = 0.4, a1 = k_pi / 4, a2 = k_pi;
    if (negative)
        jgraphics_arc_negative(g, xc, yc, radius, a1, a2);
    else
        jgraphics_arc(g, xc, yc, radius, a1, a2);
    // Stroking uses up the path, so the marks that follow start afresh in their own colour and
    // width.
    jgraphics_stroke(g);
    jgraphics_set_source_rgba(g, 1, 0.2, 0.2, 0.6);
    jgraphics_set_line_width(g, 0.03);
    jgraphics_arc(g, xc, yc, 0.05, 0, 2 * k_pi);
    jgraphics_fill(g);
    // An arc of no length, used to reach the arc's end without working out its coordinates: for 45
    // degrees that is about 0.783, 0.783.
    jgraphics_arc(g, xc, yc, radius, a1, a1);
    jgraphics_line_to(g, xc, yc);
    // The context's current point is the centre here, so the arc call first joins it to the other
    // end; the next line runs back along the same radius.
    jgraphics_arc(g, xc, yc, radius, a2, a2);
    jgraphics_line_to(g, xc, yc);
    jgraphics_stroke(g);
}

void snippet_arc(t_jgraphics *g, double w, double h)
{
    snippet_normalize(g, w, h);
    arc_with_radii(g, false);
}

void snippet_arc_negative(t_jgraphics *g, double w, double h)
{
    snippet_normalize(g, w, h);
    arc_with_radii(g, true);
}

void snippet_curve_rectangle(t_jgraphics *g, double w, double h)
{
    snippet_normalize(g, w, h);
    // The radius is half the side of 0.8, so both x0 + r and x1 - r are 0.5 and the straight
    // pieces have no length. A smaller r would bring them out.
    const double x0 = 0.1, y0 = 0.1, x1 = 0.9, y1 = 0.9, r = 0.4;
    // Each corner a curve through the middle of its side, as a curved box.
    jgraphics_move_to(g, x0, y0 + r);
    // Both control points sit on the corner itself, which pulls the curve towards it without
    // reaching it.
    jgraphics_curve_to(g, x0, y0, x0, y0, x0 + r, y0);
    jgraphics_line_to(g, x1 - r, y0);
    jgraphics_curve_to(g, x1, y0, x1, y0, x1, y0 + r);
    jgraphics_line_to(g, x1, y1 - r);
    jgraphics_curve_to(g, x1, y1, x1, y1, x1 - r, y1);
    jgraphics_line_to(g, x0 + r, y1);
    jgraphics_curve_to(g, x0, y1, x0, y1, x0, y1 - r);
    jgraphics_close_path(g);
    jgraphics_set_source_rgba(g, 0.5, 0.5, 1, 1);
    // The path is kept for the outline, which is half transparent and lets the fill show through
    // its inner half.
    jgraphics_fill_preserve(g);
    jgraphics_set_source_rgba(g, 0.5, 0, 0, 0.5);
    jgraphics_stroke(g);
}

void snippet_curve_to(t_jgraphics *g, double w, double h)
{
    snippet_normalize(g, w, h);
    const double x = 0.1, y = 0.5, x1 = 0.4, y1 = 0.9, x2 = 0.6, y2 = 0.1, x3 = 0.9, y3 = 0.5;
    jgraphics_move_to(g, x, y);
    jgraphics_curve_to(g, x1, y1, x2, y2, x3, y3);
    jgraphics_stroke(g);
    jgraphics_set_source_rgba(g, 1, 0.2, 0.2, 0.6);
    jgraphics_set_line_width(g, 0.03);
    // The guides join the ends of the curve to their control points: the start to the first, the
    // end to the second.
    jgraphics_move_to(g, x, y);
    jgraphics_line_to(g, x1, y1);
    jgraphics_move_to(g, x2, y2);
    jgraphics_line_to(g, x3, y3);
    jgraphics_stroke(g);
}

// The closed curved shape of the fill-and-stroke samples.
void curved_shape(t_jgraphics *g)
{
    jgraphics_move_to(g, 0.5, 0.1);
    jgraphics_line_to(g, 0.9, 0.9);
    // From 0.9, 0.9 this reaches 0.5, 0.9, where the curve begins. It ends at 0.5, 0.5 and closing
    // draws the last side up to 0.5, 0.1.
    jgraphics_rel_line_to(g, -0.4, 0);
    jgraphics_curve_to(g, 0.2, 0.9, 0.2, 0.5, 0.5, 0.5);
    jgraphics_close_path(g);
}

// Expects the path to be built already and leaves none behind. The stroke comes second so that the
// fill doesn't cover the inner half of the line.
void fill_blue_stroke_black(t_jgraphics *g)
{
    jgraphics_set_source_rgba(g, 0, 0, 1, 1);
    jgraphics_fill_preserve(g);
    jgraphics_set_source_rgba(g, 0, 0, 0, 1);
    jgraphics_stroke(g);
}

void snippet_fill_and_stroke2(t_jgraphics *g, double w, double h)
{
    snippet_normalize(g, w, h);
    curved_shape(g);
    // A diamond added to the same path: 0.25, 0.1, then 0.45, 0.3, then 0.25, 0.5, then 0.05, 0.3.
    // One fill and one stroke draw both figures.
    jgraphics_move_to(g, 0.25, 0.1);
    jgraphics_rel_line_to(g, 0.2, 0.2);
    jgraphics_rel_line_to(g, -0.2, 0.2);
    jgraphics_rel_line_to(g, -0.2, -0.2);
    jgraphics_close_path(g);
    fill_blue_stroke_black(g);
}

void snippet_fill_and_stroke(t_jgraphics *g, double w, double h)
{
    snippet_normalize(g, w, h);
    curved_shape(g);
    fill_blue_stroke_black(g);
}

void snippet_gradient(t_jgraphics *g, double w, double h)
{
    snippet_normalize(g, w, h);
    // Runs down the unit square. Stops are placed by their offset, not by the order of the calls,
    // so it is white at the top and black at the bottom.
    t_jpattern *linear = jgraphics_pattern_create_linear(0, 0, 0, 1);
    jgraphics_pattern_add_color_stop_rgba(linear, 1, 0, 0, 0, 1);
    jgraphics_pattern_add_color_stop_rgba(linear, 0, 1, 1, 1, 1);
    jgraphics_rectangle(g, 0, 0, 1, 1);
    jgraphics_set_source(g, linear);
    jgraphics_fill(g);
    // Released after the fill that draws with it, not before.
    jgraphics_pattern_destroy(linear);
    // The small circle, of radius 0.1, lies off the centre of the large one, which makes the disc
    // look like a ball lit from one side.
    t_jpattern *radial = jgraphics_pattern_create_radial(0.45, 0.4, 0.1, 0.4, 0.4, 0.5);
    jgraphics_pattern_add_color_stop_rgba(radial, 0, 1, 1, 1, 1);
    jgraphics_pattern_add_color_stop_rgba(radial, 1, 0, 0, 0, 1);
    jgraphics_set_source(g, radial);
    jgraphics_arc(g, 0.5, 0.5, 0.3, 0, 2 * k_pi);
    jgraphics_fill(g);
    jgraphics_pattern_destroy(radial);
}

// Holds places 8 and 9 of the table, so that the samples after them keep their numbers.
void snippet_nothing(t_jgraphics *, double, double)
{
}

// The open curved path of the path and dash samples.
void curved_path(t_jgraphics *g)
{
    // The points of curved_shape without the closing side, so the ends at 0.5, 0.1 and 0.5, 0.5
    // stay free.
    jgraphics_move_to(g, 0.5, 0.1);
    jgraphics_line_to(g, 0.9, 0.9);
    jgraphics_rel_line_to(g, -0.4, 0);
    jgraphics_curve_to(g, 0.2, 0.9, 0.2, 0.5, 0.5, 0.5);
}

void snippet_path(t_jgraphics *g, double w, double h)
{
    snippet_normalize(g, w, h);
    curved_path(g);
    jgraphics_stroke(g);
}

void snippet_set_line_cap(t_jgraphics *g, double w, double h)
{
    snippet_normalize(g, w, h);
    // Replaces the 0.04, since thick lines show the caps better. Butt ends stop at 0.2 and 0.8,
    // while round and square ones reach 0.06 further, to 0.14 and 0.86.
    jgraphics_set_line_width(g, 0.12);
    const t_jgraphics_line_cap caps[] = {JGRAPHICS_LINE_CAP_BUTT, JGRAPHICS_LINE_CAP_ROUND, JGRAPHICS_LINE_CAP_SQUARE};
    for (int i = 0; i < 3; i++) {
        jgraphics_set_line_cap(g, caps[i]);
        jgraphics_move_to(g, 0.25 + 0.25 * i, 0.2);
        jgraphics_line_to(g, 0.25 + 0.25 * i, 0.8);
        // Stroked inside the loop because the cap is read when stroking; one stroke at the end
        // would give the three lines the last cap.
        jgraphics_stroke(g);
    }
    // The guides: the lines' own ends.
    jgraphics_set_source_rgba(g, 1, 0.2, 0.2, 1);
    // The thin guides share one colour and cap, so they can be gathered into one path and stroked
    // together.
    jgraphics_set_line_width(g, 0.01);
    for (int i = 0; i < 3; i++) {
        jgraphics_move_to(g, 0.25 + 0.25 * i, 0.2);
        jgraphics_line_to(g, 0.25 + 0.25 * i, 0.8);
    }
    jgraphics_stroke(g);
}

void snippet_set_line_join(t_jgraphics *g, double w, double h)
{
    snippet_normalize(g, w, h);
    jgraphics_set_line_width(g, 0.16);
    const t_jgraphics_line_join joins[] = {JGRAPHICS_LINE_JOIN_MITER, JGRAPHICS_LINE_JOIN_BEVEL,
                                           JGRAPHICS_LINE_JOIN_ROUND};
    for (int i = 0; i < 3; i++) {
        // The three angles start at heights 0.23, 0.48 and 0.73, and their tips are 0.2 higher up.
        jgraphics_move_to(g, 0.3, 0.33 + 0.25 * i - 0.1);
        jgraphics_rel_line_to(g, 0.2, -0.2);
        jgraphics_rel_line_to(g, 0.2, 0.2);
        // Setting the join after building the path is fine, as it counts at the stroke.
        jgraphics_set_line_join(g, joins[i]);
        jgraphics_stroke(g);
    }
}

void snippet_dash(t_jgraphics *g, double w, double h)
{
    snippet_normalize(g, w, h);
    // Lengths drawn and skipped in turn: 0.2 on, 0.05 off, 0.05 on, 0.05 off, repeating after
    // 0.35.
    const double dashes[] = {0.2, 0.05, 0.05, 0.05};
    jgraphics_set_dash(g, dashes, 4, -0.2);
    // The same path as in snippet_path, so the two samples can be compared.
    curved_path(g);
    jgraphics_stroke(g);
}

void snippet_long_lines(t_jgraphics *g, double w, double h)
{
    snippet_normalize(g, w, h);
    const double colours[4][3] = {{1, 0, 0}, {0, 0.6, 0}, {0, 0, 1}, {0.8, 0.6, 0}};
    for (int i = 0; i < 4; i++) {
        jgraphics_set_source_rgba(g, colours[i][0], colours[i][1], colours[i][2], 1);
        // The ends lie some fifty box heights above and below, so nearly the whole line has to be
        // clipped. The stroke is inside the loop because the colour changes from line to line.
        jgraphics_move_to(g, 0.1 + 0.05 * i, -50);
        jgraphics_line_to(g, 0.9 - 0.05 * i, 50);
        jgraphics_stroke(g);
    }
}

void snippet_multi_segment_caps(t_jgraphics *g, double w, double h)
{
    snippet_normalize(g, w, h);
    // Three separate pieces in one path. The single stroke must put caps on the ends of all three,
    // at 0.14 and 0.86, and must not join one piece to the next.
    for (int i = 0; i < 3; i++) {
        jgraphics_move_to(g, 0.2, 0.3 + 0.2 * i);
        jgraphics_line_to(g, 0.8, 0.3 + 0.2 * i);
    }
    jgraphics_set_line_width(g, 0.12);
    jgraphics_set_line_cap(g, JGRAPHICS_LINE_CAP_ROUND);
    jgraphics_stroke(g);
}

void snippet_self_intersect(t_jgraphics *g, double w, double h)
{
    snippet_normalize(g, w, h);
    jgraphics_move_to(g, 0.3, 0.3);
    jgraphics_line_to(g, 0.7, 0.3);
    // Doubles back over the line just drawn before turning down. As it is one stroke, the part
    // passed over twice is painted once.
    jgraphics_line_to(g, 0.5, 0.3);
    jgraphics_line_to(g, 0.5, 0.7);
    jgraphics_set_line_width(g, 0.22);
    jgraphics_set_line_cap(g, JGRAPHICS_LINE_CAP_ROUND);
    jgraphics_set_line_join(g, JGRAPHICS_LINE_JOIN_ROUND);
    jgraphics_stroke(g);
}

void snippet_clock(t_jgraphics *g, double w, double h)
{
    snippet_normalize(g, w, h);
    jgraphics_set_source_rgba(g, 0.95, 0.95, 0.9, 1);
    jgraphics_rectangle(g, 0, 0, 1, 1);
    jgraphics_fill(g);
    jgraphics_set_source_rgba(g, 0.2, 0.2, 0.3, 1);
    jgraphics_arc(g, 0.5, 0.5, 0.42, 0, 2 * k_pi);
    jgraphics_stroke(g);
    jgraphics_arc(g, 0.5, 0.5, 0.04, 0, 2 * k_pi);
    jgraphics_fill(g);
    // Ten past two.
    const double hands[2][2] = {{-k_pi / 2 + 2.17 * k_pi / 6, 0.22}, {-k_pi / 2 + 2 * k_pi * 10 / 60, 0.34}};
    jgraphics_set_line_cap(g, JGRAPHICS_LINE_CAP_ROUND);
    // Angles start from -pi / 2, the top. The hour hand stands at 2.17 hours of 30 degrees, about
    // 65, and the minute hand at 10 minutes of 6 degrees, 60, so they nearly overlap; their
    // lengths of 0.22 and 0.34 tell them apart.
    for (const auto &hand : hands) {
        jgraphics_move_to(g, 0.5, 0.5);
        jgraphics_line_to(g, 0.5 + hand[1] * std::cos(hand[0]), 0.5 + hand[1] * std::sin(hand[0]));
        jgraphics_stroke(g);
    }
}

// The rectangle of the group and offscreen samples: filled and outlined.
void filled_outlined_rectangle(t_jgraphics *g)
{
    // Expects a context already scaled to a unit square with its line width set; the group and
    // offscreen samples each see to that.
    jgraphics_rectangle(g, 0.2, 0.2, 0.6, 0.6);
    jgraphics_set_source_rgba(g, 1, 0, 0, 1);
    jgraphics_fill_preserve(g);
    jgraphics_set_source_rgba(g, 0, 0, 0, 1);
    jgraphics_stroke(g);
}

void background(t_jgraphics *g)
{
    jgraphics_set_source_rgba(g, 0.9, 0.9, 0.95, 1);
    jgraphics_rectangle(g, 0, 0, 1, 1);
    jgraphics_fill(g);
}

void snippet_group(t_jgraphics *g, double w, double h)
{
    snippet_normalize(g, w, h);
    background(g);
    // The rectangle is drawn opaque into the group and blended once as a whole. Drawn straight at
    // half alpha, the fill would show through the inner half of the outline.
    jgraphics_push_group(g);
    filled_outlined_rectangle(g);
    // Makes the group's content the source, so it must come right before the paint that uses it.
    jgraphics_pop_group_to_source(g);
    jgraphics_paint_with_alpha(g, 0.5);
}

// Gives the effect of snippet_group by way of a surface of its own, so the two should look alike
// apart from the 64 pixel resolution.
void snippet_offscreen(t_jgraphics *g, double w, double h)
{
    const int side = 64;
    t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, side, side);
    t_jgraphics *off = s ? jgraphics_create(s) : nullptr;
    snippet_normalize(g, w, h);
    background(g);
    // The background is already drawn and remains. A surface whose context couldn't be made still
    // has to be freed.
    if (!off) {
        if (s)
            jgraphics_surface_destroy(s);
        return;
    }
    // The new context has its own scale and line width, so the unit square is set up again, this
    // time over 64 pixels.
    jgraphics_scale(off, side, side);
    jgraphics_set_line_width(off, 0.04);
    filled_outlined_rectangle(off);
    // Drawing into the surface ends before it is used as a source.
    jgraphics_destroy(off);
    t_jpattern *p = jgraphics_pattern_create_for_surface(s);
    t_jmatrix m;
    // The pattern's matrix leads from the drawing's units to the surface's pixels, hence a scale
    // up, not down: 0.5 in the unit square looks up pixel 32.
    jgraphics_matrix_init_scale(&m, side, side);
    jgraphics_pattern_set_matrix(p, &m);
    jgraphics_set_source(g, p);
    jgraphics_paint_with_alpha(g, 0.5);
    jgraphics_pattern_destroy(p);
    jgraphics_surface_destroy(s);
}

void snippet_doughnut(t_jgraphics *g, double w, double h)
{
    snippet_normalize(g, w, h);
    jgraphics_rectangle(g, 0.1, 0.1, 0.8, 0.8);
    jgraphics_rectangle(g, 0.3, 0.3, 0.4, 0.4);
    // The rectangles run in the same direction, so the winding rule would fill the inner one too.
    // By even-odd, a point inside both is enclosed twice and stays empty.
    jgraphics_set_fill_rule(g, JGRAPHICS_FILL_RULE_EVEN_ODD);
    jgraphics_set_source_rgba(g, 0, 0.5, 0.3, 1);
    jgraphics_fill(g);
}

void jgraphics_tester_fill_path_with_surface(t_jgraphics *g, double w, double h)
{
    // A small tile holding a cross from corner to corner. This sample doesn't scale to a unit
    // square, so the tiles keep their 16 units whatever the size of the box.
    t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 16, 16);
    t_jgraphics *small = s ? jgraphics_create(s) : nullptr;
    if (small) {
        jgraphics_set_source_rgba(small, 0.2, 0.4, 0.9, 1);
        jgraphics_set_line_width(small, 3);
        jgraphics_move_to(small, 0, 0);
        jgraphics_line_to(small, 16, 16);
        jgraphics_move_to(small, 16, 0);
        jgraphics_line_to(small, 0, 16);
        jgraphics_stroke(small);
        jgraphics_destroy(small);
    }
    // Tests the surface, not the context: if just the context failed, the surface is still used
    // and released here.
    if (s) {
        t_jpattern *p = jgraphics_pattern_create_for_surface(s);
        // Without repeating, the one tile would cover the first 16 units and leave the rest of the
        // shape unfilled.
        jgraphics_pattern_set_extend(p, JGRAPHICS_EXTEND_REPEAT);
        jgraphics_set_source(g, p);
        jgraphics_rectangle_rounded(g, 0.1 * w, 0.1 * h, 0.8 * w, 0.8 * h, 0.2 * w, 0.2 * h);
        jgraphics_fill(g);
        jgraphics_pattern_destroy(p);
        jgraphics_surface_destroy(s);
    }
}

void jgraphics_tester_antialiased_lines(t_jgraphics *g, double w, double h)
{
    jgraphics_set_line_width(g, 1);
    // Fractions of the box where the lines end, from nearly level to steep, to show smoothing at
    // different slopes. The first ends at 0.95 of the width and 0.095 of the height.
    const double ends[4][2] = {{1, 0.1}, {1, 0.4}, {1, 1}, {0.4, 1}};
    for (const auto &e : ends) {
        jgraphics_move_to(g, 0.05 * w, 0.05 * h);
        jgraphics_line_to(g, e[0] * w * 0.95, e[1] * h * 0.95);
    }
    jgraphics_stroke(g);
}

void jgraphics_tester_image_surface_draw(t_jgraphics *g, double w, double h)
{
    t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 8, 8);
    if (!s)
        return;
    // One red pixel makes the enlargement easy to check: in a box of 128 a pixel becomes 16 wide,
    // so it should cover 48 to 64 both ways.
    jgraphics_image_surface_set_pixel(s, 3, 3, t_jrgba{1, 0, 0, 1});
    t_rect src = {0, 0, 8, 8}, dst = {0, 0, w, h};
    jgraphics_image_surface_draw(g, s, src, dst);
    jgraphics_surface_destroy(s);
}

t_jfont *arial(double size)
{
    return jfont_create("Arial", JGRAPHICS_FONT_SLANT_NORMAL, JGRAPHICS_FONT_WEIGHT_NORMAL, size);
}

// A text laid out at a place of the box, in black.
void layout_text(t_jgraphics *g, const char *text, double x, double y, double w, double h)
{
    t_jfont *font = arial(12);
    t_jtextlayout *layout = jtextlayout_create();
    // Either of the two may fail to be made. Drawing needs both, but they are released separately
    // below, so neither leaks.
    if (font && layout) {
        const t_jrgba black = {0, 0, 0, 1};
        jtextlayout_settextcolor(layout, &black);
        jtextlayout_set(layout, text, font, x, y, w, h, JGRAPHICS_TEXT_JUSTIFICATION_LEFT,
                        (t_jgraphics_textlayout_flags)0);
        jtextlayout_draw(layout, g);
    }
    if (layout)
        jtextlayout_destroy(layout);
    if (font)
        jfont_destroy(font);
}

void jgraphics_tester_textlayout(t_jgraphics *g, double w, double h)
{
    // The frame and the text use the same rectangle, so text placed or wrapped outside it is easy
    // to see.
    double x = 0.1 * w, y = 0.1 * h, bw = 0.8 * w, bh = 0.8 * h;
    jgraphics_set_line_width(g, 1);
    jgraphics_rectangle(g, x, y, bw, bh);
    jgraphics_stroke(g);
    layout_text(g, "testing the textlayout stuff", x, y, bw, bh);
}

void jgraphics_tester_scroll(t_jgraphics *g, double w, double h)
{
    const int side = 32;
    t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, side, side);
    t_jgraphics *sg = s ? jgraphics_create(s) : nullptr;
    // The surface may exist without its context and is then freed before leaving.
    if (!sg) {
        if (s)
            jgraphics_surface_destroy(s);
        return;
    }
    jgraphics_set_source_rgba(sg, 0.2, 0.6, 0.2, 1);
    jgraphics_rectangle(sg, 0, 0, side, side);
    jgraphics_fill(sg);
    jgraphics_set_source_rgba(sg, 1, 1, 0, 1);
    // A yellow quarter, 0 to 16, on green. After the scroll by 8 it should lie at 8 to 24.
    jgraphics_rectangle(sg, 0, 0, side / 2, side / 2);
    jgraphics_fill(sg);
    t_jpath *exposed = nullptr;
    // Moving the content right and down uncovers strips 8 wide at the left and top. The path
    // describing them is handed over to this sample, which paints them purple and destroys it.
    jgraphics_image_surface_scroll(s, 0, 0, side, side, 8, 8, &exposed);
    if (exposed) {
        jgraphics_append_path(sg, exposed);
        jgraphics_set_source_rgba(sg, 0.6, 0.2, 0.6, 1);
        jgraphics_fill(sg);
        jgraphics_path_destroy(exposed);
    }
    // The context goes before its surface is drawn elsewhere, and the surface after that.
    jgraphics_destroy(sg);
    t_rect src = {0, 0, (double)side, (double)side}, dst = {0, 0, w, h};
    jgraphics_image_surface_draw(g, s, src, dst);
    jgraphics_surface_destroy(s);
}

void jgraphics_tester_showtext(t_jgraphics *g, double, double h)
{
    jgraphics_select_font_face(g, "Arial", JGRAPHICS_FONT_SLANT_NORMAL, JGRAPHICS_FONT_WEIGHT_NORMAL);
    jgraphics_set_font_size(g, 14);
    // The text starts 8 units in, with its baseline halfway down the box.
    jgraphics_move_to(g, 8, h / 2);
    jgraphics_show_text(g, "show text");
}

void jgraphics_tester_strokeroundedrect(t_jgraphics *g, double w, double h)
{
    jgraphics_set_line_width(g, 2);
    jgraphics_rectangle_rounded(g, 0.1 * w, 0.1 * h, 0.8 * w, 0.8 * h, 0.3 * w, 0.3 * h);
    jgraphics_stroke(g);
}

void jgraphics_tester_textlayouttransformed(t_jgraphics *g, double w, double h)
{
    layout_text(g, "herding cats", 0, 0, w, h / 2);
    // The second text has the same arguments as the first, so the move alone accounts for its
    // place: a quarter across and halfway down. The translation is left in the context.
    jgraphics_translate(g, w / 4, h / 2);
    layout_text(g, "herding cats", 0, 0, w, h / 2);
}

void jgraphics_tester_ellipsevsoval(t_jgraphics *g, double w, double h)
{
    jgraphics_set_line_width(g, 1);
    jgraphics_set_source_rgba(g, 1, 0, 0, 1);
    // Both shapes get the same rectangle. Blue is drawn last, so red shows just where the two
    // outlines differ.
    jgraphics_oval(g, 0.1 * w, 0.2 * h, 0.8 * w, 0.6 * h);
    jgraphics_stroke(g);
    jgraphics_set_source_rgba(g, 0, 0, 1, 1);
    jgraphics_ellipse(g, 0.1 * w, 0.2 * h, 0.8 * w, 0.6 * h);
    jgraphics_stroke(g);
}

} // namespace

// The position in this table is the number "int" takes, so inserting or removing an entry
// renumbers those after it. The length must stay equal to JGRAPHICS_TESTER_SAMPLES, which
// tester_int checks against.
const t_tester_sample k_tester_samples[30] = {
    jgraphics_tester_rectangle,
    snippet_arc,
    snippet_arc_negative,
    snippet_curve_rectangle,
    snippet_curve_to,
    snippet_fill_and_stroke2,
    snippet_fill_and_stroke,
    snippet_gradient,
    snippet_nothing,   // snippet_image
    snippet_nothing,   // snippet_imagepattern
    snippet_path,
    snippet_set_line_cap,
    snippet_set_line_join,
    snippet_dash,
    snippet_long_lines,
    snippet_multi_segment_caps,
    snippet_self_intersect,
    snippet_clock,
    snippet_group,
    snippet_offscreen,
    snippet_doughnut,
    jgraphics_tester_fill_path_with_surface,
    jgraphics_tester_antialiased_lines,
    jgraphics_tester_image_surface_draw,
    jgraphics_tester_textlayout,
    jgraphics_tester_scroll,
    jgraphics_tester_showtext,
    jgraphics_tester_strokeroundedrect,
    jgraphics_tester_textlayouttransformed,
    jgraphics_tester_ellipsevsoval,
};

void jgraphics_tester_image(t_jgraphics *g, double, double)
{
    t_jgraphics_tester *x = jgraphics_tester_current();
    // Draws nothing unless called from within a paint of a box that has read an image.
    if (!x || !x->t_image)
        return;
    double w = (double)jgraphics_image_surface_get_width(x->t_image);
    double h = (double)jgraphics_image_surface_get_height(x->t_image);
    jgraphics_rectangle(g, 0, 0, w, h);   // the unit square at the image's pixel size
    jgraphics_set_source_surface(g, x->t_image);
    jgraphics_fill(g);
}

// Copies side by side, each the drawing's width and 5 further on.
void jgraphics_tester_svg(t_jgraphics *g, double width, double)
{
    t_jgraphics_tester *x = jgraphics_tester_current();
    if (!x || !x->t_svg)
        return;
    double w = 0, h = 0;
    jsvg_get_size(x->t_svg, &w, &h);
    // A drawing with no size would leave nothing sensible to space the copies by.
    if (w <= 0 || h <= 0)
        return;
    long copies = (long)(width / (h + 5)) + 1;
    for (long i = 0; i < copies; i++) {
        // Saving and restoring keeps the moves from adding up, so the offset is counted from the
        // start: for a drawing 20 wide, copy 2 stands at 50.
        jgraphics_save(g);
        jgraphics_translate(g, i * (w + 5), 0);
        jsvg_render(x->t_svg, g);
        jgraphics_restore(g);
    }
}
