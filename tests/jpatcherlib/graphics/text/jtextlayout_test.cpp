// Text layouts through their public calls, in both modes: placing text in
// its box by justification and flags, counting lines, refusing characters
// outside the text, characters of clusters, and drawing in the text colour.
#include <gtest/gtest.h>

#include <string>

#include "../graphics_fixture.h"
#include "../text_fixture.h"

namespace {

// The measures start at -1, which no successful call returns, so a zero in a result was really
// written by the layout. The two boxes stay all zero when the layout holds no characters.
struct Placed {
    double width = -1, height = -1;
    long lines = -1, chars = -1;
    t_rect first = {}, last = {};
};

// Lays the text out in a fresh layout of the given mode and reads it back.
Placed place(bool native, const char *text, double x, double y, double w, double h, int justification, int flags,
             const char *family = "Courier", double size = 10)
{
    // The mode object lives to the end of the function, so the layout is created, set, measured
    // and read in one mode.
    NativeText mode(native);
    t_jfont *f = jfont_create(family, JGRAPHICS_FONT_SLANT_NORMAL, JGRAPHICS_FONT_WEIGHT_NORMAL, size);
    t_jtextlayout *layout = jtextlayout_create();
    jtextlayout_set(layout, text, f, x, y, w, h, (t_jgraphics_text_justification)justification,
                    (t_jgraphics_textlayout_flags)flags);
    Placed p;
    jtextlayout_measure(layout, 0, -1, 1, &p.width, &p.height, &p.lines);
    p.chars = jtextlayout_getnumchars(layout);
    // With no characters, the index of the last one would be -1, so neither box is asked for.
    if (p.chars > 0) {
        jtextlayout_getcharbox(layout, 0, &p.first);
        jtextlayout_getcharbox(layout, p.chars - 1, &p.last);
    }
    jtextlayout_destroy(layout);
    jfont_destroy(f);
    return p;
}

class TextLayout : public ::testing::TestWithParam<bool> {
protected:
    bool native() const { return GetParam(); }
    // Full height, ascent of the fixed-width font.
    double height() const { return mono_font().getHeight(); }
    double ascent() const { return mono_font().getAscent(); }
};

TEST_P(TextLayout, AnEmptyBoxLeavesItEmpty)
{
    // Each pair has one zero side and one usable side, so either side alone has to be enough to
    // leave the layout without text.
    for (auto [w, h] : {std::pair{0.0, 50.0}, {100.0, 0.0}}) {
        Placed p = place(native(), "text", 0, 0, w, h, 1, 0);
        EXPECT_EQ(p.chars, 0);
        // Placed starts these fields at -1, so the zeros also show that measuring an empty layout
        // writes its results.
        EXPECT_EQ(p.width, 0);
        EXPECT_EQ(p.height, 0);
        EXPECT_EQ(p.lines, 0);
    }
}

TEST_P(TextLayout, WrapsAtTheWidth)
{
    // One and a half advances hold a single letter, while "a b" needs three. Each letter therefore
    // gets its own line, and the height is three full line heights.
    Placed p = place(native(), "a b c", 0, 0, 1.5 * k_mono_advance, 100, 1, 0);
    EXPECT_EQ(p.lines, 3);
    EXPECT_NEAR(p.height, 3 * height(), 0.01);
    p = place(native(), "one two", 0, 0, 100, 100, 1, 0);
    EXPECT_EQ(p.lines, 1);
    // The space is counted like a letter: 3 + 1 + 3 = 7.
    EXPECT_EQ(p.chars, 7);
}

TEST_P(TextLayout, PlacesOneLineByItsJustification)
{
    using J = t_jgraphics_text_justification;
    // The text "abcd" is four advances wide in the fixed-width font, so the expected positions can
    // be worked out without asking the layout. For the right-hand cases the first character starts
    // at 10 + 100 - text_w.
    const double x = 10, y = 20, w = 100, h = 100, text_w = 4 * k_mono_advance;
    struct Case {
        const char *description;
        int justification;
        // Expected corner of the first character's box. The vertical default depends on the
        // horizontal flag: left alone stays at the top of the box, while right alone is centred
        // vertically and needs the top flag to move up.
        double left, top;
    } cases[] = {
        {"left keeps its baseline at the ascent", JGRAPHICS_TEXT_JUSTIFICATION_LEFT, x, y},
        {"right alone is centred vertically", JGRAPHICS_TEXT_JUSTIFICATION_RIGHT, x + w - text_w,
         y + (h - height()) / 2},
        {"right and top", JGRAPHICS_TEXT_JUSTIFICATION_RIGHT | JGRAPHICS_TEXT_JUSTIFICATION_TOP, x + w - text_w, y},
        {"centred both ways", JGRAPHICS_TEXT_JUSTIFICATION_CENTERED, x + (w - text_w) / 2, y + (h - height()) / 2},
        {"left and bottom", JGRAPHICS_TEXT_JUSTIFICATION_LEFT | JGRAPHICS_TEXT_JUSTIFICATION_BOTTOM, x,
         y + h - height()},
    };
    for (const Case &c : cases) {
        Placed p = place(native(), "abcd", x, y, w, h, (J)c.justification, JGRAPHICS_TEXTLAYOUT_NOWRAP);
        // Just over half a pixel is allowed, which leaves room for a position rounded to a whole
        // pixel.
        EXPECT_NEAR(p.first.x, c.left, 0.51) << c.description;
        EXPECT_NEAR(p.first.y, c.top, 0.51) << c.description;
        EXPECT_NEAR(p.first.height, height(), 0.01) << c.description;
    }
}

TEST_P(TextLayout, CutsOneLineWithOrWithoutAnEllipsis)
{
    // Four whole characters fit into 4.5 advances and the fifth would need 5, so the cut falls
    // after "abcd" and no partly visible character is kept.
    Placed cut = place(native(), "abcdefghij", 0, 0, 4.5 * k_mono_advance, 20, 1, JGRAPHICS_TEXTLAYOUT_NOWRAP);
    EXPECT_EQ(cut.chars, 4);
    EXPECT_EQ(cut.lines, 1);
    Placed dots = place(native(), "abcdefghij", 0, 0, 4.5 * k_mono_advance, 20, 1,
                        JGRAPHICS_TEXTLAYOUT_NOWRAP | JGRAPHICS_TEXTLAYOUT_USEELLIPSIS);
    // The modes are held to different rules. The native count is fixed at 3 + 3 = 6, while the
    // toolkit may keep any number of characters as long as the last box ends within the width.
    if (native())
        EXPECT_EQ(dots.chars, 6) << "three characters and three full stops";
    else
        EXPECT_LE(dots.last.x + dots.last.width, 4.5 * k_mono_advance + 0.01) << "the toolkit fits the ellipsis in";
    EXPECT_NEAR(dots.last.width, k_mono_advance, 0.01) << "a full stop ends it";
    // Without the no-wrap flag the ellipsis flag has no effect: the word is broken by width into 4
    // + 4 + 2 characters, so all ten remain, on three lines.
    Placed wrapped = place(native(), "abcdefghij", 0, 0, 4.5 * k_mono_advance, 200, 1, JGRAPHICS_TEXTLAYOUT_USEELLIPSIS);
    EXPECT_EQ(wrapped.chars, 10) << "the ellipsis needs a single line";
    EXPECT_EQ(wrapped.lines, 3);
}

TEST_P(TextLayout, RefusesCharactersOutsideTheText)
{
    NativeText mode(native());
    t_jfont *f = jfont_create("Arial", JGRAPHICS_FONT_SLANT_NORMAL, JGRAPHICS_FONT_WEIGHT_NORMAL, 12);
    t_jtextlayout *layout = jtextlayout_create();
    jtextlayout_set(layout, "abc", f, 0, 0, 100, 20, JGRAPHICS_TEXT_JUSTIFICATION_LEFT,
                    (t_jgraphics_textlayout_flags)0);
    // Both outputs begin at -1 so that a refused call that still wrote to the box would be
    // noticed.
    t_rect r = {-1, -1, -1, -1};
    long c = -1;
    // Valid indices for "abc" are 0 to 2, so these are one below the range, one past its end and
    // one far beyond it.
    for (long index : {-1L, 3L, 1000000L}) {
        EXPECT_EQ(jtextlayout_getcharbox(layout, index, &r), ERR_GENERIC) << index;
        EXPECT_EQ(jtextlayout_getchar(layout, index, &c), ERR_GENERIC) << index;
    }
    EXPECT_EQ(r.x, -1) << "nothing is written";
    // Null arguments are part of the contract: a missing output or layout gives an error, a
    // missing layout counts zero characters, and destroying null does nothing.
    EXPECT_EQ(jtextlayout_getcharbox(layout, 0, nullptr), ERR_GENERIC);
    EXPECT_EQ(jtextlayout_getcharbox(nullptr, 0, &r), ERR_GENERIC);
    EXPECT_EQ(jtextlayout_getchar(layout, 2, &c), ERR_NONE);
    EXPECT_EQ(c, 'c');
    EXPECT_EQ(jtextlayout_getnumchars(nullptr), 0);
    jtextlayout_destroy(layout);
    jtextlayout_destroy(nullptr);
    jfont_destroy(f);
}

TEST_P(TextLayout, DrawsInItsColourAndLeavesTheContextAsItWas)
{
    NativeText mode(native());
    Canvas canvas(120, 40);
    // The context's source is green and the layout's text blue, so the two colours cannot be
    // confused. Blue ink shows that the layout used its own colour, and the green fill at the end
    // shows that the source was put back.
    jgraphics_set_source_rgba(canvas.g, 0, 1, 0, 1);
    t_jfont *f = jfont_create("Arial", JGRAPHICS_FONT_SLANT_NORMAL, JGRAPHICS_FONT_WEIGHT_NORMAL, 20);
    t_jtextlayout *layout = jtextlayout_create();
    const t_jrgba blue = {0, 0, 1, 1};
    // The colour is given before the text, so it also has to survive the later call that sets the
    // text.
    jtextlayout_settextcolor(layout, &blue);
    jtextlayout_set(layout, "HHHH", f, 10, 5, 100, 30, JGRAPHICS_TEXT_JUSTIFICATION_LEFT,
                    JGRAPHICS_TEXTLAYOUT_NOWRAP);
    EXPECT_EQ(jtextlayout_draw(layout, canvas.g), ERR_NONE);
    Box ink = canvas.painted_box();
    t_rect first, last;
    jtextlayout_getcharbox(layout, 0, &first);
    jtextlayout_getcharbox(layout, 3, &last);
    // The ink has to stay inside the boxes of the first and last characters. Box edges are
    // fractional, so the near edges are rounded down and the far edges get one extra pixel.
    EXPECT_GE(ink.left, (long)first.x);
    EXPECT_LE(ink.right, (long)(last.x + last.width) + 1);
    EXPECT_GE(ink.top, (long)first.y);
    EXPECT_LE(ink.bottom, (long)(first.y + first.height) + 1);
    EXPECT_GT(ink.right - ink.left, 40);
    // The middle row of a capital H runs through its crossbar, so a sample there meets paint
    // between the stems too.
    EXPECT_EQ(canvas.at((ink.left + ink.right) / 2 - 20, (ink.top + ink.bottom) / 2).b, 255) << "blue strokes";

    // The context's own source is back: a fill is green.
    jgraphics_rectangle(canvas.g, 0, 35, 5, 5);
    jgraphics_fill(canvas.g);
    // The rectangle covers columns 0 to 4 and rows 35 to 39, to the left of the text that starts
    // at x 10, so this pixel is painted by the fill alone.
    EXPECT_EQ(canvas.at(1, 36), k_green);
    jtextlayout_destroy(layout);
    jfont_destroy(f);
}

INSTANTIATE_TEST_SUITE_P(Modes, TextLayout, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "Native" : "Toolkit"; });

TEST(NativeTextLayout, CharactersAreWhatTheReaderSees)
{
    // e + combining acute, a character beyond 16 bits, Hebrew.
    const char *text = "e\xcc\x81\xf0\x9d\x90\x80\xd7\xa9\xd7\x9c";
    Placed native = place(true, text, 0, 0, 300, 40, 1, JGRAPHICS_TEXTLAYOUT_NOWRAP, "DejaVu Sans", 12);
    // The string holds five code points, but the accent belongs to the e before it, so four
    // characters are counted.
    EXPECT_EQ(native.chars, 4);
    EXPECT_GT(native.last.width, 0);
    // The mode set inside place() ended when that function returned, so the layout built here
    // needs its own.
    NativeText on;
    t_jfont *f = jfont_create("DejaVu Sans", JGRAPHICS_FONT_SLANT_NORMAL, JGRAPHICS_FONT_WEIGHT_NORMAL, 12);
    t_jtextlayout *layout = jtextlayout_create();
    jtextlayout_set(layout, text, f, 0, 0, 300, 40, JGRAPHICS_TEXT_JUSTIFICATION_LEFT, JGRAPHICS_TEXTLAYOUT_NOWRAP);
    long c = 0;
    EXPECT_EQ(jtextlayout_getchar(layout, 0, &c), ERR_NONE);
    EXPECT_EQ(c, 'e');
    EXPECT_EQ(jtextlayout_getchar(layout, 1, &c), ERR_NONE);
    // The whole code point comes back, not half of a surrogate pair. For the accented letter at
    // index 0, the base letter alone is returned.
    EXPECT_EQ(c, 0x1D400);
    t_rect shin, lamed;
    jtextlayout_getcharbox(layout, 2, &shin);
    jtextlayout_getcharbox(layout, 3, &lamed);
    // Indices follow the order of the text, not the screen: character 3 comes after character 2
    // but its right edge touches the left edge of character 2.
    EXPECT_NEAR(lamed.x + lamed.width, shin.x, 0.01) << "right to left: the second letter is on the left";
    jtextlayout_destroy(layout);
    jfont_destroy(f);
}

}   // namespace
