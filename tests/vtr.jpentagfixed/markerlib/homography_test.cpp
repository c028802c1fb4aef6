// Homographies: mapping, corner ordering and the bow-tie repair, the
// closed form against the unit square's corners and against OpenCV on random
// quads, the four-point and least-squares estimators against numpy with
// their failures, products and inverses, the camera matrix, angles and pose.
#include "vtr.jpentagfixed/markerlib/homography.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "markerlib_fixture.h"

using namespace nmspce_ptg5;
using markerlib_testing::run_oracle;
using markerlib_testing::stdout_of;

namespace {

// Exercises the homography routines against hand-worked matrices and against reference results
// printed by a Python script. A homography is nine doubles in row order, and a point is mapped by
// multiplying and dividing by the third coordinate. Estimators are judged by where corners land or
// by their coefficients; failing calls are given matrices filled with a known value, which must
// survive. The least-squares routines share one store between calls, so a run has to clear it, add
// its points and then solve.
homography_s identity() { return homography_s{{1, 0, 0, 0, 1, 0, 0, 0, 1}}; }

// Supplies a recognisable matrix for checking that a failing call leaves its output alone.
homography_s filled(double v)
{
    homography_s H;
    for (double &h : H.h)
        h = v;
    return H;
}

// Exact comparison with no tolerance. The negated equality makes a NaN coefficient count as
// different, even from another NaN.
bool same(const homography_s &a, const homography_s &b)
{
    for (int k = 0; k < 9; k++)
        if (!(a.h[k] == b.h[k]))
            return false;
    return true;
}

// The outputs start as NAN, so a mapping that reports success without writing them fails the
// comparison. The ASSERT leaves only this helper; the calling test goes on.
void expect_maps(const homography_s &H, double x, double y, double X, double Y, double tol = 1e-9)
{
    double mx = NAN, my = NAN;
    ASSERT_EQ(forward_homography(x, y, &H, &mx, &my), 0);
    EXPECT_NEAR(mx, X, tol) << "(" << x << ", " << y << ")";
    EXPECT_NEAR(my, Y, tol) << "(" << x << ", " << y << ")";
}

// Stops at the first token that is not a number, so a damaged line yields a shorter vector, which
// the size checks in the oracle tests for four corners catch before indexing.
std::vector<double> numbers(const std::string &line)
{
    std::istringstream in(line);
    std::vector<double> v;
    double d;
    while (in >> d)
        v.push_back(d);
    return v;
}

double relative_error(double got, double want) { return std::fabs(got - want) / std::max(1.0, std::fabs(want)); }

} // namespace

TEST(Homography, RectangleOntoFourCorners)
{
    homography_s H;
    // The corners run clockwise on a screen whose y grows downwards, and the two values after them
    // are the rectangle's width and height. Source (0, 0) maps to (h[2]/h[8], h[5]/h[8]), hence
    // 10, 10 and 1.
    find_forward_homography(10, 10, 100, 20, 90, 110, 5, 95, 1, 1, &H);
    EXPECT_EQ(H.h[2], 10);
    EXPECT_EQ(H.h[5], 10);
    EXPECT_EQ(H.h[8], 1);
    expect_maps(H, 0, 0, 10, 10);
    expect_maps(H, 1, 0, 100, 20);
    expect_maps(H, 1, 1, 90, 110);
    expect_maps(H, 0, 1, 5, 95);
    find_forward_homography(10, 10, 100, 20, 90, 110, 5, 95, 4, 9, &H);
    expect_maps(H, 4, 0, 100, 20);
    expect_maps(H, 4, 9, 90, 110);

    // Counter-clockwise on the screen: reordered on the operation's own copies.
    find_forward_homography(10, 10, 5, 95, 90, 110, 100, 20, 1, 1, &H);
    // Reversing the whole list makes (100, 20) the first corner and (5, 95) the third, so the
    // rectangle's origin no longer lands on the first point passed in.
    expect_maps(H, 0, 0, 100, 20);
    expect_maps(H, 1, 1, 5, 95);
    // Without the clockwise check only a bow-tie is changed.
    find_forward_homography_nocwcheck(10, 10, 5, 95, 90, 110, 100, 20, 1, 1, &H);
    expect_maps(H, 0, 0, 10, 10);
}

TEST(Homography, CornerOrderingAndBowTies)
{
    double c[8] = {10, 10, 5, 95, 90, 110, 100, 20};
    // Answers 1 when it reversed the corners in place and 0 when they were already clockwise, as
    // the repeated call shows.
    EXPECT_EQ(fix_clockwise_ordering(&c[0], &c[1], &c[2], &c[3], &c[4], &c[5], &c[6], &c[7]), 1);
    EXPECT_EQ(std::vector<double>(c, c + 8), (std::vector<double>{100, 20, 90, 110, 5, 95, 10, 10}));
    EXPECT_EQ(fix_clockwise_ordering(&c[0], &c[1], &c[2], &c[3], &c[4], &c[5], &c[6], &c[7]), 0);

    // Side 2-3 runs from (10, 0) to (0, 10) and side 4-1 from (10, 10) to (0, 0); they cross at
    // (5, 5). Exchanging corners 3 and 4 gives the plain square.
    double b[8] = {0, 0, 10, 0, 0, 10, 10, 10};
    // The start value 9 is neither of the two answers, so a flag that was not written would show.
    unsigned char flag = 9;
    EXPECT_EQ(stdout_of([&] {
                  EXPECT_EQ(fix_butterfly(&b[0], &b[1], &b[2], &b[3], &b[4], &b[5], &b[6], &b[7], &flag), 1);
              }),
              "Swap 3&4\n");
    EXPECT_EQ(std::vector<double>(b, b + 8), (std::vector<double>{0, 0, 10, 0, 10, 10, 0, 10}));
    EXPECT_EQ(flag, 1);   // the turn at corner 2, before the swap
    // A convex quad either way round is no bow-tie; the flag tells the way.
    double ccw[8] = {0, 0, 0, 10, 10, 10, 10, 0};
    // b was repaired by the call above, so it now passes as convex; the empty capture proves that
    // no swap was reported for either quad.
    EXPECT_EQ(stdout_of([&] {
                  EXPECT_EQ(fix_butterfly(&b[0], &b[1], &b[2], &b[3], &b[4], &b[5], &b[6], &b[7], &flag), 0);
                  EXPECT_EQ(flag, 1);
                  EXPECT_EQ(fix_butterfly(&ccw[0], &ccw[1], &ccw[2], &ccw[3], &ccw[4], &ccw[5], &ccw[6], &ccw[7],
                                          &flag),
                            0);
                  EXPECT_EQ(flag, 0);
              }),
              "");

    homography_s H;
    // The bow-tie is repaired before solving: (10, 10), passed as the fourth corner, becomes the
    // third and so receives (1, 1).
    std::string out = stdout_of([&] { find_forward_homography_nocwcheck(0, 0, 10, 0, 0, 10, 10, 10, 1, 1, &H); });
    EXPECT_EQ(out, "Swap 3&4\n");
    expect_maps(H, 1, 1, 10, 10);
}

TEST(Homography, MappingBehindTheHorizonWritesNothing)
{
    homography_s H = identity();
    // With a last row of 0, 0, 0 the third coordinate is 0 for any point, so there is nothing to
    // divide by. The call answers -1 and keeps X and Y.
    H.h[8] = 0;
    for (double p : {0.0, 5.0, -5.0}) {
        double X = 7, Y = 8;
        EXPECT_EQ(forward_homography(p, p, &H, &X, &Y), -1);
        EXPECT_EQ(X, 7);
        EXPECT_EQ(Y, 8);
    }
    double a, b, c;
    // The line is multiplied as a column: the first row gives 1*1 + 2*0 + 3*(-1) = -2, and the
    // other two rows do the same. A row-vector product would give -6 instead.
    homography_s L{{1, 2, 3, 4, 5, 6, 7, 8, 9}};
    forward_line_homography(1, 0, -1, &L, &a, &b, &c);
    EXPECT_EQ(a, -2);
    EXPECT_EQ(b, -2);
    EXPECT_EQ(c, -2);
}

TEST(Homography, ProductsInversesAndNormalising)
{
    // The determinant is 2.01, so the inverse exists.
    homography_s H{{2, 1, 3, 0, 1, 4, 0.01, 0, 1}}, inv, prod;
    ASSERT_EQ(find_inverse_homography(&H, &inv), 0);
    EXPECT_EQ(multiply_homog_matrices(&H, &inv, &prod), 0);
    homography_s id = identity();
    for (int k = 0; k < 9; k++)
        EXPECT_NEAR(prod.h[k], id.h[k], 1e-12) << k;
    homography_s self = H;
    ASSERT_EQ(find_inverse_homography(&self, &self), 0);   // out may be the input
    EXPECT_TRUE(same(self, inv));
    // The output is also the first factor here, so the product must be complete before it is
    // stored.
    multiply_homog_matrices(&self, &H, &self);
    EXPECT_NEAR(self.h[0], 1, 1e-12);

    // The second row is twice the first, which makes the determinant 0.
    homography_s singular{{1, 2, 3, 2, 4, 6, 0, 0, 1}}, untouched = filled(5);
    EXPECT_EQ(find_inverse_homography(&singular, &untouched), -1);
    EXPECT_TRUE(same(untouched, filled(5)));

    // The nine squares sum to 36, so the scale is 6 and each coefficient becomes 2/6. Normalising
    // therefore does not make h[8] equal to 1.
    homography_s n = filled(2);
    normalize_homography(&n);
    EXPECT_DOUBLE_EQ(n.h[8], 1.0 / 3.0);
    homography_s copy;
    copy_homography(&n, &copy);
    EXPECT_TRUE(same(copy, n));
}

TEST(Homography, PrintsRowsInBothFormats)
{
    homography_s H = identity();
    // A negative value shows that the sign takes the place of a padding blank, which keeps the
    // columns aligned.
    H.h[2] = -0.5;
    EXPECT_EQ(stdout_of([&] { printf_homography(&H); }),
              " 1.000000   0.000000  -0.500000\n 0.000000   1.000000   0.000000\n 0.000000   0.000000   1.000000\n");
    std::string sixteen = stdout_of([&] { printf_homography_16(&H); });
    EXPECT_EQ(sixteen.substr(0, sixteen.find('\n')),
              "1.000000000000000  0.000000000000000  -0.500000000000000");
}

TEST(Homography, ClosedFormAgreesWithOpenCVOnRandomConvexQuads)
{
    std::istringstream lines(run_oracle("quads 1000 20261218"));
    std::string line;
    int checked = 0;
    while (std::getline(lines, line)) {
        std::vector<double> v = numbers(line);
        // A line holds eight corner coordinates followed by nine expected coefficients; the check
        // protects the indexing up to v[16].
        ASSERT_EQ(v.size(), 17u) << line;
        homography_s H;
        find_forward_homography(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], 1, 1, &H);
        for (int k = 0; k < 9; k++) {
            EXPECT_LE(relative_error(H.h[k], v[8 + k]), 1e-6) << "coefficient " << k << " of " << line;
        }
        checked++;
    }
    // Output that ended early would merely shorten the loop and pass, so the number of lines is
    // checked as well.
    EXPECT_EQ(checked, 1000);
}

TEST(Homography, FourPointEstimatorsAgreeWithNumpy)
{
    std::istringstream lines(run_oracle("nonsquare 20 7"));
    std::string line;
    int checked = 0;
    while (std::getline(lines, line)) {
        std::vector<double> v = numbers(line);
        // Sixteen numbers describe four point pairs, and the last eight are the expected
        // coefficients; the ninth is fixed at 1 and tested separately.
        ASSERT_EQ(v.size(), 24u);
        homography_s exact, single;
        ASSERT_EQ(find_nonsquare_homography(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10],
                                            v[11], v[12], v[13], v[14], v[15], &exact),
                  0);
        ASSERT_EQ(find_nonsquare_homography_gauss(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10],
                                                  v[11], v[12], v[13], v[14], v[15], &single),
                  0);
        for (int k = 0; k < 8; k++) {
            EXPECT_LE(relative_error(exact.h[k], v[16 + k]), 1e-9) << k;
            EXPECT_LE(relative_error(single.h[k], v[16 + k]), 1e-3) << k;   // solved in single precision
        }
        EXPECT_EQ(exact.h[8], 1);
        EXPECT_EQ(single.h[8], 1);
        checked++;
    }
    EXPECT_EQ(checked, 20);

    homography_s H;
    // Each unit-square corner is paired with itself, so the solution must be the identity.
    ASSERT_EQ(find_nonsquare_homography(0, 0, 0, 0, 1, 0, 1, 0, 1, 1, 1, 1, 0, 1, 0, 1, &H), 0);
    homography_s id = identity();
    for (int k = 0; k < 9; k++)
        EXPECT_NEAR(H.h[k], id.h[k], 1e-12);
}

TEST(Homography, SingularFourPointSystemsAnswerMinusOne)
{
    // Every source point the same: no homography. Both estimators refuse it
    // and leave H as it was; the single-precision one after the elimination's report.
    homography_s H = filled(3);
    // In each group of four the target comes first and the source second: the targets are a square
    // of side 5, while the source stays at (1, 1).
    EXPECT_EQ(find_nonsquare_homography(0, 0, 1, 1, 5, 0, 1, 1, 5, 5, 1, 1, 0, 5, 1, 1, &H), -1);
    EXPECT_TRUE(same(H, filled(3)));
    testing::internal::CaptureStderr();
    EXPECT_EQ(find_nonsquare_homography_gauss(0, 0, 1, 1, 5, 0, 1, 1, 5, 5, 1, 1, 0, 5, 1, 1, &H), -1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("gaussj: Singular Matrix"), std::string::npos);
    EXPECT_TRUE(same(H, filled(3)));
}

TEST(Homography, LeastSquaresStoreRefusesPastItsRoom)
{
    // The argument sets how many points will be accepted; the third add answers -1 and prints the
    // error.
    clear_find_least_squares_homography(2);
    std::string out = stdout_of([] {
        EXPECT_EQ(find_least_squares_homography_add_point(1, 1, 0, 0, 1), 0);
        EXPECT_EQ(find_least_squares_homography_add_point(2, 1, 1, 0, 1), 0);
        EXPECT_EQ(find_least_squares_homography_add_point(2, 2, 1, 1, 1), -1);
    });
    EXPECT_EQ(out, "ERROR: too many entries to find_least_squares_homography_add_point()\n");

    // Room for more than the store holds is clamped to its 2,500 points.
    clear_find_least_squares_homography(100000);
    int accepted = 0;
    out = stdout_of([&] {
        // One call more than the limit: 2,500 succeed and the last is refused, so the message
        // appears exactly once.
        for (int i = 0; i < 2501; i++)
            accepted += find_least_squares_homography_add_point(i, i, i, i, 1) == 0;
    });
    EXPECT_EQ(accepted, 2500);
    EXPECT_EQ(out, "ERROR: too many entries to find_least_squares_homography_add_point()\n");
    // A negative room accepts no point at all, so the very first add is refused.
    clear_find_least_squares_homography(-3);
    stdout_of([] { EXPECT_EQ(find_least_squares_homography_add_point(1, 1, 0, 0, 1), -1); });
    destroy_find_least_squares_homography();
}

TEST(Homography, LeastSquaresAgreesWithNumpyAndRefusesSingularSystems)
{
    std::istringstream lines(run_oracle("lsq 5 40 11"));
    std::string line;
    int solved = 0;
    while (std::getline(lines, line)) {
        // A system is one line with its point count, then that many lines of five numbers, then a
        // line with the expected coefficients.
        int m = std::stoi(line);
        // Clearing before each system drops the previous points and makes room for exactly m new
        // ones.
        clear_find_least_squares_homography(m);
        for (int i = 0; i < m; i++) {
            ASSERT_TRUE(std::getline(lines, line));
            std::vector<double> p = numbers(line);
            ASSERT_EQ(find_least_squares_homography_add_point(p[0], p[1], p[2], p[3], p[4]), 0);
        }
        ASSERT_TRUE(std::getline(lines, line));
        std::vector<double> want = numbers(line);
        homography_s H;
        ASSERT_EQ(find_least_squares_homography(&H), 0);
        homography_s again;
        // Solving twice must give identical coefficients, so the elimination may not alter the
        // accumulated rows.
        ASSERT_EQ(find_least_squares_homography(&again), 0);   // the store keeps its rows
        EXPECT_TRUE(same(H, again));
        for (int k = 0; k < 8; k++)
            EXPECT_LE(relative_error(H.h[k], want[k]), 2e-2) << k;   // normal equations in single precision
        EXPECT_EQ(H.h[8], 1);
        solved++;
    }
    EXPECT_EQ(solved, 5);

    // One point cannot fix eight unknowns.
    clear_find_least_squares_homography(4);
    // A single point supplies two equations for the eight unknowns, so the normal equations are
    // singular. The solver answers -1 and H keeps its twos.
    ASSERT_EQ(find_least_squares_homography_add_point(3, 4, 0.5, 0.5, 1), 0);
    homography_s H = filled(2);
    testing::internal::CaptureStderr();
    EXPECT_EQ(find_least_squares_homography(&H), -1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("gaussj: Singular Matrix"), std::string::npos);
    EXPECT_TRUE(same(H, filled(2)));
}

TEST(Homography, CameraMatrixRemovedAndAdded)
{
    homography_s H{{400, 10, 320, 5, 380, 240, 0.001, 0.002, 1}}, plain, back;
    // Besides taking the camera matrix off, the call scales the result so that its first column
    // has length 1.
    homography_remove_k_matrix(500, 400, 320, 240, &H, &plain);
    EXPECT_NEAR(plain.h[0] * plain.h[0] + plain.h[3] * plain.h[3] + plain.h[6] * plain.h[6], 1, 1e-12);
    homography_add_k_matrix(500, 400, 320, 240, &plain, &back);
    // Adding the matrix back scales the first column to length 1 again, so H returns divided by
    // its own first-column length, here about 400.03. The overall scale is not recovered.
    double s = std::sqrt(H.h[0] * H.h[0] + H.h[3] * H.h[3] + H.h[6] * H.h[6]);
    for (int k = 0; k < 9; k++)
        EXPECT_NEAR(back.h[k], H.h[k] / s, 1e-12) << k;

    struct Case {
        double fx, fy;
        const char *warning;
    };
    // A zero focal length stops both operations before they write. With both zero only Fx is
    // reported, so it is tested first.
    const Case cases[] = {{0, 0, "WARNING: Fx=0.0\n"}, {1, 0, "WARNING: Fy=0.0\n"}};
    for (const Case &c : cases) {
        homography_s out = filled(4);
        EXPECT_EQ(stdout_of([&] { homography_remove_k_matrix(c.fx, c.fy, 0, 0, &H, &out); }), c.warning);
        EXPECT_EQ(stdout_of([&] { homography_add_k_matrix(c.fx, c.fy, 0, 0, &H, &out); }), c.warning);
        EXPECT_TRUE(same(out, filled(4)));
    }
}

TEST(Homography, AnglesAndPose)
{
    homography_s id = identity();
    double a1, a2, a3;
    homography_to_angles(&id, &a1, &a2, &a3);
    // 90 * pi / 3.1415927 is about 1.3e-6 below 90, well outside the tolerance, so switching to an
    // exact pi would fail here.
    EXPECT_NEAR(a1, 89.9999987, 1e-7);   // degrees through 3.1415927, not pi
    EXPECT_LT(a1, 90);
    EXPECT_EQ(a2, 0);
    EXPECT_EQ(a3, 0);

    homography_s flat{{0, 0, 1, 0, 0.01, 2, 1, 1, 3}};   // both columns nearly along z
    double t1, t2, t3;
    // The third column 1, 2, 3 comes back unchanged as the translation. Both angles are exactly
    // 90, not the 89.9999987 seen above.
    homography_extract_pose_phi_theta_psi(&flat, &t1, &t2, &t3, &a1, &a2, &a3);
    EXPECT_EQ(t1, 1);
    EXPECT_EQ(t2, 2);
    EXPECT_EQ(t3, 3);
    EXPECT_EQ(a2, 90);
    EXPECT_EQ(a3, 90);

    homography_s lifted = identity();
    lifted.h[8] = 5;
    double p[3], r[9];
    homography_extract_pose_pattern2camera(&lifted, &p[0], &p[1], &p[2], &r[0], &r[1], &r[2], &r[3], &r[4], &r[5],
                                           &r[6], &r[7], &r[8]);
    EXPECT_EQ(std::vector<double>(r, r + 9), (std::vector<double>{1, 0, 0, 0, 1, 0, 0, 0, 1}));
    // The camera's translation (0, 0, 5) is turned round into a position of (0, 0, -5). Negative
    // zero compares equal to zero, so the sign of the first two does not matter.
    EXPECT_EQ(std::vector<double>(p, p + 3), (std::vector<double>{-0.0, -0.0, -5}));
}

TEST(Homography, BuiltFromAngles)
{
    homography_s H;
    // 641 / 2 is cut to 320 and, times the distance 2, gives 640; a centre of 320.5 would give
    // 641. The -400 shows that the y axis is flipped.
    angles2hm(0, 0, 0, 2, 500, 400, 641, 481, &H);   // centre (320, 240): integer halves
    const double expected[9] = {500, 0, 640, 0, -400, 480, 0, 0, 2};
    for (int k = 0; k < 9; k++)
        EXPECT_NEAR(H.h[k], expected[k], 1e-12) << k;

    angles2hm_pattern(0, 0, 0, 7, 8, 9, &H);
    // At zero angles the first column is (0, -1, 0), not the x axis; 7, 8, 9 go straight into the
    // third column.
    const double pattern[9] = {0, 1, 7, -1, 0, 8, 0, 0, 9};
    for (int k = 0; k < 9; k++)
        EXPECT_NEAR(H.h[k], pattern[k], 1e-12) << k;
    angles2hm_pattern(90, 0, 0, 0, 0, 1, &H);   // U = (sin a, -cos a, 0) through 3.1415927 / 180
    // The shortened pi leaves a cosine of about 2.3e-8 at 90 degrees, so h[1] needs a wider
    // tolerance than h[0], where the sine is off by far less.
    EXPECT_NEAR(H.h[0], 1, 1e-12);
    EXPECT_NEAR(H.h[1], 0, 1e-7);
}
