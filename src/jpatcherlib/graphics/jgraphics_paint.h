// Painting with a drawing context: the line settings of its state, filling,
// stroking and painting with the source, and the fast calls that fill and
// frame rectangles and draw lines with the last solid colour, without a path.
// Main thread only.
#pragma once

#include "jpatcherlib/graphics/jgraphics_types.h"

// ---- Line settings of the current state. Setters store any value and
// return it; unknown cap and join codes draw as square and bevel.
// Sets the stroke width in user units.
ZUN_EXTERN void jgraphics_set_line_width(t_jgraphics *g, double width);
// The stroke width in user units (1 for a new context).
ZUN_EXTERN double jgraphics_get_line_width(t_jgraphics *g);
// Sets the ends of stroked lines; returns the code.
ZUN_EXTERN t_jgraphics_line_cap jgraphics_set_line_cap(t_jgraphics *g, t_jgraphics_line_cap cap);
// The line cap (butt for a new context).
ZUN_EXTERN t_jgraphics_line_cap jgraphics_get_line_cap(t_jgraphics *g);
// Sets the corners of stroked lines; returns the code.
ZUN_EXTERN t_jgraphics_line_join jgraphics_set_line_join(t_jgraphics *g, t_jgraphics_line_join join);
// The line join (miter for a new context).
ZUN_EXTERN t_jgraphics_line_join jgraphics_get_line_join(t_jgraphics *g);
// Sets the fill rule of later fills and strokes; returns the code.
ZUN_EXTERN t_jgraphics_fill_rule jgraphics_set_fill_rule(t_jgraphics *g, t_jgraphics_fill_rule rule);
// The fill rule (non-zero winding for a new context).
ZUN_EXTERN t_jgraphics_fill_rule jgraphics_get_fill_rule(t_jgraphics *g);
// Dash lengths in user units, copied (count 0 turns dashing off; a count
// below 0 is refused). The offset is stored but strokes start at the first
// dash. Lengths that cannot advance along a line (a negative or non-finite
// length, or all of them 0) stroke solid lines.
ZUN_EXTERN void jgraphics_set_dash(t_jgraphics *g, const double *dashes, long count, double offset);

// ---- Painting with the source (without one, with the colour set last).
// Fills the current path by the fill rule and keeps it.
ZUN_EXTERN void jgraphics_fill_preserve(t_jgraphics *g);
// Fills the current path, then clears it.
ZUN_EXTERN void jgraphics_fill(t_jgraphics *g);
// Strokes the current path with the line settings and keeps it.
ZUN_EXTERN void jgraphics_stroke_preserve(t_jgraphics *g);
// Strokes the current path, then clears it.
ZUN_EXTERN void jgraphics_stroke(t_jgraphics *g);
// Fills the whole clip region with the source at the opacity (0 to 1).
ZUN_EXTERN void jgraphics_paint_with_alpha(t_jgraphics *g, double alpha);
// jgraphics_paint_with_alpha at 1.
ZUN_EXTERN void jgraphics_paint(t_jgraphics *g);

// ---- Fast calls: the last solid colour, whole target pixels, no path, no
// change of state.
// Fills the rectangle, its corners rounded to target pixels.
ZUN_EXTERN void jgraphics_rectangle_fill_fast(t_jgraphics *g, double x, double y, double width, double height);
// Frames the rectangle with a border of that many user units, inward.
ZUN_EXTERN void jgraphics_rectangle_draw_fast(t_jgraphics *g, double x, double y, double width, double height,
                                              double border);
// A straight line between the points, linewidth user units thick.
ZUN_EXTERN void jgraphics_line_draw_fast(t_jgraphics *g, double x1, double y1, double x2, double y2,
                                         double linewidth);
// Diagonal hatching from the top left of the user space scaled by the
// rectangle's width (the rectangle's x is not used), strokes 2.5 line widths
// apart; nothing for a width, height or line width of 0 or less.
ZUN_EXTERN void jgraphics_diagonal_line_fill(t_jgraphics *g, double linewidth, t_rect r);
