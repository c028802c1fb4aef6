// The two four-point warps. The corners are first checked for a bow-tie
// (sides 2-3 and 1-4 crossing, then corners 3 and 4 swap), then every
// destination pixel is mapped at its integer position. Positions are tested
// before they become indices, so non-finite or far-off values never index
// the source; neighbours past the right or bottom edge repeat the edge.
#include "vtr.jpentagfixed/markerlib/warp.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "vtr.jpentagfixed/markerlib/homography_internal.h"

namespace nmspce_ptg5 {

namespace {

constexpr double k_zero_side = 0.0001;   // stands in for a zero length of side 2-3
constexpr double k_parallel = 0.001;
constexpr unsigned char k_outside_interpolated = 128;
constexpr unsigned char k_outside_fast = 0;

struct Quad {
    double x[4], y[4];
};

// True when sides 2-3 and 1-4 cross between corners 2 and 3.
bool sides_cross(const Quad &q)
{
    double l = std::sqrt((q.y[2] - q.y[1]) * (q.y[2] - q.y[1]) + (q.x[2] - q.x[1]) * (q.x[2] - q.x[1]));
    if (l == 0)
        l = k_zero_side;
    double a1 = (q.y[2] - q.y[1]) / l, b1 = (q.x[1] - q.x[2]) / l, c1 = (q.x[2] * q.y[1] - q.x[1] * q.y[2]) / l;
    double l2 = std::sqrt((q.y[0] - q.y[3]) * (q.y[0] - q.y[3]) + (q.x[3] - q.x[0]) * (q.x[3] - q.x[0]));
    double a2 = (q.y[0] - q.y[3]) / l2, b2 = (q.x[3] - q.x[0]) / l2, c2 = (q.x[0] * q.y[3] - q.x[3] * q.y[0]) / l2;
    double det = a1 * b2 - a2 * b1;
    if (!(std::fabs(det) > k_parallel))   // also when corners 1 and 4 coincide (NaN)
        return false;
    double qx = (c2 * b1 - c1 * b2) / det, qy = (c1 * a2 - c2 * a1) / det;
    auto strictly_between = [](double v, double e1, double e2) { return std::min(e1, e2) < v && v < std::max(e1, e2); };
    if (std::fabs(q.y[2] - q.y[1]) > std::fabs(q.x[2] - q.x[1]))
        return strictly_between(qy, q.y[1], q.y[2]);
    return strictly_between(qx, q.x[1], q.x[2]);
}

// A mapped source position: inside when finite and truncating into the source.
struct Sample {
    bool inside = false;
    int ix = 0, iy = 0;
    double x = 0, y = 0;
};

Sample map_pixel(const homography_s &H, int u, int v, int sw, int sh)
{
    const double *h = H.h;
    double w = 1 + h[6] * u + h[7] * v;
    Sample s;
    s.x = (h[0] * u + h[1] * v + h[2]) / w;
    s.y = (h[3] * u + h[4] * v + h[5]) / w;
    // (-1, width) is exactly the range that truncates to 0 .. width - 1; NaN fails both tests.
    if (s.x > -1 && s.x < sw && s.y > -1 && s.y < sh) {
        s.inside = true;
        s.ix = int(s.x);
        s.iy = int(s.y);
    }
    return s;
}

unsigned char interpolate(const unsigned char *src, int sw, int sh, const Sample &s)
{
    size_t ix0 = size_t(s.ix), iy0 = size_t(s.iy), w = size_t(sw);
    size_t ix1 = std::min(ix0 + 1, w - 1), iy1 = std::min(iy0 + 1, size_t(sh) - 1);
    int p00 = src[iy0 * w + ix0], p10 = src[iy0 * w + ix1];
    int p01 = src[iy1 * w + ix0], p11 = src[iy1 * w + ix1];
    double fx = s.x - s.ix, fy = s.y - s.iy;
    double value = (p00 + p11 - p10 - p01) * fx * fy + (p10 - p00) * fx + p00 + (p01 - p00) * fy;
    return (unsigned char)std::clamp(std::trunc(value), 0.0, 255.0);
}

// The corners after the bow-tie test, and the homography from the destination onto them.
homography_s destination_onto(Quad q, int dw, int dh)
{
    if (sides_cross(q)) {
        std::swap(q.x[2], q.x[3]);
        std::swap(q.y[2], q.y[3]);
    }
    homography_s H;
    homography_rectangle_onto(q.x[0], q.y[0], q.x[1], q.y[1], q.x[2], q.y[2], q.x[3], q.y[3], dw, dh, &H);
    return H;
}

template <typename Fill>
void warp(const Quad &q, int sw, int sh, unsigned char *dest, int dw, int dh, Fill fill)
{
    if (dw <= 0 || dh <= 0)
        return;
    homography_s H = destination_onto(q, dw, dh);
    for (int v = 0; v < dh; v++)
        for (int u = 0; u < dw; u++)
            dest[size_t(v) * size_t(dw) + size_t(u)] = fill(map_pixel(H, u, v, sw, sh));
}

} // namespace

void robbit_4point(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, const unsigned char *src,
                   int sw, int sh, unsigned char *dest, int dw, int dh)
{
    const Quad q{{double(x1), double(x2), double(x3), double(x4)}, {double(y1), double(y2), double(y3), double(y4)}};
    warp(q, sw, sh, dest, dw, dh, [&](const Sample &s) {
        return s.inside ? interpolate(src, sw, sh, s) : k_outside_interpolated;
    });
}

int robbit_4point_fast(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
                       const unsigned char *src, int sw, int sh, unsigned char *dest, int dw, int dh)
{
    const Quad q{{x1, x2, x3, x4}, {y1, y2, y3, y4}};
    warp(q, sw, sh, dest, dw, dh, [&](const Sample &s) {
        return s.inside ? src[size_t(s.iy) * size_t(sw) + size_t(s.ix)] : k_outside_fast;
    });
    return 0;
}

} // namespace nmspce_ptg5
