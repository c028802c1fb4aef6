// Text on contexts: the state's font (kept through saves), measuring with it,
// and a line drawn at the current point, in both modes.
#include <gtest/gtest.h>

#include "../graphics_fixture.h"
#include "jpatcherlib/graphics/jgraphics_internal.h"
#include "../text_fixture.h"

namespace {

TEST(ContextFont, FaceChangesKeepTheCharacterHeight)
{
    Canvas canvas;
    // The size is set before either face is chosen, so the 13 checked below has to survive two
    // face changes, the second of which changes slant and weight as well.
    jgraphics_set_font_size(canvas.g, 13);
    jgraphics_select_font_face(canvas.g, "Geneva", JGRAPHICS_FONT_SLANT_NORMAL, JGRAPHICS_FONT_WEIGHT_BOLD);
    jgraphics_select_font_face(canvas.g, "Courier", JGRAPHICS_FONT_SLANT_ITALIC, JGRAPHICS_FONT_WEIGHT_NORMAL);
    const TextFont &font = canvas.g->state->font;
    EXPECT_NEAR(font.getCharacterHeight(), 13, 1e-4);
    EXPECT_EQ(font.toolkitFace().family, "Liberation Mono");
    EXPECT_TRUE(font.isItalic());

    // A different face and size are selected between this save and the restore, so the family
    // check after the restore fails if the font is kept outside the saved state.
    jgraphics_save(canvas.g);
    t_jfont *big = jfont_create("Times", JGRAPHICS_FONT_SLANT_NORMAL, JGRAPHICS_FONT_WEIGHT_NORMAL, 30);
    jgraphics_select_jfont(canvas.g, big);
    t_jgraphics_font_extents e = {}, f = {};
    jgraphics_font_extents(canvas.g, &e);
    jfont_extents(big, &f);
    // Compared exactly, without a tolerance: with this font selected, the context has to report
    // the font's own metrics unchanged.
    EXPECT_EQ(e.height, f.height);
    double cw = 0, fw = 0;
    jgraphics_text_measure(canvas.g, "measure", &cw, nullptr);
    jfont_text_measure(big, "measure", &fw, nullptr);
    EXPECT_EQ(cw, fw);
    jgraphics_restore(canvas.g);
    EXPECT_EQ(canvas.g->state->font.toolkitFace().family, "Liberation Mono") << "restored with the state";
    jfont_destroy(big);

    double w = 0, h = 0;
    long lines = 0;
    // A width of 1 is too narrow for two letters side by side, so the text breaks at both spaces
    // and gives three lines.
    jgraphics_text_measure_wrapped(canvas.g, "a b c", 1, 0, &w, &h, &lines);
    EXPECT_EQ(lines, 3);
}

class ShowText : public ::testing::TestWithParam<bool> {};

TEST_P(ShowText, DrawsOnTheBaselineAtTheCurrentPoint)
{
    NativeText mode(GetParam());
    Canvas canvas(200, 60);
    jgraphics_select_font_face(canvas.g, "Arial", JGRAPHICS_FONT_SLANT_NORMAL, JGRAPHICS_FONT_WEIGHT_NORMAL);
    jgraphics_set_font_size(canvas.g, 20);
    jgraphics_translate(canvas.g, 10, 0);
    // With the translation by 10, user x 20 lands on pixel column 30. The ink is expected near 31
    // because an H has a little space before its first stem.
    jgraphics_move_to(canvas.g, 20, 40);
    jgraphics_show_text(canvas.g, "HHH");
    Box ink = canvas.painted_box();
    EXPECT_NEAR(ink.left, 31, 2) << "the text starts at the current point, through the matrix";
    EXPECT_NEAR(ink.bottom, 40, 1) << "capitals sit on the baseline";
    // The fraction is the height of a capital as a share of the character height: 20 * 1409 / 2048
    // is about 13.8 pixels.
    EXPECT_NEAR(ink.bottom - ink.top, 20 * 1409.0 / 2048.0, 2) << "capital height of a 20 character height";
    Rgba8 stem = k_clear;
    // The edge column of a stem can be only partly covered, so the most opaque pixel of the first
    // four columns is taken, on a row 5 above the bottom of the ink.
    for (long x = ink.left; x < ink.left + 4; x++)
        if (canvas.at(x, ink.bottom - 5).a > stem.a)
            stem = canvas.at(x, ink.bottom - 5);
    EXPECT_EQ(stem, k_red) << "the first stem, in the source's colour";
    double x = 0, y = 0;
    jgraphics_get_current_point(canvas.g, &x, &y);
    // The point is read back in user coordinates, so it is 20 here although the text starts at
    // column 30.
    EXPECT_EQ(x, 20) << "the current point stays";
    EXPECT_EQ(y, 40);
}

INSTANTIATE_TEST_SUITE_P(Modes, ShowText, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "Native" : "Toolkit"; });

}   // namespace
