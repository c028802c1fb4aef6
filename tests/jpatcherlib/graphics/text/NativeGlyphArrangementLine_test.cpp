// Lines of native text: breaking to a width, cutting with an ellipsis,
// dropping line breaks, splitting and justifying, all from the measures
// taken once. A fixed-width font makes every expected edge a multiple of
// one advance.
#include <gtest/gtest.h>

#include <optional>

#include "../graphics_fixture.h"
#include "jpatcherlib/graphics/text/jtextlayout_internal.h"
#include "../text_fixture.h"

namespace {

using Line = NativeGlyphArrangementLine;

// A width that holds n characters of the fixed-width font, and a little more.
float holds(int n)
{
    // The extra 0.5 lets the nth character's edge count as inside the width despite rounding,
    // while staying well short of one more character. At n = 0 the width is 0.5, which holds no
    // character at all.
    return n * k_mono_advance + 0.5f;
}

TEST(NativeLine, MeasuresEachCharacterAndDropsTrailingLineBreaks)
{
    // The line starts at x = 10 on a baseline at y = 20. Edges in chars are relative to that x, so
    // the third character's right edge is 3 advances while getRight() gives 10 plus 3 advances.
    Line line("abc\r\n\n", mono_font(), 10, 20);
    EXPECT_EQ(line.text, "abc");
    ASSERT_EQ(line.getNumChars(), 3);
    for (int i = 0; i < 3; i++) {
        EXPECT_NEAR(line.chars[i].right, (i + 1) * k_mono_advance, 0.01) << i;
        EXPECT_NEAR(line.chars[i].box_left, i * k_mono_advance, 0.01) << i;
    }
    EXPECT_NEAR(line.getRight(), 10 + 3 * k_mono_advance, 0.01);
    float l, t, r, b;
    line.getBoundingBox(l, t, r, b);
    TextFont f = mono_font();
    EXPECT_FLOAT_EQ(t, 20 - f.getAscent());
    EXPECT_FLOAT_EQ(b, 20 + f.getDescent());
}

struct BreakCase {
    const char *description;
    const char *text;
    int width;                      // in characters
    const char *kept;
    // nullopt means that breakLine returns null, which is different from a rest whose text is
    // empty.
    std::optional<const char *> rest;
};

class NativeLineBreak : public ::testing::TestWithParam<BreakCase> {};

TEST_P(NativeLineBreak, KeepsWhatFitsAndHandsOnTheRest)
{
    const BreakCase &c = GetParam();
    Line line(c.text, mono_font(), 5, 30);
    // breakLine shortens the line itself and returns what was cut off as a new line, or null when
    // everything stayed.
    auto rest = line.breakLine(holds(c.width));
    EXPECT_EQ(line.text, c.kept);
    // This has to be an ASSERT, since the expected rest is dereferenced below and has no value
    // when the case expects none.
    ASSERT_EQ(rest != nullptr, c.rest.has_value());
    if (!rest)
        return;
    EXPECT_EQ(rest->text, *c.rest);
    EXPECT_FLOAT_EQ(rest->x, 5) << "the rest starts where the line does";
    EXPECT_FLOAT_EQ(rest->y, 30 + mono_font().getHeight()) << "one full font height lower";
    if (rest->getNumChars() > 0) {
        EXPECT_NEAR(rest->chars[0].right, k_mono_advance, 0.01) << "edges are the rest's own";
    }
}

// Width 7 over "aaa bbb ccc" fits exactly "aaa bbb"; the next space lies beyond the width but
// stays, so the rest begins at "ccc". With " abcdef" at 3 the only space is at index 0, so the cut
// falls between characters and leaves " ab". At width 0 one character is kept even so, and the
// space after it stays with it.
const BreakCase k_breaks[] = {
    {"fits", "abc", 10, "abc", std::nullopt},
    {"three words, two fit with their space", "aaa bbb ccc", 7, "aaa bbb ", "ccc"},
    {"the space after two words also fits", "aaa bbb ccc", 8, "aaa bbb ", "ccc"},
    {"no white space", "abcdefgh", 3, "abc", "defgh"},
    {"white space at index 0 does not count", " abcdef", 3, " ab", "cdef"},
    {"line feed", "ab\ncd", 10, "ab", "cd"},
    {"carriage return and line feed", "ab\r\ncd", 10, "ab", "cd"},
    {"carriage return alone", "ab\rcd", 10, "ab", "cd"},
    {"a first line feed makes an empty line", "\nab", 10, "", "ab"},
    {"a narrow width still keeps one character", "a b", 0, "a ", "b"},
    {"an overflowing space stays at the end", "abc defg", 3, "abc ", "defg"},
};

INSTANTIATE_TEST_SUITE_P(Cases, NativeLineBreak, ::testing::ValuesIn(k_breaks),
                         [](const auto &info) { return case_name(info.param.description); });

struct CurtailCase {
    const char *description;
    const char *text;
    int width;
    bool ellipsis;
    const char *result;
};

class NativeLineCurtail : public ::testing::TestWithParam<CurtailCase> {};

TEST_P(NativeLineCurtail, CutsAfterTheLastCharacterThatFits)
{
    const CurtailCase &c = GetParam();
    Line line(c.text, mono_font(), 0, 0);
    line.curtailLine(holds(c.width), c.ellipsis);
    EXPECT_EQ(line.text, c.result);
    // The expected texts are plain ASCII, so their byte count is also their character count. The
    // ellipsis counts as three characters.
    EXPECT_EQ(line.getNumChars(), (int)std::string(c.result).size()) << "measured again";
}

// The ellipsis takes the place of the last character that fits: of the four that fit, "abc" stays
// and "..." follows, six characters in all. No more room is made for the dots, so the result may
// be wider than the width asked for. With only one fitting, that one is kept, and with none the
// text is left whole.
const CurtailCase k_curtails[] = {
    {"four of ten with an ellipsis", "abcdefghij", 4, true, "abc..."},
    {"four of ten", "abcdefghij", 4, false, "abcd"},
    {"one fits with an ellipsis", "abcdefghij", 1, true, "a..."},
    {"the whole text fits", "abc", 3, true, "abc"},
    {"nothing fits", "abc", 0, true, "abc"},
};

INSTANTIATE_TEST_SUITE_P(Cases, NativeLineCurtail, ::testing::ValuesIn(k_curtails),
                         [](const auto &info) { return case_name(info.param.description); });

TEST(NativeLine, JustifiesWithinItsWidth)
{
    // The line is 4 advances wide in a box from 0 to 100, so right alignment puts its start at 100
    // minus 4 advances. The justified bit wins over right when both are set.
    struct Case {
        int justification;
        float x;
    } cases[] = {
        {juce::Justification::left, 0},
        {juce::Justification::right, 100 - 4 * k_mono_advance},
        {juce::Justification::horizontallyCentred, (100 - 4 * k_mono_advance) / 2},
        {juce::Justification::horizontallyJustified | juce::Justification::right, 0},
        {juce::Justification::top, 0},
    };
    for (const Case &c : cases) {
        // horizontalJustify moves the line's own x, so each case needs a new line.
        Line line("abcd", mono_font(), 0, 0);
        line.horizontalJustify(0, 100, c.justification);
        EXPECT_NEAR(line.x, c.x, 0.01) << c.justification;
    }
}

TEST(NativeLine, SplitAndPiecesKeepTheirPlaces)
{
    Line line("hello world", mono_font(), 10, 0);
    // The index names the last character that stays: 0 to 4 is "hello". The rest keeps its place
    // on the same baseline, 5 advances further right.
    auto rest = line.splitLine(4);
    ASSERT_NE(rest, nullptr);
    EXPECT_EQ(line.text, "hello");
    EXPECT_EQ(rest->text, " world");
    EXPECT_NEAR(rest->x, 10 + 5 * k_mono_advance, 0.01);
    EXPECT_EQ(line.splitLine(4), nullptr) << "nothing after the last character";

    // The piece begins at index 1 of " world", past the space, so its x is one advance beyond the
    // rest's own.
    Line piece(*rest, 1, 3);
    EXPECT_EQ(piece.text, "wor");
    EXPECT_NEAR(piece.x, 10 + 6 * k_mono_advance, 0.01);
    EXPECT_NEAR(piece.getWidth(), 3 * k_mono_advance, 0.01);
    Line limited(*rest, 99, 99);
    EXPECT_EQ(limited.text, "d") << "the index is limited to the last character";
}

TEST(NativeLine, ClustersAreOneCharacterEach)
{
    // e + combining acute, a character beyond 16 bits, CR LF.
    Line line("e\xcc\x81x\xf0\x9d\x90\x80\r\ny", mono_font(), 0, 0);
    // The eleven bytes make five entries: e with its accent, x, U+1D400, the CR LF pair and y.
    // Indexes count these entries, not bytes or code points.
    ASSERT_EQ(line.getNumChars(), 5);
    EXPECT_EQ(line.charText(0), "e\xcc\x81");
    EXPECT_EQ(line.charCode(0), (juce::juce_wchar)'e');
    EXPECT_EQ(line.charCode(2), (juce::juce_wchar)0x1D400);
    EXPECT_EQ(line.charText(3), "\r\n");
    EXPECT_FLOAT_EQ(line.chars[3].box_left, line.chars[3].box_right) << "a line break takes no room";
    // At 1000 the width never matters, so the CR LF alone causes the break. It ends up in neither
    // line: three entries stay, one moves on and the break is dropped.
    auto rest = line.breakLine(1000);
    ASSERT_NE(rest, nullptr);
    EXPECT_EQ(line.getNumChars(), 3);
    EXPECT_EQ(rest->text, "y");
}

}   // namespace
