// Measuring a text as a text field lays it out (C++ only, for the patcher
// library's text fields): the font a box's attributes name, the size of an
// "M" in it and the text wrapped at a width. A box is measured several
// times in a row while it is made and fitted, mostly with what the last
// measuring had, so the last few measures are remembered on each thread
// with everything they depend on (the font's name, look and size, the font
// scale, the names the toolkit falls back on, native text, the text and the
// width); a measure is only reused when all of these are the same, and is
// then what measuring again gives.
#pragma once

#include "jpatcherlib/graphics/jgraphics_types.h"

// The font of a box as jbox_createfont makes it: its "fontname",
// "fontface" and "fontsize" attributes.
struct t_box_font {
    const char *family = "";   // a symbol's name (or ""): kept for good
    long slant = 0, weight = 0;
    double size = 0;
};
t_box_font jbox_font_of(t_object *box);

// The box's font (underlined when asked), kept on this thread, and an "M"
// in it as jfont_text_measure measures it.
struct t_field_font;
const t_field_font *jfont_field_font(const t_box_font &font, bool underline, double *mwidth, double *mheight);
// The text (not null) as jfont_text_measure_wrapped measures it in the
// font at wrap; the font is the one the last call of jfont_field_font on
// this thread gave.
void jfont_field_measure(const t_field_font *font, const char *text, double wrap, long maxlines, double *width,
                         double *height, long *lines);
// The number that changes whenever the names the toolkit falls back on
// change (jfont_platform.cpp); any thread.
unsigned long jfont_fallback_names_generation(void);
