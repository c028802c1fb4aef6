// Cord routing and line-up: the midpoints a route leaves for cords whose
// inlet lies below, beside or straight below the outlet; the right-angled
// line-up; the step costs; which boxes are obstacles; and the fall-back on
// the line-up when the search runs out of time.
#include "jpatcherlib/patcher/cords/jpatchline_route.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/objects/mess.h"
#include "jpatcherlib/patcher/jpatcher_names.h"
#include "jpatcherlib/patcher/cords/jpatchline_route_runtime.h"
#include "patcher_fixtures.h"

namespace {

using Points = std::vector<std::pair<double, double>>;

Points midpoints(t_jpatchline *l)
{
    std::vector<t_pt> pts((size_t)jpatchline_get_nummidpoints(l));
    jpatchline_get_midpoints(l, pts.data(), (long)pts.size());
    Points out;
    for (const t_pt &p : pts)
        out.push_back({p.x, p.y});
    return out;
}

// A patcher with the source box "A" (one outlet) at (ax, ay) and the
// destination box "B" (one inlet) at (bx, by), both 100 × 22, joined by a
// cord, and the extra boxes given. The cord's ends are (ax + 9.5, ay + 21)
// and (bx + 9.5, by).
struct Cord {
    Patcher patcher;
    t_jpatchline *line;

    Cord(double ax, double ay, double bx, double by, const std::vector<std::string> &extra = {})
        : patcher(patcher_json(boxes(ax, ay, bx, by, extra), {cord_json("A", 0, "B", 0)})),
          line(jpatcher_getfirstline(patcher))
    {
    }

    static std::vector<std::string> boxes(double ax, double ay, double bx, double by,
                                          const std::vector<std::string> &extra)
    {
        std::vector<std::string> out = {testbox_json("A", ax, ay), testbox_json("B", bx, by)};
        out.insert(out.end(), extra.begin(), extra.end());
        return out;
    }
};

std::string panel_json(const char *id, double x, double y, double w, double h)
{
    return std::string(R"({"box": {"zunclass": "zuntestbox", "id": ")") + id + R"(", "patching_rect": [)" +
           std::to_string(x) + ", " + std::to_string(y) + ", " + std::to_string(w) + ", " + std::to_string(h) +
           R"(], "numinlets": 0, "numoutlets": 0}})";
}

// Whether the leg from a to b (horizontal or vertical) runs through the rectangle.
bool leg_crosses(std::pair<double, double> a, std::pair<double, double> b, double x, double y, double w, double h)
{
    double left = std::min(a.first, b.first), right = std::max(a.first, b.first);
    double top = std::min(a.second, b.second), bottom = std::max(a.second, b.second);
    return left < x + w && right > x && top < y + h && bottom > y;
}

class BudgetScope {
public:
    explicit BudgetScope(long ms) : m_old(jpatchline_route_setbudget(ms)) {}
    ~BudgetScope() { jpatchline_route_setbudget(m_old); }

private:
    long m_old;
};

}  // namespace

TEST(JpatchlineRoute, InletWellBelowLeavesAndEntersVertically)
{
    Cord c(100, 100, 300, 300);
    ASSERT_NE(c.line, nullptr);
    t_atom rv;
    ASSERT_EQ(object_method_typed(c.line, gensym("route"), 0, nullptr, &rv), ERR_NONE);
    EXPECT_EQ(atom_getlong(&rv), 0);
    Points m = midpoints(c.line);
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0].first, 109.5);
    EXPECT_EQ(m[1].first, 309.5);
    EXPECT_EQ(m[0].second, m[1].second);
    EXPECT_GT(m[0].second, 121);
    EXPECT_LT(m[0].second, 300);
    EXPECT_EQ((long)m[0].second % 3, 0);   // on the grid
}

TEST(JpatchlineRoute, InletStraightBelowStaysStraight)
{
    Cord c(100, 100, 100, 300);
    EXPECT_EQ(jpatchline_route(c.line), 0);
    // One row below the outlet's row 121: cell row 41, y 123.
    EXPECT_EQ(midpoints(c.line), (Points{{109.5, 123}, {109.5, 123}}));
}

TEST(JpatchlineRoute, RouteKeepsClearOfABoxBetweenTheEnds)
{
    Cord c(100, 100, 100, 400, {panel_json("C", 50, 250, 200, 22)});
    EXPECT_EQ(jpatchline_route(c.line), 0);
    Points m = midpoints(c.line);
    ASSERT_GE(m.size(), 2u);
    Points all = {{109.5, 121}};
    all.insert(all.end(), m.begin(), m.end());
    all.push_back({109.5, 400});
    for (size_t i = 0; i + 1 < all.size(); i++)
        EXPECT_FALSE(leg_crosses(all[i], all[i + 1], 50, 250, 200, 22)) << "leg " << i;
}

TEST(JpatchlineRoute, APanelEnclosingTheSourceIsNoObstacle)
{
    // Enclosing "A": the route runs through it as through empty space.
    Cord open(100, 100, 400, 300, {panel_json("P", 50, 50, 300, 300)});
    Cord empty(100, 100, 400, 300);
    jpatchline_route(open.line);
    jpatchline_route(empty.line);
    EXPECT_EQ(midpoints(open.line), midpoints(empty.line));
    // Only overlapping "A": an obstacle that the route leaves at once.
    Cord blocked(100, 100, 400, 300, {panel_json("P", 105, 50, 300, 300)});
    jpatchline_route(blocked.line);
    EXPECT_NE(midpoints(blocked.line), midpoints(empty.line));
}

TEST(JpatchlineRoute, LineupTurnsAtRightAngles)
{
    Cord above(100, 300, 300, 100);   // ends (109.5, 321) and (309.5, 100)
    t_atom rv;
    ASSERT_EQ(object_method_typed(above.line, gensym("lineup"), 0, nullptr, &rv), ERR_NONE);
    EXPECT_EQ(atom_getlong(&rv), 0);
    EXPECT_EQ(midpoints(above.line), (Points{{109.5, 331}, {209.5, 331}, {209.5, 90}, {309.5, 90}}));
    Cord below(100, 100, 300, 301);   // ends (109.5, 121) and (309.5, 301)
    EXPECT_EQ(jpatchline_lineup(below.line), 0);
    EXPECT_EQ(midpoints(below.line), (Points{{109.5, 211}, {309.5, 211}}));
}

TEST(JpatchlineRoute, StepCostsDoubleAtTurnsAndGrowLeftOrAboveTheCanvas)
{
    Cord c(100, 100, 300, 300);
    struct Case {
        long nx, ny, ndir, x, y, dir, cost;
    } cases[] = {
        {5, 5, 3, 6, 5, 3, 10},      // straight on
        {5, 5, 3, 5, 6, 5, 20},      // a turn
        {5, 5, 0, 5, 6, 5, 20},      // the first step from the start
        {0, 5, 7, -1, 5, 7, 100},    // into a cell left of the canvas
        {0, 0, 1, 0, -1, 1, 100},    // above it
        {0, 0, 3, 0, -1, 1, 200},    // above it, turning
    };
    for (const Case &k : cases) {
        t_astarnode n{};
        n.n_x = (int32_t)k.nx;
        n.n_y = (int32_t)k.ny;
        n.n_direction = (int32_t)k.ndir;
        EXPECT_EQ(jpatchline_movementcost(c.line, nullptr, &n, k.x, k.y, k.dir), k.cost)
            << k.x << "," << k.y << " dir " << k.dir;
    }
}

TEST(JpatchlineRoute, RouteOutOfTimeLinesTheCordUp)
{
    Cord c(100, 100, 300, 300);
    BudgetScope shortened(-1);
    t_atom rv;
    ASSERT_EQ(object_method_typed(c.line, gensym("route"), 0, nullptr, &rv), ERR_NONE);
    EXPECT_EQ(atom_getlong(&rv), -1);
    EXPECT_EQ(midpoints(c.line), (Points{{109.5, 210.5}, {309.5, 210.5}}));
}
