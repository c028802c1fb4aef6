// Moving, sizing and restacking boxes given as atoms, the grid, the paste
// offset and the mark callbacks.
#include <gtest/gtest.h>

#include "atoms.h"
#include "patcher_fixtures.h"

#include "core/kernel/containers/linklist.h"
#include "jpatcherlib/patcher/box/jbox_order.h"
#include "jpatcherlib/patcher/box/jbox_rect.h"
#include "jpatcherlib/patcher/file/jpatcher_marks.h"
#include "jpatcherlib/patcher/jpatcher_geometry.h"
#include "jpatcherlib/patcher/jpatcher_internal.h"
#include "jpatcherlib/patcher/jpatcher_names.h"
#include "jpatcherlib/patcher/cords/jpatchline_geometry.h"

namespace {

t_jbox *box(t_jpatcher *p, const char *id)
{
    return jpatcher_getboxfromid(p, gensym(id));
}

t_rect rect(t_jbox *b, const char *which = "patching_rect")
{
    t_rect r{};
    jbox_get_rect_for_sym(b, gensym(which), &r);
    return r;
}

// Follows the patcher's own links from the first object, so the ids come out back to front.
std::vector<std::string> order(t_jpatcher *p)
{
    std::vector<std::string> out;
    for (t_jbox *b = jpatcher_getfirstobject(p); b; b = jbox_get_nextobject(b))
        out.push_back(box_id(b));
    return out;
}

// Flattens the bends to x, y, x, y so that a whole cord compares with one list. The buffer holds
// 16 points; the cords here have two bends each.
std::vector<double> midpoints(t_jpatchline *l)
{
    std::vector<double> out;
    t_pt pts[16];
    long n = jpatchline_get_midpoints(l, pts, 16);
    for (long i = 0; i < n; i++)
        out.insert(out.end(), {pts[i].x, pts[i].y});
    return out;
}

// A message to the patcher, as a view or the edit controller sends it.
void send(t_jpatcher *p, const char *message, std::vector<t_atom> av)
{
    // Goes through the message name, so the test also covers the binding of that name to its
    // method. A failure is reported with the message but does not stop the test.
    EXPECT_EQ(object_method_typed(p, gensym(message), (long)av.size(), av.data(), nullptr), ERR_NONE) << message;
}

} // namespace

TEST(PatcherGeometry, SnappingRoundsToTheNearestGridLineHalvesAwayFromZero)
{
    struct Case {
        double grid, in, out;
    };
    // With a spacing of 15, 7.5 is exactly half a step and goes up to 15, and -7.5 goes down to
    // -15; 22.6 is about 1.51 steps and becomes 30. A zero or negative spacing leaves the value as
    // it was.
    const Case cases[] = {
        {15, 7.4, 0}, {15, 7.5, 15}, {15, -7.5, -15}, {15, 22.6, 30}, {15, -22.4, -15},
        {0, 7.4, 7.4}, {-15, 22.6, 22.6},
    };
    Patcher p;
    for (const Case &c : cases) {
        p.get()->p_gridsize = {c.grid, c.grid};
        double x = c.in, y = c.in;
        jpatcher_snappointtogrid(p, &x, &y);
        EXPECT_DOUBLE_EQ(x, c.out) << c.grid << " " << c.in;
        EXPECT_DOUBLE_EQ(y, c.out) << c.grid << " " << c.in;
    }
    // Each axis has its own spacing; a null coordinate is left out.
    p.get()->p_gridsize = {10, 0};
    // On x, 14 is 1.4 steps of 10 and becomes 10; on y the spacing is 0, so 14 stays.
    double x = 14, y = 14;
    jpatcher_snappointtogrid(p, &x, nullptr);
    jpatcher_snappointtogrid(p, nullptr, &y);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 14);
    jpatcher_snappointtogrid(nullptr, &x, &y);   // nothing happens
}

TEST(PatcherGeometry, MovingBoxesTogetherMovesTheBendsOfTheCordsBetweenThemOnce)
{
    Patcher p(patcher_json({testbox_json("A", 0, 0), testbox_json("B", 0, 200), testbox_json("C", 400, 200)},
                           {cord_json("A", 0, "B", 0, R"(, "midpoints": [300, 80, 300, 120])"),
                            cord_json("A", 0, "C", 0, R"(, "midpoints": [200, 60, 200, 150])")}));
    // Both cords leave A, but only this one has both of its ends among the boxes moved below.
    t_jpatchline *ab = jpatcher_getpatchline(p, box(p, "A"), 0, box(p, "B"), 0);
    t_jpatchline *ac = jpatcher_getpatchline(p, box(p, "A"), 0, box(p, "C"), 0);
    ASSERT_TRUE(ab && ac);
    ASSERT_EQ(midpoints(ab), (std::vector<double>{300, 80, 300, 120}));
    // Taken before the first move, to show that moving in the patching layout leaves the
    // presentation rectangle alone.
    t_rect presentation_before = rect(box(p, "A"), "presentation_rect");

    // The atoms are the rectangle's name, the x and y distances, then the ids of the boxes.
    send(p, "moveboxes", {S("patching_rect"), F(10), F(0), S("A"), S("B")});
    EXPECT_EQ(rect(box(p, "A")).x, 10);
    EXPECT_EQ(rect(box(p, "B")).x, 10);
    EXPECT_EQ(rect(box(p, "C")).x, 400);
    // The bends go from 300 to 310. Shifting them once for A and again for B would give 320.
    EXPECT_EQ(midpoints(ab), (std::vector<double>{310, 80, 310, 120}));
    // C stays behind, so the bends of this cord stay too although its other end moved.
    EXPECT_EQ(midpoints(ac), (std::vector<double>{200, 60, 200, 150}));
    EXPECT_EQ(rect(box(p, "A"), "presentation_rect").x, presentation_before.x);

    // The presentation layout never bends cords.
    send(p, "moveboxes", {S("presentation_rect"), F(10), F(5), S("A"), S("B")});
    EXPECT_EQ(rect(box(p, "A"), "presentation_rect").x, presentation_before.x + 10);
    EXPECT_EQ(rect(box(p, "A"), "presentation_rect").y, presentation_before.y + 5);
    EXPECT_EQ(rect(box(p, "A")).x, 10);
    EXPECT_EQ(midpoints(ab), (std::vector<double>{310, 80, 310, 120}));
}

TEST(PatcherGeometry, MovingAndSizingRefuseShortMessagesAndSkipWhatIsNoBox)
{
    Patcher p(patcher_json({testbox_json("A", 20, 30)}));
    // A rectangle name and two distances with no box after them is one atom short of a usable
    // message.
    t_atom three[] = {S("patching_rect"), F(5), F(5)};
    EXPECT_EQ(jpatcher_moveboxes(p, gensym("moveboxes"), 3, three), -1);
    EXPECT_EQ(jpatcher_sizeboxes(p, gensym("sizeboxes"), 3, three), -1);
    // The unknown id comes first to show that it does not end the loop: A still moves, x from 20
    // to 25 and y from 30 to 25.
    t_atom move[] = {S("patching_rect"), F(5), F(-5), S("nobody"), S("A")};
    EXPECT_EQ(jpatcher_moveboxes(p, gensym("moveboxes"), 5, move), 0);
    EXPECT_EQ(rect(box(p, "A")).x, 25);
    EXPECT_EQ(rect(box(p, "A")).y, 25);
    // The numbers are added to the size, not set as the new size: the width goes from 100 to 110
    // and the height from 22 to 26.
    t_atom size[] = {S("patching_rect"), F(10), F(4), S("A")};
    EXPECT_EQ(jpatcher_sizeboxes(p, gensym("sizeboxes"), 4, size), 0);
    EXPECT_EQ(rect(box(p, "A")).width, 110);
    EXPECT_EQ(rect(box(p, "A")).height, 26);
    // Another rectangle name changes nothing.
    EXPECT_EQ(jpatcher_movebox(p, box(p, "A"), gensym("rect"), 100, 100), -1);
    EXPECT_EQ(jpatcher_sizebox(p, box(p, "A"), gensym("rect"), 100, 100), -1);
    // These are the values left by the earlier move and resize, so the two refused calls had no
    // effect.
    EXPECT_EQ(rect(box(p, "A")).x, 25);
    EXPECT_EQ(rect(box(p, "A")).width, 110);
}

TEST(PatcherGeometry, RestackingKeepsTheRelativeOrderOfTheBoxesMoved)
{
    struct Case {
        const char *message;
        std::vector<const char *> boxes;
        std::vector<std::string> after;
    };
    // The list reads Z (background), A, B, C, D from back to front.
    const Case cases[] = {
        {"bringtofront", {"C", "A"}, {"Z", "B", "D", "A", "C"}},
        {"sendtoback", {"D", "C"}, {"Z", "C", "D", "A", "B"}},
        {"sendtoback", {"Z"}, {"Z", "A", "B", "C", "D"}},
        {"bringforward", {"A", "C"}, {"Z", "B", "A", "D", "C"}},
        {"sendbackward", {"B", "D"}, {"Z", "B", "A", "D", "C"}},
        {"bringtofront", {"nobody"}, {"Z", "A", "B", "C", "D"}},
    };
    for (const Case &c : cases) {
        // A new patcher for each case keeps the cases independent. The JSON lists boxes front to
        // back, the reverse of what order() returns, so D is written first and Z last.
        Patcher p(patcher_json({testbox_json("D", 0, 0), testbox_json("C", 0, 0), testbox_json("B", 0, 0),
                                testbox_json("A", 0, 0), testbox_json("Z", 0, 0, 1, 1, R"(, "background": 1)")}));
        ASSERT_EQ(order(p), (std::vector<std::string>{"Z", "A", "B", "C", "D"}));
        std::vector<t_atom> av;
        for (const char *id : c.boxes)
            av.push_back(S(id));
        send(p, c.message, av);
        EXPECT_EQ(order(p), c.after) << c.message;
        // Restacking has to leave no temporary marks in use, even when the message names no
        // existing box.
        EXPECT_EQ(p.get()->p_tempmarks, 0u) << c.message;
    }
}

TEST(PatcherGeometry, BackgroundMembershipIsSetForTheBoxesGiven)
{
    Patcher p(patcher_json({testbox_json("B", 0, 0), testbox_json("A", 0, 0)}));
    send(p, "includebg", {S("A"), S("B")});
    EXPECT_EQ(box(p, "A")->b_background, 1);
    EXPECT_EQ(box(p, "B")->b_background, 1);
    // Only the boxes named are touched: B leaves the background while A keeps the flag set by the
    // message before.
    send(p, "excludebg", {S("B")});
    EXPECT_EQ(box(p, "A")->b_background, 1);
    EXPECT_EQ(box(p, "B")->b_background, 0);
}

TEST(PatcherGeometry, ThePasteOffsetMovesNewBoxesAndNonEmptyPresentationRectangles)
{
    Patcher p(patcher_json({testbox_json("A", 20, 30),
                            testbox_json("B", 20, 30, 1, 1, R"(, "presentation_rect": [5, 6, 50, 20])")}));
    // Starts at 1, 1 so that reading 0 shows the call really wrote the offset.
    t_pt offset{1, 1};
    jpatcher_getoffset(p, &offset);
    EXPECT_EQ(offset.x, 0);
    jpatcher_offsetobject(p, box(p, "A"));   // no offset: nothing
    EXPECT_EQ(rect(box(p, "A")).x, 20);

    // The offset stays set on the patcher from here on, so it also applies to the paste at the end
    // of this test.
    jpatcher_setoffset(p, 15, 15);
    jpatcher_getoffset(p, &offset);
    EXPECT_EQ(offset.x, 15);
    EXPECT_EQ(offset.y, 15);
    t_rect empty = rect(box(p, "A"), "presentation_rect");
    // A was given no presentation rectangle. The checks below depend on its being empty, so the
    // test stops here if it is not.
    ASSERT_TRUE(empty.width == 0 || empty.height == 0);
    jpatcher_offsetobject(p, box(p, "A"));
    EXPECT_EQ(rect(box(p, "A")).x, 35);
    EXPECT_EQ(rect(box(p, "A")).y, 45);
    EXPECT_EQ(rect(box(p, "A")).width, 100);
    t_rect after = rect(box(p, "A"), "presentation_rect");
    EXPECT_EQ(after.x, empty.x);
    EXPECT_EQ(after.y, empty.y);
    // B has a real presentation rectangle, so the offset applies there too: 5 + 15 = 20 and 6 + 15
    // = 21.
    jpatcher_offsetobject(p, box(p, "B"));
    EXPECT_EQ(rect(box(p, "B"), "presentation_rect").x, 20);
    EXPECT_EQ(rect(box(p, "B"), "presentation_rect").y, 21);

    // Boxes made while the offset is set land moved, and so do the bends
    // of cords made with them.
    t_dictionary *d = dictionary_from_json(
        patcher_json({testbox_json("C", 100, 100), testbox_json("D", 100, 300)},
                     {cord_json("C", 0, "D", 0, R"(, "midpoints": [300, 200, 300, 250])")}));
    ASSERT_NE(d, nullptr);
    jpatcher_pastefromdictionary(p, d);
    // The dictionary still belongs to the test after the paste. The boxes and the cord are looked
    // up after it is freed, so they must not depend on it.
    object_free(d);
    EXPECT_EQ(rect(box(p, "C")).x, 115);
    EXPECT_EQ(rect(box(p, "D")).y, 315);
    t_jpatchline *cd = jpatcher_getpatchline(p, box(p, "C"), 0, box(p, "D"), 0);
    ASSERT_NE(cd, nullptr);
    // The bends shift by one offset, not by one for each end: 300 becomes 315, 200 becomes 215 and
    // 250 becomes 265.
    EXPECT_EQ(midpoints(cd), (std::vector<double>{315, 215, 315, 265}));
}

TEST(PatcherGeometry, MarkCallbacksClearAndCountTheCurrentMarksOnly)
{
    Patcher p(patcher_json({testbox_json("A", 0, 0), testbox_json("B", 0, 50), testbox_json("C", 0, 100)},
                           {cord_json("A", 0, "B", 0), cord_json("B", 0, "C", 0)}));
    // Each push opens a level of marks that needs its own pop. The level is cleared before use, so
    // the counts below rest on the boxes marked here alone.
    jpatcher_box_pushtemp(p);
    jpatcher_box_cleartemp(p);
    t_atom outer[] = {S("A"), S("B")};
    jpatcher_box_marktemp(p, 2, outer);
    jpatcher_box_pushtemp(p);   // an inner operation marks C only
    jpatcher_box_cleartemp(p);
    t_atom inner[] = {S("C")};
    jpatcher_box_marktemp(p, 1, inner);
    long count = 0;
    // The callback adds to count for every marked box and does not reset it, so count is set back
    // to 0 before each later pass.
    linklist_funall(p.get()->p_boxes, (t_llfun)jbox_counttemp, &count);
    EXPECT_EQ(count, 1);
    linklist_funall(p.get()->p_boxes, (t_llfun)jbox_cleartemp, nullptr);
    count = 0;
    linklist_funall(p.get()->p_boxes, (t_llfun)jbox_counttemp, &count);
    EXPECT_EQ(count, 0);
    // Drops the inner level and makes the outer one current again, with A and B still marked.
    jpatcher_box_poptemp(p);
    count = 0;
    linklist_funall(p.get()->p_boxes, (t_llfun)jbox_counttemp, &count);
    EXPECT_EQ(count, 2);   // the outer marks survive the inner clearing
    jpatcher_box_poptemp(p);

    t_jpatchline *ab = jpatcher_getpatchline(p, box(p, "A"), 0, box(p, "B"), 0);
    t_atom cord;
    // Cords are passed as objects in the atoms, where boxes are passed by id.
    atom_setobj(&cord, ab);
    jpatcher_patchline_marktemp(p, 1, &cord);
    count = 0;
    linklist_funall(p.get()->p_lines, (t_llfun)jpatchline_counttemp, &count);
    EXPECT_EQ(count, 1);
    // Clears the cord's mark through the list callback, so the next count falls from 1 to 0.
    linklist_funall(p.get()->p_lines, (t_llfun)jpatchline_cleartemp, nullptr);
    count = 0;
    linklist_funall(p.get()->p_lines, (t_llfun)jpatchline_counttemp, &count);
    EXPECT_EQ(count, 0);
}
