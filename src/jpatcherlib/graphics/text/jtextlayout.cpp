// Text layouts: a text laid out in a font and a box by justification and
// flags, then measured, asked for its characters and drawn in its colour.
// Boxes, menus and plug-ins call them.
#include "jpatcherlib/graphics/text/jtextlayout.h"

#include "jpatcherlib/graphics/jgraphics_context.h"
#include "jpatcherlib/graphics/jgraphics_internal.h"
#include "jpatcherlib/graphics/jgraphics_matrix.h"
#include "jpatcherlib/graphics/jgraphics_toolkit.h"
#include "jpatcherlib/graphics/text/jtextlayout_internal.h"

// ---- Making.

t_jtextlayout *jtextlayout_create(void)
{
    return jtextlayout_withbgcolor(nullptr, nullptr);
}

t_jtextlayout *jtextlayout_withbgcolor(t_jgraphics *g, const t_jrgba *bgcolor)
{
    (void)g;
    (void)bgcolor;
    auto layout = std::make_unique<_jtextlayout>();
    // False leaves the choice to the native text setting as it is now; changing the setting later
    // affects layouts made after that, not this one.
    layout->arrangement = std::make_unique<NativeGlyphArrangement>(false);
    return layout.release();
}

void jtextlayout_destroy(t_jtextlayout *layout)
{
    delete layout;
}

void jtextlayout_settextcolor(t_jtextlayout *layout, const t_jrgba *color)
{
    // The colour is read when drawing, so it can change without laying the text out again.
    if (layout && color)
        layout->text_color = *color;
}

// ---- Laying out.

void jtextlayout_set(t_jtextlayout *layout, const char *utf8, t_jfont *font, double x, double y, double width,
                     double height, t_jgraphics_text_justification justification, t_jgraphics_textlayout_flags flags)
{
    if (!layout)
        return;
    NativeGlyphArrangement &a = *layout->arrangement;
    // Clearing comes before the checks, so a call with no text, no font or an empty box leaves the
    // layout empty instead of showing its previous text.
    a.clear();
    if (width == 0 || height == 0 || !utf8 || !font)
        return;
    // The vertical bits, and horizontal justification, place the whole text
    // in the box once it is laid out.
    int j = justification & 15;
    bool vertical = false;
    // The low four bits are already in j; these three are added back one by one and any higher
    // bits are dropped. For example, 33 gives j = 1 first, then 33 with vertical set.
    for (int bit : {16, 32, 64})
        if (justification & bit) {
            vertical = true;
            j |= bit;
        }
    const TextFont &f = font->font;
    float xi = (float)jgraphics_round(x), yi = (float)jgraphics_round(y);
    // When the whole text is moved into the box afterwards, the first baseline can start at 0.
    // Otherwise it must be final here: one ascent below y, rounded as a sum.
    float bi = (float)jgraphics_round(vertical ? 0 : f.getAscent() + y);
    std::string text = jgraphics_valid_utf8(utf8);
    if (flags & JGRAPHICS_TEXTLAYOUT_NOWRAP) {
        a.addCurtailedLineOfText(f, text, xi, bi, (float)width, (flags & JGRAPHICS_TEXTLAYOUT_USEELLIPSIS) != 0);
        // The curtailed line was added without justification, so only j of 0 or 1 can stay where
        // it is. Wrapped text got j while being added and needs the final move only when vertical
        // is set.
        if (j < 2 && !vertical)
            return;
    } else {
        a.addJustifiedText(f, text, xi, bi, (float)width, j);
        if (!vertical)
            return;
    }
    a.justifyGlyphs(xi, yi, (float)width, (float)height, j);
}

// ---- Asking.

void jtextlayout_measure(t_jtextlayout *layout, long startindex, long numchars, long includewhitespace,
                         double *width, double *height, long *numlines)
{
    (void)startindex;
    (void)numchars;
    (void)includewhitespace;
    // A null layout leaves the outputs unwritten, while an empty one gives a width and height of
    // 0.
    if (!layout)
        return;
    float l, t, r, b;
    layout->arrangement->getBoundingBox(l, t, r, b);
    if (width)
        *width = r - l;
    if (height)
        *height = b - t;
    if (numlines)
        *numlines = layout->arrangement->getNumLinesWithDifferentBaselines();
}

long jtextlayout_getnumchars(t_jtextlayout *layout)
{
    return layout ? layout->arrangement->getNumGlyphs() : 0;
}

// Characters outside the text are refused: asking for them would read past
// the layout's measures.
static bool holds(t_jtextlayout *layout, long index)
{
    // An empty layout refuses every index, since no index is below a count of 0.
    return layout && index >= 0 && index < layout->arrangement->getNumGlyphs();
}

t_err jtextlayout_getcharbox(t_jtextlayout *layout, long index, t_rect *rect)
{
    if (!rect || !holds(layout, index))
        return ERR_GENERIC;
    float l, t, r, b;
    // The arrangement gives edges, the caller gets a size: left 10 and right 18 become x 10 and
    // width 8.
    layout->arrangement->getGlyphBox((int)index, l, t, r, b);
    *rect = {l, t, r - l, b - t};
    return ERR_NONE;
}

t_err jtextlayout_getchar(t_jtextlayout *layout, long index, long *uchar)
{
    if (!uchar || !holds(layout, index))
        return ERR_GENERIC;
    *uchar = (long)layout->arrangement->getGlyphCharacter((int)index);
    return ERR_NONE;
}

// ---- Drawing.

t_err jtextlayout_draw(t_jtextlayout *layout, t_jgraphics *g)
{
    if (!layout || !g)
        return ERR_NONE;
    jgraphics_save(g);
    const t_jrgba &c = layout->text_color;
    jgraphics_set_source_rgba(g, c.red, c.green, c.blue, c.alpha);
    // Without a Graphics nothing is drawn, but the restore below still runs and balances the save.
    if (juce::Graphics *graphics = jgraphics_graphics(g)) {
        juce::Colour colour = g->state->color;
        // Toolkit glyphs take their colour from the Graphics and native lines from the fill, so
        // both are given the same one.
        graphics->setColour(colour);
        layout->arrangement->draw(*graphics, juce::FillType(colour), jgraphics_get_user_to_screen_transform(g));
    }
    jgraphics_restore(g);
    return ERR_NONE;
}
