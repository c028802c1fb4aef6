// Arrangements of native lines: glyph indexes across lines, removing ranges
// of glyphs, justifying everything into a box, and the mode each is made in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../graphics_fixture.h"
#include "jpatcherlib/graphics/text/jtextlayout_internal.h"
#include "../text_fixture.h"

namespace {

// A native arrangement of the lines, each on its own baseline 20 apart,
// starting at x = 10.
NativeGlyphArrangement native_lines(std::initializer_list<const char *> texts)
{
    // This has to stand before the arrangement is made, because an arrangement takes its mode at
    // construction and keeps it after the setting goes back.
    NativeText on;
    NativeGlyphArrangement a;
    float y = 20;
    for (const char *t : texts) {
        a.addLineOfText(mono_font(), t, 10, y);
        y += 20;
    }
    return a;
}

std::vector<std::string> texts_of(const NativeGlyphArrangement &a)
{
    std::vector<std::string> out;
    for (const auto &line : a.getLines())
        out.push_back(line->text);
    return out;
}

TEST(NativeArrangement, GlyphIndexesCountThroughTheLines)
{
    // Glyphs 0 to 4 are the first line and 5 to 14 the second. Glyph 7 is therefore index 2 of the
    // second line, with its left edge 2 advances past x = 10.
    NativeGlyphArrangement a = native_lines({"abcde", "fghijklmno"});
    ASSERT_TRUE(a.isNative());
    EXPECT_EQ(a.getNumGlyphs(), 15);
    EXPECT_EQ(a.getGlyphCharacter(7), (juce::juce_wchar)'h') << "glyph 7 is the second line's third";
    EXPECT_NEAR(a.getGlyphLeft(7), 10 + 2 * k_mono_advance, 0.01);
    EXPECT_NEAR(a.getGlyphRight(7), 10 + 3 * k_mono_advance, 0.01);
    EXPECT_FLOAT_EQ(a.getGlyphBaselineY(7), 40);
    // The call also reports the index of the found line's first glyph, here 5, since five glyphs
    // come before the last line.
    int first = -1;
    EXPECT_EQ(a.getLineWithGlyphIndex(99, first), a.getLines().back().get()) << "past the end: the last line";
    EXPECT_EQ(first, 5);
    EXPECT_EQ(a.getNumLinesWithDifferentBaselines(), 2);

    NativeGlyphArrangement copy(a);
    a.clear();
    EXPECT_EQ(copy.getNumGlyphs(), 15) << "copies are deep";
    EXPECT_EQ(a.getNumLinesWithDifferentBaselines(), 0);
    // Values of 1 show that an empty arrangement writes zeros to all four rather than leaving them
    // alone.
    float l = 1, t = 1, r = 1, b = 1;
    a.getBoundingBox(l, t, r, b);
    EXPECT_TRUE(l == 0 && t == 0 && r == 0 && b == 0);
}

struct RemoveCase {
    const char *description;
    // A count of -1 reaches to the last glyph of the arrangement, across lines.
    int start, count;
    std::vector<std::string> lines;
};

class NativeArrangementRemove : public ::testing::TestWithParam<RemoveCase> {};

TEST_P(NativeArrangementRemove, LeavesWhatRemainsWhereItWas)
{
    const RemoveCase &c = GetParam();
    NativeGlyphArrangement a = native_lines({"hello", "world!"});
    // Where each character stood before, by its text.
    std::vector<std::pair<juce::juce_wchar, float>> before;
    // Positions have to be taken before the removal, as it changes the arrangement in place.
    for (int i = 0; i < a.getNumGlyphs(); i++)
        before.push_back({a.getGlyphCharacter(i), a.getGlyphLeft(i)});
    a.removeRangeOfGlyphs(c.start, c.count);
    EXPECT_EQ(texts_of(a), c.lines);
    int total = 0;
    for (auto &t : c.lines)
        total += (int)t.size();
    ASSERT_EQ(a.getNumGlyphs(), total);
    // Every glyph left kept its place: find it among those before, in order.
    size_t from = 0;
    // The search only moves forward, so repeated letters are matched in order. After removing 3 to
    // 6, "rld!" follows "hel": the search for r skips the removed l, o, w and o, then finds r at
    // old index 7 and compares its old left edge.
    for (int i = 0; i < a.getNumGlyphs(); i++) {
        while (from < before.size() && before[from].first != a.getGlyphCharacter(i))
            from++;
        // Stops the test before the index runs past the recorded glyphs, should a character not be
        // found among them.
        ASSERT_LT(from, before.size());
        EXPECT_NEAR(a.getGlyphLeft(i), before[from].second, 0.01) << "glyph " << i;
        from++;
    }
}

// Removing from inside a line leaves two lines, "h" and "o", because one line could not keep the
// gap between them. Glyphs 3 to 6 are "lo" and "wo", so a range may take the end of one line and
// the start of the next. A line that loses every glyph disappears instead of staying empty, and a
// start past the last glyph removes nothing.
const RemoveCase k_removes[] = {
    {"nothing", 3, 0, {"hello", "world!"}},
    {"the middle of one line", 1, 3, {"h", "o", "world!"}},
    {"across two lines", 3, 4, {"hel", "rld!"}},
    {"a whole line", 0, 5, {"world!"}},
    {"to the end", 2, -1, {"he"}},
    {"everything", 0, 11, {}},
    {"past the end", 20, 3, {"hello", "world!"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, NativeArrangementRemove, ::testing::ValuesIn(k_removes),
                         [](const auto &info) { return case_name(info.param.description); });

TEST(NativeArrangement, JustifiesAllLinesIntoTheBox)
{
    using J = juce::Justification;
    // Measured without any justifying, the probe gives the size of the block, which must not
    // change, and the left edge it has when nothing moves it sideways.
    NativeGlyphArrangement probe = native_lines({"ab", "abcd"});
    float l, t, r, b;
    probe.getBoundingBox(l, t, r, b);
    const float w = r - l, h = b - t;
    // The box reaches from 100 to 400 across and from 200 to 350 down, hence 400 - w and 350 - h
    // for the far edges. The justified bit leaves the left edge where it was. With no bits at all
    // the block goes to the left and to the middle of the height.
    struct Case {
        int justification;
        float left, top;   // of the bounding box afterwards, in the box (100, 200, 300, 150)
    } cases[] = {
        {J::left | J::top, 100, 200},
        {J::right | J::bottom, 400 - w, 350 - h},
        {J::horizontallyCentred | J::verticallyCentred, 100 + (300 - w) / 2, 200 + (150 - h) / 2},
        {J::horizontallyJustified | J::top, l, 200},
        {0, 100, 200 + (150 - h) / 2},
    };
    for (const Case &c : cases) {
        NativeGlyphArrangement a = native_lines({"ab", "abcd"});
        a.justifyGlyphs(100, 200, 300, 150, c.justification);
        a.getBoundingBox(l, t, r, b);
        EXPECT_NEAR(l, c.left, 0.01) << c.justification;
        EXPECT_NEAR(t, c.top, 0.01) << c.justification;
        EXPECT_NEAR(r - l, w, 0.01) << "lines move together";
    }
}

TEST(NativeArrangement, WrapsAndJustifiesEachLine)
{
    NativeText on;
    NativeGlyphArrangement a;
    // Five characters fit in 5.5 advances. "aa bbbb" needs seven, so the line ends after "aa ";
    // "bbbb " is exactly five. Trailing spaces count towards a line's right edge, so "aa " starts
    // at 2.5 advances.
    a.addJustifiedText(mono_font(), "aa bbbb c", 0, 10, 5.5f * k_mono_advance, juce::Justification::right);
    ASSERT_EQ(texts_of(a), (std::vector<std::string>{"aa ", "bbbb ", "c"}));
    for (const auto &line : a.getLines())
        EXPECT_NEAR(line->getRight(), 5.5f * k_mono_advance, 0.01) << line->text;
    EXPECT_EQ(a.getNumLinesWithDifferentBaselines(), 3);
}

TEST(NativeArrangement, FittedTextIsPlacedByAnyVerticalBit)
{
    using J = juce::Justification;
    NativeText on;
    const TextFont f = mono_font();
    const float h = f.getHeight();   // a line's full height: its ascent and descent
    // The box ends at 20 + 50 = 70, so two lines at the bottom start at 70 - 2h. With one line
    // allowed, five characters fit and the ellipsis replaces the fifth, giving "aaaa...". Without
    // a vertical bit, y = 20 is taken as the baseline and the top lies one ascent above it.
    struct Case {
        int justification;
        int maxLines;
        std::vector<std::string> texts;
        float top;   // of the bounding box afterwards, in the box (0, 20, 5.5 characters, 50)
    } cases[] = {
        {J::left | J::top, 3, {"aaaa ", "bbbb"}, 20},
        {J::left | J::bottom, 3, {"aaaa ", "bbbb"}, 70 - 2 * h},
        {J::left | J::verticallyCentred, 1, {"aaaa..."}, 20 + (50 - h) / 2},
        {J::left, 1, {"aaaa..."}, 20 - f.getAscent()},   // no vertical bit: on its baseline
    };
    for (const Case &c : cases) {
        NativeGlyphArrangement a;
        a.addFittedText(f, "aaaa bbbb", 0, 20, 5.5f * k_mono_advance, 50, c.justification, c.maxLines, 0.7f);
        EXPECT_EQ(texts_of(a), c.texts) << c.justification;
        float l, t, r, b;
        a.getBoundingBox(l, t, r, b);
        EXPECT_NEAR(t, c.top, 0.01) << c.justification;
    }
}

TEST(NativeArrangement, ModeIsFixedWhenMade)
{
    {
        // The inner block puts the setting back before the native one is turned on.
        NativeText off(false);
        EXPECT_FALSE(NativeGlyphArrangement().isNative()) << "the default is the toolkit's";
    }
    NativeText on;
    EXPECT_TRUE(NativeGlyphArrangement().isNative());
    // Passing true asks for the toolkit's mode even while native text is on.
    EXPECT_FALSE(NativeGlyphArrangement(true).isNative());

    // For a Graphics: images with transparency follow their own setting.
    struct Case {
        juce::Image::PixelFormat format;
        bool transparent;
        bool native;
    } cases[] = {
        {juce::Image::RGB, false, true},
        {juce::Image::ARGB, true, true},
        {juce::Image::ARGB, false, false},
    };
    // The setting decides only for ARGB, the format with transparency: RGB stays native with it at
    // 0, while ARGB follows it.
    for (const Case &c : cases) {
        jgraphics_setnativetextrenderingtotransparentimages(c.transparent);
        juce::Image image(c.format, 4, 4, true);
        juce::Graphics g(image);
        EXPECT_EQ(NativeGlyphArrangement(g).isNative(), c.native) << c.format << " " << c.transparent;
    }
    // Back to 1, the value the settings start with, so that tests run later in the same process
    // find it.
    jgraphics_setnativetextrenderingtotransparentimages(1);
}

TEST(NativeArrangement, ToolkitModeHandsOnToTheToolkit)
{
    NativeText off(false);
    NativeGlyphArrangement a;
    TextFont f = mono_font();
    a.addLineOfText(f, "hello", 10, 20);
    a.addLineOfText(f, "x", 10, 40);
    // In this mode too, glyph indexes run on through the added lines: 0 to 4 are "hello" and 5 is
    // "x". Removing the first five leaves just the "x".
    EXPECT_EQ(a.getNumGlyphs(), 6);
    EXPECT_EQ(a.getGlyphCharacter(5), (juce::juce_wchar)'x');
    EXPECT_NEAR(a.getGlyphRight(1) - a.getGlyphLeft(1), k_mono_advance, 0.01) << "the toolkit measures the same face";
    EXPECT_EQ(a.getNumLinesWithDifferentBaselines(), 2);
    a.removeRangeOfGlyphs(0, 5);
    EXPECT_EQ(a.getNumGlyphs(), 1);
}

}   // namespace
