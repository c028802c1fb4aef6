// The patch cord: its dictionary in and out, the checks of its ends with
// their console messages, its own colour, watchpoints, and a pending cord
// that is completed later.
#include <gtest/gtest.h>

#include "console_capture.h"
#include "patcher_fixtures.h"

#include "core/kernel/memory/sysmem.h"
#include "seam_scope.h"
#include "core/kernel/seams/wiretap_seam.h"
#include "jpatcherlib/patcher/jpatcher_internal.h"
#include "jpatcherlib/patcher/jpatcher_names.h"
#include "jpatcherlib/patcher/jpatcher_syms.h"
#include "jpatcherlib/patcher/cords/jpatchline.h"

namespace {

// Ids are looked up only in the patcher given, so the same id asked of a patcher and of its
// subpatcher gives two different boxes. The tests below compare such pointers with the ends of a
// cord.
t_jbox *box(t_jpatcher *p, const char *id)
{
    return jpatcher_getboxfromid(p, gensym(id));
}

// The cord's dictionary, written out (the caller frees it).
t_dictionary *written(t_jpatchline *l)
{
    t_dictionary *d = dictionary_new();
    // The message is sent to the cord by name, as any other sender would send it, so the tests see
    // just what the cord itself chooses to write into an empty dictionary.
    object_method(l, gensym("appendtodictionary"), d);
    return d;
}

// The count is a static inside a function, so lambdas without captures can reach it. It is handed
// out by reference so that a test can set it back. It outlives each test, so whoever checks it
// must first set it to 0.
struct Watchpoints {
    static long &made()
    {
        static long n = 0;
        return n;
    }
};

// A watchpoint maker that keeps each watchpoint's id and flags in a
// dictionary and counts what it made.
t_wiretap_seam counting_watchpoints()
{
    // The braces zero every hook, and only the three set below are filled in.
    t_wiretap_seam watchpoints{};
    // The arguments before id and flags are left unnamed because nothing here uses them. The
    // dictionary that is returned stands as the watchpoint object, and the two getters below read
    // it back, so the keys "id" and "flags" must match in all three lambdas.
    watchpoints.wiretap_new = [](void *, t_object *, t_object *, void *, t_object *, t_object *, long id,
                                 long flags) -> t_object * {
        Watchpoints::made()++;
        t_dictionary *w = dictionary_new();
        dictionary_appendlong(w, gensym("id"), (t_atom_long)id);
        dictionary_appendlong(w, gensym("flags"), (t_atom_long)flags);
        return (t_object *)w;
    };
    watchpoints.get_id = [](t_object *w) {
        // Starting from 0 gives a watchpoint that lacks the key a defined id.
        t_atom_long v = 0;
        dictionary_getlong((t_dictionary *)w, gensym("id"), &v);
        return (long)v;
    };
    watchpoints.get_flags = [](t_object *w) {
        t_atom_long v = 0;
        dictionary_getlong((t_dictionary *)w, gensym("flags"), &v);
        return (long)v;
    };
    return watchpoints;
}

} // namespace

TEST(Patchline, ItsDictionaryMakesAConnectedCordAndIsWrittenBackInOrder)
{
    // The 2 gives B a second inlet, which the cord needs because its destination index is 1,
    // counted from 0.
    Patcher p(patcher_json({testbox_json("A", 0, 0), testbox_json("B", 0, 50, 2, 1)},
                           {cord_json("A", 0, "B", 1, R"(, "hidden": 0, "midpoints": [])")}));
    t_jpatchline *l = jpatcher_getfirstline(p);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(jpatchline_get_box1(l), box(p, "A"));
    EXPECT_EQ(jpatchline_get_box2(l), box(p, "B"));
    EXPECT_EQ(jpatchline_get_inletnum(l), 1);
    EXPECT_EQ(jpatchline_get_connected(l), 1);
    t_dictionary *d = written(l);
    // The keys are compared as an ordered list, so a changed order fails as surely as a missing
    // key. "hidden" and "midpoints" are expected although one is 0 and the other is empty.
    EXPECT_EQ(dictionary_keys(d), (std::vector<std::string>{"source", "destination", "hidden", "midpoints"}));
    long ac = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(dictionary_getatoms(d, gensym("destination"), &ac, &av), ERR_NONE);
    ASSERT_EQ(ac, 2);
    EXPECT_EQ(atom_getsym(av), gensym("B"));
    EXPECT_EQ(atom_getlong(av + 1), 1);
    // av is not freed on its own, and its atoms are read before the dictionary goes.
    object_free(d);
}

// A cord's end is found by box id, else by scripting name, among the boxes
// of its own patcher: a subpatcher's cords join its own boxes, though they
// bear the ids of boxes around it.
TEST(Patchline, EachEndIsFoundByIdOrNameAmongTheBoxesOfItsPatcher)
{
    // The inner cord names its destination "bee", which is no box's id, so it can only be found
    // through B's varname. The inner ids A and B repeat those of the outer patcher on purpose: a
    // search that strayed outside would find the wrong box.
    const std::string inner = patcher_json(
        {testbox_json("A", 0, 0), testbox_json("B", 0, 50, 1, 1, R"(, "varname": "bee")")}, {cord_json("A", 0, "bee", 0)});
    Patcher p(patcher_json({subbox_json("zuntestsub", "S", "sub", inner), testbox_json("A", 0, 0),
                            testbox_json("B", 0, 50)},
                           {cord_json("A", 0, "B", 0)}));
    t_jpatcher *sub = jpatcher_objectsubpatcher(jbox_getobject(box(p, "S")), 0);
    ASSERT_NE(sub, nullptr);
    for (t_jpatcher *each : {p.get(), sub}) {
        t_jpatchline *l = jpatcher_getfirstline(each);
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(jpatchline_get_box1(l), box(each, "A"));
        EXPECT_EQ(jpatchline_get_box2(l), box(each, "B"));
        EXPECT_EQ(jpatchline_get_connected(l), 1);
        // A null next line proves that each patcher holds just its own cord, and that none was
        // added to its neighbour.
        EXPECT_EQ(jpatchline_get_nextline(l), nullptr);
    }
}

TEST(Patchline, WrongEndsAreReportedAndMakeNoCord)
{
    // An empty errors list means that the cord is refused without a word, not that it is accepted.
    struct Case {
        const char *line;
        std::vector<std::string> errors;
    };
    // A has two outlets, so index 3 is out of range, and the second message counts from one and
    // calls it number 4. Inlet 5 of B fails later, with a message of its own. An unknown box and
    // an index of -1 are both refused silently.
    const Case cases[] = {
        {R"({"patchline": {"source": ["A", 3], "destination": ["B", 0]}})",
         {"jpatchline_new: index out of range", "jpatchline_plugin: box missing outlet number 4"}},
        {R"({"patchline": {"source": ["A", 0], "destination": ["B", 5]}})",
         {"jpatchline_completeconnection: index out of range."}},
        {R"({"patchline": {"source": ["nobody", 0], "destination": ["B", 0]}})", {}},
        {R"({"patchline": {"source": ["A", -1], "destination": ["B", 0]}})", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        // The capture must exist before the patcher, since the messages are printed while the
        // patcher is being built from its dictionary.
        ConsoleCapture cap;
        Patcher p(patcher_json({testbox_json("A", 0, 0, 1, 2), testbox_json("B", 0, 50)}, {c.line}));
        EXPECT_EQ(jpatcher_getfirstline(p), nullptr);
        EXPECT_EQ(cap.texts(1), c.errors);
    }
}

TEST(Patchline, ACordWithoutItsOwnColourFollowsTheDefaultAndWritesNone)
{
    Patcher p(patcher_json({testbox_json("A", 0, 0), testbox_json("B", 0, 50)},
                           {cord_json("A", 0, "B", 0), cord_json("B", 0, "A", 0, R"(, "color": [1, 0, 0, 1])")}));
    // The cords are fetched by their ends, so the test does not depend on the order in which the
    // patcher lists them.
    t_jpatchline *plain = jpatcher_getpatchline(p, box(p, "A"), 0, box(p, "B"), 0);
    t_jpatchline *red = jpatcher_getpatchline(p, box(p, "B"), 0, box(p, "A"), 0);
    ASSERT_TRUE(plain && red);
    t_atom c[4];
    for (int i = 0; i < 4; i++)
        atom_setfloat(c + i, i == 3 ? 1 : 0.25);
    // The default is changed after both cords exist. A plain cord that had copied the default when
    // it was made would still show the old value at the check below.
    object_attr_setvalueof((t_object *)p.get(), gensym("default_plcolor"), 4, c);
    t_jrgba color{};
    jpatchline_get_color(plain, &color);
    EXPECT_FLOAT_EQ(color.red, 0.25f);   // follows the changed default
    jpatchline_get_color(red, &color);
    EXPECT_EQ(color.red, 1);
    t_dictionary *d = written(plain);
    EXPECT_FALSE(dictionary_hasentry(d, ps_color));
    object_free(d);
    d = written(red);
    EXPECT_TRUE(dictionary_hasentry(d, ps_color));
    object_free(d);
    // With imprint set on the patcher, even a cord that only follows the default writes its
    // colour. The same cord wrote none a moment ago.
    object_attr_setlong(p.get(), gensym("imprint"), 1);
    d = written(plain);
    EXPECT_TRUE(dictionary_hasentry(d, ps_color));
    object_free(d);
    // Fewer than three values change nothing.
    EXPECT_NE(object_attr_setvalueof((t_object *)red, ps_color, 2, c), ERR_NONE);
    jpatchline_get_color(red, &color);
    EXPECT_EQ(color.red, 1);
}

TEST(Patchline, WatchpointsNeedBothKeysAndAreSavedOnlyWhenAsked)
{
    const t_wiretap_seam watchpoints = counting_watchpoints();
    SeamScope<t_wiretap_seam> scope(wiretap_seam_install, watchpoints);
    Watchpoints::made() = 0;
    {
        // The inner block destroys the patcher, and its cords with it, while the counting seam's
        // scope is still open.
        Patcher p(patcher_json(
            {testbox_json("A", 0, 0), testbox_json("B", 0, 50)},
            {cord_json("A", 0, "B", 0, R"(, "watchpoint_id": 4, "watchpoint_flags": 2)"),
             cord_json("B", 0, "A", 0, R"(, "watchpoint_id": 5)")}));
        // Two cords are read but one watchpoint is made: the second has an id without flags.
        EXPECT_EQ(Watchpoints::made(), 1);
        t_jpatchline *watched = jpatcher_getpatchline(p, box(p, "A"), 0, box(p, "B"), 0);
        ASSERT_NE(jpatchline_get_wiretap(watched), nullptr);
        t_dictionary *d = written(watched);
        EXPECT_FALSE(dictionary_hasentry(d, gensym("watchpoint_id")));
        object_free(d);
        // This switch is global, so it must be put back at the end. The checks in between are
        // EXPECTs, which carry on after a failure, so the line that resets it is still reached.
        g_zun_savewatchpoints = 1;
        d = written(watched);
        // Zeros make a missing key fail the checks below, which want 4 and 2.
        t_atom_long id = 0, flags = 0;
        dictionary_getlong(d, gensym("watchpoint_id"), &id);
        dictionary_getlong(d, gensym("watchpoint_flags"), &flags);
        EXPECT_EQ(id, 4);
        EXPECT_EQ(flags, 2);
        object_free(d);
        g_zun_savewatchpoints = 0;
    }
}

TEST(Patchline, APendingCordConnectsWhenItsEndIsGiven)
{
    Patcher p(patcher_json({testbox_json("A", 0, 0), testbox_json("B", 0, 50)}));
    t_atom av[5];
    // The five atoms are the patcher, the source box and its outlet, then the destination box and
    // its inlet. A null box with index -1 leaves that end open, which makes the cord pending.
    atom_setobj(av, p.get());
    atom_setobj(av + 1, box(p, "A"));
    atom_setlong(av + 2, 0);
    atom_setobj(av + 3, nullptr);
    atom_setlong(av + 4, -1);
    auto *l = (t_jpatchline *)object_new_typed(gensym("nobox"), ps_jpatchline, 5, av);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(object_attr_getlong(l, gensym("pending")), 1);
    EXPECT_EQ(jpatchline_get_connected(l), 0);
    ConsoleCapture cap;
    t_atom end[2];
    atom_setobj(end, box(p, "B"));
    atom_setlong(end + 1, 0);
    EXPECT_EQ(object_method_typed(l, ps_completeconnection, 2, end, nullptr), ERR_NONE);
    EXPECT_EQ(jpatchline_get_connected(l), 1);
    // The patcher now finds this very cord by its ends, so completing it does not make a second
    // one.
    EXPECT_EQ(jpatcher_getpatchline(p, box(p, "A"), 0, box(p, "B"), 0), l);
    // Emptying the log first leaves only what the bang causes, so the count of two shows that the
    // completed cord works and is not merely listed.
    testbox_log().clear();
    object_method(box(p, "A"), gensym("bang"));
    EXPECT_EQ(testbox_log().size(), 2u);
    // No atoms are passed, yet the complaint is about the finished connection.
    EXPECT_EQ(jpatchline_completeconnection(l, nullptr, 0), -1);
    EXPECT_TRUE(cap.contains(1, "jpatchline_completeconnection: connection already completed."));
}

// A cord dictionary's own keys set the cord; a key it lacks comes from the
// class's prototype when the class has one, and is left alone otherwise.
TEST(Patchline, KeysTheDictionaryLacksComeFromTheClassPrototypeAlone)
{
    const std::vector<std::string> boxes = {testbox_json("A", 0, 0), testbox_json("B", 0, 50)};
    {
        // This block expects 0 from a cord without the key, so it has to run before "hidden" is
        // added to the prototype below.
        Patcher p(patcher_json(boxes, {cord_json("A", 0, "B", 0, R"(, "hidden": 1)")}));
        EXPECT_EQ(jpatchline_get_hidden(jpatcher_getfirstline(p)), 1);
        Patcher plain(patcher_json(boxes, {cord_json("A", 0, "B", 0)}));
        EXPECT_EQ(jpatchline_get_hidden(jpatcher_getfirstline(plain)), 0);
    }
    // The prototype belongs to the class and is shared by its cords, so what is changed here must
    // be undone before the test ends.
    t_dictionary *prototype = dictionary_prototypefromclass(class_findbyname(gensym("nobox"), ps_jpatchline));
    ASSERT_NE(prototype, nullptr);
    // The read-only mark is lifted for the change and set again after the entry is deleted.
    dictionary_readonly(prototype, 0);
    dictionary_appendlong(prototype, ps_hidden, 1);
    {
        Patcher p(patcher_json(boxes, {cord_json("A", 0, "B", 0)}));
        // The same dictionary gave 0 above, so the 1 can only come from the prototype.
        EXPECT_EQ(jpatchline_get_hidden(jpatcher_getfirstline(p)), 1);
    }
    // An empty prototype, as other cords find it from now on.
    dictionary_deleteentry(prototype, ps_hidden);
    dictionary_readonly(prototype, 1);
}

// Keys of a cord's dictionary are found however many it holds, in any order.
TEST(Patchline, EveryKeyOfACordDictionaryIsReadWhateverItsSize)
{
    SeamScope<t_wiretap_seam> scope(wiretap_seam_install, counting_watchpoints());
    std::string many;
    for (int i = 0; i < 12; i++)
        many += ", \"extra" + std::to_string(i) + "\": " + std::to_string(i);
    // The flags come before the id here, the reverse of the watchpoint test above, so the pair
    // must be recognised in either order.
    const std::string keys = R"(, "hidden": 1, "watchpoint_flags": 2, "watchpoint_id": 4)";
    // The keys that matter stand alone, then after twelve others, then before them. With source
    // and destination the cord's dictionary holds 5 or 17 entries.
    for (const std::string &extra : {keys, many + keys, keys + many}) {
        SCOPED_TRACE(extra);
        // The count adds up over the rounds unless it is reset, and each round expects exactly 1.
        Watchpoints::made() = 0;
        Patcher p(patcher_json({testbox_json("A", 0, 0), testbox_json("B", 0, 50)}, {cord_json("A", 0, "B", 0, extra)}));
        t_jpatchline *l = jpatcher_getfirstline(p);
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(jpatchline_get_hidden(l), 1);
        EXPECT_EQ(Watchpoints::made(), 1);
        EXPECT_NE(jpatchline_get_wiretap(l), nullptr);
    }
}
