// The compositor's 3 x 3 kit: inverses (a singular matrix writes nothing),
// the order of the two products, an overlay's placement on the marker's
// unit square and its lift along the plane's normal, the Jacobi
// decomposition's rotations and sweep limit, and the homography estimate
// with its bounds on the number of pairs.
#include "vtr.jpentagfixed/pentag_homography.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "vtr.jpentagfixed/pentag.h"

namespace {

// A point through a row-major 3 x 3 homography.
void apply(const float *M, float x, float y, float *X, float *Y)
{
    // The divisor is not checked: the matrices used here keep w near 1 on the marker's unit
    // square. For k_marker it runs from 0.9997 at (0, 1) to 1.0004 at (1, 0).
    const float w = M[6] * x + M[7] * y + M[8];
    *X = (M[0] * x + M[1] * y + M[2]) / w;
    *Y = (M[3] * x + M[4] * y + M[5]) / w;
}

int invert(const float *m, float *out)
{
    return invert_3x3_matrix(m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8], &out[0], &out[1], &out[2],
                             &out[3], &out[4], &out[5], &out[6], &out[7], &out[8]);
}

std::string quiet(const std::function<void()> &f)
{
    // Captures of stdout cannot be nested in gtest, so f must not call quiet itself. A failed
    // expectation inside f still counts, but its printed text ends up in the returned string.
    testing::internal::CaptureStdout();
    f();
    return testing::internal::GetCapturedStdout();
}

// The last coefficient is 1, so an estimate of unknown scale can be compared after dividing it by
// its own last coefficient. The marker's corner (0, 0) goes to (40, 30).
constexpr float k_marker[9] = {80.0f, 12.0f, 40.0f, -6.0f, 75.0f, 30.0f, 0.0004f, -0.0003f, 1.0f};

} // namespace

TEST(OverlayHomography, InverseOfIdentityAndOfAGeneralMatrix)
{
    const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    float out[9];
    ASSERT_EQ(invert(identity, out), 0);
    for (int k = 0; k < 9; ++k)
        EXPECT_EQ(out[k], identity[k]) << k;

    ASSERT_EQ(invert(k_marker, out), 0);
    float product[9];
    // The product is formed in place in the first argument, so the constant matrix is copied
    // first.
    std::copy(k_marker, k_marker + 9, product);
    postmultiply_3x3_matrices(product, out);
    for (int k = 0; k < 9; ++k)
        EXPECT_NEAR(product[k], identity[k], 1e-5) << k;
}

TEST(OverlayHomography, ASingularMatrixWritesNothing)
{
    // A NaN makes every ordered comparison false, so a plain "determinant too small" test would
    // let such a matrix through; it has to be refused like the singular ones.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float cases[][9] = {
        {1, 2, 3, 0, 0, 0, 4, 5, 6},      // a zero row
        {1, 2, 3, 2, 4, 6, 7, 8, 9},      // two rows in proportion
        {1, 0, 0, 0, nan, 0, 0, 0, 1},    // not a number
    };
    for (const auto &m : cases) {
        float out[9];
        // The 7s reveal a partial write: a refused inversion must leave all nine outputs as they
        // were.
        std::fill(out, out + 9, 7.0f);
        EXPECT_EQ(invert(m, out), -1);
        for (float v : out)
            EXPECT_EQ(v, 7.0f);
    }
}

TEST(OverlayHomography, ProductsApplyTheRightOperandFirst)
{
    const float T[9] = {1, 0, 5, 0, 1, -2, 0, 0, 1};    // translation by (5, -2)
    const float S[9] = {2, 0, 0, 0, 3, 0, 0, 0, 1};     // scaling by (2, 3)
    float ts[9], st[9];
    std::copy(T, T + 9, ts);
    postmultiply_3x3_matrices(ts, S);                   // T x S: scale, then move
    std::copy(T, T + 9, st);
    // Here the second argument receives the product, whereas postmultiply_3x3_matrices overwrites
    // its first.
    premultiply_3x3_matrices(S, st);                    // S x T: move, then scale
    float x, y;
    apply(ts, 1, 1, &x, &y);
    // (1, 1) is scaled to (2, 3) and then moved to (7, 1). In the other order it moves to (6, -1)
    // and is then scaled to (12, -3).
    EXPECT_FLOAT_EQ(x, 7);
    EXPECT_FLOAT_EQ(y, 1);
    apply(st, 1, 1, &x, &y);
    EXPECT_FLOAT_EQ(x, 12);
    EXPECT_FLOAT_EQ(y, -3);
    EXPECT_EQ(S[0], 2);   // the other operand is left alone
    EXPECT_EQ(T[2], 5);
}

TEST(OverlayHomography, PlacementMovesAndScalesAboutTheMarkersCentre)
{
    const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    struct Case {
        float xoffset, yoffset, xdivisor, ydivisor;
        float u, v, x, y;   // (u, v) of the overlay reaches H at (x, y)
    };
    // Each coordinate becomes (u - 0.5) / divisor + 0.5 + offset, so the offset is not scaled. In
    // the row with offset 0.5 and divisor 0.25, u = 0 gives -2 + 0.5 + 0.5 = -1. A NaN divisor,
    // like 0, leaves the scaling out.
    const Case cases[] = {
        {0, 0, 1, 1, 0, 0, 0, 0},
        {0, 0, 1, 1, 1, 0.5f, 1, 0.5f},
        {0, 0, 0.5f, 0.5f, 0, 0, -0.5f, -0.5f},     // twice the size about the centre
        {0, 0, 0.5f, 0.5f, 1, 1, 1.5f, 1.5f},
        {2, -1, 1, 1, 0.25f, 0.75f, 2.25f, -0.25f}, // offsets in marker sides
        {2, -1, 0, 1, 0.25f, 0.75f, 2.25f, -0.25f}, // a divisor of 0 leaves the scaling out
        {0.5f, 0, 0.25f, 2, 0, 1, -1.0f, 0.75f},
        {0, 0, std::numeric_limits<float>::quiet_NaN(), 1, 1, 1, 1, 1},
    };
    for (const Case &c : cases) {
        float placed[9], x, y;
        adjust_homography(identity, c.xoffset, c.yoffset, c.xdivisor, c.ydivisor, placed);
        apply(placed, c.u, c.v, &x, &y);
        EXPECT_NEAR(x, c.x, 1e-6) << c.xoffset << " " << c.xdivisor << " at " << c.u << "," << c.v;
        EXPECT_NEAR(y, c.y, 1e-6) << c.yoffset << " " << c.ydivisor << " at " << c.u << "," << c.v;
    }
    // Through a marker's homography the same points land where the marker's H takes them.
    float placed[9], x, y, X, Y;
    // A neutral placement must give the marker's own matrix. The tolerance is relative because the
    // coefficients range from 80 down to 0.0003.
    adjust_homography(k_marker, 0, 0, 1, 1, placed);
    for (int k = 0; k < 9; ++k)
        EXPECT_NEAR(placed[k], k_marker[k], 1e-4 * std::fabs(k_marker[k]) + 1e-9) << k;
    adjust_homography(k_marker, 2, -1, 0.5f, 0.5f, placed);
    apply(placed, 0, 0, &x, &y);
    // With divisor 0.5 the overlay's (0, 0) moves to (-0.5, -0.5), and the offsets (2, -1) take it
    // to (1.5, -1.5) on the marker before H applies.
    apply(k_marker, 1.5f, -1.5f, &X, &Y);
    EXPECT_NEAR(x, X, 1e-3);
    EXPECT_NEAR(y, Y, 1e-3);
}

TEST(OverlayHomography, HeightMovesTheThirdColumnAlongThePlanesNormal)
{
    // H = K [r1 r2 t] of a plane turned about two axes, f = 350.
    const double f = 350, a = 0.3, b = -0.2;
    // The third column is the cross product of the first two, hence the plane's unit normal. It
    // does not appear in H itself, so the function under test has to recover it from the other
    // columns and f.
    const double R[3][3] = {{std::cos(b), 0, std::sin(b)},
                            {std::sin(a) * std::sin(b), std::cos(a), -std::sin(a) * std::cos(b)},
                            {-std::cos(a) * std::sin(b), std::sin(a), std::cos(a) * std::cos(b)}};
    const double t[3] = {0.4, -0.2, 3.0};
    // Builds the expected matrix independently: the translation moves by lift times the normal,
    // then K = diag(f, f, 1) multiplies the first two rows by f.
    auto pose = [&](double lift) {
        std::vector<float> H(9);
        for (int row = 0; row < 3; ++row) {
            const double k = row < 2 ? f : 1.0;
            H[size_t(3 * row)] = float(k * R[row][0]);
            H[size_t(3 * row + 1)] = float(k * R[row][1]);
            H[size_t(3 * row + 2)] = float(k * (t[row] + lift * R[row][2]));
        }
        return H;
    };
    const std::vector<float> H = pose(0);
    float lifted[9];
    adjust_homography_for_height(H.data(), float(f), 0.0f, lifted);
    for (int k = 0; k < 9; ++k)
        EXPECT_EQ(lifted[k], H[size_t(k)]) << k;
    // Both signs are tried, so a normal pointing the wrong way would show.
    for (double d : {-0.7, 0.25, 2.0}) {
        adjust_homography_for_height(H.data(), float(f), float(d), lifted);
        const std::vector<float> expected = pose(d);
        for (int k = 0; k < 9; ++k) {
            if (k % 3 != 2) {
                EXPECT_EQ(lifted[k], H[size_t(k)]) << "only coefficients 2, 5 and 8 change, not " << k;
            }
            EXPECT_NEAR(lifted[k], expected[size_t(k)], 1e-4 * std::fabs(expected[size_t(k)]) + 1e-5) << d << " " << k;
        }
    }
    // A first column without length gives a plain copy.
    const float flat[9] = {0, 1, 2, 0, 3, 4, 0, 5, 6};
    // The height is not 0 here, so the plain copy comes from the zero first column, whose length
    // could not serve as a divisor.
    adjust_homography_for_height(flat, float(f), 5.0f, lifted);
    for (int k = 0; k < 9; ++k)
        EXPECT_EQ(lifted[k], flat[k]);
}

TEST(OverlayDecomposition, OrderedOrthogonalColumnsAreLeftAsTheyAre)
{
    // Three rows, three orthogonal columns of lengths 3, 2, 1, and room for V.
    std::vector<double> W = {3, 0, 0, 0, 2, 0, 0, 0, 1, 9, 9, 9, 9, 9, 9, 9, 9, 9};
    const std::vector<double> input(W.begin(), W.begin() + 9);
    double Z[3];
    // W holds the matrix's rows followed by V's, all with the same row length. V's part starts as
    // 9s to show that SVD sets up the identity itself. The result 1 counts a single sweep, and Z
    // receives squared lengths: 3, 2, 1 give 9, 4, 1.
    EXPECT_EQ(SVD(W.data(), Z, 3, 3), 1);
    for (int k = 0; k < 9; ++k) {
        EXPECT_EQ(W[size_t(k)], input[size_t(k)]) << k;
        EXPECT_EQ(W[size_t(9 + k)], k % 4 == 0 ? 1.0 : 0.0) << "V " << k;
    }
    EXPECT_EQ(Z[0], 9);
    EXPECT_EQ(Z[1], 4);
    EXPECT_EQ(Z[2], 1);
}

TEST(OverlayDecomposition, ALongerSecondColumnChangesPlaces)
{
    std::vector<double> W = {1, 0, 0, 2, 0, 0, 0, 0};
    double Z[2];
    EXPECT_EQ(SVD(W.data(), Z, 2, 2), 2);   // one rotation (c = 0, s = 1), then a sweep without
    // The columns (1, 0) and (0, 2) are already orthogonal but in the wrong order. The quarter
    // turn makes the first (0, 2) and the second (-1, 0); the same turn applied to the identity
    // gives V's last two rows.
    const double expected[8] = {0, -1, 2, 0, 0, -1, 1, 0};
    for (int k = 0; k < 8; ++k)
        EXPECT_DOUBLE_EQ(W[size_t(k)], expected[k]) << k;
    EXPECT_EQ(Z[0], 4);
    EXPECT_EQ(Z[1], 1);
}

TEST(OverlayDecomposition, GeneralMatricesDecomposeWithinTheSweepLimit)
{
    // The sweep counts below are compared exactly, so they depend on this seed and on the order of
    // the draws. The standard fixes the generator's sequence but not how the distribution maps it,
    // so another library may give other matrices.
    std::mt19937 rng(78);
    std::uniform_real_distribution<double> value(-1, 1);
    struct Case {
        int rows, cols, sweeps;   // sweeps run: the limit + 1 when the tolerance is never met
    };
    // The counts fit a limit of a quarter of the columns, rounded down and at least 6: 27 columns
    // give 6 + 1 = 7, 28 give 7 + 1 = 8, and 36 give 9 + 1 = 10.
    const Case cases[] = {{9, 9, 7}, {30, 27, 7}, {30, 28, 8}, {40, 36, 10}};
    for (const Case &c : cases) {
        const size_t n = size_t(c.cols);
        std::vector<double> W(size_t(c.rows + c.cols) * n), Z(n);
        for (size_t k = 0; k < size_t(c.rows) * n; ++k)
            W[k] = value(rng);
        // SVD overwrites W, so the input is kept for the product check at the end.
        const std::vector<double> A(W.begin(), W.begin() + long(size_t(c.rows) * n));
        EXPECT_EQ(SVD(W.data(), Z.data(), c.rows, c.cols), c.sweeps) << c.cols << " columns";
        auto at = [&](const std::vector<double> &M, size_t r, size_t col) { return M[r * n + col]; };
        for (size_t j = 0; j < n; ++j)
            for (size_t k = 0; k < n; ++k) {
                double vv = 0, ww = 0;
                for (size_t r = 0; r < n; ++r)
                    vv += at(W, size_t(c.rows) + r, j) * at(W, size_t(c.rows) + r, k);
                for (size_t r = 0; r < size_t(c.rows); ++r)
                    ww += at(W, r, j) * at(W, r, k);
                EXPECT_NEAR(vv, j == k ? 1.0 : 0.0, 1e-9) << "V is orthogonal";
                if (j != k) {
                    EXPECT_NEAR(ww, 0.0, 1e-9) << "the columns are orthogonal";
                } else if (j > 0) {
                    // Reached when j equals k, so each neighbouring pair in Z is compared once.
                    EXPECT_GE(Z[j - 1], Z[j]) << "ordered by decreasing length";
                }
            }
        // The rows hold the input times V.
        for (size_t r = 0; r < size_t(c.rows); ++r)
            for (size_t j = 0; j < n; ++j) {
                double av = 0;
                for (size_t k = 0; k < n; ++k)
                    av += A[r * n + k] * at(W, size_t(c.rows) + k, j);
                EXPECT_NEAR(at(W, r, j), av, 1e-9);
            }
    }
}

// The compositor's buffers are the estimate's working storage.
class HomographyEstimate : public testing::Test {
protected:
    // The assertion leaves just the lambda, but gtest records the fatal failure and then skips the
    // test body.
    void SetUp() override { quiet([] { ASSERT_EQ(vek_pentag_init(32, 24, 4, 1), 0); }); }
    // Also runs after the test that has already closed the compositor, so a second close in a row
    // must be harmless.
    void TearDown() override { quiet([] { vek_pentag_close(); }); }
};

TEST_F(HomographyEstimate, FivePairsOfASquareOntoItselfGiveTheIdentity)
{
    const float square[10] = {0, 0, 1, 0, 1, 1, 0, 1, 0.5f, 0.5f};
    double h[9];
    ASSERT_EQ(estimateHomographySVD(h, square, square, 5), 0);
    // The estimate is defined up to a common factor, so it is divided by h[0] below; this guards
    // against a divisor near zero.
    ASSERT_GT(std::fabs(h[0]), 1e-3);
    for (int k = 0; k < 9; ++k)
        EXPECT_NEAR(h[k] / h[0], k % 4 == 0 ? 1.0 : 0.0, 1e-9) << k;
}

TEST_F(HomographyEstimate, PairsThroughAKnownHomographyGiveItBack)
{
    const float src[18] = {0, 0, 1, 0, 1, 1, 0, 1, 0.3f, 0.6f, 0.7f, 0.2f, 0.2f, 0.9f, 0.8f, 0.7f, 0.5f, 0.4f};
    float dst[18];
    // The targets are rounded to float, which is why the recovered coefficients get a tolerance of
    // one percent.
    for (int i = 0; i < 9; ++i)
        apply(k_marker, src[2 * i], src[2 * i + 1], &dst[2 * i], &dst[2 * i + 1]);
    for (int n : {5, 9}) {
        double h[9];
        // Targets come before sources: h maps the third argument's points onto the second's. Five
        // pairs use the four corners and one inner point, nine are the upper bound.
        ASSERT_EQ(estimateHomographySVD(h, dst, src, n), 0) << n;
        for (int k = 0; k < 9; ++k)
            EXPECT_NEAR(h[k] / h[8], k_marker[k], 1e-2 * std::fabs(k_marker[k]) + 1e-5) << n << " " << k;
    }
}

TEST_F(HomographyEstimate, PairCountsOutsideFourToNineAreRefused)
{
    // Room for eleven pairs, so the count of 1000 must be refused before any point is read.
    const float points[22] = {};
    for (int n : {-1, 0, 3, 10, 1000}) {
        double h[9] = {7, 7, 7, 7, 7, 7, 7, 7, 7};
        int result = 0;
        EXPECT_EQ(quiet([&] { result = estimateHomographySVD(h, points, points, n); }),
                  "vtr.jpentag30: 4 <= n && n <= 9\n")
            << n;
        EXPECT_EQ(result, -1);
        for (double v : h)
            EXPECT_EQ(v, 7);
    }
    // With the buffers gone, a count of 5 passes the range check, and the message names the
    // missing buffer instead.
    quiet([] { vek_pentag_close(); });
    double h[9] = {};
    EXPECT_EQ(quiet([&] { EXPECT_EQ(estimateHomographySVD(h, points, points, 5), -1); }),
              "vtr.jpentag30: vtr_ehsvd_matrixA != NULL\n");
}
