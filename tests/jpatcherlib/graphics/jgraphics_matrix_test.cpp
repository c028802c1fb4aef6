// Matrix records and the rectangle and point utilities, as tables.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "graphics_fixture.h"
#include "jpatcherlib/graphics/jgraphics.h"
#include "jpatcherlib/graphics/jgraphics_toolkit.h"

namespace {

constexpr double k_pi = 3.14159265358979323846;

// A row checks a matrix through the one point it maps, so a useful point gives another result if
// the operations ran in the wrong order or did nothing.
struct MatrixCase {
    const char *name;
    std::function<void(t_jmatrix *)> build;   // applied to an identity matrix
    double x, y;                              // a point
    double mx, my;                            // where the matrix maps it
};

// The first row fixes the argument order of jgraphics_matrix_init: (1, 1) maps to x = 1 + 3 + 5 =
// 9 and y = 2 + 4 + 6 = 12, so the coefficients come as two pairs, one for x and one for y, with
// the offset last.
const MatrixCase k_matrices[] = {
    {"init", [](t_jmatrix *m) { jgraphics_matrix_init(m, 1, 2, 3, 4, 5, 6); }, 1, 1, 9, 12},
    {"init translate", [](t_jmatrix *m) { jgraphics_matrix_init_translate(m, 3, -4); }, 1, 1, 4, -3},
    {"init scale", [](t_jmatrix *m) { jgraphics_matrix_init_scale(m, 2, 3); }, 1, 1, 2, 3},
    {"init rotate: clockwise on screen", [](t_jmatrix *m) { jgraphics_matrix_init_rotate(m, k_pi / 2); }, 1, 0, 0,
     1},
    {"translate then scale: the scale acts last",
     [](t_jmatrix *m) {
         // Operations append: x becomes (1 + 10) * 2 = 22. The next row swaps the two calls and
         // gets 1 * 2 + 10 = 12.
         jgraphics_matrix_translate(m, 10, 0);
         jgraphics_matrix_scale(m, 2, 2);
     },
     1, 1, 22, 2},
    {"scale then translate",
     [](t_jmatrix *m) {
         jgraphics_matrix_scale(m, 2, 2);
         jgraphics_matrix_translate(m, 10, 0);
     },
     1, 1, 12, 2},
    {"rotate appends",
     [](t_jmatrix *m) {
         jgraphics_matrix_translate(m, 1, 0);
         jgraphics_matrix_rotate(m, k_pi / 2);
     },
     0, 0, 0, 1},
    {"invert",
     [](t_jmatrix *m) {
         // Maps (1, 1) to (2 + 2, 4 + 4) = (4, 8), so the inverse has to take (4, 8) back to (1,
         // 1).
         jgraphics_matrix_init(m, 2, 0, 0, 4, 2, 4);
         jgraphics_matrix_invert(m);
     },
     4, 8, 1, 1},
    {"invert leaves a singular matrix",
     [](t_jmatrix *m) {
         // With all four coefficients zero, every point lands on (3, 4) and no inverse exists; the
         // matrix has to keep its values.
         jgraphics_matrix_init(m, 0, 0, 0, 0, 3, 4);
         jgraphics_matrix_invert(m);
     },
     1, 1, 3, 4},
    {"multiply: a, then b",
     [](t_jmatrix *m) {
         t_jmatrix a, b;
         // (0, 1) moves to (1, 1) and scales to (2, 3); b before a would give (1, 3).
         jgraphics_matrix_init_translate(&a, 1, 0);
         jgraphics_matrix_init_scale(&b, 2, 3);
         jgraphics_matrix_multiply(m, &a, &b);
     },
     0, 1, 2, 3},
    {"multiply into an operand",
     [](t_jmatrix *m) {
         t_jmatrix b;
         jgraphics_matrix_init_translate(m, 1, 0);
         jgraphics_matrix_init_scale(&b, 2, 3);
         // The result overwrites the first operand, so multiply must not read m after it has begun
         // to change it.
         jgraphics_matrix_multiply(m, m, &b);
     },
     0, 1, 2, 3},
};

class MatrixTest : public ::testing::TestWithParam<MatrixCase> {};

TEST_P(MatrixTest, MapsThePoint)
{
    t_jmatrix m;
    // The builders that append need a defined matrix to start from.
    jgraphics_matrix_init_identity(&m);
    GetParam().build(&m);
    double x = GetParam().x, y = GetParam().y;
    // Transforms in place, hence the local copies of the parameter's point.
    jgraphics_matrix_transform_point(&m, &x, &y);
    // The tolerance covers float rounding in the combining calls and the inexact k_pi.
    EXPECT_NEAR(x, GetParam().mx, 1e-5);
    EXPECT_NEAR(y, GetParam().my, 1e-5);
}

// GoogleTest takes only letters, digits and underscores in these names, so the row texts go
// through case_name; the results must also be unique.
INSTANTIATE_TEST_SUITE_P(Matrix, MatrixTest, ::testing::ValuesIn(k_matrices),
                         [](const auto &info) { return case_name(info.param.name); });

TEST(Matrix, InitialisingKeepsDoublesCombiningKeepsFloats)
{
    t_jmatrix m;
    EXPECT_EQ(jgraphics_matrix_init(&m, 0.1, 0, 0, 1, 0, 0), &m);
    EXPECT_EQ(m.xx, 0.1);
    jgraphics_matrix_translate(&m, 0, 0);
    // Even a translation by zero passes the coefficients through float, and 0.1f widened to double
    // is no longer 0.1.
    EXPECT_EQ(m.xx, (double)0.1f);
    t_jmatrix back;
    // Exact equality holds here because m.xx already has a float's value.
    matrix_from_juce_matrix(juce_matrix_from_matrix(&m), &back);
    EXPECT_EQ(back.xx, m.xx);
}

TEST(Rect, PointInRectangleIncludesLeftAndTopOnly)
{
    const t_rect r = {10, 20, 5, 5};
    struct Case {
        double x, y;
        long in;
    };
    const Case cases[] = {{10, 20, 1}, {14.9, 24.9, 1}, {15, 22, 0}, {12, 25, 0}, {9.9, 22, 0}, {12, 19.9, 0}};
    for (const Case &k : cases)
        EXPECT_EQ(jgraphics_ptinrect(k.x, k.y, r), k.in) << k.x << ", " << k.y;
}

TEST(Rect, PointInRoundedRectangleMissesTheCorners)
{
    const t_rect r = {0, 0, 40, 20};
    struct Case {
        double x, y, ow, oh;
        long in;
    };
    // Corners of size 0 leave a plain rectangle, and the right edge at x 40 stays outside as in
    // jgraphics_ptinrect.
    const Case cases[] = {
        {0.5, 0.5, 5, 5, 0},   {20, 0.5, 5, 5, 1},  {0.5, 10, 5, 5, 1},  {3, 3, 5, 5, 1},
        {39.5, 19.5, 5, 5, 0}, {0.5, 0.5, 0, 0, 1}, {40, 10, 5, 5, 0},   {0.5, 2, 30, 15, 0},
    };
    for (const Case &k : cases)
        EXPECT_EQ(jgraphics_ptinroundedrect(k.x, k.y, r, k.ow, k.oh), k.in)
            << k.x << ", " << k.y << " corners " << k.ow << " by " << k.oh;
}

// Callers should test for nonzero, not for 1.
TEST(Rect, IntersectionAndContainmentAnswerMinusOneForTrue)
{
    struct Case {
        t_rect a, b;
        long intersects, contains;
    };
    const Case cases[] = {
        {{0, 0, 10, 10}, {5, 5, 10, 10}, -1, 0},
        {{0, 0, 10, 10}, {10, 0, 5, 5}, 0, 0},       // touching edges do not overlap
        {{0, 0, 10, 10}, {0, 0, 10, 10}, -1, -1},    // edges may touch for containment
        {{0, 0, 10, 10}, {2, 2, 3, 3}, -1, -1},
        {{0, 0, 0, 10}, {-5, -5, 20, 20}, 0, 0},     // a first rectangle without width never overlaps
        {{0, 0, 10, 10}, {-1, 2, 3, 3}, -1, 0},
    };
    for (const Case &k : cases) {
        EXPECT_EQ(jgraphics_rectintersectsrect(&k.a, &k.b), k.intersects);
        EXPECT_EQ(jgraphics_rectcontainsrect(&k.a, &k.b), k.contains);
    }
}

// Halves go towards positive infinity, so -2.5 gives -2, where std::round would give -3.
TEST(Rect, RoundingTakesHalvesUp)
{
    const double in[] = {1.4, 1.5, 2.5, -2.5, -1.6, 0};
    const long out[] = {1, 2, 3, -2, -2, 0};
    for (size_t i = 0; i < sizeof in / sizeof in[0]; i++)
        EXPECT_EQ(jgraphics_round(in[i]), out[i]) << in[i];
}

TEST(Rect, ToolkitRectanglesConvertBothWays)
{
    juce::Rectangle<int> r(1, 2, 3, 4), back;
    t_rect rect;
    rect_from_juce_rectangle(&r, &rect);
    EXPECT_EQ(rect.x, 1);
    EXPECT_EQ(rect.height, 4);
    juce_rectangle_from_rect(&rect, &back);
    EXPECT_EQ(back, r);
    rect_from_juce_rectangle(nullptr, &rect);   // nothing happens
    juce_rectangle_from_rect(&rect, nullptr);
}

// A picker of 30 x 20 placed beside a swatch at (100, 100, 10, 10).
TEST(Rect, PlacedRectanglePrefersBelowThenAboveRightLeftAndStaysInside)
{
    struct Case {
        const char *name;
        t_rect bounds;
        double x, y;
    };
    // Below needs y up to 130, above starts at 80, right reaches x 140 and left starts at 70; each
    // bounds rules out the sides before the expected one. With no side free, x is 125 - 30 = 95.
    const Case cases[] = {
        {"below", {0, 0, 300, 300}, 100, 110},
        {"above", {0, 0, 300, 125}, 100, 80},
        {"right", {0, 90, 300, 30}, 110, 100},
        {"left", {0, 90, 115, 30}, 70, 100},
        {"nowhere: kept inside", {90, 95, 35, 25}, 95, 100},
        {"below, moved left to stay inside", {0, 0, 120, 300}, 90, 110},
    };
    const t_rect anchor = {100, 100, 10, 10};
    for (const Case &k : cases) {
        // The position starts at -1, -1, which no row expects, so a call that leaves it alone
        // fails.
        t_rect placed = {-1, -1, 30, 20};
        jgraphics_position_one_rect_near_another_rect_but_keep_inside_a_third_rect(&placed, &anchor, &k.bounds);
        EXPECT_EQ(placed.x, k.x) << k.name;
        EXPECT_EQ(placed.y, k.y) << k.name;
        EXPECT_EQ(placed.width, 30);
    }
}

}  // namespace
