// Strokes on a sketch: the B-spline samples of open and closed curves, the
// parameters a stroke takes before and after its first point, and ribbons
// drawn into the sketch's image.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/kernel/objects/class.h"
#include "jpatcherlib/graphics/gl/spline_curve_internal.h"
#include "sketch_fixture.h"

namespace {

// Builds a curve with one channel: each value becomes a point, and order holds that channel's
// degree. An empty list gives a curve without points.
SplineCurve curve_1d(std::initializer_list<double> values, int order, bool closed = false)
{
    SplineCurve c;
    c.closed = closed;
    c.order = {order};
    for (double v : values)
        c.points.push_back({v});
    return c;
}

} // namespace

TEST(SplineCurve, OpenCurvesStartAndEndAtTheirPointsWithEachPiecesEndRepeated)
{
    struct Case {
        const char *name;
        SplineCurve curve;
        long segments;
        std::vector<double> expected;
    };
    // The first case follows 1 - (1 - t)^3: at t = 0.25 that is 1 - 0.421875 = 0.578125, and at
    // 0.5 it is 0.875. The polygon has two pieces of 2 + 1 samples each, so the joint at 1 appears
    // twice. Degree 0 keeps the first point's value, 5.
    const Case cases[] = {
        {"two points, degree 3", curve_1d({0, 1}, 3), 4, {0, 0.578125, 0.875, 0.984375, 1}},
        {"degree 1 is the polygon", curve_1d({0, 1, 2}, 1), 2, {0, 0.5, 1, 1, 1.5, 2}},
        {"a constant channel has one sample", curve_1d({5, 1, 2}, 0), 2, {5}},
        {"one point gives no samples", curve_1d({3}, 3), 4, {}},
    };
    for (const Case &c : cases) {
        SplineSamples out;
        ASSERT_TRUE(spline_curve_evaluate(c.curve, c.segments, out)) << c.name;
        // Checked before the loop, which indexes the expected values by the samples' count.
        ASSERT_EQ(c.expected.size(), out[0].size()) << c.name;
        for (size_t i = 0; i < out[0].size(); i++)
            EXPECT_NEAR(c.expected[i], out[0][i], 1e-12) << c.name << " sample " << i;
    }
    SplineSamples out;
    // No points at all is a failure, whereas the single point above succeeds with an empty result.
    EXPECT_FALSE(spline_curve_evaluate(curve_1d({}, 3), 4, out));
}

TEST(SplineCurve, AClosedCurveStaysInsideItsPointsHullAndEndsWhereItStarts)
{
    const double xs[] = {0, 4, 4, 0}, ys[] = {0, 0, 3, 3};
    // Degree 5 needs six control points for a piece, more than the four given, so the indices must
    // wrap past the start.
    for (int order : {1, 2, 3, 5}) {
        SplineCurve c;
        c.closed = true;
        c.order = {order, order};
        for (int i = 0; i < 4; i++)
            c.points.push_back({xs[i], ys[i]});
        SplineSamples out;
        ASSERT_TRUE(spline_curve_evaluate(c, 6, out));
        // Four points give four pieces, and 6 segments give 7 samples, because each piece includes
        // its own end.
        ASSERT_EQ(4u * 7u, out[0].size()) << "one piece per point";
        // B-spline weights are never negative and add up to 1, so a sample cannot leave the
        // points' hull, which here is the 4 x 3 rectangle itself. The small tolerance allows for
        // rounding.
        for (size_t i = 0; i < out[0].size(); i++) {
            EXPECT_GE(out[0][i], -1e-12);
            EXPECT_LE(out[0][i], 4 + 1e-12);
            EXPECT_GE(out[1][i], -1e-12);
            EXPECT_LE(out[1][i], 3 + 1e-12);
        }
        EXPECT_NEAR(out[0].front(), out[0].back(), 1e-12) << "order " << order;
        EXPECT_NEAR(out[1].front(), out[1].back(), 1e-12);
        // A curve collapsed to one point inside the rectangle would pass the checks above, so the
        // width is tested too.
        double spread = *std::max_element(out[0].begin(), out[0].end()) - *std::min_element(out[0].begin(), out[0].end());
        EXPECT_GT(spread, 1.0) << "it goes round, not to a point";
    }
}

namespace {

// Returns a reference into the open stroke, so it must not be used once that stroke has ended.
// EXPECT is used because a gtest ASSERT works only in functions returning void.
const SplineCurve &open_curve(const Sketch &s, long *segments = nullptr)
{
    const SplineCurve *c = sketch_stroke_curve(s->stroke, segments);
    EXPECT_NE(nullptr, c);
    return *c;
}

} // namespace

TEST(SketchStroke, ParametersOfTheStrokeAndItsClasses)
{
    Sketch s;
    s.send("beginstroke", {S("basic3d")});
    ASSERT_NE(nullptr, s->stroke);
    EXPECT_EQ(gensym("sketch_stroke_line"), object_classname(s->stroke));
    // Begun while the first stroke is still open: the new stroke takes its place.
    s.send("beginstroke", {S("basic2d")});
    EXPECT_EQ(gensym("sketch_stroke_basic2d"), object_classname(s->stroke));

    // The order is held between 1 and 64, so 100 becomes 64 and the 0 below becomes 1. Segments
    // have a lower bound of 1 as well.
    s.send("strokeparam", {S("order"), L(100)});
    EXPECT_EQ(64, open_curve(s).order[0]);
    s.send("strokeparam", {S("order"), L(0)});
    EXPECT_EQ(1, open_curve(s).order[0]);
    EXPECT_EQ(0, open_curve(s).order[2]) << "constant channels stay constant";
    long segments = 0;
    s.send("strokeparam", {S("segments"), L(-5)});
    open_curve(s, &segments);
    EXPECT_EQ(1, segments);

    // Channels 0 and 1 are the position, and 2 to 4 the fill's red, green and blue. Order 0 marks
    // a channel as constant along the stroke.
    s.send("strokeparam", {S("color"), L(1), L(0), L(0)});
    EXPECT_EQ(0, open_curve(s).order[2]) << "before the first point the colour is constant";
    s.send("strokepoint", {L(0), L(0)});
    // The first point has already taken red, so this blue applies from the second point on, and
    // the colour must now vary between them.
    s.send("strokeparam", {S("color"), L(0), L(0), L(1)});
    EXPECT_EQ(1, open_curve(s).order[2]) << "after it, interpolated with channel 0's order";
    s.send("strokepoint", {F(0.5f)});
    const SplineCurve &c = open_curve(s);
    ASSERT_EQ(2u, c.points.size());
    EXPECT_EQ(0.5, c.points[1][0]);
    EXPECT_EQ(0.0, c.points[1][1]) << "a missing coordinate keeps the template's";
    EXPECT_EQ(1.0, c.points[0][2]);
    EXPECT_EQ(1.0, c.points[1][4]);
    EXPECT_EQ(1.0, c.points[1][8]) << "the outline follows the fill";
    s.send("endstroke");
    EXPECT_EQ(nullptr, s->stroke);
    s.send("strokepoint", {L(1), L(1)});   // no stroke: ignored
}

namespace {

// A 0.5-wide ribbon from x -1.5 to 1.5 (columns 8 to 56) across a sketch
// of 64 x 32 logical pixels (no supersampling), without its outline.
void ribbon(const Sketch &s, std::initializer_list<std::vector<t_atom>> params_before,
            std::initializer_list<std::vector<t_atom>> params_between)
{
    // Parameters go in before the first point so that they hold for the whole stroke. Order 1
    // makes the ribbon straight and its colour change linear, which lets the tests predict pixel
    // values.
    s.send("beginstroke", {S("basic2d")});
    s.send("strokeparam", {S("outline"), L(0)});
    s.send("strokeparam", {S("scale"), F(0.5f)});
    s.send("strokeparam", {S("order"), L(1)});
    for (const auto &p : params_before)
        s.send("strokeparam", p);
    s.send("strokepoint", {F(-1.5f), L(0)});
    // Sent between the two points, so a colour given here belongs to the second end and makes the
    // ribbon a gradient.
    for (const auto &p : params_between)
        s.send("strokeparam", p);
    s.send("strokepoint", {F(1.5f), L(0)});
    s.send("endstroke");
}

} // namespace

TEST(SketchStroke, AColourBeforeTheFirstPointIsUniformAndAfterItInterpolates)
{
    Sketch s({L(64), L(32)});
    // With supersampling off, the pixel positions read below are logical ones.
    object_method(s.get(), gensym("nofsaa"), (void *)1);
    ribbon(s, {{S("color"), L(1), L(0), L(0)}}, {});
    // One unit is 16 pixels, so the ribbon spans columns 8 to 56 and is 8 rows high around row 16.
    // These columns lie inside it, and row 2 is well clear.
    for (long x : {10, 32, 54})
        EXPECT_EQ(k_red, s.rgba(x, 16)) << x;
    EXPECT_EQ(k_white, s.rgba(32, 2)) << "outside the ribbon";
    EXPECT_EQ(GL_NO_ERROR, glGetError());

    s.send("default2d");
    // Covers the same area as the first ribbon, so none of the earlier red shows at the places
    // read.
    ribbon(s, {{S("color"), L(0), L(0), L(1)}}, {{S("color"), L(1), L(0), L(0)}});
    // Columns 9 and 55 sit just inside the ends. At 9 the gradient has run (9.5 - 8) / 48, about 3
    // percent, which leaves blue near 247. At 32 it is about half way, near 130.
    std::array<int, 4> left = s.rgba(9, 16), middle = s.rgba(32, 16), right = s.rgba(55, 16);
    EXPECT_GT(left[2], 230) << "blue at the start";
    EXPECT_GT(right[0], 230) << "red at the end";
    EXPECT_NEAR(128, middle[0], 12);
    EXPECT_NEAR(128, middle[2], 12);
}

TEST(SketchStroke, ADefaultRibbonDrawsItsThinOutlineInTheFillColourAndALineStrokeDrawsALine)
{
    Sketch s({L(64), L(32)});
    object_method(s.get(), gensym("nofsaa"), (void *)1);
    s.send("beginstroke", {S("basic2d")});
    s.send("strokeparam", {S("color"), L(0), L(0), L(1)});
    s.send("strokepoint", {F(-1.5f), L(0)});
    s.send("strokepoint", {F(1.5f), L(0)});
    s.send("endstroke");
    // The 0.001-wide ribbon is its outline: one pixel row across.
    long blue = 0;
    // Each row adds 1 if it is mostly blue. The test on red excludes the white background, whose
    // blue is 255 too.
    for (long y = 0; y < 32; y++)
        blue += s.rgba(32, y)[2] > 200 && s.rgba(32, y)[0] < 60;
    // y 0 falls on the border between rows 15 and 16, so the line may show in one row or in both.
    EXPECT_GE(blue, 1);
    EXPECT_LE(blue, 2);

    s.send("default2d");
    s.send("beginstroke");
    s.send("strokeparam", {S("color"), L(1), L(0), L(0)});
    // 0.03125 * 16 = 0.5, so the line runs through the centre of column 32 and not along the edge
    // between two columns.
    s.send("strokepoint", {F(0.03125f), F(-0.9f), L(0)});   // down the middle of column 32
    s.send("strokepoint", {F(0.03125f), F(0.9f), L(0)});
    s.send("beginstroke");   // ends and draws the line first
    // Ends the second stroke, which has no points.
    s.send("endstroke");
    EXPECT_EQ(k_red, s.rgba(32, 16));
    EXPECT_EQ(k_white, s.rgba(20, 16));
}

TEST(SketchStroke, AClosedRibbonDrawsWithoutEndCapsAndARebuildDropsAnOpenStroke)
{
    Sketch s({L(64), L(64)});
    object_method(s.get(), gensym("nofsaa"), (void *)1);
    s.send("beginstroke", {S("basic2d")});
    // Without a value the parameter switches closing on.
    s.send("strokeparam", {S("closed")});
    s.send("strokeparam", {S("outcolor"), L(0), L(1), L(0)});
    s.send("strokeparam", {S("scale"), F(0.1f)});
    // At 32 pixels a unit the corners lie about 19 pixels from the centre, and a ribbon about 3
    // pixels wide leaves the middle open.
    for (auto [x, y] : {std::pair{-0.6f, -0.6f}, {0.6f, -0.6f}, {0.6f, 0.6f}, {-0.6f, 0.6f}})
        s.send("strokepoint", {F(x), F(y)});
    s.send("endstroke");
    EXPECT_EQ(GL_NO_ERROR, glGetError());
    EXPECT_EQ(k_white, s.rgba(32, 32)) << "the loop leaves its middle empty";
    long drawn = 0;
    // Counts pixels that are not white, because fill and outline differ in colour and either one
    // shows a side.
    for (long x = 0; x < 64; x++)
        drawn += s.rgba(x, 32) != k_white;
    EXPECT_GE(drawn, 2) << "both sides of the loop cross the middle row";

    // The stroke is left open with one point, so the resize meets it unfinished.
    s.send("beginstroke", {S("basic2d")});
    s.send("strokepoint", {L(0), L(0)});
    s.send("size", {L(20)});
    EXPECT_EQ(nullptr, s->stroke);
}
