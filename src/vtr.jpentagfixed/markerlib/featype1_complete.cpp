// The two repairs of the quad search: a four-side chain whose closing
// corner is hidden gets that corner where the lines of its last and first
// sides meet, and a three-side chain whose open ends run into one image
// border gets its two open sides lengthened to the longest visible side.
// The finder calls them where its search found nothing better.
#include "vtr.jpentagfixed/markerlib/featype1_internal.h"
#include "vtr.jpentagfixed/markerlib/geometry.h"

#include <algorithm>
#include <cmath>

namespace nmspce_ptg5 {

namespace {

constexpr float k_margin = 7;
constexpr double k_parallel2 = 0.9755;   // cos^2 of about 9 degrees
constexpr float k_near_corner2 = 900;    // 30 pixels
constexpr float k_min_area2 = 120;

bool parallel(const QuadDir &p, const QuadDir &q)
{
    double d = double(quad_dot(p, q));
    return d * d > k_parallel2 * double(p.len2) * double(q.len2);
}

// The side next to the hidden corner is shorter than its opposite, but more than half as long.
bool shorter_but_over_half(const QuadDir &near, const QuadDir &opposite)
{
    return opposite.len2 > near.len2 && double(near.len2) > 0.25 * double(opposite.len2) && opposite.len2 > 50;
}

float dist2(float x, float y, double px, double py)
{
    float dx = float(px) - x, dy = float(py) - y;
    return dx * dx + dy * dy;
}

bool area_in_range(const QuadContext &ctx, float area2)
{
    return area2 >= k_min_area2 && area2 <= float(ctx.pixels);
}

bool finish(const QuadContext &ctx, const float x[4], const float y[4], int polarity, unsigned char qual)
{
    float area2 = quad_area2(x, y), cx, cy;
    if (!area_in_range(ctx, area2) || !quad_centre(x, y, &cx, &cy))
        return false;
    quad_write(ctx, polarity, x, y, cx, cy, area2, qual);
    return true;
}

// Which border both open ends of the chain meet, with its middle side clear of it.
bool meets_one_border(const QuadContext &ctx, const line_s &i, const line_s &j, const line_s &k)
{
    const float w = float(ctx.width), h = float(ctx.height);
    const float si_x = float(i.x0), si_y = float(i.y0), ek_x = float(k.x1), ek_y = float(k.y1);
    const float sj_x = float(j.x0), sj_y = float(j.y0), ej_x = float(j.x1), ej_y = float(j.y1);
    bool left = si_x < k_margin && ek_x < k_margin && sj_x > k_margin && ej_x > k_margin;
    bool right = si_x + k_margin > w && ek_x + k_margin > w && sj_x + k_margin < w && ej_x + k_margin < w;
    bool top = si_y < k_margin && ek_y < k_margin && sj_y > k_margin && ej_y > k_margin;
    bool bottom = si_y + k_margin > h && ek_y + k_margin > h && sj_y + k_margin < h && ej_y + k_margin < h;
    return left || right || top || bottom;
}

} // namespace

bool quad_complete_missing_corner(const QuadContext &ctx, int i, int j, int k, int l, int polarity)
{
    const QuadDir &di = ctx.dirs[i], &dj = ctx.dirs[j], &dk = ctx.dirs[k], &dl = ctx.dirs[l];
    if (!(parallel(di, dk) && parallel(dj, dl) && shorter_but_over_half(di, dk) && shorter_but_over_half(dl, dj)))
        return false;
    const line_s &li = ctx.lines[i], &lj = ctx.lines[j], &lk = ctx.lines[k], &ll = ctx.lines[l];
    float x[4], y[4];
    if (!quad_meet(ll, li, &x[0], &y[0]) || !quad_meet(li, lj, &x[1], &y[1]) || !quad_meet(lj, lk, &x[2], &y[2]) ||
        !quad_meet(lk, ll, &x[3], &y[3]))
        return false;
    // Every seen end lies near its corner; the hidden corner has none.
    if (dist2(x[1], y[1], li.x1, li.y1) > k_near_corner2 || dist2(x[1], y[1], lj.x0, lj.y0) > k_near_corner2 ||
        dist2(x[2], y[2], lj.x1, lj.y1) > k_near_corner2 || dist2(x[2], y[2], lk.x0, lk.y0) > k_near_corner2 ||
        dist2(x[3], y[3], lk.x1, lk.y1) > k_near_corner2 || dist2(x[3], y[3], ll.x0, ll.y0) > k_near_corner2)
        return false;
    return finish(ctx, x, y, polarity, 4);
}

bool quad_complete_border(const QuadContext &ctx, int i, int j, int k, int polarity)
{
    const line_s &li = ctx.lines[i], &lj = ctx.lines[j], &lk = ctx.lines[k];
    if (!meets_one_border(ctx, li, lj, lk))
        return false;
    float p1x, p1y, p2x, p2y;
    if (!quad_meet(li, lj, &p1x, &p1y) || !quad_meet(lj, lk, &p2x, &p2y))
        return false;
    const float ux = float(li.x0) - p1x, uy = float(li.y0) - p1y;
    const float wx = p2x - p1x, wy = p2y - p1y;
    const float vx = float(lk.x1) - p2x, vy = float(lk.y1) - p2y;
    const float u2 = ux * ux + uy * uy, w2 = wx * wx + wy * wy, v2 = vx * vx + vy * vy;
    const float uv = ux * vx + uy * vy;
    if (!(uv * uv > 0.75f * u2 * v2) || !(u2 > 0.444f * w2 || v2 > 0.444f * w2))
        return false;
    const float u = std::sqrt(u2), v = std::sqrt(v2);
    const float longest = std::max({u, std::sqrt(w2), v});
    float x[4], y[4];
    closestpointonline_float(p1x + longest * ux / u, p1y + longest * uy / u, float(li.a), float(li.b), float(li.c),
                             &x[0], &y[0]);
    x[1] = p1x, y[1] = p1y;
    x[2] = p2x, y[2] = p2y;
    closestpointonline_float(p2x + longest * vx / v, p2y + longest * vy / v, float(lk.a), float(lk.b), float(lk.c),
                             &x[3], &y[3]);
    return finish(ctx, x, y, polarity, 3);
}

} // namespace nmspce_ptg5
