// The current path of a context: arcs, ovals and rounded rectangles, the
// current point, copying and appending, the questions asked of a path, and
// the user matrix that maps points into it.
#include <gtest/gtest.h>

#include <cmath>

#include "graphics_fixture.h"

namespace {

constexpr double k_pi = 3.14159265358979323846;

// The fields run left, top, right, bottom, so a test can write the box it wants as a plain brace
// list in that order.
struct Extents {
    double x1, y1, x2, y2;
};

Extents extents(t_jgraphics *g)
{
    Extents e{};
    jgraphics_fill_extents(g, &e.x1, &e.y1, &e.x2, &e.y2);
    return e;
}

// The box comes back in user space, so the wanted numbers are user coordinates whatever matrix is
// set. The tolerance leaves room for curve approximation and rounding.
void expect_extents(t_jgraphics *g, Extents want, double tolerance = 0.01)
{
    Extents e = extents(g);
    EXPECT_NEAR(e.x1, want.x1, tolerance);
    EXPECT_NEAR(e.y1, want.y1, tolerance);
    EXPECT_NEAR(e.x2, want.x2, tolerance);
    EXPECT_NEAR(e.y2, want.y2, tolerance);
}

// Arcs round (20, 20) with radius 10, closed by their chord: which of four
// points near the rim (bottom right, bottom left, top left, top right) they
// enclose.
TEST(Path, ArcsRunClockwiseOrBackFromTheirStartAngle)
{
    struct Case {
        const char *name;
        bool negative;
        double from, to;
        bool br, bl, tl, tr;
    };
    // y grows downwards, so a growing angle runs clockwise on screen. In the second case the end,
    // -pi/2, lies below the start and gains one turn: the arc runs from 0 to 3pi/2, and its chord
    // from (20, 10) to (30, 20) cuts off only the top right. The third case mirrors it: pi/2
    // becomes -3pi/2, and the bottom right is lost.
    const Case cases[] = {
        {"half clockwise from 3 o'clock", false, 0, k_pi, true, true, false, false},
        {"end below start turns into three quarters", false, 0, -k_pi / 2, true, true, true, false},
        {"negative: three quarters back", true, 0, k_pi / 2, false, true, true, true},
        {"negative: half back", true, 0, -k_pi, false, false, true, true},
    };
    for (const Case &k : cases) {
        Canvas c;
        (k.negative ? jgraphics_arc_negative : jgraphics_arc)(c.g, 20, 20, 10, k.from, k.to);
        jgraphics_close_path(c.g);
        // (26, 27) is about 9.2 from the centre: inside the circle, but beyond the chord from (30,
        // 20) to (20, 30). It is enclosed only when the arc really sweeps this quarter.
        EXPECT_EQ(jgraphics_in_fill(c.g, 26, 27) != 0, k.br) << k.name;
        EXPECT_EQ(jgraphics_in_fill(c.g, 15, 25) != 0, k.bl) << k.name;
        EXPECT_EQ(jgraphics_in_fill(c.g, 15, 15) != 0, k.tl) << k.name;
        EXPECT_EQ(jgraphics_in_fill(c.g, 26, 13) != 0, k.tr) << k.name;
    }
}

// However far apart the angles, the end is brought round in one step.
TEST(Path, ArcsWithAnglesFarApartFinish)
{
    Canvas c;
    // Adding one turn at a time would take about 1.6e14 steps here (1e15 / 2pi).
    jgraphics_arc(c.g, 20, 20, 10, 1e15, 0);
    jgraphics_arc_negative(c.g, 20, 20, 10, -1e15, 0);
    jgraphics_arc(c.g, 20, 20, 10, 0, NAN);   // adds nothing
    double x1, y1, x2, y2;
    jgraphics_fill_extents(c.g, &x1, &y1, &x2, &y2);
    // Only the circle's left and right limits are checked, not how far the arcs sweep. A NaN in
    // the box would fail as well, because comparisons with NaN are false.
    EXPECT_GE(x1, 9.99);
    EXPECT_LE(x2, 30.01);
}

TEST(Path, ArcJoinsTheCurrentPointOrStartsThePath)
{
    Canvas c;
    jgraphics_arc(c.g, 20, 20, 10, 0, k_pi / 2);
    // With an empty path no line is drawn from the origin; one would pull the left and top edges
    // to 0.
    expect_extents(c.g, {20, 20, 30, 30});
    double x, y;
    jgraphics_get_current_point(c.g, &x, &y);
    EXPECT_NEAR(x, 20, 1e-4);
    EXPECT_NEAR(y, 30, 1e-4);

    jgraphics_new_path(c.g);
    jgraphics_move_to(c.g, 0, 0);
    jgraphics_arc(c.g, 20, 20, 10, 0, k_pi / 2);   // a line from (0, 0) to (30, 20) first
    expect_extents(c.g, {0, 0, 30, 30});
    // The joining line passes (15, 10), while the arc itself stays at x 20 and beyond, so only
    // that line can be hit.
    EXPECT_TRUE(jgraphics_path_intersects_line(c.g, 15, 0, 15, 20));

    jgraphics_new_path(c.g);
    jgraphics_arc(c.g, 20, 20, 10, 1, 1);   // equal angles: a point
    // The end is not below the start, so no whole turn is added, and the point lies near (25.40,
    // 28.41).
    jgraphics_get_current_point(c.g, &x, &y);
    EXPECT_NEAR(x, 20 + 10 * std::cos(1), 1e-4);
    EXPECT_NEAR(y, 20 + 10 * std::sin(1), 1e-4);
}

TEST(Path, ArcsKeepTheirShapeUnderTheUserMatrix)
{
    Canvas c;
    jgraphics_translate(c.g, 10, 0);
    jgraphics_scale(c.g, 2, 1);
    jgraphics_move_to(c.g, 0, 20);
    // The arc starts at angle pi, which is user (0, 20), the point just moved to, so the joining
    // line has no length. x maps to 10 + 2x, so 0 .. 10 becomes 10 .. 30, while y is unchanged.
    jgraphics_ovalarc(c.g, 5, 20, 5, 10, k_pi, 2 * k_pi);   // the top half, device x 10 .. 30
    jgraphics_close_path(c.g);
    jgraphics_fill(c.g);
    EXPECT_EQ(c.painted_box(), (Box{10, 10, 30, 20}));
}

TEST(Path, OvalIgnoresTheUserMatrixWhereEllipseFollowsIt)
{
    Canvas c;
    jgraphics_scale(c.g, 2, 2);
    jgraphics_ellipse(c.g, 0, 0, 10, 10);
    // The ellipse covers device 0 .. 20, which the extents bring back to user 0 .. 10.
    expect_extents(c.g, {0, 0, 10, 10});
    jgraphics_new_path(c.g);
    jgraphics_oval(c.g, 0, 0, 10, 10);   // device coordinates: user 0 .. 5
    expect_extents(c.g, {0, 0, 5, 5});
}

TEST(Path, RoundedRectangleCorners)
{
    struct Case {
        const char *name;
        double ow, oh;
        bool corner, edge_middle;   // in_fill at (0.5, 0.5) and at (0.5, 10)
    };
    const Case cases[] = {
        {"round corners", 10, 10, false, true},
        {"ovals beyond the size make an ellipse", 100, 100, false, true},
        {"no oval height: square corners", 10, 0, true, true},
        {"no oval width: square corners", 0, 10, true, true},
        {"negative sizes: square corners", -5, -5, true, true},
    };
    for (const Case &k : cases) {
        Canvas c;
        jgraphics_rectangle_rounded(c.g, 0, 0, 40, 20, k.ow, k.oh);
        // With corner arcs of radius 5, (0.5, 0.5) is about 6.4 from the arc's centre at (5, 5)
        // and so falls outside. For the full 40 x 20 ellipse the left edge's middle still counts
        // as inside: (19.5 / 20) squared is 0.95, below 1.
        EXPECT_EQ(jgraphics_in_fill(c.g, 0.5, 0.5) != 0, k.corner) << k.name;
        EXPECT_EQ(jgraphics_in_fill(c.g, 0.5, 10) != 0, k.edge_middle) << k.name;
        EXPECT_EQ(jgraphics_in_fill(c.g, 39.5, 19.5) != 0, k.corner) << k.name;
        EXPECT_TRUE(jgraphics_in_fill(c.g, 20, 10)) << k.name;
        expect_extents(c.g, {0, 0, 40, 20});
    }
    // Square corners are a plain rectangle: every pixel of it filled.
    Canvas c;
    jgraphics_rectangle_rounded(c.g, 5, 5, 20, 10, 0, 10);
    jgraphics_fill(c.g);
    EXPECT_EQ(c.painted(), 200);
    EXPECT_EQ(c.painted_box(255), (Box{5, 5, 25, 15}));
}

TEST(Path, CurrentPointIsInUserSpace)
{
    Canvas c;
    jgraphics_translate(c.g, 5, 5);
    // Values that cannot be the answer, so outputs left unwritten would show.
    double x = 1, y = 1;
    jgraphics_get_current_point(c.g, &x, &y);   // empty: the device origin
    EXPECT_EQ(x, -5);
    EXPECT_EQ(y, -5);
    jgraphics_move_to(c.g, 3, 4);
    jgraphics_rel_line_to(c.g, 10, 0);
    jgraphics_get_current_point(c.g, &x, &y);
    EXPECT_EQ(x, 13);
    EXPECT_EQ(y, 4);
    // All three points are offsets from the current point (13, 4), not from one another, so the
    // curve ends at (16, 10).
    jgraphics_rel_curve_to(c.g, 1, 1, 2, 2, 3, 6);
    jgraphics_get_current_point(c.g, &x, &y);
    EXPECT_EQ(x, 16);
    EXPECT_EQ(y, 10);
    jgraphics_close_path(c.g);   // back to the sub-path's start
    jgraphics_get_current_point(c.g, &x, &y);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 4);
    // Measured from the start of the closed sub-path, (3, 4), and not from (16, 10), where the
    // curve ended.
    jgraphics_rel_move_to(c.g, 1, 1);
    jgraphics_get_current_point(c.g, &x, &y);
    EXPECT_EQ(x, 4);
    EXPECT_EQ(y, 5);
}

TEST(Path, CopiedPathsHoldDeviceCoordinates)
{
    Canvas c;
    jgraphics_scale(c.g, 2, 2);
    jgraphics_rectangle(c.g, 1, 1, 2, 2);
    // The user rectangle 1 .. 3 is held as device 2 .. 6. The copy is the caller's to destroy, and
    // it outlives the clearing of the context's path.
    t_jpath *copy = jgraphics_copy_path(c.g);
    jgraphics_new_path(c.g);
    jgraphics_append_path(c.g, copy);   // taken as user coordinates: scaled again
    // Appending scales 2 .. 6 to device 4 .. 12, which reads back as user 2 .. 6 and not as the
    // original 1 .. 3.
    expect_extents(c.g, {2, 2, 6, 6});
    jgraphics_path_destroy(copy);
    jgraphics_path_destroy(nullptr);
}

TEST(Path, QuestionsMapTheirPointsThroughTheUserMatrix)
{
    Canvas c;
    jgraphics_translate(c.g, 10, 10);
    jgraphics_rectangle(c.g, 0, 0, 10, 10);   // device 10 .. 20
    // Both points would give the opposite answer if taken as device coordinates: (5, 5) lies
    // outside the device box 10 .. 20, and (15, 15) inside it.
    EXPECT_TRUE(jgraphics_in_fill(c.g, 5, 5));
    EXPECT_FALSE(jgraphics_in_fill(c.g, 15, 15));
    EXPECT_TRUE(jgraphics_path_intersects_line(c.g, -5, 5, 15, 5));
    EXPECT_FALSE(jgraphics_path_intersects_line(c.g, -5, -5, -1, -1));
    expect_extents(c.g, {0, 0, 10, 10});
    // This changes the path already in the context. With radius 5 the square becomes a circle
    // round (5, 5): (0.3, 0.3) is about 6.6 away and drops out, while (5, 0.3) is 4.7 away and
    // stays.
    jgraphics_path_roundcorners(c.g, 5);
    EXPECT_FALSE(jgraphics_in_fill(c.g, 0.3, 0.3));
    EXPECT_TRUE(jgraphics_in_fill(c.g, 5, 0.3));
}

TEST(Path, FillRuleOfTheLastFillDecidesInFill)
{
    Canvas c;
    jgraphics_rectangle(c.g, 0, 0, 30, 30);
    jgraphics_rectangle(c.g, 10, 10, 10, 10);
    // Both rectangles wind the same way, so the inner one has winding number 2, which is inside by
    // the non-zero rule and outside by even-odd.
    EXPECT_TRUE(jgraphics_in_fill(c.g, 15, 15));
    jgraphics_set_fill_rule(c.g, JGRAPHICS_FILL_RULE_EVEN_ODD);
    // Preserving matters: the path must survive the fill to be asked about again.
    jgraphics_fill_preserve(c.g);
    EXPECT_FALSE(jgraphics_in_fill(c.g, 15, 15));
}

// Under a rotation all four corners of the device box come back, so the
// box found holds the whole path.
TEST(Path, ExtentsUnderRotationHoldThePath)
{
    Canvas c;
    jgraphics_rotate(c.g, k_pi / 4);
    jgraphics_rectangle(c.g, 0, 0, 10, 10);
    // The device box is -7.07 .. 7.07 by 0 .. 14.14. Its corners turn back to (-5, 5), (5, -5),
    // (5, 15) and (15, 5), whose own box is wider than the 10 x 10 square.
    expect_extents(c.g, {-5, -5, 15, 15}, 0.01);
}

TEST(Path, UserMatrixPrependsEachCall)
{
    Canvas c;
    jgraphics_translate(c.g, 10, 0);
    jgraphics_scale(c.g, 2, 2);
    double x = 1, y = 1;
    // The point is mapped in place. The scale, set last, applies first: (1, 1) becomes (2, 2),
    // then (12, 2). In the opposite order x would be 22.
    jgraphics_user_to_device(c.g, &x, &y);
    EXPECT_EQ(x, 12);
    EXPECT_EQ(y, 2);
    jgraphics_device_to_user(c.g, &x, &y);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 1);

    jgraphics_rotate(c.g, k_pi / 2);   // (1, 0) turns to (0, 1) before the rest
    x = 1, y = 0;
    jgraphics_user_to_device(c.g, &x, &y);
    EXPECT_NEAR(x, 10, 1e-5);
    EXPECT_NEAR(y, 2, 1e-5);
    jgraphics_device_to_user(c.g, &x, &y);
    EXPECT_NEAR(x, 1, 1e-5);
    EXPECT_NEAR(y, 0, 1e-5);

    t_jmatrix m;
    jgraphics_matrix_init(&m, 1, 0, 0, 1, 0, 5);
    jgraphics_identity_matrix(c.g);
    jgraphics_translate(c.g, 3, 0);
    jgraphics_transform(c.g, &m);   // before the translation
    x = 0, y = 0;
    jgraphics_user_to_device(c.g, &x, &y);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 5);
    jgraphics_device_to_user(c.g, &x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);

    // Setting replaces the matrix instead of combining with it, so the earlier shifts are gone. x
    // maps to 2x + 1 and y to 4y + 1, which takes device (5, 9) back to (2, 2).
    jgraphics_matrix_init(&m, 2, 0, 0, 4, 1, 1);
    jgraphics_set_matrix(c.g, &m);
    t_jmatrix back;
    jgraphics_get_matrix(c.g, &back);
    EXPECT_EQ(back.xx, 2);
    EXPECT_EQ(back.yy, 4);
    EXPECT_EQ(back.x0, 1);
    x = 5, y = 9;
    jgraphics_device_to_user(c.g, &x, &y);
    EXPECT_EQ(x, 2);
    EXPECT_EQ(y, 2);
}

}  // namespace
