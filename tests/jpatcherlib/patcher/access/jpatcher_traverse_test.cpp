// Walks over patcher trees and what rests on them: visiting orders and their
// flags, each patcher once even where the tree loops, edit permission over a
// tree, scaling, the free-bang pass and the query of box dictionaries.
#include <gtest/gtest.h>

#include "patcher_fixtures.h"

#include "core/kernel/containers/hashtab.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/objects/object_call.h"
#include "jpatcherlib/patcher/jpatcher_internal.h"
#include "jpatcherlib/patcher/jpatcher_names.h"
#include "jpatcherlib/patcher/jpatcher_syms.h"
#include "jpatcherlib/patcher/access/jpatcher_traverse.h"
#include "jpatcherlib/patcher/loadbang_queue.h"

namespace {

// top holds A (which holds C) and B; the box list reads A, B.
std::string tree_json()
{
    // The strings are built from the inside out, because each patcher's text is embedded whole in
    // the box that holds it: C has to exist before A, and A and B before top.
    std::string c = R"({"name": "C", "boxes": [)" + testbox_json("c1", 0, 0) + "]}";
    std::string a = R"({"name": "A", "boxes": [)" + subbox_json("zuntestsub", "c", "c", c) + "]}";
    std::string b = R"({"name": "B", "boxes": [)" + testbox_json("b1", 0, 0) + "]}";
    // B's box is written before A's, yet the walks below expect A first: the box list runs in the
    // reverse of the order in the file.
    return R"({"name": "top", "boxes": [)" + subbox_json("zuntestsub", "b", "b", b) + ", " +
           subbox_json("zuntestsub", "a", "a", a) + "]}";
}

// State handed through the walk's void pointer: the names in the order visited, and the name at
// which record asks the walk to stop.
struct Visit {
    std::vector<std::string> names;
    std::string stopat;
};

// The name is stored before the comparison, so the patcher that stops the walk is itself in the
// list. A nonzero return ends the walk and becomes its result: stopping at "A" in the default
// order leaves top, A and the result 1.
long record(t_jpatcher *p, void *arg)
{
    auto *v = (Visit *)arg;
    v->names.push_back(jpatcher_get_name(p)->s_name);
    return v->names.back() == v->stopat ? 1 : 0;
}

// Goes from a box's scripting name to the patcher inside that box. Calls are nested to go deeper,
// so C is named(named(p, "a"), "c").
t_jpatcher *named(t_jpatcher *top, const char *varname)
{
    return jpatcher_subpatcherfrombox(jpatcher_getnamedbox(top, gensym(varname)));
}

} // namespace

TEST(Traverse, VisitsPreOrderOrPostOrderAndSkipsPatchersWithFiles)
{
    Patcher p(tree_json());
    struct Case {
        long flags;
        const char *stopat;
        std::vector<std::string> order;
        long result;
    };
    // In post-order the stop at A comes after C, since what A holds is visited before A itself; B
    // and top are then never reached.
    const Case cases[] = {
        {0, "", {"top", "A", "C", "B"}, 0},
        {JPATCHER_TRAVERSE_POSTORDER, "", {"C", "A", "B", "top"}, 0},
        {0, "A", {"top", "A"}, 1},
        {JPATCHER_TRAVERSE_POSTORDER, "A", {"C", "A"}, 1},
    };
    for (const Case &c : cases) {
        Visit v{{}, c.stopat};
        // Starts at a value that no case expects, so a 0 afterwards shows that the walk wrote its
        // result.
        long result = -1;
        jpatcher_traverse_flags(p, record, &v, &result, c.flags);
        EXPECT_EQ(v.names, c.order) << c.flags << " " << c.stopat;
        EXPECT_EQ(result, c.result);
    }
    named(p, "a")->p_path = -3;   // A has a file of its own
    Visit v;
    // Skipping covers the whole branch: C has no file of its own here, but it is reached only
    // through A and drops out with it. The null result pointer is allowed.
    jpatcher_traverse_flags(p, record, &v, nullptr, JPATCHER_TRAVERSE_SKIPFILES);
    EXPECT_EQ(v.names, (std::vector<std::string>{"top", "B"}));
    named(p, "a")->p_path = 0;

    // Both walks share this table. The first enters all four patchers in it, so the second,
    // started at A, finds its starting point already there and visits nothing. The table stays the
    // caller's to free.
    t_hashtab *seen = hashtab_new(0);
    Visit once, twice;
    jpatcher_traverseunique(p, record, &once, seen, nullptr);
    jpatcher_traverseunique(named(p, "a"), record, &twice, seen, nullptr);
    EXPECT_EQ(once.names.size(), 4u);
    EXPECT_TRUE(twice.names.empty());
    object_free(seen);
}

TEST(Traverse, APatcherHeldBelowItselfIsVisitedOnceAndItsLoadBangPassEnds)
{
    // A holds C in a "poly~" box, which answers each of its patchers; that
    // box also answers the top patcher: a loop in the tree.
    std::string c = R"({"name": "C", "boxes": [)" + testbox_json("c1", 0, 0) + "]}";
    std::string a = R"({"name": "A", "boxes": [)" + subbox_json("poly~", "c", "c", c) + "]}";
    std::string b = R"({"name": "B", "boxes": [)" + testbox_json("b1", 0, 0) + "]}";
    Patcher p(R"({"name": "top", "boxes": [)" + subbox_json("zuntestsub", "b", "b", b) + ", " +
              subbox_json("zuntestsub", "a", "a", a) + "]}");
    auto *holder = (SubBox *)jpatcher_getnamedbox(named(p, "a"), gensym("c"));
    ASSERT_TRUE(holder && holder->count == 1);
    // Appends top after C in the box's own array; the assertion above makes sure that C is the
    // only entry before the count goes up.
    holder->patchers[holder->count++] = p;
    for (long flags : {0L, (long)JPATCHER_TRAVERSE_POSTORDER}) {
        Visit v;
        jpatcher_traverse_flags(p, record, &v, nullptr, flags);
        EXPECT_EQ(v.names.size(), 4u) << flags;
    }
    // Started inside the loop, the walk goes from A to C, then through the same box up to top, and
    // from there to B. A is not entered again from top, because it has already been visited.
    Visit inner;
    jpatcher_traverse(named(p, "a"), record, &inner, nullptr);
    EXPECT_EQ(inner.names, (std::vector<std::string>{"A", "C", "top", "B"}));
    EXPECT_EQ(loadbang_patcher((t_object *)p.get()), 0);
    // Takes top out again before p goes out of scope, so the box answers just C once more.
    holder->count--;
}

TEST(Traverse, EditPermissionCoversTheTreeAndOnlyPleaseLiftsIt)
{
    Patcher p(tree_json());
    t_jpatcher *c = named(named(p, "a"), "c");
    // The message goes to top alone, but the state is read from C two levels down, which shows
    // that it covers nested patchers. Any word other than "please", such as "pretty", leaves it in
    // force.
    object_method(p.get(), gensym("noedit"));
    EXPECT_EQ(jpatcher_getnoedit(c), 1);
    jpatcher_allowedit(p, gensym("pretty"));
    EXPECT_EQ(jpatcher_getnoedit(c), 1);
    jpatcher_allowedit(p, gensym("please"));
    EXPECT_EQ(jpatcher_getnoedit(c), 0);
    t_atom zero;
    atom_setlong(&zero, 0);
    // Writing the attribute directly reports an error, even for 0, which is the value it already
    // has at this point.
    EXPECT_NE(object_attr_setvalueof((t_object *)p.get(), gensym("noedit"), 1, &zero), ERR_NONE);
    EXPECT_EQ(jpatcher_getnoedit(p), 0);
}

TEST(Traverse, ScalingStaysBetweenOneAndTen)
{
    Patcher p(patcher_json({testbox_json("a", 10, 20)}));
    t_jbox *a = jpatcher_getfirstobject(p);
    // 0.5 is raised to 1, so x stays 10. Below, 20 is lowered to 10, giving x 100 and width 1000,
    // from a width of 100.
    object_method_float(p.get(), gensym("scale"), 0.5, nullptr);
    EXPECT_EQ(a->b_patching_rect.x, 10);
    object_method_float(p.get(), gensym("scale"), 20, nullptr);
    EXPECT_EQ(a->b_patching_rect.x, 100);
    EXPECT_EQ(a->b_patching_rect.width, 1000);
    // Factors do not build up: 1 after 10 brings x back to 10, where multiplying the current 100
    // by 1 would leave it unchanged.
    object_method_float(p.get(), gensym("scale"), 1, nullptr);
    EXPECT_EQ(a->b_patching_rect.x, 10);
}

TEST(Traverse, FreeBangRunsTheInnermostFirstAndOnce)
{
    Patcher p(tree_json());
    // The log is shared by the test boxes, so earlier events are cleared first. The second pass
    // must add nothing, and c1, two levels down, comes before b1.
    testbox_log().clear();
    jpatcher_freebang(p);
    jpatcher_freebang(p);
    std::vector<std::string> banged;
    for (const TestEvent &e : testbox_log())
        if (e.what == "freebang")
            banged.push_back(e.box);
    EXPECT_EQ(banged, (std::vector<std::string>{"c1", "b1"}));
}

TEST(Traverse, IterationPassesObjectsOrBoxesAndCanRecurse)
{
    Patcher p(tree_json());
    std::vector<t_object *> seen;
    // The lambda captures nothing, so it can be passed as a plain function pointer; the vector
    // reaches it through arg.
    auto collect = [](void *arg, t_object *item) -> long {
        ((std::vector<t_object *> *)arg)->push_back(item);
        return 0;
    };
    jpatcher_iterate(p, collect, &seen, JPATCHER_ITERATE_BOXES, nullptr);
    EXPECT_EQ(seen, (std::vector<t_object *>{(t_object *)jpatcher_getnamedbox(p, gensym("a")),
                                             (t_object *)jpatcher_getnamedbox(p, gensym("b"))}));
    // The collector only appends, so without clearing, the two boxes of the first pass would be
    // counted with the five of the second.
    seen.clear();
    jpatcher_iterate(p, collect, &seen, JPATCHER_ITERATE_RECURSE | JPATCHER_ITERATE_BOXES, nullptr);
    EXPECT_EQ(seen.size(), 5u);   // a, c, c1, b, b1
}

TEST(Traverse, TheDictionaryQueryPicksBoxesWithTheRequiredKeys)
{
    // Four entries give two results: the third lacks the required zunclass, and the bare 7 is not
    // a dictionary.
    t_dictionary *file = dictionary_from_json(R"({"patcher": {"boxes": [
        {"box": {"zunclass": "toggle", "id": "obj-1", "parameter_enable": 1}},
        {"box": {"zunclass": "dial", "id": "obj-2", "instance_attributes": {"varname": "v", "id": "inner"}}},
        {"box": {"id": "obj-3"}},
        7]}})");
    // Both key lists end with a null pointer, as no length is passed.
    t_symbol *required[] = {gensym("zunclass"), nullptr};
    t_symbol *optional[] = {gensym("varname"), gensym("id"), nullptr};
    long count = 0;
    t_atom *found = nullptr;
    ASSERT_EQ(jpatcher_dictionary_query(file, nullptr, required, optional, &count, &found), ERR_NONE);
    ASSERT_EQ(count, 2);
    auto *first = (t_dictionary *)atom_getobj(found), *second = (t_dictionary *)atom_getobj(found + 1);
    t_symbol *s = nullptr;
    dictionary_getsym(first, gensym("zunclass"), &s);
    EXPECT_EQ(s, gensym("toggle"));
    // A result holds only keys that were asked for; parameter_enable is in the file but in neither
    // list.
    EXPECT_FALSE(dictionary_hasentry(first, gensym("parameter_enable")));
    dictionary_getsym(second, gensym("id"), &s);
    EXPECT_EQ(s, gensym("inner"));   // the instance attribute wins
    dictionary_getsym(second, gensym("varname"), &s);
    EXPECT_EQ(s, gensym("v"));
    long none = 0;
    t_atom *nothing = nullptr;
    // A result dictionary has no "patcher" entry to search, so the query returns -1.
    EXPECT_EQ(jpatcher_dictionary_query(first, nullptr, required, optional, &none, &nothing), -1);
    // The caller owns the results: each dictionary is freed first, then the atom array that points
    // to them. This comes after the last use of first above.
    for (long i = 0; i < count; i++)
        object_free(atom_getobj(found + i));
    sysmem_freeptr(found);
    object_free(file);
}
