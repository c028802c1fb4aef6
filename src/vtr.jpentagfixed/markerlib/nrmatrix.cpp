// Flat square matrices of doubles with 1-based rows and columns: the
// determinant by cofactors, the inverse by the adjugate, products, minors,
// printing, and the bridge to the single-precision elimination. The
// homography estimators are their only users.
#include "vtr.jpentagfixed/markerlib/nrmatrix.h"
#include "vtr.jpentagfixed/markerlib/nrmatrix_internal.h"

#include <cstdio>
#include <vector>

#include "vtr.jpentagfixed/markerlib/nrutil.h"

namespace nmspce_ptg5 {

namespace {

// The scratch of inverse() holds minors up to order 13 (13 * 13 + 13 + 1 doubles).
constexpr int k_inverse_scratch = 200;
// Order 15 would need minors of order 14, which take 14 * 14 + 14 + 1 = 211 doubles and overrun
// the scratch.
constexpr int k_inverse_largest_order = 14;

// For order 3 the elements run from index 4, which is (1, 1), to index 12, which is (3, 3); the
// leading entries are never read.
inline double at(const double *a, int n, int i, int j) { return a[i * n + j]; }

} // namespace

// The result is packed for its own order m, so elements change index: dropping row 1 and column 1
// of order 3 moves (2, 2) from index 8 to index 1 * 2 + 1 = 3. Note that col comes before row in
// the arguments.
void shrink(const double *a, double *out, int col, int row, int n)
{
    int m = n - 1, oi = 1;
    for (int i = 1; i <= n; i++) {
        if (i == row)
            continue;
        int oj = 1;
        for (int j = 1; j <= n; j++) {
            if (j == col)
                continue;
            out[oi * m + oj] = at(a, n, i, j);
            oj++;
        }
        oi++;
    }
}

// Expands down the first column and recurses on the minors until order 2, so the work grows
// factorially with n.
double det(const double *a, int n)
{
    if (n < 2) {
        printf("error in det(), attempted to do determinant of matrix less than 2x2\n");
        return 0.0;
    }
    if (n == 2)
        return at(a, 2, 1, 1) * at(a, 2, 2, 2) - at(a, 2, 2, 1) * at(a, 2, 1, 2);
    double d = 0.0;
    // One block serves each minor of this level in turn: order n - 1 needs n * n - n + 1 doubles,
    // 7 of the 9 here for n = 3.
    std::vector<double> sub(size_t(n) * size_t(n));
    for (int i = 1; i <= n; i++) {
        double lead = at(a, n, i, 1);
        if (lead == 0.0)
            continue;   // a NaN entry is not skipped
        shrink(a, sub.data(), 1, i, n);
        double sign = (i % 2 == 1) ? 1.0 : -1.0;
        d += sign * lead * det(sub.data(), n - 1);
    }
    return d;
}

int inverse(const double *a, double *ainv, int n)
{
    if (n > k_inverse_largest_order)
        return 0;
    // Order 1 also ends here with 0, because det() reports it and returns 0.0.
    double d = det(a, n);
    if (d == 0.0)
        return 0;
    double sub[k_inverse_scratch];
    for (int i = 1; i <= n; i++) {
        for (int j = 1; j <= n; j++) {
            shrink(a, sub, j, i, n);
            double sign = ((i + j) % 2 == 0) ? 1.0 : -1.0;
            // The swapped index (j, i) transposes the cofactors into the adjugate. ainv must not
            // overlap a, which is still read for the later minors.
            ainv[j * n + i] = sign * det(sub, n - 1) / d;
        }
    }
    return 1;
}

void multiply_matrices(const double *a, const double *b, double *out, int n)
{
    for (int i = 1; i <= n; i++) {
        for (int j = 1; j <= n; j++) {
            double sum = 0.0;
            for (int k = 1; k <= n; k++)
                sum += at(a, n, i, k) * at(b, n, k, j);
            out[i * n + j] = sum;
        }
    }
}

void print_matrix(const double *a, int n)
{
    for (int i = 1; i <= n; i++) {
        for (int j = 1; j <= n; j++)
            printf("%2f ", at(a, n, i, j));
        printf("\n");
    }
}

int nrmatrix_solve_checked(const double *a, const double *b, int n, double *ainv, double *x)
{
    // Stays -1 when either allocation fails; ainv and x are then left unwritten.
    int result = -1;
    float **fa = matrix(1, n, 1, n);
    float **fb = matrix(1, n, 1, n);
    if (fa && fb) {
        for (int i = 1; i <= n; i++) {
            for (int j = 1; j <= n; j++) {
                fa[i][j] = float(at(a, n, i, j));
                fb[i][j] = 0.0f;
            }
            fb[i][1] = float(b[i]);
        }
        // The elimination overwrites fa with the inverse and column 1 of fb with the solution,
        // hence the copies. Both are copied out even when the result is -1, so callers must test
        // it before using them.
        result = gaussj_checked(fa, n, fb, 1);
        for (int i = 1; i <= n; i++) {
            for (int j = 1; j <= n; j++)
                ainv[i * n + j] = fa[i][j];
            x[i] = fb[i][1];
        }
    }
    // Reached on every path: a null matrix is ignored, so one failed allocation still releases the
    // other.
    free_matrix(fb, 1, n, 1, n);
    free_matrix(fa, 1, n, 1, n);
    return result;
}

void nrmatrix_solve(const double *a, const double *b, int n, double *ainv, double *x)
{
    nrmatrix_solve_checked(a, b, n, ainv, x);
}

} // namespace nmspce_ptg5
