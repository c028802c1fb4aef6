// Affine matrix records and their operations, and the rectangle and point
// utilities that boxes use for hit tests and placement. No context needed;
// any thread.
//
// The record operations APPEND: jgraphics_matrix_translate puts the
// translation after the matrix (where the context calls put it before). The
// combining operations keep 32-bit float precision; the initialising ones
// store the doubles as given.
#pragma once

#include "jpatcherlib/graphics/jgraphics_types.h"

// ---- Matrices.
// Fills the record; returns it.
ZUN_EXTERN t_jmatrix *jgraphics_matrix_init(t_jmatrix *m, double xx, double yx, double xy, double yy, double x0,
                                            double y0);
// (1, 0, 0, 1, 0, 0).
ZUN_EXTERN void jgraphics_matrix_init_identity(t_jmatrix *m);
// (1, 0, 0, 1, tx, ty).
ZUN_EXTERN void jgraphics_matrix_init_translate(t_jmatrix *m, double tx, double ty);
// (sx, 0, 0, sy, 0, 0).
ZUN_EXTERN void jgraphics_matrix_init_scale(t_jmatrix *m, double sx, double sy);
// (cos, sin, -sin, cos, 0, 0): clockwise on screen.
ZUN_EXTERN void jgraphics_matrix_init_rotate(t_jmatrix *m, double angle);
// The matrix followed by a translation.
ZUN_EXTERN void jgraphics_matrix_translate(t_jmatrix *m, double tx, double ty);
// The matrix followed by a scaling.
ZUN_EXTERN void jgraphics_matrix_scale(t_jmatrix *m, double sx, double sy);
// The matrix followed by a rotation.
ZUN_EXTERN void jgraphics_matrix_rotate(t_jmatrix *m, double angle);
// Replaces the matrix by its inverse; a singular matrix stays as it is.
ZUN_EXTERN void jgraphics_matrix_invert(t_jmatrix *m);
// result = a followed by b (a applies first); result may be a or b.
ZUN_EXTERN void jgraphics_matrix_multiply(t_jmatrix *result, const t_jmatrix *a, const t_jmatrix *b);
// Maps the point in place.
ZUN_EXTERN void jgraphics_matrix_transform_point(const t_jmatrix *m, double *x, double *y);

// ---- Rectangles and points.
// The nearest integer (halves round up).
ZUN_EXTERN long jgraphics_round(double d);
// 1 when x <= px < x + width and y <= py < y + height, else 0.
ZUN_EXTERN long jgraphics_ptinrect(double px, double py, t_rect r);
// 1 when the point lies in the rectangle with corners rounded by radii ovalwidth
// and ovalheight, else 0.
ZUN_EXTERN long jgraphics_ptinroundedrect(double px, double py, t_rect r, double ovalwidth, double ovalheight);
// -1 (true) when the rectangles overlap and r1 has a positive width and
// height, else 0; rectangles that only touch do not overlap.
ZUN_EXTERN long jgraphics_rectintersectsrect(const t_rect *r1, const t_rect *r2);
// -1 (true) when inner lies within outer, edges allowed to touch, else 0.
ZUN_EXTERN long jgraphics_rectcontainsrect(const t_rect *outer, const t_rect *inner);
