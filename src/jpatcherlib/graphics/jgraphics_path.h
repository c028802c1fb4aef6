// The current path of a drawing context and its user matrix: building the
// path in user coordinates (each point enters the path mapped to device
// space), asking where it is and what it covers, and the matrix calls that
// act on user coordinates before everything set earlier. Angles are radians,
// 0 along +x, positive turning clockwise on screen. Coordinates keep 32-bit
// float precision. Main thread only.
#pragma once

#include "jpatcherlib/graphics/jgraphics_types.h"

// ---- Building.
// Empties the current path.
ZUN_EXTERN void jgraphics_new_path(t_jgraphics *g);
// Closes the current sub-path.
ZUN_EXTERN void jgraphics_close_path(t_jgraphics *g);
// Starts a new sub-path at the point.
ZUN_EXTERN void jgraphics_move_to(t_jgraphics *g, double x, double y);
// A straight line to the point.
ZUN_EXTERN void jgraphics_line_to(t_jgraphics *g, double x, double y);
// A cubic Bezier curve through two control points to the end point.
ZUN_EXTERN void jgraphics_curve_to(t_jgraphics *g, double x1, double y1, double x2, double y2, double x3,
                                   double y3);
// jgraphics_move_to, offset from the current point.
ZUN_EXTERN void jgraphics_rel_move_to(t_jgraphics *g, double dx, double dy);
// jgraphics_line_to, offset from the current point.
ZUN_EXTERN void jgraphics_rel_line_to(t_jgraphics *g, double dx, double dy);
// jgraphics_curve_to with all three points offset from the current point.
ZUN_EXTERN void jgraphics_rel_curve_to(t_jgraphics *g, double dx1, double dy1, double dx2, double dy2, double dx3,
                                       double dy3);
// A closed rectangle.
ZUN_EXTERN void jgraphics_rectangle(t_jgraphics *g, double x, double y, double width, double height);
// The ellipse inscribed in the rectangle.
ZUN_EXTERN void jgraphics_ellipse(t_jgraphics *g, double x, double y, double width, double height);
// The ellipse inscribed in the rectangle given in DEVICE coordinates: the
// user matrix does not apply.
ZUN_EXTERN void jgraphics_oval(t_jgraphics *g, double x, double y, double width, double height);
// A rectangle whose corners are quarters of an ellipse ovalwidth wide and
// ovalheight high (each at most the rectangle's size); square corners when
// either is 0 or less.
ZUN_EXTERN void jgraphics_rectangle_rounded(t_jgraphics *g, double x, double y, double width, double height,
                                            double ovalwidth, double ovalheight);
// A circular arc clockwise from angle1 to angle2 (raised by 2 pi until it is
// not below angle1), joined to the current point by a line (or starting the
// path when it is empty).
ZUN_EXTERN void jgraphics_arc(t_jgraphics *g, double x, double y, double radius, double angle1, double angle2);
// The same anticlockwise (angle2 lowered by 2 pi until it is not above angle1).
ZUN_EXTERN void jgraphics_arc_negative(t_jgraphics *g, double x, double y, double radius, double angle1,
                                       double angle2);
// An elliptical arc clockwise, as jgraphics_arc.
ZUN_EXTERN void jgraphics_ovalarc(t_jgraphics *g, double x, double y, double radiusx, double radiusy,
                                  double angle1, double angle2);
// Appends the path, its points taken as user coordinates.
ZUN_EXTERN void jgraphics_append_path(t_jgraphics *g, const t_jpath *path);
// A copy of the current path in device coordinates, for the caller to free
// with jgraphics_path_destroy.
ZUN_EXTERN t_jpath *jgraphics_copy_path(t_jgraphics *g);
// Frees a copied path; null does nothing.
ZUN_EXTERN void jgraphics_path_destroy(t_jpath *path);
// Rounds every corner of the current path to the radius, in device units.
ZUN_EXTERN void jgraphics_path_roundcorners(t_jgraphics *g, double cornerradius);

// ---- Questions.
// The current point in user coordinates: the last point added, the start of
// a just-closed sub-path, (0, 0) of device space for an empty path. Both
// outputs are required.
ZUN_EXTERN void jgraphics_get_current_point(t_jgraphics *g, double *x, double *y);
// 1 when the point lies inside the current path (by the fill rule of the
// last fill or stroke; non-zero winding before any), else 0.
ZUN_EXTERN long jgraphics_in_fill(t_jgraphics *g, double x, double y);
// 1 when the current path crosses the line between the points, else 0.
ZUN_EXTERN long jgraphics_path_intersects_line(t_jgraphics *g, double x1, double y1, double x2, double y2);
// The user-space box around the path (left, top, right, bottom), all four
// corners of its device-space box mapped back. All outputs are required.
ZUN_EXTERN void jgraphics_fill_extents(t_jgraphics *g, double *x1, double *y1, double *x2, double *y2);

// ---- Coordinates, converted in place.
// A user point to device space.
ZUN_EXTERN void jgraphics_user_to_device(t_jgraphics *g, double *x, double *y);
// A device point to user space.
ZUN_EXTERN void jgraphics_device_to_user(t_jgraphics *g, double *x, double *y);

// ---- The user matrix. Each call acts on user coordinates BEFORE the matrix
// set so far: translate then scale draws (x, y) at translate(scale(x, y)).
// Moves user space by (tx, ty).
ZUN_EXTERN void jgraphics_translate(t_jgraphics *g, double tx, double ty);
// Scales user space (neither factor may be 0).
ZUN_EXTERN void jgraphics_scale(t_jgraphics *g, double sx, double sy);
// Turns user space by the angle, clockwise on screen.
ZUN_EXTERN void jgraphics_rotate(t_jgraphics *g, double angle);
// The matrix before the user matrix.
ZUN_EXTERN void jgraphics_transform(t_jgraphics *g, const t_jmatrix *matrix);
// Replaces the user matrix.
ZUN_EXTERN void jgraphics_set_matrix(t_jgraphics *g, const t_jmatrix *matrix);
// Copies the user matrix out.
ZUN_EXTERN void jgraphics_get_matrix(t_jgraphics *g, t_jmatrix *matrix);
// Resets the user matrix to the identity.
ZUN_EXTERN void jgraphics_identity_matrix(t_jgraphics *g);
