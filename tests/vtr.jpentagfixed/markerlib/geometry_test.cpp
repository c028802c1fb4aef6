// Plane geometry in both precisions: lines through points, normalising,
// intersections with the parallel threshold, feet of perpendiculars and
// distances, with the degenerate-line warning.
#include "vtr.jpentagfixed/markerlib/geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

using namespace nmspce_ptg5;

// Checks the plane-geometry routines on small inputs whose answers can be worked by hand, with
// double and single precision run side by side. Lines travel as a, b, c with ax + by + c = 0:
// built from two points, scaled to a unit normal, then measured against a point. Degenerate and
// near-parallel input is checked for its return code, its printed warning and outputs left alone.
TEST(Geometry, LineThroughTwoPointsNormalisedAndMeasured)
{
    double a, b, c;
    // The coefficients come out as a = y1 - y2 and b = x2 - x1, so b is the segment's length 10
    // until the line is normalised.
    endpoints2line(0, 0, 10, 0, &a, &b, &c);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 10);
    EXPECT_EQ(c, 0);
    normalizeline(&a, &b, &c);
    EXPECT_EQ(b, 1);
    // The distance is signed: 0*3 + 1*(-2) + 0 = -2, a point on the negative side.
    EXPECT_EQ(distancepoint2line(3, -2, a, b, c), -2);

    float fa, fb, fc;
    // Raw coefficients are -4, 3, -2 with normal length 5, giving -0.8, 0.6, -0.4; at (4, 2) that
    // is -3.2 + 1.2 - 0.4 = -2.4.
    endpoints2line_float(1, 2, 4, 6, &fa, &fb, &fc);
    normalizeline_float(&fa, &fb, &fc);
    EXPECT_FLOAT_EQ(fa, -0.8f);
    EXPECT_FLOAT_EQ(fb, 0.6f);
    EXPECT_FLOAT_EQ(distancepoint2line_float(4, 2, fa, fb, fc), -2.4f);
    double pa, pb, pc;
    point_pair_to_line(1, 2, 4, 6, &pa, &pb, &pc);
    EXPECT_EQ(pa, -4);
    EXPECT_EQ(pb, 3);
    EXPECT_EQ(pc, -2);
}

TEST(Geometry, DegenerateLines)
{
    double a, b, c;
    // Coinciding points give 0, 0, 0, and normalising must keep the zeros: a division by the zero
    // length would give NaN, which fails the equality.
    endpoints2line(3, 3, 3, 3, &a, &b, &c);
    normalizeline(&a, &b, &c);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(c, 0);
    testing::internal::CaptureStdout();
    double d = distancepoint2line(1, 1, a, b, c);
    float f = distancepoint2line_float(1, 1, 0, 0, 5);
    fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "WARNING:distancepoint2line() a,b=0.0\nWARNING:distancepoint2line() a,b=0.0\n");
    EXPECT_EQ(d, -10000);
    EXPECT_EQ(f, -10000);

    double oa = 0, ob = 0, oc = 1;
    normalize_line(&oa, &ob, &oc);   // the older operation divides with no test
    EXPECT_TRUE(std::isnan(oa));
    EXPECT_TRUE(std::isinf(oc));
}

TEST(Geometry, IntersectionsAndTheParallelThreshold)
{
    struct Case {
        double a1, b1, c1, a2, b2, c2;
        int result;   // lines2intersection's
        double x, y;
    };
    const Case cases[] = {
        {1, 0, -5, 0, 1, -7, 0, 5, 7},
        {1, 0, -5, 2, 0, -1, -1, -1, -1},            // parallel: outputs untouched
        {1, 0, 0, 1, 0.00005, -1, -1, -1, -1},       // determinant 0.00005 counts as parallel
        {1, 0, 0, 1, 0.0002, -1, 0, 0, 5000},        // 0.0002 does not
    };
    for (const Case &c : cases) {
        // Starting at -1 lets the parallel rows prove that nothing was written.
        double x = -1, y = -1;
        EXPECT_EQ(lines2intersection(c.a1, c.b1, c.c1, c.a2, c.b2, c.c2, &x, &y), c.result);
        EXPECT_NEAR(x, c.x, 1e-6);
        EXPECT_NEAR(y, c.y, 1e-6 * std::fabs(c.y) + 1e-9);
        float fx = -1, fy = -1;
        EXPECT_EQ(lines2intersection_float(float(c.a1), float(c.b1), float(c.c1), float(c.a2), float(c.b2),
                                           float(c.c2), &fx, &fy),
                  c.result);
        EXPECT_NEAR(fx, c.x, 1e-3);
    }
    double x = -1, y = -1;
    // The return codes differ from lines2intersection: here 1 means parallel and 0 means found,
    // there -1 and 0.
    EXPECT_EQ(intersect_lines(1, 0, -5, 2, 0, -1, &x, &y), 1);
    EXPECT_EQ(x, -1);
    EXPECT_EQ(intersect_lines(1, 0, -5, 0, 1, -7, &x, &y), 0);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 7);
}

TEST(Geometry, FeetOfPerpendicularsAndDistances)
{
    double x, y;
    closestpointonline(3, 4, 0, 1, 0, &x, &y);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 0);
    find_foot_of_normal(3, 4, 0, 1, 0, &x, &y);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 0);
    float fx, fy;
    // The line x + y = 0 with a unit normal; the foot from (1, 1) is the origin.
    closestpointonline_float(1, 1, float(M_SQRT1_2), float(M_SQRT1_2), 0, &fx, &fy);
    EXPECT_NEAR(fx, 0, 1e-6);
    EXPECT_NEAR(fy, 0, 1e-6);

    EXPECT_EQ(distancebetweenpoints(0, 0, 3, 4), 5);
    EXPECT_EQ(distancebetweenpoints_float(1, 1, 4, 5), 5);
    EXPECT_EQ(point_pair_dist(-1, -1, 2, 3), 5);
}
