// Text layouts: a text laid out once in a font and a box (wrapped or cut to
// one line, justified), then measured, asked where each character lies, and
// drawn in its colour as often as needed. Boxes keep one per text they show.
//
// A layout made while native text is on measures and draws with the
// platform's text engine, one entry per user-perceived character (a letter
// with its accents, a character beyond 16 bits, a cluster of a script);
// otherwise with the toolkit's, one entry per character. Main thread only.
#pragma once

#include "jpatcherlib/graphics/jgraphics_types.h"

// ---- Making.
// A new empty layout (the caller's; free with jtextlayout_destroy) with
// opaque black text.
ZUN_EXTERN t_jtextlayout *jtextlayout_create(void);
// As jtextlayout_create; the context and background colour (either may be
// null) are not kept.
ZUN_EXTERN t_jtextlayout *jtextlayout_withbgcolor(t_jgraphics *g, const t_jrgba *bgcolor);
// Frees the layout; null is ignored.
ZUN_EXTERN void jtextlayout_destroy(t_jtextlayout *layout);
// Copies the colour the text is drawn in; null for either is ignored.
ZUN_EXTERN void jtextlayout_settextcolor(t_jtextlayout *layout, const t_jrgba *color);

// ---- Laying out.
// Lays the text out in the font within the box (x, y, width, height), by the
// justification bits (t_jgraphics_text_justification) and the layout flags
// (t_jgraphics_textlayout_flags); a width or height of 0 leaves it empty.
// The layout keeps its own copy of the font. Null arguments are ignored.
ZUN_EXTERN void jtextlayout_set(t_jtextlayout *layout, const char *utf8, t_jfont *font, double x, double y,
                                double width, double height, t_jgraphics_text_justification justification,
                                t_jgraphics_textlayout_flags flags);

// ---- Asking.
// The size of the box round the laid-out text and its number of lines (of
// distinct baselines), into the outputs that are given. The three arguments
// after the layout are not used.
ZUN_EXTERN void jtextlayout_measure(t_jtextlayout *layout, long startindex, long numchars, long includewhitespace,
                                    double *width, double *height, long *numlines);
// The number of characters laid out; 0 for null.
ZUN_EXTERN long jtextlayout_getnumchars(t_jtextlayout *layout);
// The box of character index (x, y, width, height) into rect: 0, or -1 for a
// null layout or rect or an index outside the text.
ZUN_EXTERN t_err jtextlayout_getcharbox(t_jtextlayout *layout, long index, t_rect *rect);
// The code of character index (its first, for a cluster) into uchar: 0, or
// -1 for a null layout or output or an index outside the text.
ZUN_EXTERN t_err jtextlayout_getchar(t_jtextlayout *layout, long index, long *uchar);

// ---- Drawing.
// Draws the laid-out text in its colour through the context's matrices; the
// context's state is as before. Returns 0; nothing for null arguments.
ZUN_EXTERN t_err jtextlayout_draw(t_jtextlayout *layout, t_jgraphics *g);
