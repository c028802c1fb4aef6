// Inlet and outlet boxes: a subpatcher's box takes its ports from them in
// the order of their x, messages cross into and out of the subpatcher, the
// order follows moves, freeing a box takes its port and cords away, help
// texts, and the old format's pending comment.
#include <gtest/gtest.h>

#include "patcher_fixtures.h"

#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/string_object.h"
#include "jpatcherlib/patcher/box/jbox_rect.h"
#include "jpatcherlib/patcher/box/jinlet.h"
#include "jpatcherlib/patcher/jpatcher_internal.h"
#include "jpatcherlib/patcher/jpatcher_names.h"
#include "jpatcherlib/patcher/jpatcher_notify.h"
#include "jpatcherlib/patcher/cords/jpatchline.h"

namespace {

// Every port box gets y 10 and a size of 25 by 25, so boxes differ in x alone and no other
// coordinate can decide the port order. The extra text lands right after the closing bracket of
// the rectangle, so it must be empty or begin with a comma.
std::string port_json(const char *cls, const std::string &id, double x, const std::string &extra = "")
{
    return R"({"box": {"zunclass": ")" + std::string(cls) + R"(", "id": ")" + id + R"(", "patching_rect": [)" +
           std::to_string(x) + R"(, 10.0, 25.0, 25.0])" + extra + "}}";
}

// Inside: inlet boxes at x 100, 20 and 60 feeding obj-11, obj-12 and obj-13;
// outlet boxes at x 50 (fed by obj-20) and 10 (fed by obj-22). Outside:
// s1, s2, s3 into the holding box's inlets 0, 1, 2; its outlets 0 and 1
// into d0 and d1.
std::string nested_json()
{
    // The ids run against the x order on purpose. Sorted by x the inlets are obj-2 (20), obj-3
    // (60), obj-1 (100), and the outlets are obj-23 (10), obj-21 (50). Ports numbered in
    // dictionary order would therefore send messages to the wrong boxes and fail the tests.
    std::string inner = patcher_json(
        {port_json("inlet", "obj-1", 100), port_json("inlet", "obj-2", 20), port_json("inlet", "obj-3", 60),
         testbox_json("obj-11", 100, 80), testbox_json("obj-12", 20, 80), testbox_json("obj-13", 60, 80),
         testbox_json("obj-20", 50, 150), port_json("outlet", "obj-21", 50), testbox_json("obj-22", 10, 150),
         port_json("outlet", "obj-23", 10)},
        {cord_json("obj-1", 0, "obj-11", 0), cord_json("obj-2", 0, "obj-12", 0), cord_json("obj-3", 0, "obj-13", 0),
         cord_json("obj-20", 0, "obj-21", 0), cord_json("obj-22", 0, "obj-23", 0)});
    return patcher_json({testbox_json("s1", 0, 0), testbox_json("s2", 50, 0), testbox_json("s3", 100, 0),
                         subbox_json("zuntestsub", "sub", "sub", inner), testbox_json("d0", 0, 200),
                         testbox_json("d1", 50, 200)},
                        {cord_json("s1", 0, "sub", 0), cord_json("s2", 0, "sub", 1), cord_json("s3", 0, "sub", 2),
                         cord_json("sub", 0, "d0", 0), cord_json("sub", 1, "d1", 0)});
}

// Callers pass the patcher that holds the box directly: the outer one for s1 or sub, the inner one
// for the obj- boxes.
t_jbox *find(t_jpatcher *p, const char *id)
{
    return jpatcher_getboxfromid(p, gensym(id));
}

// Bangs the box and gives the ids of the boxes that received an int.
std::vector<std::string> fire(t_jpatcher *p, const char *id)
{
    // The log is shared by all test boxes, so what an earlier call left in it has to go first.
    testbox_log().clear();
    object_method(jbox_getobject(find(p, id)), gensym("bang"));
    std::vector<std::string> out;
    // The log is read as soon as the bang returns, so a message counts only if it was delivered
    // during the call. Other kinds of event are skipped, and the ids stay in order of arrival.
    for (const TestEvent &e : testbox_log())
        if (e.what == "int")
            out.push_back(e.box);
    return out;
}

using Ids = std::vector<std::string>;

} // namespace

TEST(InletOutletBoxes, PortsFollowTheBoxesFromLeftToRightAndMessagesCross)
{
    Patcher p(nested_json());
    t_jbox *holder = find(p, "sub");
    t_jpatcher *inner = jpatcher_subpatcherfrombox(holder);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(jbox_numinlets(holder), 3);
    EXPECT_EQ(jbox_numoutlets(holder), 2);

    // The path is s1, inlet 0 of sub, obj-2 as the leftmost inlet box, then obj-12.
    EXPECT_EQ(fire(p, "s1"), (Ids{"obj-12"}));
    EXPECT_EQ(fire(p, "s2"), (Ids{"obj-13"}));
    EXPECT_EQ(fire(p, "s3"), (Ids{"obj-11"}));
    // The way out works alike: obj-22 feeds obj-23, which at x 10 is outlet 0, and that outlet's
    // cord leads to d0.
    EXPECT_EQ(fire(inner, "obj-22"), (Ids{"d0"}));
    EXPECT_EQ(fire(inner, "obj-20"), (Ids{"d1"}));

    // These indexes count from 1 while cords count ports from 0, and inlets and outlets are
    // numbered separately: obj-2 and obj-23 both have 1.
    struct {
        const char *id;
        long index;
    } numbers[] = {{"obj-1", 3}, {"obj-2", 1}, {"obj-3", 2}, {"obj-21", 2}, {"obj-23", 1}};
    for (auto &n : numbers)
        EXPECT_EQ((long)(t_ptr_int)object_method(find(inner, n.id), gensym("getindex")), n.index) << n.id;
}

TEST(InletOutletBoxes, MovingAnInletBoxRenumbersThePortsAndTheCordsStayWithIt)
{
    Patcher p(nested_json());
    t_jbox *holder = find(p, "sub");
    t_jpatcher *inner = jpatcher_subpatcherfrombox(holder);
    // Changing a copy of the rectangle and handing it to the setter is what makes the ports
    // renumber. At x 10 obj-1 passes obj-2 (20) and obj-3 (60), so the order becomes obj-1, obj-2,
    // obj-3.
    t_rect r = find(inner, "obj-1")->b_patching_rect;
    r.x = 10;
    jbox_set_rect_for_sym(find(inner, "obj-1"), gensym("patching_rect"), &r);

    EXPECT_EQ((long)(t_ptr_int)object_method(find(inner, "obj-1"), gensym("getindex")), 1);
    EXPECT_EQ((long)(t_ptr_int)object_method(find(inner, "obj-2"), gensym("getindex")), 2);
    // s3's cord followed its inlet box: it now enters inlet 0.
    EXPECT_EQ(fire(p, "s3"), (Ids{"obj-11"}));
    // The cord of s1 has moved from inlet 0 to inlet 1 along with obj-2, so the receiver is the
    // same as before the move.
    EXPECT_EQ(fire(p, "s1"), (Ids{"obj-12"}));
    EXPECT_NE(jpatcher_getpatchline(p, find(p, "s3"), 0, holder, 0), nullptr);
}

TEST(InletOutletBoxes, FreeingAnInletBoxRemovesItsPortAndTheCordsIntoIt)
{
    Patcher p(nested_json());
    t_jbox *holder = find(p, "sub");
    t_jpatcher *inner = jpatcher_subpatcherfrombox(holder);
    t_atom gone;
    // obj-3 is the middle inlet box, so its removal shows both effects: its own cord goes, and the
    // port to its right moves down.
    atom_setobj(&gone, find(inner, "obj-3"));
    jpatcher_remove(inner, nullptr, 1, &gone);

    EXPECT_EQ(jbox_numinlets(holder), 2);
    // Inlet 1 exists again after the removal, but it now belongs to obj-1. The cord of s2 must not
    // be left attached to it, while the one of s3 moves there from inlet 2.
    EXPECT_EQ(jpatcher_getpatchline(p, find(p, "s2"), 0, holder, 1), nullptr);
    EXPECT_EQ(fire(p, "s2"), (Ids{}));
    EXPECT_EQ(fire(p, "s3"), (Ids{"obj-11"}));
    EXPECT_EQ((long)(t_ptr_int)object_method(find(inner, "obj-1"), gensym("getindex")), 2);
}

TEST(InletOutletBoxes, AssistGivesTheCommentInQuotesOrTheFixedText)
{
    Patcher p(patcher_json({port_json("inlet", "obj-1", 0, R"(, "comment": "left operand")"),
                            port_json("inlet", "obj-2", 40), port_json("outlet", "obj-3", 0)}));
    struct {
        const char *id;
        const char *text;
    } cases[] = {{"obj-1", "\"left operand\""},
                 {"obj-2", "Outputs Incoming Messages to Patcher"},
                 {"obj-3", "Sends Messages Out Patcher's Outlet"}};
    for (auto &c : cases) {
        // A fresh empty buffer for each case keeps the text of the previous box from passing as
        // this one's.
        char text[512] = "";
        // Inlet and outlet boxes get the same two numbers here, so the differing fixed texts come
        // from the kind of box.
        object_method(find(p, c.id), gensym("assist"), nullptr, 1L, 0L, text);
        EXPECT_STREQ(text, c.text) << c.id;
    }
    // Outside a holding box the index is 0.
    EXPECT_EQ((long)(t_ptr_int)object_method(find(p, "obj-1"), gensym("getindex")), 0);
}

TEST(InletOutletBoxes, OldFormatCommentGoesToTheNextBoxOnly)
{
    Patcher p(patcher_json({port_json("inlet", "obj-1", 0)}));
    // The box serves only to look the method up. The function found takes a dictionary first
    // instead of a box, hence the casts at the calls below.
    method stdargs = zgetfn((t_object *)find(p, "obj-1"), gensym("stdargs"));
    ASSERT_NE(stdargs, nullptr);
    t_atom words[2];
    atom_setsym(words, gensym("left"));
    atom_setsym(words + 1, gensym("operand"));
    // This call makes no object and returns 0. It leaves the words pending, joined by a space,
    // until the next stdargs call takes them.
    ASSERT_EQ(comlet_new(nullptr, 2, words), 0);

    // Three numbers become a rectangle of four: 10 and 20 give the position, and 30 serves as both
    // width and height.
    t_atom args[3];
    for (int i = 0; i < 3; i++)
        atom_setlong(args + i, (i + 1) * 10);
    t_dictionary *first = dictionary_new();
    t_dictionary *second = dictionary_new();
    ((void *(*)(t_dictionary *, t_symbol *, long, t_atom *))stdargs)(first, gensym("inlet"), 3, args);
    ((void *(*)(t_dictionary *, t_symbol *, long, t_atom *))stdargs)(second, gensym("inlet"), 3, args);
    const char *comment = nullptr;
    EXPECT_EQ(dictionary_getstring(first, gensym("comment"), &comment), ERR_NONE);
    EXPECT_STREQ(comment ? comment : "", "left operand");
    // The second call had the same arguments, so the missing entry shows that the first one used
    // the comment up.
    EXPECT_FALSE(dictionary_hasentry(second, gensym("comment")));
    long n = 0;
    t_atom *rect = nullptr;
    // The atoms still belong to the dictionary, so they are read before it is freed and are not
    // freed themselves.
    ASSERT_EQ(dictionary_getatoms(second, gensym("patching_rect"), &n, &rect), ERR_NONE);
    ASSERT_EQ(n, 4);
    EXPECT_EQ(atom_getfloat(rect), 10);
    EXPECT_EQ(atom_getfloat(rect + 2), 30);
    EXPECT_EQ(atom_getfloat(rect + 3), 30);
    object_free(first);
    object_free(second);
}

TEST(InletOutletBoxes, PaintingShowsEachBoxsNumberAsItsOrderChanges)
{
    Patcher p(nested_json());
    t_jpatcher *inner = jpatcher_subpatcherfrombox(find(p, "sub"));
    ASSERT_NE(inner, nullptr);
    // The stored number is refreshed by painting, so each check paints first and then reads it.
    auto shown = [&](const char *id) {
        auto *x = (t_jinlet *)find(inner, id);
        jinlet_paint(x, nullptr);   // no view to draw in: the number is still read
        return x->j_shownindex;
    };
    EXPECT_EQ(shown("obj-1"), 3);
    EXPECT_EQ(shown("obj-2"), 1);
    EXPECT_EQ(shown("obj-3"), 2);
    t_rect r = {10, 10, 25, 25};
    jbox_set_rect_for_sym(find(inner, "obj-1"), gensym("patching_rect"), &r);
    EXPECT_EQ(shown("obj-1"), 1);
    // obj-2 and obj-3 were not moved themselves, yet their numbers rise by one because obj-1 now
    // stands in front of them.
    EXPECT_EQ(shown("obj-2"), 2);
    EXPECT_EQ(shown("obj-3"), 3);
    // Outside a holding box the box shows no number ("i").
    Patcher top(patcher_json({port_json("inlet", "in", 10)}));
    auto *alone = (t_jinlet *)find(top, "in");
    jinlet_paint(alone, nullptr);
    EXPECT_EQ(alone->j_shownindex, 0);
}
