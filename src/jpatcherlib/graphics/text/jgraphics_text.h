// Text on a drawing context: the font of the current state (saved and
// restored with the rest of the state), measuring with it, and drawing one
// line at the current point. Boxes and plug-ins that draw labels use them.
// Texts are UTF-8. Main thread only.
#pragma once

#include "jpatcherlib/graphics/jgraphics_types.h"

// ---- The state's font.
// Copies the font's face, size and underline into the state; null is ignored.
ZUN_EXTERN void jgraphics_select_jfont(t_jgraphics *g, t_jfont *font);
// Replaces the state's font by the named face (null or empty: the default
// sans-serif face), slant and weight at the same character height.
ZUN_EXTERN void jgraphics_select_font_face(t_jgraphics *g, const char *family, t_jgraphics_font_slant slant,
                                           t_jgraphics_font_weight weight);
// Sets the state's character height to size x the font scale.
ZUN_EXTERN void jgraphics_set_font_size(t_jgraphics *g, double size);
// Underlines the state's font when underline is non-zero.
ZUN_EXTERN void jgraphics_set_underline(t_jgraphics *g, long underline);

// ---- Measuring with the state's font, as the jfont_ calls of that name.
ZUN_EXTERN void jgraphics_font_extents(t_jgraphics *g, t_jgraphics_font_extents *extents);
ZUN_EXTERN void jgraphics_text_measure(t_jgraphics *g, const char *utf8, double *width, double *height);
ZUN_EXTERN void jgraphics_text_measure_wrapped(t_jgraphics *g, const char *utf8, double wrapwidth, long maxlines,
                                               double *width, double *height, long *numlines);

// ---- Drawing.
// Draws the text as one line in the state's font with the source, its
// baseline starting at the current point. Neither the path nor the current
// point changes.
ZUN_EXTERN void jgraphics_show_text(t_jgraphics *g, const char *utf8);

// ---- Fitting a label.
// Draws the text on one line (an ellipsis where cut) in the colour, at the
// largest size from largest down to smallest (steps of 1) whose measure is
// below (1 - inset) of the rectangle's width and height, laid out in the
// rectangle inset by that fraction at its top-left; nothing when no size
// fits.
ZUN_EXTERN void jgraphics_textbox(t_jgraphics *g, const char *utf8, const t_rect *rect, const t_jrgba *color,
                                  t_jgraphics_text_justification justification, const char *family,
                                  t_jgraphics_font_slant slant, t_jgraphics_font_weight weight, double inset,
                                  double smallest, double largest);
