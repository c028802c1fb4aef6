// Box drawing order within the patcher's box list, with the background group
// at the back, and the notification every move sends.
#include <gtest/gtest.h>

#include "patcher_fixtures.h"

#include "jpatcherlib/patcher/box/jbox_order.h"
#include "jpatcherlib/patcher/jpatcher_names.h"

namespace {

t_jbox *box(t_jpatcher *p, const char *id)
{
    return jpatcher_getboxfromid(p, gensym(id));
}

// Lists the ids from the back of the drawing to the front: the first box is the rearmost, the last
// one lies on top.
std::vector<std::string> order(t_jpatcher *p)
{
    std::vector<std::string> out;
    for (t_jbox *b = jpatcher_getfirstobject(p); b; b = jbox_get_nextobject(b))
        out.push_back(box_id(b));
    return out;
}

// The list reads Q (background), P, R.
std::string qpr()
{
    // The boxes are written as R, P, Q but listed as Q, P, R: the first one in the text ends up in
    // front.
    return patcher_json({testbox_json("R", 0, 0), testbox_json("P", 0, 0),
                         testbox_json("Q", 0, 0, 1, 1, R"(, "background": 1)")});
}

} // namespace

TEST(BoxOrder, BackgroundBoxesStayInTheirGroup)
{
    struct Case {
        const char *box;
        long (*move)(t_jbox *);
        std::vector<std::string> after;
        long result;
    };
    // Moves stop at the edge of the box's group: R sent to the back lands just after Q, and Q
    // brought to the front stays put, being the only background box. Staying put is still a
    // success (0); only stepping back from the first place is refused with -1.
    const Case cases[] = {
        {"R", jbox_sendtoback, {"Q", "R", "P"}, 0},
        {"Q", jbox_sendtoback, {"Q", "P", "R"}, 0},
        {"Q", jbox_bringtofront, {"Q", "P", "R"}, 0},
        {"P", jbox_bringtofront, {"Q", "R", "P"}, 0},
        {"R", jbox_bringforward, {"Q", "P", "R"}, 0},   // already in front: stays, still notifies
        {"Q", jbox_sendbackward, {"Q", "P", "R"}, -1},  // the first box
        {"P", jbox_sendbackward, {"Q", "P", "R"}, 0},   // cannot pass the background
        {"P", jbox_bringforward, {"Q", "R", "P"}, 0},
    };
    for (const Case &c : cases) {
        // A new patcher for each case, so every move starts from Q, P, R.
        Patcher p(qpr());
        ASSERT_EQ(order(p), (std::vector<std::string>{"Q", "P", "R"}));
        // Attached just before the move, so that the single "boxnotify" expected for a result of
        // 0, and none for -1, belongs to that move.
        RecordingView v(p);
        EXPECT_EQ(c.move(box(p, c.box)), c.result) << c.box;
        EXPECT_EQ(order(p), c.after) << c.box;
        EXPECT_EQ(v.keys("boxnotify", box(p, c.box)).size(), c.result == 0 ? 1u : 0u) << c.box;
    }
}

TEST(BoxOrder, OrderingAgainstAnotherBoxStaysWithinOnePatcher)
{
    Patcher p(qpr()), other(patcher_json({testbox_json("X", 0, 0)}));
    EXPECT_EQ(jbox_orderafter(box(p, "P"), box(other, "X")), -1);
    EXPECT_EQ(jbox_orderbefore(box(p, "R"), box(p, "P")), 0);
    EXPECT_EQ(order(p), (std::vector<std::string>{"Q", "R", "P"}));
    // Ordering against a named box does not keep to the groups: Q, though in the background, goes
    // in front of P.
    EXPECT_EQ(jbox_orderafter(box(p, "Q"), box(p, "P")), 0);
    EXPECT_EQ(order(p), (std::vector<std::string>{"R", "P", "Q"}));
    EXPECT_EQ(jbox_orderincrement(box(p, "Q")), -1);   // last
    EXPECT_EQ(jbox_orderdecrement(box(p, "R")), -1);   // first
    // P is in the middle of R, P, Q, so it has a box to pass.
    EXPECT_EQ(jbox_canmoveforward(box(p, "P")), 1);
}

TEST(BoxOrder, JoiningTheBackgroundMovesABoxToTheBack)
{
    Patcher p(qpr());
    // A box that joins goes to the very back, before Q, which was already in the background.
    object_attr_setlong(box(p, "R"), gensym("background"), 1);
    EXPECT_EQ(order(p), (std::vector<std::string>{"R", "Q", "P"}));
    EXPECT_EQ(jpatcher_getbgcount(p), 2);
    // Q leaves the group and goes right behind its last member, R. That is where it already was,
    // so the order reads the same.
    object_attr_setlong(box(p, "Q"), gensym("background"), 0);
    EXPECT_EQ(order(p), (std::vector<std::string>{"R", "Q", "P"}));   // just after the background group
}
