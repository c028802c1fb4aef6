// The one-sided Jacobi decomposition (Nash's method) and the homography
// estimate from point pairs built on it. Column pairs are rotated until
// orthogonal; a pair whose second column is longer is always rotated, so
// the columns end ordered by decreasing singular value and the last column
// of V belongs to the smallest. The tolerance lies far below double
// precision, so on general data the sweep limit ends the work.
#include "vtr.jpentagfixed/pentag_homography.h"

#include <cmath>

#include "vtr.jpentagfixed/pentag.h"
#include "vtr.jpentagfixed/pentag_internal.h"

namespace {

constexpr double k_tolerance = 1e-23;

struct Rotation {
    double c, s;
};

// Rotates columns j and k of every row of the working array.
void rotate(double *W, int rows, int nCol, int j, int k, Rotation r)
{
    for (int i = 0; i < rows; ++i) {
        double *row = W + i * nCol;
        const double a = row[j], b = row[k];
        row[j] = r.c * a + r.s * b;
        row[k] = r.c * b - r.s * a;
    }
}

// One sweep over the column pairs of the first R columns; returns the rotations it counted.
long sweep(double *W, double *Z, int nRow, int nCol, int R, double e2)
{
    long rotations = long(R) * (R - 1) / 2;
    for (int j = 0; j + 1 < R; ++j)
        for (int k = j + 1; k < R; ++k) {
            double p = 0, q = 0, r = 0;
            for (int i = 0; i < nRow; ++i) {
                const double a = W[i * nCol + j], b = W[i * nCol + k];
                p += a * b;
                q += a * a;
                r += b * b;
            }
            Z[j] = q;
            Z[k] = r;
            if (r > q) {
                p /= r;
                q = q / r - 1;
                const double v = std::sqrt(4 * p * p + q * q);
                double s = std::sqrt(std::fabs(0.5 * (1 - q / v)));
                if (p < 0)
                    s = -s;
                rotate(W, nRow + nCol, nCol, j, k, {p / (v * s), s});
            } else if (q <= e2 * Z[0] || std::fabs(p) <= k_tolerance * q) {
                --rotations;
            } else {
                p /= q;
                r = 1 - r / q;
                const double v = std::sqrt(4 * p * p + r * r);
                const double c = std::sqrt(std::fabs(0.5 * (1 + r / v)));
                rotate(W, nRow + nCol, nCol, j, k, {c, p / (v * c)});
            }
        }
    return rotations;
}

} // namespace

int SVD(double *W, double *Z, int nRow, int nCol)
{
    const double e2 = nRow * 1e-43;
    const int limit = nCol / 4 < 6 ? 6 : nCol / 4;
    for (int i = 0; i < nCol; ++i)
        for (int j = 0; j < nCol; ++j)
            W[(nRow + i) * nCol + j] = i == j ? 1.0 : 0.0;
    int R = nCol;
    long rotations = long(R) * (R - 1) / 2;
    int sweeps = 0;
    while (rotations != 0 && sweeps <= limit) {
        ++sweeps;
        rotations = sweep(W, Z, nRow, nCol, R, e2);
        while (R >= 3 && Z[R - 1] <= k_tolerance * Z[0] + 1e-46)
            --R;
    }
    return sweeps;
}

int estimateHomographySVD(double *h, const float *dst, const float *src, int n)
{
    // Two rows a pair: more than nine pairs would run past the array's 18 rows.
    if (!pentag_require(4 <= n && n <= 9, "4 <= n && n <= 9") ||
        !pentag_require(vtr_ehsvd_matrixA != nullptr, "vtr_ehsvd_matrixA != NULL"))
        return -1;
    double *A = vtr_ehsvd_matrixA;
    auto equations = [&](int i, double *first, double *second) {
        const float x = src[2 * i], y = src[2 * i + 1], X = dst[2 * i], Y = dst[2 * i + 1];
        const double rx[9] = {x, y, 1, 0, 0, 0, -X * x, -X * y, -X};
        const double ry[9] = {0, 0, 0, x, y, 1, -Y * x, -Y * y, -Y};
        for (int k = 0; k < 9; ++k) {
            first[k] = rx[k];
            if (second)
                second[k] = ry[k];
        }
    };
    for (int i = 0; i < n; ++i)
        equations(i, A + 2 * i * 9, A + (2 * i + 1) * 9);
    // Nine equations: row 8 is always the first of pair 4, whatever n; rows written for later
    // pairs lie in the block that the decomposition overwrites.
    equations(4, A + 8 * 9, nullptr);
    SVD(A, vtr_ehsvd_matrixZ, 9, 9);
    for (int k = 0; k < 9; ++k)
        h[k] = A[(9 + k) * 9 + 8];
    return 0;
}
