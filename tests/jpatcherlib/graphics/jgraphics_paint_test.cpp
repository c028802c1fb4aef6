// Painting with a drawing context, checked pixel by pixel in offscreen
// surfaces: fills and fill rules, stroke widths, caps, joins and dashes, paint,
// the fast calls, the colour transform, clipping and hatching.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "graphics_fixture.h"
#include "jpatcherlib/graphics/jgraphics_toolkit.h"

namespace {

// A pixel that should be covered (alpha at least 128) or not (below 128).
struct Probe {
    long x, y;
    bool painted;
};

struct DrawCase {
    const char *name;
    std::function<void(t_jgraphics *)> draw;
    std::vector<Probe> probes;
};

void polyline(t_jgraphics *g, std::initializer_list<t_pt> points)
{
    bool first = true;
    for (const t_pt &p : points) {
        if (first)
            jgraphics_move_to(g, p.x, p.y);
        else
            jgraphics_line_to(g, p.x, p.y);
        first = false;
    }
}

// A horizontal line from x 5 to 35 at y 20, 4 wide, with the cap.
std::function<void(t_jgraphics *)> capped(t_jgraphics_line_cap cap)
{
    return [cap](t_jgraphics *g) {
        jgraphics_set_line_cap(g, cap);
        jgraphics_set_line_width(g, 4);
        polyline(g, {{5, 20}, {35, 20}});
        jgraphics_stroke(g);
    };
}

// A right-angled corner at (40, 40), 10 wide, with the join.
std::function<void(t_jgraphics *)> joined(t_jgraphics_line_join join)
{
    return [join](t_jgraphics *g) {
        jgraphics_set_line_join(g, join);
        jgraphics_set_line_width(g, 10);
        polyline(g, {{5, 40}, {40, 40}, {40, 5}});
        jgraphics_stroke(g);
    };
}

std::function<void(t_jgraphics *)> nested_squares(t_jgraphics_fill_rule rule)
{
    return [rule](t_jgraphics *g) {
        jgraphics_set_fill_rule(g, rule);
        jgraphics_rectangle(g, 5, 5, 40, 40);
        jgraphics_rectangle(g, 15, 15, 20, 20);
        jgraphics_fill(g);
    };
}

// Dashes of 4 on, 2 off and lines 2 wide, under a scaling by 2: 8 and 4
// target units long, 4 thick.
void scaled_dashes(t_jgraphics *g)
{
    const double dashes[] = {4, 2};
    jgraphics_scale(g, 2, 2);
    jgraphics_set_dash(g, dashes, 2, 0);
    jgraphics_set_line_width(g, 2);
    polyline(g, {{0, 10}, {20, 10}});
    jgraphics_stroke(g);
}

const DrawCase k_drawings[] = {
    {"rectangle fill",
     [](t_jgraphics *g) {
         jgraphics_rectangle(g, 10, 10, 20, 10);
         jgraphics_fill(g);
     },
     {{10, 10, true}, {29, 19, true}, {9, 15, false}, {30, 15, false}, {15, 20, false}}},
    {"even-odd leaves the inner square empty", nested_squares(JGRAPHICS_FILL_RULE_EVEN_ODD),
     {{10, 10, true}, {25, 25, false}, {40, 40, true}}},
    {"winding fills the inner square", nested_squares(JGRAPHICS_FILL_RULE_WINDING),
     {{10, 10, true}, {25, 25, true}}},
    {"stroke 4 wide", capped(JGRAPHICS_LINE_CAP_BUTT),
     {{20, 17, false}, {20, 18, true}, {20, 21, true}, {20, 22, false}}},
    {"butt cap ends at the end point", capped(JGRAPHICS_LINE_CAP_BUTT),
     {{34, 20, true}, {35, 20, false}, {4, 20, false}, {36, 18, false}}},
    {"square cap reaches half the width beyond", capped(JGRAPHICS_LINE_CAP_SQUARE),
     {{36, 20, true}, {36, 18, true}, {3, 21, true}, {37, 20, false}}},
    {"round cap reaches half the width round", capped(JGRAPHICS_LINE_CAP_ROUND),
     {{36, 20, true}, {36, 18, false}, {3, 20, true}}},
    {"unknown cap codes draw square", capped((t_jgraphics_line_cap)7), {{36, 18, true}}},
    {"miter join fills the corner", joined(JGRAPHICS_LINE_JOIN_MITER), {{44, 44, true}, {43, 42, true}}},
    {"round join rounds it", joined(JGRAPHICS_LINE_JOIN_ROUND), {{44, 44, false}, {43, 42, true}}},
    {"bevel join cuts it", joined(JGRAPHICS_LINE_JOIN_BEVEL), {{44, 44, false}, {43, 42, false}}},
    {"dashes scale with the user matrix", scaled_dashes,
     {{4, 20, true}, {10, 20, false}, {14, 20, true}, {22, 20, false}, {30, 20, true}, {34, 20, false},
      {4, 17, false}, {4, 18, true}, {4, 21, true}, {4, 22, false}}},
    {"no dash lengths draw solid lines",
     [](t_jgraphics *g) {
         const double dashes[] = {4, 2};
         jgraphics_set_dash(g, dashes, 2, 0);
         jgraphics_set_dash(g, nullptr, 0, 0);
         polyline(g, {{0, 10}, {40, 10}});
         jgraphics_stroke(g);
     },
     {{5, 10, true}, {13, 10, true}, {25, 10, true}}},
    {"dashes that cannot advance draw solid lines",
     [](t_jgraphics *g) {
         const double dashes[] = {0, 0};
         jgraphics_set_dash(g, dashes, 2, 0);
         polyline(g, {{0, 10}, {40, 10}});
         jgraphics_stroke(g);
     },
     {{5, 10, true}, {35, 10, true}}},
    {"fill_preserve keeps the path for a stroke",
     [](t_jgraphics *g) {
         jgraphics_rectangle(g, 10, 10, 20, 20);
         jgraphics_fill_preserve(g);
         jgraphics_translate(g, 100, 0);   // the kept path is in device space already
         jgraphics_set_line_width(g, 6);
         jgraphics_stroke(g);
     },
     {{8, 20, true}, {20, 20, true}}},
    {"fill clears the path",
     [](t_jgraphics *g) {
         jgraphics_rectangle(g, 10, 10, 5, 5);
         jgraphics_fill(g);
         jgraphics_set_line_width(g, 6);
         jgraphics_stroke(g);
     },
     {{12, 12, true}, {8, 12, false}}},
};

class DrawingTest : public ::testing::TestWithParam<DrawCase> {};

TEST_P(DrawingTest, CoversTheExpectedPixels)
{
    Canvas c(50, 50);
    GetParam().draw(c.g);
    for (const Probe &p : GetParam().probes)
        EXPECT_EQ(c.at(p.x, p.y).a >= 128, p.painted) << "pixel " << p.x << ", " << p.y << " is " << c.at(p.x, p.y);
}

INSTANTIATE_TEST_SUITE_P(Painting, DrawingTest, ::testing::ValuesIn(k_drawings),
                         [](const auto &info) { return case_name(info.param.name); });

TEST(Painting, NewContextFillsOpaqueBlackWithThinButtMiterWindingStrokes)
{
    Canvas c;
    t_jgraphics *g = jgraphics_create(c.surface);
    EXPECT_EQ(jgraphics_get_line_width(g), 1.0);
    EXPECT_EQ(jgraphics_get_line_cap(g), JGRAPHICS_LINE_CAP_BUTT);
    EXPECT_EQ(jgraphics_get_line_join(g), JGRAPHICS_LINE_JOIN_MITER);
    EXPECT_EQ(jgraphics_get_fill_rule(g), JGRAPHICS_FILL_RULE_WINDING);
    jgraphics_rectangle(g, 0, 0, 10, 10);
    jgraphics_fill(g);
    EXPECT_EQ(c.at(5, 5), k_black);
    // A 1-unit line on a pixel boundary covers two rows half each.
    jgraphics_move_to(g, 20, 20);
    jgraphics_line_to(g, 30, 20);
    jgraphics_stroke(g);
    EXPECT_NEAR(c.at(25, 19).a, 128, 2);
    EXPECT_NEAR(c.at(25, 20).a, 128, 2);
    EXPECT_EQ(c.at(25, 21).a, 0);
    jgraphics_destroy(g);
}

TEST(Painting, PaintCoversEverythingAtTheGivenOpacity)
{
    Canvas c;
    jgraphics_paint(c.g);
    EXPECT_EQ(c.at(0, 0), k_red);
    EXPECT_EQ(c.at(39, 39), k_red);
    Canvas half;
    jgraphics_paint_with_alpha(half.g, 0.5);
    EXPECT_NEAR(half.at(20, 20).a, 128, 1);
    EXPECT_NEAR(half.at(20, 20).r, 255, 3);   // read back from premultiplied pixels
}

TEST(Painting, ColourTransformScalesAndTranslatesLaterColours)
{
    struct Case {
        double scale, offset;   // each applied twice to red
        int red;
    };
    const Case cases[] = {{0.5, 0, 32}, {1, 0.15, 204}, {1, 0.6, 255}, {1, -0.4, 0}};
    for (const Case &k : cases) {
        Canvas c;
        for (int i = 0; i < 2; i++) {
            jgraphics_scale_source_rgba(c.g, k.scale, 1, 1, 1);
            jgraphics_translate_source_rgba(c.g, k.offset, 0, 0, 0);
        }
        jgraphics_set_source_rgba(c.g, 0.5, 0, 0, 1);   // 0.5 * scale * scale + 2 * offset, then clamped
        jgraphics_paint(c.g);
        EXPECT_EQ(c.at(1, 1).r, k.red) << "scale " << k.scale << " offset " << k.offset;
    }
}

TEST(Painting, FastCallsUseTheLastSolidColourAndWholePixels)
{
    Canvas c;
    jgraphics_set_source_rgba(c.g, 0, 0, 1, 1);
    t_jpattern *gradient = jgraphics_pattern_create_linear(0, 0, 40, 0);
    jgraphics_pattern_add_color_stop_rgba(gradient, 0, 0, 1, 0, 1);
    jgraphics_set_source(c.g, gradient);
    jgraphics_pattern_destroy(gradient);

    jgraphics_rectangle_fill_fast(c.g, 4.6, 4.6, 5, 5);   // rounded to 5 .. 10
    EXPECT_EQ(c.at(5, 5), k_blue);
    EXPECT_EQ(c.at(9, 9), k_blue);
    EXPECT_EQ(c.at(4, 5).a, 0);
    EXPECT_EQ(c.at(10, 9).a, 0);

    jgraphics_rectangle_draw_fast(c.g, 20, 20, 15, 15, 2);   // a frame 2 wide, inside
    EXPECT_EQ(c.at(20, 25), k_blue);
    EXPECT_EQ(c.at(21, 25), k_blue);
    EXPECT_EQ(c.at(22, 25).a, 0);
    EXPECT_EQ(c.at(34, 34), k_blue);

    jgraphics_line_draw_fast(c.g, 2, 30, 12, 30, 2);
    EXPECT_EQ(c.at(6, 29), k_blue);
    EXPECT_EQ(c.at(6, 30), k_blue);
    EXPECT_EQ(c.at(6, 31).a, 0);
}

TEST(Painting, FastCallsFollowTheUserMatrixAndZoom)
{
    Canvas c(40, 40, 2.0);
    jgraphics_translate(c.g, 5, 0);
    jgraphics_rectangle_fill_fast(c.g, 0, 0, 4, 4);   // (5, 0) .. (9, 4) zoomed by 2
    EXPECT_EQ(c.painted_box(), (Box{10, 0, 18, 8}));
}

// A component's Graphics, clipped by the component, bounds every paint; the
// state stack brings back the clip the toolkit's state had when saved.
TEST(Painting, ComponentGraphicsKeepsItsClipThroughTheStateStack)
{
    juce::Image image(juce::Image::ARGB, 40, 40, true);
    juce::Graphics target(image);
    target.reduceClipRegion(10, 10, 20, 20);
    t_jgraphics *g = jgraphics_create_internal(target, juce::AffineTransform::translation(5, 0), 40, 40);
    jgraphics_set_source_rgba(g, 0, 1, 0, 1);
    jgraphics_save(g);
    target.reduceClipRegion(10, 10, 5, 5);   // the component's paint code narrows it further
    jgraphics_paint(g);
    jgraphics_restore(g);
    EXPECT_EQ(image.getPixelAt(12, 12).getARGB(), juce::Colours::lime.getARGB());
    EXPECT_EQ(image.getPixelAt(16, 12).getAlpha(), 0);

    jgraphics_set_source_rgba(g, 0, 0, 1, 1);
    jgraphics_paint(g);   // the first clip again
    EXPECT_EQ(image.getPixelAt(16, 12).getARGB(), juce::Colours::blue.getARGB());
    EXPECT_EQ(image.getPixelAt(9, 12).getAlpha(), 0);
    EXPECT_EQ(image.getPixelAt(30, 12).getAlpha(), 0);

    // The device transform places drawing in the component: user (0, 0) is x 5.
    jgraphics_set_source_rgba(g, 1, 0, 0, 1);
    jgraphics_rectangle(g, 0, 10, 10, 5);
    jgraphics_fill(g);
    EXPECT_EQ(image.getPixelAt(10, 12).getARGB(), juce::Colours::red.getARGB());
    EXPECT_EQ(image.getPixelAt(15, 12).getARGB(), juce::Colours::blue.getARGB());
    EXPECT_EQ(jgraphics_destroy(g), 0);
}

TEST(Painting, HatchingDrawsDiagonalsAndNothingForEmptySizes)
{
    struct Case {
        double linewidth;
        t_rect r;
        bool draws;
    };
    const Case cases[] = {
        {1, {0, 0, 40, 20}, true}, {1, {0, 0, 40, 0}, false}, {1, {0, 0, 0, 20}, false},
        {0, {0, 0, 40, 20}, false}, {-2, {0, 0, 40, 20}, false}, {1, {0, 0, -40, 20}, false},
    };
    for (const Case &k : cases) {
        Canvas c;
        jgraphics_set_line_width(c.g, 3);
        jgraphics_diagonal_line_fill(c.g, k.linewidth, k.r);
        EXPECT_EQ(c.painted() > 0, k.draws) << "line width " << k.linewidth << " size " << k.r.width << " by "
                                            << k.r.height;
        EXPECT_EQ(jgraphics_get_line_width(c.g), 3);   // the state came back
    }
    // Lines fall from upper right to lower left (x + y constant), 2.5 line
    // widths apart: the pixels on x + y = 4.5 lie on one, (4, 4) between two.
    Canvas c;
    jgraphics_diagonal_line_fill(c.g, 1, {0, 0, 40, 40});
    for (long x = 0; x <= 4; x++)
        EXPECT_GE(c.at(x, 4 - x).a, 200) << x;
    EXPECT_LT(c.at(4, 4).a, 100);
    EXPECT_GE(c.at(38, 38).a, 100);   // the hatching reaches the far corner
}

}  // namespace
