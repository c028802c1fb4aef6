// The cached drawing path of a patch cord and what is asked of its shape:
// the path from end to end through the midpoints with rounded corners, the
// bounds around it, and hit tests per segment in 32-bit floats. Paths are
// built on one drawing context shared by all cords, made on first use and
// kept for the life of the process.
#include "jpatcherlib/patcher/cords/jpatchline_geometry.h"

#include <cmath>
#include <memory>
#include <utility>

#include "jpatcherlib/graphics/jgraphics_context.h"
#include "jpatcherlib/graphics/jgraphics_path.h"
#include "jpatcherlib/patcher/jpatcher_internal.h"

namespace {

constexpr double k_corner_radius = 3;

// The context every cord builds its path on (main thread only).
t_jgraphics *shared_context()
{
    static t_jgraphics *const g = jgraphics_create(nullptr);
    return g;
}

// Lines fall on pixel centres.
double centred(double v)
{
    return std::trunc(v) + 0.5;
}

// Builds the cord's legs as the current path of g.
void trace(t_jpatchline *l, t_jgraphics *g)
{
    double x = 0, y = 0;
    if (jpatchline_getstartpoint(l, &x, &y) != ERR_NONE)
        return;
    jgraphics_move_to(g, centred(x), centred(y));
    long n = jpatchline_get_nummidpoints(l);
    for (long i = 0; i < n; i++)
        jgraphics_line_to(g, centred(l->pl_midpoints->m_points[i].x), centred(l->pl_midpoints->m_points[i].y));
    if (l->pl_box2 && jpatchline_getendpoint(l, &x, &y) == ERR_NONE)
        jgraphics_line_to(g, centred(x), centred(y));
}

bool inside(float v)
{
    return v >= 0.0f && v <= 1.0f;
}

} // namespace

void jpatchline_droppath(t_jpatchline *l)
{
    if (!l || !l->pl_path)
        return;
    std::unique_ptr<t_cordpath> cached(std::exchange(l->pl_path, nullptr));
    jgraphics_path_destroy(cached->c_path);
}

void jpatchline_updatepath(t_jpatchline *l)
{
    t_jgraphics *g = shared_context();
    if (!l || !g)
        return;
    jgraphics_new_path(g);
    trace(l, g);
    jpatchline_droppath(l);
    jgraphics_path_roundcorners(g, k_corner_radius);
    double left = 0, top = 0, right = 0, bottom = 0;
    jgraphics_fill_extents(g, &left, &top, &right, &bottom);
    const double m = jpatchline_paintmargin(l);
    t_jpath *path = jgraphics_copy_path(g);
    if (!path)
        return;
    auto cached = std::make_unique<t_cordpath>(t_cordpath{path, {left - m, top - m, right - left + 2 * m, bottom - top + 2 * m}});
    l->pl_path = cached.release();   // the cord's until jpatchline_droppath
}

void jpatchline_getbounds(t_jpatchline *l, t_rect *r)
{
    if (!l || !r)
        return;
    if (!l->pl_path)
        jpatchline_updatepath(l);
    *r = l->pl_path ? l->pl_path->c_bounds : t_rect{0, 0, 0, 0};
}

long juce_lineIntersection(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4)
{
    if (x2 == x3 && y2 == y3)
        return 1;
    const float dx1 = x2 - x1, dy1 = y2 - y1, dx2 = x4 - x3, dy2 = y4 - y3;
    const float divisor = dx1 * dy2 - dx2 * dy1;
    if (divisor != 0) {
        const float along1 = ((y1 - y3) * dx2 - (x1 - x3) * dy2) / divisor;
        const float along2 = ((y1 - y3) * dx1 - (x1 - x3) * dy1) / divisor;
        return inside(along1) && inside(along2) ? 1 : 0;
    }
    // Parallel: only a level or plumb pair can still touch end to end.
    if ((dx1 == 0 && dy1 == 0) || (dx2 == 0 && dy2 == 0))
        return 0;
    if (dy1 == 0 && dy2 != 0)
        return inside((y1 - y3) / dy2) ? 1 : 0;
    if (dy2 == 0 && dy1 != 0)
        return inside((y3 - y1) / dy1) ? 1 : 0;
    if (dx1 == 0 && dx2 != 0)
        return inside((x1 - x3) / dx2) ? 1 : 0;
    if (dx2 == 0 && dx1 != 0)
        return inside((x3 - x1) / dx1) ? 1 : 0;
    return 0;
}

long jpatchline_lineintersectsrect(const t_pt *a, const t_pt *b, const t_rect *r)
{
    if (!a || !b || !r)
        return 0;
    const double left = r->x, top = r->y, right = r->x + r->width, bottom = r->y + r->height;
    if ((a->x < left && b->x < left) || (a->y < top && b->y < top) || (a->x > right && b->x > right) ||
        (a->y > bottom && b->y > bottom))
        return 0;
    const double edges[4][4] = {
        {left, top, left, bottom},     // left
        {left, top, right, top},       // top
        {left, bottom, right, bottom}, // bottom
        {right, top, right, bottom},   // right
    };
    for (const auto &e : edges)
        if (juce_lineIntersection((float)a->x, (float)a->y, (float)b->x, (float)b->y, (float)e[0], (float)e[1],
                                  (float)e[2], (float)e[3]))
            return 1;
    return 0;
}

long jpatchline_hittest(t_jpatchline *l, const t_rect *r)
{
    if (!l || !r)
        return -1;
    const long n = jpatchline_get_nummidpoints(l);
    const t_pt *p = n ? l->pl_midpoints->m_points : nullptr;
    t_pt start{0, 0};
    jpatchline_getstartpoint(l, &start.x, &start.y);
    if (n > 0 && jpatchline_lineintersectsrect(&start, &p[0], r))
        return 0;
    for (long k = 1; k < n; k++)
        if (jpatchline_lineintersectsrect(&p[k - 1], &p[k], r))
            return k;
    if (l->pl_box2) {
        t_pt end{0, 0};
        jpatchline_getendpoint(l, &end.x, &end.y);
        if (jpatchline_lineintersectsrect(n ? &p[n - 1] : &start, &end, r))
            return n;
    }
    return -1;
}
