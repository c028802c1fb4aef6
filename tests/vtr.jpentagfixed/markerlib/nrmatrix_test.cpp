// The solvers: Gauss-Jordan elimination with its pivot rule and singular
// reports, the flat matrices' determinant, inverse, product and printing,
// and the single-precision bridge.
#include "vtr.jpentagfixed/markerlib/nrmatrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "vtr.jpentagfixed/markerlib/nrutil.h"

using namespace nmspce_ptg5;

namespace {

// A flat matrix of order n (1-based, index i * n + j) from its rows.
std::vector<double> flat(int n, std::initializer_list<double> rows)
{
    std::vector<double> m(size_t(n * n + n + 1), -99.0);
    int k = 0;
    for (double v : rows) {
        m[size_t((k / n + 1) * n + k % n + 1)] = v;
        k++;
    }
    return m;
}

double el(const std::vector<double> &m, int n, int i, int j) { return m[size_t(i * n + j)]; }

// An offset-indexed float matrix over 1..rows x 1..cols, released on scope exit.
struct FloatMatrix {
    FloatMatrix(int rows, int cols, std::initializer_list<float> values) : r(rows), c(cols), m(matrix(1, rows, 1, cols))
    {
        int k = 0;
        for (float v : values) {
            m[k / cols + 1][k % cols + 1] = v;
            k++;
        }
    }
    ~FloatMatrix() { free_matrix(m, 1, r, 1, c); }
    FloatMatrix(const FloatMatrix &) = delete;
    FloatMatrix &operator=(const FloatMatrix &) = delete;
    int r, c;
    float **m;
};

std::string stdout_of(void (*run)())
{
    testing::internal::CaptureStdout();
    run();
    fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

} // namespace

TEST(Gaussj, SwapMatrixIsItsOwnInverse)
{
    FloatMatrix a(2, 2, {0, 1, 1, 0});
    FloatMatrix b(2, 1, {3, 4});
    testing::internal::CaptureStderr();
    gaussj(a.m, 2, b.m, 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(a.m[1][1], 0.0f);
    EXPECT_EQ(a.m[1][2], 1.0f);
    EXPECT_EQ(a.m[2][1], 1.0f);
    EXPECT_EQ(a.m[2][2], 0.0f);
    EXPECT_EQ(b.m[1][1], 4.0f);
    EXPECT_EQ(b.m[2][1], 3.0f);
}

TEST(Gaussj, SolvesEveryColumnAndUndoesColumnInterchanges)
{
    // Pivots fall off the diagonal, so the column interchanges must be undone.
    FloatMatrix a(3, 3, {1, 2, 4, 3, 8, 1, 9, 2, 3});
    FloatMatrix b(3, 2, {1, 0, 2, 1, 3, 0});
    const double orig[3][3] = {{1, 2, 4}, {3, 8, 1}, {9, 2, 3}};
    const double rhs[3][2] = {{1, 0}, {2, 1}, {3, 0}};
    gaussj(a.m, 3, b.m, 2);
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) {
            double sum = 0;
            for (int k = 0; k < 3; k++)
                sum += orig[i][k] * a.m[k + 1][j + 1];
            EXPECT_NEAR(sum, i == j ? 1.0 : 0.0, 1e-5) << i << "," << j;
        }
        for (int col = 0; col < 2; col++) {
            double sum = 0;
            for (int k = 0; k < 3; k++)
                sum += orig[i][k] * b.m[k + 1][col + 1];
            EXPECT_NEAR(sum, rhs[i][col], 1e-5);
        }
    }
}

TEST(Gaussj, SingularMatricesAreReportedAndTheEliminationReturns)
{
    // Rows (1, 2) and (1, 2): the last of the equal 2s (row 2) is the first
    // pivot, so the second pass meets a zero pivot; the elimination goes on
    // with an infinite reciprocal. Had the first 2 won, row 2 would be cleared
    // to zeros and the signs below would differ.
    FloatMatrix a(2, 2, {1, 2, 1, 2});
    FloatMatrix b(2, 1, {1, 1});
    testing::internal::CaptureStderr();
    gaussj(a.m, 2, b.m, 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Numerical Recipes run-time error...\ngaussj: Singular Matrix-2\n");
    EXPECT_EQ(a.m[1][1], INFINITY);
    EXPECT_EQ(a.m[1][2], -INFINITY);
    EXPECT_EQ(a.m[2][1], -INFINITY);
    EXPECT_EQ(a.m[2][2], INFINITY);

    // Nothing compares: a singular report, and no pivot is taken.
    FloatMatrix n(2, 2, {NAN, NAN, NAN, NAN});
    FloatMatrix nb(2, 1, {1, 1});
    testing::internal::CaptureStderr();
    gaussj(n.m, 2, nb.m, 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Numerical Recipes run-time error...\ngaussj: Singular Matrix-1\n");
    EXPECT_EQ(nb.m[1][1], 1.0f);
}

TEST(NrMatrix, SolveRunsInSinglePrecisionAndKeepsItsInputs)
{
    std::vector<double> a = flat(3, {2, 1, 0, 1, 3, 1, 0, 1, 4});
    std::vector<double> before = a;
    double b[4] = {0, 1.0 / 3.0, 2, 3};
    double x[4] = {0, 0, 0, 0};
    std::vector<double> ainv(13, 0.0);
    nrmatrix_solve(a.data(), b, 3, ainv.data(), x);
    EXPECT_EQ(a, before);
    EXPECT_EQ(b[1], 1.0 / 3.0);
    for (int i = 1; i <= 3; i++) {
        double row = 0, unit = 0;
        for (int k = 1; k <= 3; k++) {
            row += el(a, 3, i, k) * x[k];
            unit += el(a, 3, i, k) * el(ainv, 3, k, 1);
        }
        EXPECT_NEAR(row, b[i], 1e-5);
        EXPECT_NEAR(unit, i == 1 ? 1.0 : 0.0, 1e-5);
        EXPECT_EQ(x[i], double(float(x[i])));   // single precision, widened
    }
}

TEST(NrMatrix, DeterminantsByCofactors)
{
    struct Case {
        int n;
        std::vector<double> a;
        double expected;
    };
    const Case cases[] = {
        {2, flat(2, {3, 1, 4, 2}), 2},
        {3, flat(3, {1, 0, 0, 0, 1, 0, 0, 0, 1}), 1},      // zero entries of the first column are skipped
        {3, flat(3, {0, 2, 1, 3, 1, 0, 0, 5, 2}), 3},
        {4, flat(4, {1, 2, 0, 0, 0, 1, 3, 0, 2, 0, 1, 1, 0, 0, 1, 2}), 25},
        {3, flat(3, {1, 2, 3, 2, 4, 6, 1, 1, 1}), 0},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(det(c.a.data(), c.n), c.expected) << "order " << c.n;
    std::vector<double> with_nan = flat(3, {1, 0, 0, NAN, 1, 0, 0, 0, 1});
    EXPECT_TRUE(std::isnan(det(with_nan.data(), 3)));   // a NaN lead is not skipped

    EXPECT_EQ(stdout_of([] {
                  double one[3] = {0, 0, 5};
                  EXPECT_EQ(det(one, 1), 0.0);
              }),
              "error in det(), attempted to do determinant of matrix less than 2x2\n");
}

TEST(NrMatrix, InverseByTheAdjugate)
{
    std::vector<double> a = flat(3, {2, 0, 0, 0, 4, 0, 1, 0, 1});
    std::vector<double> ainv(13, 7.0);
    ASSERT_EQ(inverse(a.data(), ainv.data(), 3), 1);
    std::vector<double> expected = flat(3, {0.5, 0, 0, 0, 0.25, 0, -0.5, 0, 1});
    for (int i = 1; i <= 3; i++)
        for (int j = 1; j <= 3; j++)
            EXPECT_DOUBLE_EQ(el(ainv, 3, i, j), el(expected, 3, i, j)) << i << "," << j;

    struct Refused {
        int n;
        std::vector<double> a;
    };
    const Refused refused[] = {
        {3, flat(3, {1, 2, 3, 2, 4, 6, 1, 1, 1})},   // determinant exactly 0.0
        {15, std::vector<double>(15 * 15 + 16, 1.0)}, // past the scratch of minors
    };
    for (const Refused &r : refused) {
        std::vector<double> out(size_t(r.n * r.n + r.n + 1), 7.0);
        EXPECT_EQ(inverse(r.a.data(), out.data(), r.n), 0);
        EXPECT_EQ(out, std::vector<double>(out.size(), 7.0));
    }
}

TEST(NrMatrix, ProductAndMinor)
{
    std::vector<double> a = flat(2, {1, 2, 3, 4}), b = flat(2, {0, 1, 1, 0}), out(7, 0.0);
    multiply_matrices(a.data(), b.data(), out.data(), 2);
    EXPECT_EQ(el(out, 2, 1, 1), 2);
    EXPECT_EQ(el(out, 2, 1, 2), 1);
    EXPECT_EQ(el(out, 2, 2, 1), 4);
    EXPECT_EQ(el(out, 2, 2, 2), 3);

    std::vector<double> m = flat(3, {1, 2, 3, 4, 5, 6, 7, 8, 9}), sub(7, 0.0);
    shrink(m.data(), sub.data(), 2, 1, 3);   // without row 1 and column 2
    EXPECT_EQ(el(sub, 2, 1, 1), 4);
    EXPECT_EQ(el(sub, 2, 1, 2), 6);
    EXPECT_EQ(el(sub, 2, 2, 1), 7);
    EXPECT_EQ(el(sub, 2, 2, 2), 9);
}

TEST(NrMatrix, PrintsRowsWithSixDecimals)
{
    EXPECT_EQ(stdout_of([] {
                  std::vector<double> id = flat(2, {1, 0, 0, 1});
                  print_matrix(id.data(), 2);
              }),
              "1.000000 0.000000 \n0.000000 1.000000 \n");
}
