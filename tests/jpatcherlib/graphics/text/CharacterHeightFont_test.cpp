// Toolkit fonts for the tables on screen: sized by full height or by the
// height of their characters, as the drawing library's own fonts are, with
// the style bits the toolkit's fonts take.
#include "jpatcherlib/graphics/text/CharacterHeightFont.h"

#include <gtest/gtest.h>

#include "jpatcherlib/graphics/text/jfont.h"

namespace {

TEST(CharacterHeightFont, TheSizeIsTheCharactersHeightWhereAnOrdinaryFontsIsTheFullHeight)
{
    t_jfont *reference = jfont_create("Arial", JGRAPHICS_FONT_SLANT_NORMAL, JGRAPHICS_FONT_WEIGHT_NORMAL, 12);
    double ratio = jfont_get_heighttocharheightratio(reference);
    jfont_destroy(reference);
    ASSERT_GT(ratio, 1.0) << "the face has its measures";
    EXPECT_FLOAT_EQ(jfont_toolkit_font("Arial", 12, 0).getHeight(), 12.0f);
    EXPECT_NEAR(CharacterHeightFont("Arial", 12, 0).getHeight(), 12.0 * ratio, 1e-3);
}

TEST(CharacterHeightFont, StyleBitsAreTheToolkits)
{
    struct Case {
        int style;
        bool bold, italic, underlined;
    };
    for (const Case &k : {Case{0, false, false, false}, Case{1, true, false, false}, Case{2, false, true, false},
                          Case{7, true, true, true}}) {
        SCOPED_TRACE(k.style);
        for (const juce::Font &f : {CharacterHeightFont("Arial", 12, k.style), jfont_toolkit_font("Arial", 12, k.style)}) {
            EXPECT_EQ(f.isBold(), k.bold);
            EXPECT_EQ(f.isItalic(), k.italic);
            EXPECT_EQ(f.isUnderlined(), k.underlined);
        }
    }
}

} // namespace
