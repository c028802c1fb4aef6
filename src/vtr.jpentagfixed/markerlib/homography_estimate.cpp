// Homographies from point correspondences: four general pairs through the
// 8 x 8 system (by its inverse, or in single precision by elimination), and
// weighted least squares over the process-wide store. A solve whose system
// is singular answers -1 rather than hand back coefficients without meaning.
#include "vtr.jpentagfixed/markerlib/homography.h"

#include <algorithm>
#include <cstdio>

#include "vtr.jpentagfixed/markerlib/nrmatrix.h"
#include "vtr.jpentagfixed/markerlib/nrmatrix_internal.h"

namespace nmspce_ptg5 {

namespace {

constexpr int k_unknowns = 8;
constexpr int k_flat8 = k_unknowns * k_unknowns + k_unknowns + 1;
constexpr int k_store_rows = 5000;

// The least-squares store: one problem at a time, kept until the next clear.
double lsfh_mtrx[k_store_rows][k_unknowns];
double lsfh_col_mtrx[k_store_rows];
int lsfh_row_num = 0;
int lsfh_row_limit = 0;

// One correspondence: image point (x, y), source point (sx, sy).
struct Pair {
    double x, y, sx, sy;
};

// The two rows of the source point's equations, each scaled by w, into row r of a and b
// (a row-major with k_unknowns columns).
void pair_rows(const Pair &p, double w, double *a, double *b, int r)
{
    const double first[k_unknowns] = {p.sx * w, p.sy * w, w, 0, 0, 0, -p.x * p.sx * w, -p.x * p.sy * w};
    const double second[k_unknowns] = {0, 0, 0, p.sx * w, p.sy * w, w, -p.y * p.sx * w, -p.y * p.sy * w};
    std::copy(first, first + k_unknowns, a + r * k_unknowns);
    std::copy(second, second + k_unknowns, a + (r + 1) * k_unknowns);
    b[r] = p.x * w;
    b[r + 1] = p.y * w;
}

// The four pairs' system as a flat matrix of order 8 and a 1-based right-hand side.
void four_pair_system(const Pair (&pairs)[4], double *flat, double *rhs)
{
    double a[k_unknowns * k_unknowns], b[k_unknowns];
    for (int i = 0; i < 4; i++)
        pair_rows(pairs[i], 1.0, a, b, 2 * i);   // a weight of 1 changes no product
    for (int i = 1; i <= k_unknowns; i++) {
        for (int j = 1; j <= k_unknowns; j++)
            flat[i * k_unknowns + j] = a[(i - 1) * k_unknowns + j - 1];
        rhs[i] = b[i - 1];
    }
}

void take_solution(const double *x, homography_s *H)
{
    for (int k = 0; k < k_unknowns; k++)
        H->h[k] = x[k + 1];
    H->h[8] = 1.0;
}

} // namespace

int find_nonsquare_homography(double x1, double y1, double sx1, double sy1, double x2, double y2, double sx2,
                              double sy2, double x3, double y3, double sx3, double sy3, double x4, double y4,
                              double sx4, double sy4, homography_s *H)
{
    const Pair pairs[4] = {{x1, y1, sx1, sy1}, {x2, y2, sx2, sy2}, {x3, y3, sx3, sy3}, {x4, y4, sx4, sy4}};
    double a[k_flat8], ainv[k_flat8], b[k_unknowns + 1], h[k_unknowns + 1];
    four_pair_system(pairs, a, b);
    if (!inverse(a, ainv, k_unknowns))
        return -1;
    for (int i = 1; i <= k_unknowns; i++) {
        double sum = 0.0;
        for (int k = 1; k <= k_unknowns; k++)
            sum += ainv[i * k_unknowns + k] * b[k];
        h[i] = sum;
    }
    take_solution(h, H);
    return 0;
}

int find_nonsquare_homography_gauss(double x1, double y1, double sx1, double sy1, double x2, double y2,
                                    double sx2, double sy2, double x3, double y3, double sx3, double sy3,
                                    double x4, double y4, double sx4, double sy4, homography_s *H)
{
    const Pair pairs[4] = {{x1, y1, sx1, sy1}, {x2, y2, sx2, sy2}, {x3, y3, sx3, sy3}, {x4, y4, sx4, sy4}};
    double a[k_flat8], ainv[k_flat8], b[k_unknowns + 1], h[k_unknowns + 1];
    four_pair_system(pairs, a, b);
    if (nrmatrix_solve_checked(a, b, k_unknowns, ainv, h) != 0)
        return -1;
    take_solution(h, H);
    return 0;
}

void clear_find_least_squares_homography(int n)
{
    lsfh_row_limit = 2 * std::clamp(n, 0, k_store_rows / 2);
    lsfh_row_num = 0;
}

int find_least_squares_homography_add_point(double x, double y, double sx, double sy, double weight)
{
    if (lsfh_row_num >= lsfh_row_limit) {
        printf("ERROR: too many entries to find_least_squares_homography_add_point()\n");
        return -1;
    }
    pair_rows(Pair{x, y, sx, sy}, weight, &lsfh_mtrx[0][0], lsfh_col_mtrx, lsfh_row_num);
    lsfh_row_num += 2;
    return 0;
}

int find_least_squares_homography(homography_s *H)
{
    double m[k_flat8], minv[k_flat8], r[k_unknowns + 1], h[k_unknowns + 1];
    for (int i = 1; i <= k_unknowns; i++) {
        for (int j = 1; j <= k_unknowns; j++) {
            double sum = 0.0;
            for (int row = 0; row < lsfh_row_num; row++)
                sum += lsfh_mtrx[row][j - 1] * lsfh_mtrx[row][i - 1];
            m[i * k_unknowns + j] = sum;
        }
        double sum = 0.0;
        for (int row = 0; row < lsfh_row_num; row++)
            sum += lsfh_mtrx[row][i - 1] * lsfh_col_mtrx[row];
        r[i] = sum;
    }
    if (nrmatrix_solve_checked(m, r, k_unknowns, minv, h) != 0)
        return -1;
    take_solution(h, H);
    return 0;
}

void destroy_find_least_squares_homography(void) {}

} // namespace nmspce_ptg5
