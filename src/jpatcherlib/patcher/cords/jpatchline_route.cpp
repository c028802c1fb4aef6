// Cord routing: the grid search between the ends of a cord over cells of 3
// pixels, whose steps cost more on and near boxes and at turns, and the
// simple right-angled line-up that routing falls back on. The route's
// corners become the cord's midpoints through its "midpoints" attribute.
#include "jpatcherlib/patcher/cords/jpatchline_route.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "jpatcherlib/patcher/box/jbox_io.h"
#include "jpatcherlib/patcher/jpatcher_internal.h"
#include "jpatcherlib/patcher/jpatcher_syms.h"
#include "jpatcherlib/patcher/access/jpatcher_traverse.h"
#include "jpatcherlib/patcher/cords/jpatchline_geometry.h"
#include "jpatcherlib/patcher/cords/jpatchline_route_internal.h"
#include "jpatcherlib/patcher/cords/jpatchline_route_runtime.h"

namespace {

constexpr long k_cell = 3;          // pixels per grid cell
constexpr long k_grow = 10;         // the near zone around a box
constexpr long k_default_budget = 1500;

long s_budget = k_default_budget;

struct IRect {
    long x, y, w, h;
};

// While "route" runs: the obstacle boxes and the same grown by k_grow, and
// the step factor of every cell near them laid out as a grid (so that a
// step does not test every box), unless that grid would be too large.
struct RouteData {
    std::vector<IRect> boxes;
    std::vector<IRect> grown;
    long left = 0, top = 0, columns = 0, rows = 0;   // the grid, in cells
    std::vector<uint8_t> factor;                     // 1, 2 near a box, 50 on one
};

constexpr long k_max_grid_cells = 16 * 1024 * 1024;

bool overlaps(const IRect &r, long x, long y, long w, long h)
{
    return x < r.x + r.w && r.x < x + w && y < r.y + r.h && r.y < y + h;
}

long floor_div(long a, long b)
{
    return a / b - (a % b != 0 && (a < 0) != (b < 0));
}

// Raises the factor of every grid cell that the rectangle overlaps.
void paint(RouteData &d, const IRect &r, uint8_t factor)
{
    long x0 = std::max(floor_div(r.x - k_cell, k_cell) + 1, d.left);
    long x1 = std::min(floor_div(r.x + r.w - 1, k_cell), d.left + d.columns - 1);
    long y0 = std::max(floor_div(r.y - k_cell, k_cell) + 1, d.top);
    long y1 = std::min(floor_div(r.y + r.h - 1, k_cell), d.top + d.rows - 1);
    for (long y = y0; y <= y1; y++)
        for (long x = x0; x <= x1; x++) {
            uint8_t &f = d.factor[(size_t)((y - d.top) * d.columns + (x - d.left))];
            f = std::max(f, factor);
        }
}

void lay_grid(RouteData &d)
{
    if (d.grown.empty())
        return;
    long minx = d.grown[0].x, miny = d.grown[0].y, maxx = minx, maxy = miny;
    std::vector<IRect> all = d.grown;
    all.insert(all.end(), d.boxes.begin(), d.boxes.end());
    for (const IRect &r : all) {
        minx = std::min(minx, r.x);
        miny = std::min(miny, r.y);
        maxx = std::max(maxx, r.x + std::max(r.w, 0L));
        maxy = std::max(maxy, r.y + std::max(r.h, 0L));
    }
    d.left = floor_div(minx, k_cell) - 1;
    d.top = floor_div(miny, k_cell) - 1;
    d.columns = floor_div(maxx, k_cell) + 2 - d.left;
    d.rows = floor_div(maxy, k_cell) + 2 - d.top;
    if (d.columns <= 0 || d.rows <= 0 || d.columns > k_max_grid_cells / std::max(d.rows, 1L)) {
        d.columns = d.rows = 0;
        return;
    }
    d.factor.assign((size_t)(d.columns * d.rows), 1);
    for (const IRect &r : d.grown)
        paint(d, r, 2);
    for (const IRect &r : d.boxes)
        paint(d, r, 50);
}

// The step factor of the cell at (x, y): 50 on a box, 2 near one, else 1.
long cell_factor(const RouteData &d, long x, long y)
{
    if (!d.factor.empty()) {
        if (x < d.left || y < d.top || x >= d.left + d.columns || y >= d.top + d.rows)
            return 1;
        return d.factor[(size_t)((y - d.top) * d.columns + (x - d.left))];
    }
    long cx = k_cell * x, cy = k_cell * y;
    auto hit = [&](const std::vector<IRect> &rects) {
        return std::any_of(rects.begin(), rects.end(),
                           [&](const IRect &r) { return overlaps(r, cx, cy, k_cell, k_cell); });
    };
    return hit(d.boxes) ? 50 : hit(d.grown) ? 2 : 1;
}

bool contains(const t_rect &outer, const t_rect &inner)
{
    return outer.x <= inner.x && outer.x + outer.width >= inner.x + inner.width && outer.y <= inner.y &&
           outer.y + outer.height >= inner.y + inner.height;
}

IRect integer_rect(const t_rect &r)
{
    return {(long)r.x, (long)r.y, (long)r.width, (long)r.height};
}

// The boxes of the patcher that the route keeps clear of: all but those
// that enclose an end box (a panel behind it).
RouteData *route_init(t_jpatchline *l)
{
    auto *data = new RouteData();
    t_rect src = l->pl_box1 ? l->pl_box1->b_patching_rect : t_rect{};
    t_rect dst = l->pl_box2 ? l->pl_box2->b_patching_rect : t_rect{};
    for (t_jbox *b : jpatcher_boxvector(l->pl_patcher)) {
        const t_rect &r = b->b_patching_rect;
        if ((l->pl_box1 && b != l->pl_box1 && contains(r, src)) || (l->pl_box2 && b != l->pl_box2 && contains(r, dst)))
            continue;
        IRect ir = integer_rect(r);
        data->boxes.push_back(ir);
        data->grown.push_back({ir.x - k_grow, ir.y - k_grow, ir.w + 2 * k_grow, ir.h + 2 * k_grow});
    }
    lay_grid(*data);
    return data;
}

void route_free(t_jpatchline *l)
{
    delete (RouteData *)l->pl_routedata;
    l->pl_routedata = nullptr;
}

long set_midpoints(t_jpatchline *l, const std::vector<t_pt> &points)
{
    std::vector<t_atom> av(points.size() * 2);
    for (size_t i = 0; i < points.size(); i++) {
        atom_setfloat(&av[2 * i], points[i].x);
        atom_setfloat(&av[2 * i + 1], points[i].y);
    }
    object_attr_setvalueof((t_object *)l, ps_midpoints, (long)av.size(), av.data());
    return 0;
}

// The search's path as the points where it turns, each cell's corner in
// pixels.
std::vector<t_pt> turning_points(const int32_t *xy, long n)
{
    std::vector<t_pt> points;
    auto at = [&](long i) { return t_pt{(double)(k_cell * xy[2 * i]), (double)(k_cell * xy[2 * i + 1])}; };
    points.push_back(at(0));
    for (long i = 1; i + 1 < n; i++) {
        bool same = xy[2 * i] - xy[2 * i - 2] == xy[2 * i + 2] - xy[2 * i] &&
                    xy[2 * i + 1] - xy[2 * i - 1] == xy[2 * i + 3] - xy[2 * i + 1];
        if (!same)
            points.push_back(at(i));
    }
    points.push_back(at(n - 1));
    return points;
}

// Leaves the first leg from the outlet and the last into the inlet vertical.
void tidy_ends(std::vector<t_pt> &points, double sx, double ex)
{
    if (points.size() == 2) {
        points[1].y = points[0].y;
    } else if (points.size() > 2) {
        if (points[points.size() - 1].x == points[points.size() - 2].x)
            points.pop_back();
        if (points.size() > 1 && points[0].x == points[1].x)
            points.erase(points.begin());
    }
    points.front().x = sx;
    points.back().x = ex;
}

t_err msg_lineup(t_jpatchline *l, t_symbol *, long, t_atom *, t_atom *rv)
{
    atom_setlong(rv, jpatchline_lineup(l));
    return ERR_NONE;
}

t_err msg_route(t_jpatchline *l, t_symbol *, long, t_atom *, t_atom *rv)
{
    atom_setlong(rv, jpatchline_route(l));
    return ERR_NONE;
}

}  // namespace

long jpatchline_route_setbudget(long ms)
{
    long old = s_budget;
    s_budget = ms;
    return old;
}

long jpatchline_lineup(t_jpatchline *l)
{
    if (!l)
        return -1;
    double sx, sy, ex, ey;
    jpatchline_getstartpoint(l, &sx, &sy);
    jpatchline_getendpoint(l, &ex, &ey);
    if (sy < ey) {
        double m = (sy + ey) / 2;
        return set_midpoints(l, {{sx, m}, {ex, m}});
    }
    double mx = (sx + ex) / 2;
    return set_midpoints(l, {{sx, sy + 10}, {mx, sy + 10}, {mx, ey - 10}, {ex, ey - 10}});
}

long jpatchline_movementcost(t_jpatchline *l, t_astar *a, t_astarnode *n, long x, long y, long direction)
{
    long cost = astar_movementcost(a, n, x, y, direction);
    if (direction != n->n_direction)
        cost *= 2;
    long cx = k_cell * x, cy = k_cell * y;
    if (cx < 0 || cy < 0)
        return cost * 10;
    auto *data = l ? (RouteData *)l->pl_routedata : nullptr;
    return data ? cost * cell_factor(*data, x, y) : cost;
}

long jpatchline_route(t_jpatchline *l)
{
    if (!l)
        return -1;
    double sx, sy, ex, ey;
    jpatchline_getstartpoint(l, &sx, &sy);
    jpatchline_getendpoint(l, &ex, &ey);
    long startx = (long)sx / k_cell, starty = (long)sy / k_cell + 1;
    long goalx = (long)ex / k_cell, goaly = (long)ey / k_cell - 1;
    route_free(l);
    l->pl_routedata = route_init(l);
    t_astar *a = astar_new((t_object *)l, s_budget);
    if (a)
        a->a_orthogonal = 1;
    if (!a || astar_process(a, startx, starty, goalx, goaly) != 0) {
        jpatchline_lineup(l);
        route_free(l);
        astar_free(a);
        return -1;
    }
    long n = 0;
    int32_t *xy = nullptr;
    astar_getpath(a, &n, &xy);
    std::vector<t_pt> points;
    if (n == 1)
        points = {{(double)(k_cell * xy[0]), (double)(k_cell * xy[1])}, {(double)(k_cell * xy[0]), (double)(k_cell * xy[1])}};
    else if (n > 1)
        points = turning_points(xy, n);
    sysmem_freeptr(xy);
    route_free(l);
    astar_free(a);
    if (points.empty()) {
        jpatchline_lineup(l);
        return -1;
    }
    tidy_ends(points, sx, ex);
    return set_midpoints(l, points);
}

void jpatchline_route_addmessages(t_class *c)
{
    class_addmethod(c, (method)msg_lineup, "lineup", ATOMTYPE_GIMMEBACK, 0);
    class_addmethod(c, (method)msg_route, "route", ATOMTYPE_GIMMEBACK, 0);
    class_addmethod(c, (method)jpatchline_movementcost, "movementcost", ATOMTYPE_CANT, 0);
}
