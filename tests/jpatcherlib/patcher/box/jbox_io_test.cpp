// Box ports: how many a box shows and in which order, where each lies on
// the box's edges, the connection checks, and cords unplugged and plugged in
// again around a change of a box's object.
#include <gtest/gtest.h>

#include <cmath>

#include "patcher_fixtures.h"

#include "jpatcherlib/patcher/box/jbox_rect.h"
#include "jpatcherlib/patcher/jpatcher_internal.h"
#include "jpatcherlib/patcher/jpatcher_names.h"
#include "jpatcherlib/patcher/jpatcher_syms.h"
#include "jpatcherlib/patcher/cords/jpatchline.h"

namespace {

t_jbox *box(t_jpatcher *p, const char *id)
{
    return jpatcher_getboxfromid(p, gensym(id));
}

} // namespace

TEST(BoxPorts, PortsAreSpreadAlongTheEdges)
{
    struct Case {
        double width;
        int inlets;
        long index;
        double x, w;
    };
    const Case cases[] = {
        {100, 1, 0, 5, 9},    // centred on the inset
        {100, 2, 0, 5, 9},    {100, 2, 1, 86, 9},   // the last centred on W - x0
        {12, 1, 0, 6, 6},     // too narrow for the inset: against the right edge
        {5, 1, 0, 0.5, 4},    // narrower still: centred, at most 6 wide
        {30, 8, 0, 0, 4},     // many on a narrow box: 4 wide, spread from x0 = 1, never left of 0
        {30, 8, 7, 27, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " wide, inlet " + std::to_string(c.index) + " of " +
                     std::to_string(c.inlets));
        Patcher p(patcher_json({testbox_json("a", 0, 0, c.inlets, 1, R"(, "patching_rect": [0, 0, )" +
                                                                      std::to_string(c.width) + ", 40]")}));
        t_jbox *a = box(p, "a");
        // The minimum size keeps boxes at least 10 wide; narrower ones are set directly.
        a->b_patching_rect.width = c.width;
        t_rect r{};
        ASSERT_EQ(jbox_ioplacement(a, nullptr, c.index, &r, nullptr, 0), ERR_NONE);
        EXPECT_NEAR(r.x, c.x, 1e-9);
        EXPECT_NEAR(r.width, c.w, 1e-9);
        EXPECT_EQ(r.y, 0);
        EXPECT_EQ(r.height, 3);
    }
    Patcher p(patcher_json({testbox_json("a", 0, 0, 1, 1)}));
    t_rect r{};
    ASSERT_EQ(jbox_ioplacement(box(p, "a"), nullptr, 0, &r, nullptr, 1), ERR_NONE);
    EXPECT_EQ(r.y, 22 - 3);   // along the bottom edge
    EXPECT_EQ(jbox_ioplacement(box(p, "a"), nullptr, 1, &r, nullptr, 1), -1);
}

TEST(BoxPorts, TheHeldObjectIsInletZeroAndTheListFollows)
{
    Patcher p(patcher_json({testbox_json("a", 0, 0, 3, 2)}));
    t_jbox *a = box(p, "a");
    EXPECT_EQ(jbox_numinlets(a), 3);
    EXPECT_EQ(jbox_numoutlets(a), 2);
    EXPECT_EQ(jbox_getinlet(a, 0), (void *)a);
    EXPECT_NE(jbox_getinlet(a, 2), nullptr);
    EXPECT_EQ(jbox_getinlet(a, 3), nullptr);
    EXPECT_EQ(jbox_getinletindex(a, jbox_getinlet(a, 2)), 3);
    EXPECT_EQ(jbox_getoutletindex(a, jbox_getoutlet(a, 1)), 2);
    EXPECT_EQ(object_attr_getlong(a, gensym("numinlets")), 3);
    // Each port knows its offset within the box, for the cords' order.
    EXPECT_EQ(((t_inlet *)jbox_getinlet(a, 2))->i_xpos, 86);
    EXPECT_EQ(jbox_iowidth(a, nullptr), 2 * 5 + 3 * 9 + 2 * 9 * 0.5);
}

// The offsets kept in the ports (which order an outlet's cords) are those
// the placement gives, for every inlet and outlet, also after a resize and
// on a box so narrow that its corner size sets where its ports start.
TEST(BoxPorts, EveryPortKeepsTheOffsetItsPlacementGives)
{
    Patcher p(patcher_json({testbox_json("a", 0, 0, 5, 4, R"(, "patching_rect": [0, 0, 200, 40])")}));
    p.get()->p_boxdrawdefaults.d_cornersize = 40;
    t_jbox *a = box(p, "a");
    for (double width : {200.0, 130.0, 30.0}) {
        SCOPED_TRACE(std::to_string(width) + " wide");
        jbox_setrect(a, ps_patching_rect, 0, 0, width, 40);
        t_rect r{};
        for (long i = 1; i < 5; i++) {
            ASSERT_EQ(jbox_ioplacement(a, nullptr, i, &r, nullptr, 0), ERR_NONE);
            EXPECT_EQ(((t_inlet *)jbox_getinlet(a, i))->i_xpos, (short)std::trunc(r.x)) << "inlet " << i;
        }
        for (long i = 0; i < 4; i++) {
            ASSERT_EQ(jbox_ioplacement(a, nullptr, i, &r, nullptr, 1), ERR_NONE);
            EXPECT_EQ(((t_outlet *)jbox_getoutlet(a, i))->o_xpos, (short)std::trunc(r.x)) << "outlet " << i;
        }
    }
    EXPECT_NE(((t_outlet *)jbox_getoutlet(a, 1))->o_xpos, ((t_outlet *)jbox_getoutlet(a, 2))->o_xpos);
    // Five inlets crowd 30 pixels: 4 wide from x0 = 0.3 of the corner (12),
    // 1.5 apart, so the second one's left edge is at 12 + 1.5 - 2.
    EXPECT_EQ(((t_inlet *)jbox_getinlet(a, 1))->i_xpos, 11);
}

TEST(BoxPorts, AConnectionIsCheckedBeforeItIsMade)
{
    Patcher p(patcher_json({testbox_json("a", 0, 0, 1, 2), testbox_json("b", 0, 50, 2, 1)}));
    t_jbox *a = box(p, "a"), *b = box(p, "b");
    EXPECT_EQ(jbox_outletcanconnecttoinlet(a, a, 0, 0), 0);   // never to itself
    EXPECT_EQ(jbox_outletcanconnecttoinlet(b, a, 1, 1), -1);
    EXPECT_EQ(jbox_outletcanconnecttoinlet(b, a, 2, 0), 0);   // no such outlet
    EXPECT_EQ(jbox_outletcanconnecttoinlet(b, a, -1, 1), -1); // any outlet
    EXPECT_EQ(jbox_outletcanconnecttoinlet(b, a, -1, -1), 0);
    EXPECT_EQ(jbox_outletcanconnect(b, a, 0), -1);
    EXPECT_EQ(jbox_inletcanconnect(a, b, 1), -1);
}

TEST(BoxPorts, CordsUnplugAndPlugInAgainAroundTheirBox)
{
    Patcher p(patcher_json({testbox_json("a", 0, 0), testbox_json("b", 0, 50)}, {cord_json("a", 0, "b", 0)}));
    t_jbox *a = box(p, "a"), *b = box(p, "b");
    t_jpatchline *l = jpatcher_getfirstline(p);
    jbox_unpluglines(b);
    EXPECT_EQ(jpatchline_get_connected(l), 0);
    testbox_log().clear();
    object_method(a, gensym("bang"));
    EXPECT_EQ(testbox_log().size(), 1u);   // a alone
    jbox_pluginlines(b);
    EXPECT_EQ(jpatchline_get_connected(l), 1);
    testbox_log().clear();
    object_method(a, gensym("bang"));
    EXPECT_EQ(testbox_log().size(), 2u);
}
