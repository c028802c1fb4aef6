// The grid search: default costs, the order in which equal totals are
// expanded (it decides the shape of every path), client costs, and failure
// when the budget runs out.
#include "core/astar/astar.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "core/kernel/memory/sysmem.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"

namespace {

using Path = std::vector<std::pair<int, int>>;

struct SearchFree {
    void operator()(t_astar *a) const { astar_free(a); }
};
using Search = std::unique_ptr<t_astar, SearchFree>;

Path path_of(t_astar *a)
{
    long n = 0;
    int32_t *xy = nullptr;
    astar_getpath(a, &n, &xy);
    Path out;
    for (long i = 0; i < n; i++)
        out.push_back({xy[2 * i], xy[2 * i + 1]});
    sysmem_freeptr(xy);
    return out;
}

// A client whose cells with x == 1 and y < 5 cost a thousand times more.
struct WallClient {
    t_object ob;
};

long wall_movementcost(WallClient *, t_astar *a, t_astarnode *n, long x, long y, long direction)
{
    long cost = astar_movementcost(a, n, x, y, direction);
    return x == 1 && y < 5 ? cost * 1000 : cost;
}

t_object *new_wall_client()
{
    static t_class *c = [] {
        t_class *made = class_new("zuntestwall", nullptr, nullptr, sizeof(WallClient), nullptr, 0);
        class_addmethod(made, (method)wall_movementcost, "movementcost", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), made);
        return made;
    }();
    return (t_object *)object_alloc(c);
}

// A client whose cells cost a pseudo-random factor, some of them huge, so
// that totals far apart and many equal totals meet in one search.
struct ScatterClient {
    t_object ob;
};

long scatter_factor(long x, long y)
{
    uint32_t h = (uint32_t)(x * 73856093) ^ (uint32_t)(y * 19349663);
    h ^= h >> 13;
    h *= 0x5bd1e995;
    h ^= h >> 15;
    return h % 50 == 0 ? 200000 : h % 7 == 0 ? 3 : 1;
}

long scatter_movementcost(ScatterClient *, t_astar *a, t_astarnode *n, long x, long y, long direction)
{
    long cost = astar_movementcost(a, n, x, y, direction);
    if (direction != n->n_direction)
        cost *= 2;
    return cost * scatter_factor(x, y);
}

t_object *new_scatter_client()
{
    static t_class *c = [] {
        t_class *made = class_new("zuntestscatter", nullptr, nullptr, sizeof(ScatterClient), nullptr, 0);
        class_addmethod(made, (method)scatter_movementcost, "movementcost", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), made);
        return made;
    }();
    return (t_object *)object_alloc(c);
}

// The search written out plainly: a list kept sorted by inserting each node
// before the first one whose total is not smaller, linear look-ups.
Path reference_search(long sx, long sy, long gx, long gy, bool orthogonal)
{
    struct Node {
        long x, y, g, f, dir;
        int parent;
    };
    std::vector<Node> nodes;
    std::vector<int> open;    // indexes into nodes, in pop order
    std::vector<int> closed;
    auto find = [&](const std::vector<int> &set, long x, long y) {
        for (size_t i = 0; i < set.size(); i++)
            if (nodes[(size_t)set[i]].x == x && nodes[(size_t)set[i]].y == y)
                return (int)i;
        return -1;
    };
    auto insert = [&](int n) {
        size_t at = 0;
        while (at < open.size() && nodes[(size_t)open[at]].f < nodes[(size_t)n].f)
            at++;
        open.insert(open.begin() + (long)at, n);
    };
    auto h = [&](long x, long y) { return 10 * (std::labs(x - gx) + std::labs(y - gy)); };
    nodes.push_back({sx, sy, 0, h(sx, sy), 0, -1});
    insert(0);
    while (!open.empty()) {
        int cur = open.front();
        open.erase(open.begin());
        closed.push_back(cur);
        Node c = nodes[(size_t)cur];
        if (c.x == gx && c.y == gy) {
            Path p;
            for (int i = cur; i >= 0; i = nodes[(size_t)i].parent)
                p.insert(p.begin(), {(int)nodes[(size_t)i].x, (int)nodes[(size_t)i].y});
            return p;
        }
        for (long d = orthogonal ? 1 : 0; d < 8; d += orthogonal ? 2 : 1) {
            long x, y;
            astarnode_neighborcoords(c.x, c.y, d, &x, &y);
            if (find(closed, x, y) >= 0)
                continue;
            t_astarnode cn{};
            cn.n_x = (int32_t)c.x;
            cn.n_y = (int32_t)c.y;
            cn.n_direction = (int32_t)c.dir;
            long g = x == gx && y == gy ? c.g : c.g + scatter_movementcost(nullptr, nullptr, &cn, x, y, d);
            int at = find(open, x, y);
            if (at >= 0) {
                if (g >= nodes[(size_t)open[(size_t)at]].g)
                    continue;
                open.erase(open.begin() + at);
            }
            nodes.push_back({x, y, g, g + h(x, y), d, cur});
            insert((int)nodes.size() - 1);
        }
    }
    return {};
}

}  // namespace

TEST(Astar, PopsInTheOrderOfAListSortedByInsertion)
{
    // Equal totals, totals thousands of steps apart and reopened nodes, in
    // both kinds of search: every path is the plain search's.
    t_object *client = new_scatter_client();
    struct Case { long sx, sy, gx, gy; bool orthogonal; } cases[] = {
        {0, 0, 22, 9, true}, {3, -4, -19, 6, true}, {0, 0, 14, 11, false}, {-5, 2, 12, -9, false}};
    for (const Case &c : cases) {
        Search a(astar_new(client, 1500));
        a->a_orthogonal = c.orthogonal;
        ASSERT_EQ(astar_process(a.get(), c.sx, c.sy, c.gx, c.gy), 0);
        EXPECT_EQ(path_of(a.get()), reference_search(c.sx, c.sy, c.gx, c.gy, c.orthogonal))
            << c.sx << "," << c.sy << " to " << c.gx << "," << c.gy;
    }
    object_free(client);
}

TEST(Astar, DefaultCostsAndNeighbours)
{
    t_astarnode n{};
    n.n_x = 4;
    n.n_y = 4;
    EXPECT_EQ(astar_movementcost(nullptr, &n, 5, 4, 3), 10);
    EXPECT_EQ(astar_movementcost(nullptr, &n, 5, 5, 4), 14);
    Search a(astar_new(nullptr, 1500));
    ASSERT_TRUE(a);
    ASSERT_EQ(astar_process(a.get(), 0, 0, 3, -2), 0);
    EXPECT_EQ(astar_heuristiccost(a.get(), 0, 0), 50);
    struct Case { long dir, x, y; } cases[] = {{0, -1, -1}, {1, 0, -1}, {2, 1, -1}, {3, 1, 0},
                                             {4, 1, 1},   {5, 0, 1},   {6, -1, 1}, {7, -1, 0}};
    for (const Case &c : cases) {
        long x, y;
        astarnode_neighborcoords(10, 20, c.dir, &x, &y);
        EXPECT_EQ(x, 10 + c.x) << c.dir;
        EXPECT_EQ(y, 20 + c.y) << c.dir;
    }
    EXPECT_EQ(astar_getnodeid(3, 2), (2 << 16) | 3);
    EXPECT_EQ(astar_getnodeid(-1, 0), 0xFFFF);
}

TEST(Astar, EqualTotalsExpandTheNewestFirst)
{
    // Orthogonal steps: "down" is inserted after "right" with the same total,
    // so the path goes down first and turns right at the bottom.
    Search a(astar_new(nullptr, 1500));
    a->a_orthogonal = 1;
    ASSERT_EQ(astar_process(a.get(), 0, 0, 2, 2), 0);
    EXPECT_EQ(path_of(a.get()), (Path{{0, 0}, {0, 1}, {0, 2}, {1, 2}, {2, 2}}));
    // All eight directions: a straight diagonal.
    Search b(astar_new(nullptr, 1500));
    ASSERT_EQ(astar_process(b.get(), 0, 0, 3, 3), 0);
    EXPECT_EQ(path_of(b.get()), (Path{{0, 0}, {1, 1}, {2, 2}, {3, 3}}));
}

TEST(Astar, StartAtTheGoalIsAOneNodePath)
{
    Search a(astar_new(nullptr, 1500));
    ASSERT_EQ(astar_process(a.get(), 7, -3, 7, -3), 0);
    EXPECT_EQ(path_of(a.get()), (Path{{7, -3}}));
}

TEST(Astar, ClientStepCostSteersAroundAWall)
{
    t_object *client = new_wall_client();
    Search a(astar_new(client, 1500));
    a->a_orthogonal = 1;
    ASSERT_EQ(astar_process(a.get(), 0, 0, 2, 0), 0);
    Path p = path_of(a.get());
    ASSERT_GE(p.size(), 2u);
    EXPECT_EQ(p.front(), std::make_pair(0, 0));
    EXPECT_EQ(p.back(), std::make_pair(2, 0));
    for (const auto &[x, y] : p)
        EXPECT_FALSE(x == 1 && y < 5) << x << "," << y;
    object_free(client);
}

TEST(Astar, SpentBudgetFailsWithoutAPath)
{
    Search a(astar_new(nullptr, -1));
    EXPECT_EQ(astar_process(a.get(), 0, 0, 5, 5), -1);
    EXPECT_TRUE(path_of(a.get()).empty());
    // The same search object runs again with time to spare.
    a->a_timebudget = 1500;
    EXPECT_EQ(astar_process(a.get(), 0, 0, 5, 5), 0);
    EXPECT_EQ(path_of(a.get()).size(), 6u);
}
