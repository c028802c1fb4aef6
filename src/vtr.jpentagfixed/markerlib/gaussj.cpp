// Gauss-Jordan elimination with full pivoting, in single precision. The
// pivot search keeps the last of equal magnitudes in row-by-row order; a
// singular matrix is reported and the elimination runs on to the end, as
// its callers expect a result whatever the input. Only a pass that finds no
// comparable entry at all (every candidate NaN) stops, as it has no pivot.
#include "vtr.jpentagfixed/markerlib/nrmatrix.h"
#include "vtr.jpentagfixed/markerlib/nrmatrix_internal.h"

#include <cmath>
#include <utility>

#include "vtr.jpentagfixed/markerlib/nrutil.h"

namespace nmspce_ptg5 {

namespace {

struct Pivot {
    int row = 0;
    int col = 0;
};

// The pass's pivot: the largest magnitude among unused rows and columns, the
// last of equals winning; row 0 when none compares.
Pivot find_pivot(float **a, int n, const int32_t *ipiv, bool &singular)
{
    Pivot p;
    float big = 0.0f;
    for (int j = 1; j <= n; j++) {
        if (ipiv[j] == 1)
            continue;
        for (int k = 1; k <= n; k++) {
            if (ipiv[k] == 0) {
                if (std::fabs(a[j][k]) >= big) {
                    big = std::fabs(a[j][k]);
                    p = {j, k};
                }
            } else if (ipiv[k] > 1) {
                nrerror("gaussj: Singular Matrix-1");
                singular = true;
            }
        }
    }
    return p;
}

// Divides the pivot row by the pivot and clears the pivot column elsewhere.
void reduce(float **a, int n, float **b, int m, int col, bool &singular)
{
    if (a[col][col] == 0.0f) {
        nrerror("gaussj: Singular Matrix-2");
        singular = true;
    }
    float pivinv = 1.0f / a[col][col];
    a[col][col] = 1.0f;
    for (int l = 1; l <= n; l++)
        a[col][l] *= pivinv;
    for (int l = 1; l <= m; l++)
        b[col][l] *= pivinv;
    for (int ll = 1; ll <= n; ll++) {
        if (ll == col)
            continue;
        float dum = a[ll][col];
        a[ll][col] = 0.0f;
        for (int l = 1; l <= n; l++)
            a[ll][l] -= a[col][l] * dum;
        for (int l = 1; l <= m; l++)
            b[ll][l] -= b[col][l] * dum;
    }
}

// Runs the n passes; false when a pass found no pivot.
bool eliminate(float **a, int n, float **b, int m, int32_t *indxr, int32_t *indxc, int32_t *ipiv, bool &singular)
{
    for (int i = 1; i <= n; i++) {
        Pivot p = find_pivot(a, n, ipiv, singular);
        if (p.row == 0) {
            nrerror("gaussj: Singular Matrix-1");
            singular = true;
            return false;
        }
        ++ipiv[p.col];
        if (p.row != p.col) {
            for (int l = 1; l <= n; l++)
                std::swap(a[p.row][l], a[p.col][l]);
            for (int l = 1; l <= m; l++)
                std::swap(b[p.row][l], b[p.col][l]);
        }
        indxr[i] = p.row;
        indxc[i] = p.col;
        reduce(a, n, b, m, p.col, singular);
    }
    return true;
}

} // namespace

int gaussj_checked(float **a, int n, float **b, int m)
{
    bool singular = false;
    int32_t *indxc = ivector(1, n);
    int32_t *indxr = ivector(1, n);
    int32_t *ipiv = ivector(1, n);
    if (indxc && indxr && ipiv) {
        for (int j = 1; j <= n; j++)
            ipiv[j] = 0;
        if (eliminate(a, n, b, m, indxr, indxc, ipiv, singular)) {
            for (int l = n; l >= 1; l--) {
                if (indxr[l] == indxc[l])
                    continue;
                for (int k = 1; k <= n; k++)
                    std::swap(a[k][indxr[l]], a[k][indxc[l]]);
            }
        }
    }
    bool made = indxc && indxr && ipiv;
    free_ivector(ipiv, 1, n);
    free_ivector(indxr, 1, n);
    free_ivector(indxc, 1, n);
    return made && !singular ? 0 : -1;
}

void gaussj(float **a, int n, float **b, int m)
{
    gaussj_checked(a, n, b, m);
}

} // namespace nmspce_ptg5
