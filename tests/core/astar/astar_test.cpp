// The grid search: default costs, the order in which equal totals are
// expanded (it decides the shape of every path), client costs, and failure
// when the budget runs out.
#include "core/astar/astar.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "core/kernel/base/sysmem.h"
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

}  // namespace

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
