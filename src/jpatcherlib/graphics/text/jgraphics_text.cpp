// Text on drawing contexts: the font of the current state, measuring with it
// and drawing one line at the current point. Boxes and plug-ins call them.
#include "jpatcherlib/graphics/text/jgraphics_text.h"

#include "jpatcherlib/graphics/text/jfont.h"
#include "jpatcherlib/graphics/jgraphics_internal.h"
#include "jpatcherlib/graphics/jgraphics_path.h"
#include "jpatcherlib/graphics/jgraphics_toolkit.h"
#include "jpatcherlib/graphics/text/jtextlayout.h"
#include "jpatcherlib/graphics/text/jtextlayout_internal.h"

// ---- The state's font.

void jgraphics_select_jfont(t_jgraphics *g, t_jfont *font)
{
    if (g && font)
        g->state->font = font->font;
}

// Only the character height carries over from the old font, so set an underline after this call,
// not before it.
void jgraphics_select_font_face(t_jgraphics *g, const char *family, t_jgraphics_font_slant slant,
                                t_jgraphics_font_weight weight)
{
    if (!g)
        return;
    TextFont &font = g->state->font;
    float height = font.getCharacterHeight();
    font = TextFont(family ? family : "", weight != 0, slant != 0);
    font.setCharacterHeight(height);
}

void jgraphics_set_font_size(t_jgraphics *g, double size)
{
    // The scale is stored in the height: size 12 at a font scale of 1.5 is kept as 18.
    if (g)
        g->state->font.setCharacterHeight((float)(size * jgraphics_getfontscale()));
}

void jgraphics_set_underline(t_jgraphics *g, long underline)
{
    if (g)
        g->state->font.setUnderline(underline != 0);
}

// ---- Measuring.

void jgraphics_font_extents(t_jgraphics *g, t_jgraphics_font_extents *extents)
{
    if (g)
        jfont_font_extents(g->state->font, extents);
}

void jgraphics_text_measure(t_jgraphics *g, const char *utf8, double *width, double *height)
{
    if (g)
        jfont_font_text_measure(g->state->font, utf8, width, height);
}

void jgraphics_text_measure_wrapped(t_jgraphics *g, const char *utf8, double wrapwidth, long maxlines, double *width,
                                    double *height, long *numlines)
{
    if (!g)
        return;
    // The wrapped measure takes a t_jfont, so the state's font is copied into a temporary one on
    // the stack.
    _jfont font;
    font.font = g->state->font;
    jfont_text_measure_wrapped(&font, utf8, wrapwidth, maxlines, width, height, numlines);
}

// ---- Drawing.

void jgraphics_show_text(t_jgraphics *g, const char *utf8)
{
    juce::Graphics *graphics = g && utf8 ? jgraphics_graphics(g) : nullptr;
    if (!graphics)
        return;
    t_jgraphics_state &st = *g->state;
    double x = 0, y = 0;
    jgraphics_get_current_point(g, &x, &y);
    // Given the target, the arrangement chooses native or toolkit text by the surface it draws on,
    // not by the native text setting alone.
    NativeGlyphArrangement line(*graphics);
    line.addLineOfText(st.font, jgraphics_valid_utf8(utf8), (float)x, (float)y);
    juce::FillType fill(st.color);
    // A source pattern replaces the plain colour. Its brush is both set on the Graphics and passed
    // to draw, because toolkit glyphs paint with the Graphics' own fill and native lines with the
    // one passed.
    if (st.source) {
        fill = st.source->getBrush(st.pattern_space.followedBy(st.device_transform), 1.0);
        graphics->setFillType(fill);
    }
    line.draw(*graphics, fill, jgraphics_get_user_to_screen_transform(g));
}

// ---- Fitting a label.

void jgraphics_textbox(t_jgraphics *g, const char *utf8, const t_rect *rect, const t_jrgba *color,
                       t_jgraphics_text_justification justification, const char *family,
                       t_jgraphics_font_slant slant, t_jgraphics_font_weight weight, double inset, double smallest,
                       double largest)
{
    if (!g || !utf8 || !rect || !color)
        return;
    // The state keeps this face afterwards, even when no size fits; the loop measures and draws
    // with fonts of its own.
    jgraphics_select_font_face(g, family, slant, weight);
    // With an inset of 0.1, a 200 x 50 rectangle leaves 180 x 45. The layout starts 20 across and
    // 5 down, so its box ends at the rectangle's right and bottom edges.
    double width = (1 - inset) * rect->width, height = (1 - inset) * rect->height;
    // The first fit wins. Sizes step down from largest, so 12.5 to 10 tries 12.5, 11.5 and 10.5
    // but not 10 itself.
    for (double size = largest; size >= smallest; size -= 1) {
        t_jfont *font = jfont_create(family, slant, weight, size);
        if (!font)
            return;
        double w = 0, h = 0;
        jfont_text_measure(font, utf8, &w, &h);
        if (w < width && h < height) {
            t_jtextlayout *layout = jtextlayout_create();
            jtextlayout_set(layout, utf8, font, rect->x + inset * rect->width, rect->y + inset * rect->height, width,
                            height, justification,
                            (t_jgraphics_textlayout_flags)(JGRAPHICS_TEXTLAYOUT_NOWRAP | JGRAPHICS_TEXTLAYOUT_USEELLIPSIS));
            jtextlayout_settextcolor(layout, color);
            jtextlayout_draw(layout, g);
            jtextlayout_destroy(layout);
            // Each round owns its font: it is freed here after a fit, or below before the next
            // smaller size.
            jfont_destroy(font);
            return;
        }
        jfont_destroy(font);
    }
}
