// Source patterns: a solid colour, a linear or radial gradient, or an image
// surface repeated over the area drawn. Contexts fill, stroke and paint with
// them (jgraphics_set_source); reference-counted. Main thread only.
#pragma once

#include "jpatcherlib/graphics/jgraphics_types.h"

// ---- Making.
// A solid colour (components kept as given; drawing clamps them to 0-1).
ZUN_EXTERN t_jpattern *jgraphics_pattern_create_rgba(double red, double green, double blue, double alpha);
// The surface's image repeated (a reference to the surface is held); a null
// surface draws nothing.
ZUN_EXTERN t_jpattern *jgraphics_pattern_create_for_surface(t_jsurface *s);
// A linear gradient from (x0, y0) to (x1, y1), without colour stops yet
// (it draws nothing until it has one).
ZUN_EXTERN t_jpattern *jgraphics_pattern_create_linear(double x0, double y0, double x1, double y1);
// A radial gradient centred on (cx0, cy0) that reaches its last stop at the
// distance to (cx1, cy1); the radii are stored only.
ZUN_EXTERN t_jpattern *jgraphics_pattern_create_radial(double cx0, double cy0, double r0, double cx1, double cy1,
                                                       double r1);
// Adds a colour stop at offset (0 to 1) to a gradient; other patterns ignore it.
ZUN_EXTERN void jgraphics_pattern_add_color_stop_rgba(t_jpattern *p, double offset, double red, double green,
                                                      double blue, double alpha);

// ---- Reference counting.
// Adds a reference; returns the pattern.
ZUN_EXTERN t_jpattern *jgraphics_pattern_reference(t_jpattern *p);
// Drops a reference, freeing the pattern at the last; the references left.
ZUN_EXTERN long jgraphics_pattern_destroy(t_jpattern *p);

// ---- Settings.
// Its kind.
ZUN_EXTERN t_jgraphics_pattern_type jgraphics_pattern_get_type(t_jpattern *p);
// Stores the extend code (not used by drawing).
ZUN_EXTERN void jgraphics_pattern_set_extend(t_jpattern *p, t_jgraphics_extend extend);
// The stored extend code.
ZUN_EXTERN t_jgraphics_extend jgraphics_pattern_get_extend(t_jpattern *p);
// The matrix from user space to the pattern's space (identity at creation).
ZUN_EXTERN void jgraphics_pattern_set_matrix(t_jpattern *p, const t_jmatrix *matrix);
// Copies that matrix out.
ZUN_EXTERN void jgraphics_pattern_get_matrix(t_jpattern *p, t_jmatrix *matrix);
