// What measuring a text field gives when done from scratch: its owner's
// font made anew from the owner's attributes, an "M" and the text wrapped
// at the width, measured in a layout of its own (no measure remembered
// from before), and the line count a box saves. Tests of remembered
// measures compare the two.
#pragma once

#include <algorithm>
#include <cmath>

#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/dictionary.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/graphics/text/jfont.h"
#include "jpatcherlib/graphics/text/jtextlayout.h"
#include "jpatcherlib/patcher/box/jbox_save.h"
#include "jpatcherlib/patcher/box/textfield.h"

struct Fresh {
    double width = 0, height = 0, linewidth = 0, lineheight = 0;
    long lines = 0;
};

// The font as the owner's attributes give it when read one by one.
inline t_jfont *font_from_attributes(t_textfield *x)
{
    auto *owner = x->owner;
    long face = (unsigned char)object_attr_getchar(owner, gensym("fontface"));
    t_symbol *name = object_attr_getsym(owner, gensym("fontname"));
    t_jfont *font = jfont_create(name ? name->s_name : "", (t_jgraphics_font_slant)(face == 2 || face == 3),
                                 (t_jgraphics_font_weight)(face == 1 || face == 3),
                                 object_attr_getfloat(owner, gensym("fontsize")));
    if (x->underline)
        jfont_set_underline(font, 1);
    return font;
}

inline Fresh measured_afresh(t_textfield *x, double width)
{
    Fresh f;
    t_jfont *font = font_from_attributes(x);
    double mw = 0, mh = 0;
    jfont_text_measure(font, "M", &mw, &mh);
    mw = std::ceil(mw - 0.0001);
    mh = std::ceil(mh - 0.0001);
    const double *m = x->textmargins;
    double wrap = x->wordwrap ? std::max(width, mw) - m[0] - m[2] : 1000000000.0;
    double w = 0, h = 0;
    t_jtextlayout *layout = jtextlayout_create();
    jtextlayout_set(layout, x->text, font, 0, 0, wrap, 100, JGRAPHICS_TEXT_JUSTIFICATION_LEFT,
                    (t_jgraphics_textlayout_flags)0);
    jtextlayout_measure(layout, 0, -1, 1, &w, &h, &f.lines);
    jtextlayout_destroy(layout);
    jfont_destroy(font);
    f.width = std::ceil(w - 0.0001) + m[0] + m[2];
    f.height = std::ceil(h - 0.0001) + m[1] + m[3];
    f.linewidth = mw + m[0] + m[2];
    f.lineheight = mh + m[1] + m[3];
    return f;
}

// The "linecount" the box saves; 0 when it saves none.
inline long saved_linecount(t_jbox *b)
{
    t_dictionary *d = dictionary_new();
    jbox_appendtodictionary(b, d);
    t_atom_long lines = 0;
    dictionary_getlong(d, gensym("linecount"), &lines);
    object_free(d);
    return (long)lines;
}
