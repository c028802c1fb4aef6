// Source patterns drawn into offscreen surfaces: solid colours clamped when
// drawn, linear and radial gradients, pattern matrices, and images repeated
// over the area with their tile built once per transform.
#include <gtest/gtest.h>

#include <cstdlib>

#include "graphics_fixture.h"
#include "jpatcherlib/graphics/jgraphics_internal.h"

namespace {

// Gradients are drawn through a table of 8-bit colours: a few units of slack.
bool near(const Rgba8 &a, const Rgba8 &b, int tolerance = 8)
{
    // Every channel must be within the tolerance by itself; differences are not summed.
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance
           && std::abs(a.a - b.a) <= tolerance;
}

// A macro, so that a failure prints the expression as written and is reported at the test's own
// line. Both arguments are evaluated again for the message, so they should have no side effects. A
// braced colour needs parentheses round it, or its commas would split the argument.
#define EXPECT_COLOUR_NEAR(actual, expected) \
    EXPECT_TRUE(near(actual, expected)) << #actual << " is " << (actual) << ", not near " << (expected)

// Uses up the caller's reference. The pattern is released before the paint, so the context has to
// hold its own reference, and the caller's pointer should not be relied on afterwards.
void paint_with(Canvas &c, t_jpattern *p)
{
    jgraphics_set_source(c.g, p);
    jgraphics_pattern_destroy(p);
    jgraphics_paint(c.g);
}

TEST(Pattern, SolidColourIsClampedOnlyWhenDrawn)
{
    Canvas c;
    paint_with(c, jgraphics_pattern_create_rgba(1.2, -0.1, 0.5, 1));
    // 0.5 * 255 is 127.5, which rounds up to 128.
    EXPECT_EQ(c.at(3, 3), (Rgba8{255, 0, 128, 255}));
    // Looks into the context's state to show that the components are still stored as given after
    // drawing.
    auto *solid = dynamic_cast<t_jpattern_solid *>(c.g->state->source);
    ASSERT_NE(solid, nullptr);
    EXPECT_EQ(solid->red, 1.2);
    EXPECT_EQ(solid->green, -0.1);
}

TEST(Pattern, KindsAndExtendCodes)
{
    t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 2, 2);
    // Each case owns one reference to its pattern, given up by the last destroy in the loop.
    struct Case {
        t_jpattern *p;
        t_jgraphics_pattern_type type;
        t_jgraphics_extend extend;
    };
    const Case cases[] = {
        {jgraphics_pattern_create_rgba(0, 0, 0, 1), JGRAPHICS_PATTERN_TYPE_SOLID, JGRAPHICS_EXTEND_NONE},
        {jgraphics_pattern_create_for_surface(s), JGRAPHICS_PATTERN_TYPE_SURFACE, JGRAPHICS_EXTEND_NONE},
        {jgraphics_pattern_create_linear(0, 0, 1, 1), JGRAPHICS_PATTERN_TYPE_LINEAR, JGRAPHICS_EXTEND_PAD},
        {jgraphics_pattern_create_radial(0, 0, 1, 0, 0, 2), JGRAPHICS_PATTERN_TYPE_RADIAL, JGRAPHICS_EXTEND_PAD},
    };
    jgraphics_surface_destroy(s);   // the image pattern holds its own reference
    for (const Case &k : cases) {
        EXPECT_EQ(jgraphics_pattern_get_type(k.p), k.type);
        EXPECT_EQ(jgraphics_pattern_get_extend(k.p), k.extend);
        // The mode is stored and read back for solid colours and images too, not only for
        // gradients.
        jgraphics_pattern_set_extend(k.p, JGRAPHICS_EXTEND_REFLECT);
        EXPECT_EQ(jgraphics_pattern_get_extend(k.p), JGRAPHICS_EXTEND_REFLECT);
        jgraphics_pattern_add_color_stop_rgba(k.p, 0.5, 1, 0, 0, 1);   // only gradients take it
        t_jmatrix m, back;
        jgraphics_matrix_init(&m, 2, 0, 0, 3, 4, 5);
        jgraphics_pattern_set_matrix(k.p, &m);
        jgraphics_pattern_get_matrix(k.p, &back);
        EXPECT_EQ(back.yy, 3);
        EXPECT_EQ(back.y0, 5);
        // Destroy returns the references left: the extra one goes first and leaves 1, then the
        // case's own leaves 0. The pattern must not be touched after that.
        EXPECT_EQ(jgraphics_pattern_destroy(jgraphics_pattern_reference(k.p)), 1);
        EXPECT_EQ(jgraphics_pattern_destroy(k.p), 0);
    }
}

TEST(Pattern, LinearGradientRunsBetweenItsPointsAndKeepsItsEndColours)
{
    Canvas c;
    t_jpattern *p = jgraphics_pattern_create_linear(10, 0, 30, 0);
    jgraphics_pattern_add_color_stop_rgba(p, 0, 1, 0, 0, 1);
    jgraphics_pattern_add_color_stop_rgba(p, 1, 0, 0, 1, 1);
    paint_with(c, p);
    // x 2 and x 37 lie outside the run 10 .. 30 and take the nearer end's colour unmixed, so they
    // can be compared exactly.
    EXPECT_EQ(c.at(2, 5), k_red);
    EXPECT_COLOUR_NEAR(c.at(20, 5), (Rgba8{128, 0, 128, 255}));
    EXPECT_EQ(c.at(37, 5), k_blue);
    EXPECT_EQ(c.at(20, 5), c.at(20, 35));
}

TEST(Pattern, StopsAddedFromTheEndKeepEveryStop)
{
    // The first stop added at 1, then one at 0: both stay, under a scale too.
    Canvas c;
    // User 0 .. 1 now spans the whole canvas of 40 pixels.
    jgraphics_scale(c.g, 40, 40);
    t_jpattern *p = jgraphics_pattern_create_linear(0, 0, 1, 0);
    jgraphics_pattern_add_color_stop_rgba(p, 1, 0, 0, 1, 1);
    jgraphics_pattern_add_color_stop_rgba(p, 0.5, 0, 1, 0, 1);
    jgraphics_pattern_add_color_stop_rgba(p, 0, 1, 0, 0, 1);
    // JUCE's own addColour puts a stop at 0 in place of the first entry instead of inserting it.
    // Passing 1, 0.5 and 0 straight through would therefore overwrite the middle stop and leave
    // two.
    EXPECT_EQ(dynamic_cast<t_jpattern_gradient *>(p)->gradient.getNumColours(), 3);
    paint_with(c, p);
    // The expected mixes are those at pixel centres: 0.5 / 40 is 0.0125, or 2.5% of the way from
    // the stop at 0 to the one at 0.5, giving 249 of red and 6 of green.
    EXPECT_COLOUR_NEAR(c.at(0, 5), (Rgba8{249, 6, 0, 255}));
    EXPECT_COLOUR_NEAR(c.at(20, 5), (Rgba8{0, 249, 6, 255}));
    EXPECT_COLOUR_NEAR(c.at(39, 5), (Rgba8{0, 6, 249, 255}));
}

TEST(Pattern, ColourStopAddedAfterAFillChangesTheNextFill)
{
    Canvas c;
    t_jpattern *p = jgraphics_pattern_create_linear(0, 0, 40, 0);
    jgraphics_pattern_add_color_stop_rgba(p, 0, 1, 0, 0, 1);
    jgraphics_set_source(c.g, p);
    jgraphics_paint(c.g);
    // A single stop colours the whole area, even at the far end.
    EXPECT_EQ(c.at(39, 0), k_red);
    // The stop is added through the caller's pointer while the pattern is the context's source.
    // The next paint must see it, so nothing prepared for the first paint may be reused unchanged.
    jgraphics_pattern_add_color_stop_rgba(p, 1, 0, 0, 1, 1);
    jgraphics_paint(c.g);
    EXPECT_COLOUR_NEAR(c.at(39, 0), (Rgba8{3, 0, 252, 255}));
    jgraphics_pattern_destroy(p);
}

TEST(Pattern, GradientWithoutStopsDrawsNothing)
{
    Canvas c;
    paint_with(c, jgraphics_pattern_create_linear(0, 0, 40, 0));
    EXPECT_EQ(c.painted(), 0);
}

TEST(Pattern, RadialGradientReachesItsLastStopAtTheSecondCentre)
{
    Canvas c;
    t_jpattern *p = jgraphics_pattern_create_radial(20, 20, 3, 30, 20, 7);
    jgraphics_pattern_add_color_stop_rgba(p, 0, 1, 0, 0, 1);
    jgraphics_pattern_add_color_stop_rgba(p, 1, 0, 0, 1, 1);
    paint_with(c, p);
    // The colour depends on the distance from the first centre, over the 10 between the two
    // centres; the radii 3 and 7 do not enter into it. Here 0.71 / 10 is about 7% towards blue:
    // 237 and 18.
    EXPECT_COLOUR_NEAR(c.at(20, 20), (Rgba8{237, 0, 18, 255}));   // the pixel centre is 0.71 out
    EXPECT_COLOUR_NEAR(c.at(25, 20), (Rgba8{115, 0, 140, 255}));
    // More than 10 from the first centre, so past the last stop, as is the corner below.
    EXPECT_EQ(c.at(20, 35), k_blue);
    EXPECT_EQ(c.at(0, 0), k_blue);
}

TEST(Pattern, ConcentricRadialGradientStillDraws)
{
    Canvas c;
    t_jpattern *p = jgraphics_pattern_create_radial(20, 20, 0, 20, 20, 10);
    jgraphics_pattern_add_color_stop_rgba(p, 0, 1, 0, 0, 1);
    jgraphics_pattern_add_color_stop_rgba(p, 1, 0, 0, 1, 1);
    auto *gradient = dynamic_cast<t_jpattern_gradient *>(p);
    EXPECT_EQ(gradient->gradient.point1, gradient->gradient.point2);   // a radius of 0
    // The second circle's radius is kept beside the gradient, since the distance between equal
    // centres cannot supply one.
    EXPECT_EQ(gradient->radius1, 10);
    paint_with(c, p);
    EXPECT_EQ(c.painted(), 40 * 40);
}

TEST(Pattern, MatrixMapsUserSpaceToThePatternsSpace)
{
    Canvas c;
    t_jpattern *p = jgraphics_pattern_create_linear(0, 0, 10, 0);
    jgraphics_pattern_add_color_stop_rgba(p, 0, 1, 0, 0, 1);
    jgraphics_pattern_add_color_stop_rgba(p, 1, 0, 0, 1, 1);
    t_jmatrix m;
    jgraphics_matrix_init_translate(&m, -20, 0);   // user x 20 .. 30 is the pattern's 0 .. 10
    jgraphics_pattern_set_matrix(p, &m);
    paint_with(c, p);
    // x 18 maps to a negative position, before the first stop. x 25 maps to 5, halfway along, and
    // x 31 to a place beyond the end at 10.
    EXPECT_EQ(c.at(18, 0), k_red);
    EXPECT_COLOUR_NEAR(c.at(25, 0), (Rgba8{128, 0, 128, 255}));
    EXPECT_EQ(c.at(31, 0), k_blue);
}

TEST(Pattern, SourceFollowsTheUserMatrixOfItsSetting)
{
    Canvas c;
    jgraphics_translate(c.g, 20, 0);
    t_jpattern *p = jgraphics_pattern_create_linear(0, 0, 10, 0);
    jgraphics_pattern_add_color_stop_rgba(p, 0, 1, 0, 0, 1);
    jgraphics_pattern_add_color_stop_rgba(p, 1, 0, 0, 1, 1);
    jgraphics_set_source(c.g, p);
    jgraphics_pattern_destroy(p);
    jgraphics_identity_matrix(c.g);   // later changes do not move it
    jgraphics_paint(c.g);
    // The pattern's 0 .. 10 stays at device 20 .. 30. Had it followed the identity matrix, x 18
    // would lie past the end and be blue.
    EXPECT_EQ(c.at(18, 0), k_red);
    EXPECT_EQ(c.at(31, 0), k_blue);
}

TEST(Pattern, ImageRepeatsOverTheArea)
{
    Canvas c;
    t_jsurface *s = quad_surface();
    jgraphics_set_source_surface(c.g, s);
    jgraphics_surface_destroy(s);
    jgraphics_rectangle(c.g, 0, 0, 10, 10);
    jgraphics_fill(c.g);
    EXPECT_EQ(c.at(0, 0), k_red);
    EXPECT_EQ(c.at(1, 0), k_green);
    // The image is 2 x 2, so a pixel shows the one at its coordinates modulo 2: (4, 1) is the
    // image's (0, 1) and (9, 9) its (1, 1). No extend mode had to be set for the repeat.
    EXPECT_EQ(c.at(4, 1), k_blue);
    EXPECT_EQ(c.at(9, 9), k_white);
    // Just outside the filled rectangle: the repeat is bounded by the path.
    EXPECT_EQ(c.at(10, 0).a, 0);
}

TEST(Pattern, MovedImageBuildsItsTileOncePerTransform)
{
    Canvas c;
    t_jsurface *s = quad_surface();
    jgraphics_translate(c.g, 1, 0);
    t_jpattern *p = jgraphics_pattern_create_for_surface(s);
    jgraphics_surface_destroy(s);
    jgraphics_set_source(c.g, p);
    auto *image = dynamic_cast<t_jpattern_image *>(p);
    jgraphics_paint_with_alpha(c.g, 0.5);
    EXPECT_NEAR(c.at(1, 0).a, 128, 1);
    EXPECT_NEAR(c.at(1, 0).r, 255, 3);
    jgraphics_paint(c.g);
    // Two paints at different alphas share one tile, so opacity is not part of what a tile is
    // built for.
    EXPECT_EQ(image->tiles_made, 1);
    EXPECT_EQ(c.at(1, 0), k_red);   // moved one pixel right with the user matrix
    // Left of the moved image the repeat goes on backwards: device x 0 is image x -1, which wraps
    // to 1, the green column.
    EXPECT_EQ(c.at(0, 0), k_green);
    EXPECT_EQ(c.at(2, 1), k_white);

    jgraphics_set_source_rgba(c.g, 0, 0, 0, 1);
    jgraphics_scale(c.g, 2, 2);   // a new transform: a new tile, each pixel 2 x 2
    // The source takes the user matrix when it is set, so the pattern is set again to pick up the
    // new scale. x now maps to 1 + 2x.
    jgraphics_set_source(c.g, p);
    jgraphics_paint(c.g);
    EXPECT_EQ(image->tiles_made, 2);
    EXPECT_EQ(c.at(1, 0), c.at(5, 0));   // repeating every 4 pixels from x 1
    EXPECT_EQ(c.at(1, 0), c.at(1, 4));
    // Only the stronger channel is compared, so blending between neighbouring pixels under the
    // scale does not matter.
    EXPECT_GT(c.at(1, 0).r, c.at(1, 0).g);   // the red half
    EXPECT_GT(c.at(3, 0).g, c.at(3, 0).r);   // the green half
    jgraphics_pattern_destroy(p);
}

TEST(Pattern, ImageOfNoSurfaceDrawsNothing)
{
    Canvas c;
    // A null surface still has to give a pattern that can be set, painted and destroyed.
    paint_with(c, jgraphics_pattern_create_for_surface(nullptr));
    EXPECT_EQ(c.painted(), 0);
}

}  // namespace
