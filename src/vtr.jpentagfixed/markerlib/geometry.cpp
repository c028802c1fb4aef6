// Plane operations of the marker library in both precisions. The double
// operations and their `_float` twins share one formula each, written once
// and instantiated for the two types, so the twins differ only in the
// precision they compute in; the older operations keep their own guards.
#include "vtr.jpentagfixed/markerlib/geometry.h"

#include <cmath>
#include <cstdio>

namespace nmspce_ptg5 {

namespace {

// Lines whose determinant is below this count as parallel (compared in double for both twins).
constexpr double k_parallel = 0.0001;
// Negative like the distances on the far side of the normal, so a caller must test for this value
// itself, not for the sign.
constexpr double k_no_distance = -10000;

// Swapping the two points negates all three coefficients: the same line, but its normal points the
// other way. Equal points give a = b = 0, which is no line. Example: (0, 1) and (2, 1) give (0, 2,
// -2), that is 2y - 2 = 0.
template <typename T> void line_through(T x1, T y1, T x2, T y2, T *a, T *b, T *c)
{
    *a = y1 - y2;
    *b = x2 - x1;
    *c = x1 * y2 - x2 * y1;
}

template <typename T> void normalized(T *a, T *b, T *c)
{
    // The length is taken before any coefficient changes, and c is divided too, so the line stays
    // where it was: (3, 4, 10) has n = 5 and becomes (0.6, 0.8, 2).
    T n = std::sqrt(*a * *a + *b * *b);
    if (n == T(0))
        return;
    *a /= n;
    *b /= n;
    *c /= n;
}

template <typename T> int meet(T a1, T b1, T c1, T a2, T b2, T c2, T *x, T *y)
{
    // This grows with the length of both normals. For normalised lines it is the sine of the angle
    // between them, so the limit is about 0.006 degrees; longer normals pass at smaller angles.
    // Example: x = 2 as (1, 0, -2) and y = 3 as (0, 1, -3) give det = 1 and the point (2, 3).
    T det = a1 * b2 - a2 * b1;
    if (std::fabs(double(det)) < k_parallel)
        return -1;
    *x = (b1 * c2 - b2 * c1) / det;
    *y = (a2 * c1 - a1 * c2) / det;
    return 0;
}

// This is x - a (a x + b y + c) multiplied out, and the same for y, which holds only when a^2 +
// b^2 = 1. Example: (5, 7) and the line (0, 1, -3) give (5, 3).
template <typename T> void foot(T x, T y, T a, T b, T c, T *xp, T *yp)
{
    *xp = x - a * a * x - a * b * y - a * c;
    *yp = y - b * a * x - b * b * y - b * c;
}

template <typename T> T between(T x1, T y1, T x2, T y2)
{
    return std::sqrt((y1 - y2) * (y1 - y2) + (x1 - x2) * (x1 - x2));
}

template <typename T> T from_line(T x, T y, T a, T b, T c)
{
    if (a == T(0) && b == T(0)) {
        printf("WARNING:distancepoint2line() a,b=0.0\n");
        return T(k_no_distance);
    }
    // The caller's line is left as it was; only the quotients are normalised. Example: (0, 0) and
    // the line (3, 4, 10) give 10 / 5 = 2.
    T n = std::sqrt(a * a + b * b);
    return (b / n) * y + (a / n) * x + c / n;
}

} // namespace

void endpoints2line(double x1, double y1, double x2, double y2, double *a, double *b, double *c)
{
    line_through(x1, y1, x2, y2, a, b, c);
}

void endpoints2line_float(float x1, float y1, float x2, float y2, float *a, float *b, float *c)
{
    line_through(x1, y1, x2, y2, a, b, c);
}

void point_pair_to_line(double x1, double y1, double x2, double y2, double *a, double *b, double *c)
{
    line_through(x1, y1, x2, y2, a, b, c);
}

void normalizeline(double *a, double *b, double *c) { normalized(a, b, c); }

void normalizeline_float(float *a, float *b, float *c) { normalized(a, b, c); }

void normalize_line(double *a, double *b, double *c)
{
    double n = std::sqrt(*a * *a + *b * *b);
    *a /= n;
    *b /= n;
    *c /= n;
}

int lines2intersection(double a1, double b1, double c1, double a2, double b2, double c2, double *x, double *y)
{
    return meet(a1, b1, c1, a2, b2, c2, x, y);
}

int lines2intersection_float(float a1, float b1, float c1, float a2, float b2, float c2, float *x, float *y)
{
    return meet(a1, b1, c1, a2, b2, c2, x, y);
}

int intersect_lines(double a1, double b1, double c1, double a2, double b2, double c2, double *x, double *y)
{
    // The same quotients as in meet, but each non-zero W is accepted, so nearly parallel lines
    // give a far-off point where meet returns -1. Failure here is 1, so a test for a negative
    // result does not catch it.
    double X = b1 * c2 - c1 * b2, Y = c1 * a2 - a1 * c2, W = a1 * b2 - b1 * a2;
    if (W == 0.0)
        return 1;
    *x = X / W;
    *y = Y / W;
    return 0;
}

void closestpointonline(double x, double y, double a, double b, double c, double *xp, double *yp)
{
    foot(x, y, a, b, c, xp, yp);
}

void closestpointonline_float(float x, float y, float a, float b, float c, float *xp, float *yp)
{
    foot(x, y, a, b, c, xp, yp);
}

void find_foot_of_normal(double x, double y, double a, double b, double c, double *xp, double *yp)
{
    // One distance serves both coordinates: the point steps back by d along the normal. The last
    // digits can differ from those of foot, which sums the products separately.
    double d = a * x + b * y + c;
    *xp = x - a * d;
    *yp = y - b * d;
}

double distancebetweenpoints(double x1, double y1, double x2, double y2) { return between(x1, y1, x2, y2); }

float distancebetweenpoints_float(float x1, float y1, float x2, float y2) { return between(x1, y1, x2, y2); }

double point_pair_dist(double x1, double y1, double x2, double y2) { return between(x1, y1, x2, y2); }

double distancepoint2line(double x, double y, double a, double b, double c) { return from_line(x, y, a, b, c); }

float distancepoint2line_float(float x, float y, float a, float b, float c) { return from_line(x, y, a, b, c); }

void mg_draw_arrow(void *, int, int, int, int, int, int, int, unsigned char) {}

void clip_fast_line(void *, int, int, int, int, int, int) {}

} // namespace nmspce_ptg5
