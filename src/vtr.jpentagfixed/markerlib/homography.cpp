// Homographies: mapping points and lines, products, inverses, printing, the
// corner ordering and bow-tie repair, and the closed-form homography from a
// rectangle onto four corners that the detector computes for every
// candidate. No allocation and no state on the per-frame operations.
#include "vtr.jpentagfixed/markerlib/homography.h"
#include "vtr.jpentagfixed/markerlib/homography_internal.h"

#include <cmath>
#include <cstdio>
#include <utility>

#include "vtr.jpentagfixed/markerlib/nrmatrix.h"

namespace nmspce_ptg5 {

namespace {

// A working copy of four corners in order around the shape; corner 3 is followed by corner 0. The
// caller's coordinates change only when hand_back writes them out.
struct Corners {
    double x[4], y[4];
};

// The turn u.x v.y - u.y v.x from edge i (corner i to i + 1) to edge i + 1, corners counted from 0.
double turn(const Corners &c, int i)
{
    int a = i, b = (i + 1) % 4, d = (i + 2) % 4;
    double ux = c.x[b] - c.x[a], uy = c.y[b] - c.y[a];
    double vx = c.x[d] - c.x[b], vy = c.y[d] - c.y[b];
    // With y pointing down, as on a screen, a positive result is a clockwise bend. Example: (0,
    // 0), (1, 0), (1, 1) give 1 * 1 - 0 * 0 = 1.
    return ux * vy - uy * vx;
}

void swap_corners(Corners &c, int i, int j)
{
    std::swap(c.x[i], c.x[j]);
    std::swap(c.y[i], c.y[j]);
}

// Each test sees the swaps made before it, so the order of the loop matters, and corner 0 can
// change as well. Example: the anticlockwise square (0, 0), (0, 1), (1, 1), (1, 0) swaps at i = 0
// and i = 2 and ends as (1, 0), (1, 1), (0, 1), (0, 0).
int clockwise(Corners &c)
{
    int swapped = 0;
    for (int i = 0; i < 4; i++) {
        if (turn(c, i) < 0) {   // a bend the wrong way at corner i + 1: swap it with the next
            swap_corners(c, (i + 1) % 4, (i + 2) % 4);
            swapped = 1;
        }
    }
    return swapped;
}

int butterfly(Corners &c, unsigned char *flag)
{
    // Both turns are taken before the swap, so the flag describes the corners as they came in.
    double t1 = turn(c, 0), t2 = turn(c, 1);
    *flag = t1 >= 0 ? 1 : 0;
    // Two bends the same way pass, clockwise or not, and so does a zero turn from three corners in
    // a line. Example: (0, 0), (1, 0), (0, 1), (1, 1) turn by 1 and then -1, and swapping the last
    // two gives a square.
    if (t1 * t2 >= 0)
        return 0;
    printf("Swap 3&4\n");
    swap_corners(c, 2, 3);
    return 1;
}

// The closed form mapping the rectangle's corners onto c in order, h8 = 1.
void rectangle_onto(const Corners &c, double width, double height, homography_s *H)
{
    const double *x = c.x, *y = c.y;
    // Both sums are 0 for a parallelogram; then g = k = 0 and the mapping is affine, with w = 1
    // everywhere.
    double sx = x[0] - x[1] + x[2] - x[3], sy = y[0] - y[1] + y[2] - y[3];
    double dx1 = x[1] - x[2], dy1 = y[1] - y[2], dx2 = x[3] - x[2], dy2 = y[3] - y[2];
    // Corners 1, 2 and 3 (from 0) must not lie on one line, because d is 0 there.
    double d = dx1 * dy2 - dy1 * dx2;
    // Cramer's rule for g dx1 + k dx2 = sx and g dy1 + k dy2 = sy.
    double g = (sx * dy2 - sy * dx2) / d, k = (dx1 * sy - dy1 * sx) / d;
    double *h = H->h;
    // g and k belong to the unit square; dividing the first column by width and the second by
    // height stretches it to the rectangle. Check: (width, 0) gives (x[1] + g x[1]) / (1 + g) =
    // x[1].
    h[0] = (x[1] - x[0] + g * x[1]) / width;
    h[1] = (x[3] - x[0] + k * x[3]) / height;
    h[2] = x[0];
    h[3] = (y[1] - y[0] + g * y[1]) / width;
    h[4] = (y[3] - y[0] + k * y[3]) / height;
    h[5] = y[0];
    h[6] = g / width;
    h[7] = k / height;
    h[8] = 1.0;
}

Corners corners(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4)
{
    return Corners{{x1, x2, x3, x4}, {y1, y2, y3, y4}};
}

void hand_back(const Corners &c, double *x1, double *y1, double *x2, double *y2, double *x3, double *y3, double *x4,
               double *y4)
{
    *x1 = c.x[0], *y1 = c.y[0], *x2 = c.x[1], *y2 = c.y[1];
    *x3 = c.x[2], *y3 = c.y[2], *x4 = c.x[3], *y4 = c.y[3];
}

// The format must take exactly three doubles.
void print_rows(const homography_s *H, const char *format)
{
    for (int r = 0; r < 3; r++)
        printf(format, H->h[3 * r], H->h[3 * r + 1], H->h[3 * r + 2]);
}

} // namespace

int forward_homography(double x, double y, const homography_s *H, double *X, double *Y)
{
    const double *h = H->h;
    // The test depends on the sign of H: negating all nine coefficients describes the same mapping
    // but turns each accepted point into a refused one. With h8 = 1 the origin has w = 1.
    double w = h[6] * x + h[7] * y + h[8];
    if (w <= 0)
        return -1;
    *X = (h[0] * x + h[1] * y + h[2]) / w;
    *Y = (h[3] * x + h[4] * y + h[5]) / w;
    return 0;
}

void forward_line_homography(double a, double b, double c, const homography_s *H, double *ap, double *bp,
                             double *cp)
{
    const double *h = H->h;
    double ra = h[0] * a + h[1] * b + h[2] * c, rb = h[3] * a + h[4] * b + h[5] * c;
    double rc = h[6] * a + h[7] * b + h[8] * c;
    *ap = ra;
    *bp = rb;
    *cp = rc;
}

void copy_homography(const homography_s *from, homography_s *to) { *to = *from; }

int multiply_homog_matrices(const homography_s *A, const homography_s *B, homography_s *out)
{
    // Order 3 with indices from 1 puts element (r, c) at 3r + c, so 4 to 12 are used and 0 to 3
    // stay unset. Working on copies is what lets out be A or B.
    double a[13], b[13], m[13];
    homog2matrix(A, a);
    homog2matrix(B, b);
    multiply_matrices(a, b, m, 3);
    matrix2homog(m, out);
    return 0;
}

int find_inverse_homography(const homography_s *H, homography_s *out)
{
    double a[13], ainv[13];
    homog2matrix(H, a);
    if (!inverse(a, ainv, 3))
        return -1;
    // No step rescales the result, so h8 is in general not 1 afterwards.
    matrix2homog(ainv, out);
    return 0;
}

void normalize_homography(homography_s *H)
{
    double sum = 0.0;
    for (double v : H->h)
        sum += v * v;
    // The divisor is positive, so the sign of w, and with it the answer of forward_homography,
    // stays the same.
    double n = std::sqrt(sum);
    for (double &v : H->h)
        v /= n;
}

void homog2matrix(const homography_s *H, double *flat)
{
    for (int k = 0; k < 9; k++)
        flat[k + 4] = H->h[k];
}

void matrix2homog(const double *flat, homography_s *H)
{
    for (int k = 0; k < 9; k++)
        H->h[k] = flat[k + 4];
}

void printf_homography(const homography_s *H) { print_rows(H, "%9.6f  %9.6f  %9.6f\n"); }

void printf_homography_16(const homography_s *H) { print_rows(H, "%16.15f  %16.15f  %16.15f\n"); }

int fix_clockwise_ordering(double *x1, double *y1, double *x2, double *y2, double *x3, double *y3, double *x4,
                           double *y4)
{
    Corners c = corners(*x1, *y1, *x2, *y2, *x3, *y3, *x4, *y4);
    int swapped = clockwise(c);
    hand_back(c, x1, y1, x2, y2, x3, y3, x4, y4);
    return swapped;
}

int fix_butterfly(double *x1, double *y1, double *x2, double *y2, double *x3, double *y3, double *x4, double *y4,
                  unsigned char *flag)
{
    Corners c = corners(*x1, *y1, *x2, *y2, *x3, *y3, *x4, *y4);
    int swapped = butterfly(c, flag);
    hand_back(c, x1, y1, x2, y2, x3, y3, x4, y4);
    return swapped;
}

void homography_rectangle_onto(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                               double y4, double width, double height, homography_s *H)
{
    // The corners are used in the order given; ordering them is up to the caller.
    rectangle_onto(corners(x1, y1, x2, y2, x3, y3, x4, y4), width, height, H);
}

void find_forward_homography(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                             double y4, double width, double height, homography_s *H)
{
    Corners c = corners(x1, y1, x2, y2, x3, y3, x4, y4);
    // The result is dropped, so the caller does not learn which corner (0, 0) was mapped to. Where
    // that matters, call fix_clockwise_ordering first and pass its corners to
    // homography_rectangle_onto.
    clockwise(c);
    rectangle_onto(c, width, height, H);
}

void find_forward_homography_nocwcheck(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                                       double y4, double width, double height, homography_s *H)
{
    Corners c = corners(x1, y1, x2, y2, x3, y3, x4, y4);
    unsigned char flag = 0;
    // An anticlockwise outline keeps its direction here, so H then mirrors the rectangle. The flag
    // is only there because butterfly writes it.
    butterfly(c, &flag);
    rectangle_onto(c, width, height, H);
}

} // namespace nmspce_ptg5
