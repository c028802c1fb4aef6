// What every accepted quad goes through, whichever step found it: the
// whole-pixel directions the shape tests use, corners where side lines
// meet, the centre and shape check, twice the area, and the writing of
// the record against the count's cap. Used by the finder and completions.
#include "vtr.jpentagfixed/markerlib/featype1_internal.h"
#include "vtr.jpentagfixed/markerlib/geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace nmspce_ptg5 {

namespace {

long long whole_pixels(double v)
{
    if (!(v > -1e9 && v < 1e9))
        return 0;
    return (long long)v;
}

float cross(float ax, float ay, float bx, float by) { return ax * by - bx * ay; }

} // namespace

QuadDir quad_dir(const line_s &l)
{
    long long dx = whole_pixels(l.x1 - l.x0), dy = whole_pixels(l.y1 - l.y0);
    return QuadDir{dx, dy, dx * dx + dy * dy};
}

bool quad_meet(const line_s &p, const line_s &q, float *x, float *y)
{
    return lines2intersection_float(float(p.a), float(p.b), float(p.c), float(q.a), float(q.b), float(q.c), x, y) ==
           0;
}

float quad_area2(const float x[4], const float y[4])
{
    float s1x = x[1] - x[0], s1y = y[1] - y[0], s2x = x[2] - x[1], s2y = y[2] - y[1];
    float s3x = x[3] - x[2], s3y = y[3] - y[2], s4x = x[0] - x[3], s4y = y[0] - y[3];
    return std::fabs(cross(s1x, s1y, s2x, s2y)) + std::fabs(cross(s3x, s3y, s4x, s4y));
}

bool quad_centre(const float x[4], const float y[4], float *cx, float *cy)
{
    float a1, b1, c1, a2, b2, c2;
    endpoints2line_float(x[0], y[0], x[2], y[2], &a1, &b1, &c1);
    endpoints2line_float(x[1], y[1], x[3], y[3], &a2, &b2, &c2);
    if (lines2intersection_float(a1, b1, c1, a2, b2, c2, cx, cy) != 0)
        return false;
    auto [xmin, xmax] = std::minmax({x[0], x[1], x[2], x[3]});
    auto [ymin, ymax] = std::minmax({y[0], y[1], y[2], y[3]});
    // NaN centres fail these comparisons too.
    return *cx >= xmin && *cx <= xmax && *cy >= ymin && *cy <= ymax;
}

void quad_write(const QuadContext &ctx, int polarity, const float x[4], const float y[4], float cx, float cy,
                float area2, unsigned char qual)
{
    if (*ctx.count >= QUAD_MAX_COUNT) {
        printf("WARNING: ran out of quad space\n");
        return;
    }
    quad_s &q = ctx.quads[*ctx.count];
    q.w_bbar = static_cast<signed char>(polarity);
    std::copy(x, x + 4, q.x);
    std::copy(y, y + 4, q.y);
    q.centrex = cx;
    q.centrey = cy;
    q.area2 = area2;
    q.valid = 1;
    q.qual = qual;
    ++*ctx.count;
}

} // namespace nmspce_ptg5
