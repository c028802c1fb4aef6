// Box naming and look-up: unique ids and scripting names with their
// suffixes, the logs of a paste, name paths and monikers through nested
// subpatchers, and the instance suffix of "poly~" boxes.
#include <gtest/gtest.h>

#include "patcher_fixtures.h"

#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/object_attr.h"
#include "jpatcherlib/patcher/jpatcher_internal.h"
#include "jpatcherlib/patcher/jpatcher_names.h"
#include "jpatcherlib/patcher/jpatcher_notify.h"
#include "jpatcherlib/patcher/jpatcher_syms.h"
#include "jpatcherlib/patcher/cords/jpatchline.h"

namespace {

t_jbox *box(t_jpatcher *p, const char *id)
{
    return jpatcher_getboxfromid(p, gensym(id));
}

std::string name_of(t_jbox *b)
{
    return b->b_varname->s_name;
}

std::vector<std::string> split(const char *path)
{
    t_symbol **parts = nullptr;
    long n = jpatcher_namepath_symarray_new(gensym(path), &parts);
    std::vector<std::string> out;
    for (long i = 0; i < n; i++)
        out.push_back(parts[i]->s_name);
    EXPECT_EQ(parts[n], nullptr);
    jpatcher_namepath_symarray_free(parts);
    return out;
}

// Three levels: synth (obj-1) holds env (obj-2), which holds attack (obj-3).
std::string nested_json()
{
    std::string innermost = patcher_json({testbox_json("obj-3", 0, 0, 1, 1, R"(, "varname": "attack")")});
    std::string middle = patcher_json({subbox_json("zuntestsub", "obj-2", "env", innermost)});
    return patcher_json({subbox_json("zuntestsub", "obj-1", "synth", middle), testbox_json("obj-9", 0, 0)});
}

} // namespace

TEST(Names, ATakenNameGetsTheFirstFreeBracketedNumber)
{
    Patcher p(patcher_json({testbox_json("b1", 0, 0), testbox_json("b2", 0, 0), testbox_json("b3", 0, 0),
                            testbox_json("b4", 0, 0), testbox_json("b5", 0, 0)}));
    struct Case {
        const char *box;
        const char *asked;
        const char *given;
    };
    const Case cases[] = {
        {"b1", "osc", "osc"},       {"b2", "osc", "osc[1]"}, {"b3", "osc[1]", "osc[2]"},
        {"b4", "osc", "osc[3]"},    {"b3", "osc[2]", "osc[2]"}, {"b5", "osc[7]", "osc[7]"},
    };
    for (const Case &c : cases) {
        object_attr_setsym(box(p, c.box), ps_varname, gensym(c.asked));
        EXPECT_EQ(name_of(box(p, c.box)), c.given) << c.box << " asked " << c.asked;
    }
    // A name given up is given again, before any higher number.
    object_attr_setsym(box(p, "b2"), ps_varname, gensym(""));
    object_attr_setsym(box(p, "b5"), ps_varname, gensym("osc"));
    EXPECT_EQ(name_of(box(p, "b5")), "osc[1]");
    // A box that already bears a suffixed form keeps it.
    object_attr_setsym(box(p, "b4"), ps_varname, gensym("osc"));
    EXPECT_EQ(name_of(box(p, "b4")), "osc[3]");
    EXPECT_EQ(jpatcher_uniqueboxname(p, gensym("osc")), gensym("osc[4]"));
    EXPECT_EQ(jpatcher_uniqueboxname(p, gensym("osc[1]")), gensym("osc[1][1]"));
    EXPECT_EQ(jpatcher_uniqueboxname(p, gensym("free")), gensym("free"));
}

TEST(Names, ARenamingIsLoggedWhilePasting)
{
    Patcher p(patcher_json({testbox_json("obj-1", 0, 0, 1, 1, R"(, "varname": "osc")")}));
    jpatcher_beginlognamechanges(p);
    Patcher other;   // nothing else changes the log
    object_attr_setsym(jpatcher_getfirstobject(p), ps_varname, gensym("osc"));
    t_dictionary *d = dictionary_from_json(patcher_json({testbox_json("obj-1", 0, 0, 1, 1, R"(, "varname": "osc")")}));
    jpatcher_pastefromdictionary(p, d);
    object_free(d);
    EXPECT_EQ(jpatcher_getnamechange(p, gensym("osc")), gensym("osc[1]"));
    EXPECT_EQ(jpatcher_getnamechange(p, gensym("obj-1")), gensym("obj-2"));
    EXPECT_EQ(jpatcher_getnamechange(p, gensym("other")), gensym("other"));
    jpatcher_endlognamechanges(p);
    EXPECT_EQ(jpatcher_getnamechange(p, gensym("osc")), gensym("osc"));
}

TEST(Names, ForcingANameTakesItFromTheBoxThatBoreIt)
{
    Patcher p(patcher_json({testbox_json("a", 0, 0, 1, 1, R"(, "varname": "gain")"), testbox_json("b", 0, 0)}));
    jpatcher_forceboxname(p, box(p, "b"), gensym("gain"));
    EXPECT_EQ(name_of(box(p, "a")), "");
    EXPECT_EQ(name_of(box(p, "b")), "gain");
    EXPECT_EQ(jpatcher_getnamedbox(p, gensym("gain")), box(p, "b"));
}

TEST(Names, IdsAreFreshAndLookUpsFindTheBoxes)
{
    Patcher p(patcher_json({R"({"box": {"zunclass": "zuntestbox"}})", testbox_json("obj-2", 0, 0)}));
    EXPECT_NE(box(p, "obj-1"), nullptr);   // the first box without an id
    EXPECT_EQ(jpatcher_newobjid(p), gensym("obj-3"));
    EXPECT_EQ(box(p, "obj-4"), nullptr);
    t_atom a;
    atom_setsym(&a, gensym("obj-2"));
    EXPECT_EQ(jpatcher_boxfromatom(p, &a), (t_object *)box(p, "obj-2"));
    atom_setlong(&a, 2);
    EXPECT_EQ(jpatcher_boxfromatom(p, &a), nullptr);
    long count = 0;
    t_atom *boxes = nullptr;
    EXPECT_EQ(jpatcher_getnewobjects(p, &count, &boxes), -1);   // no log
}

// Many boxes, some taken out, one renamed by hand and then freed: every
// look-up, by symbol or by text, is the answer a walk of the box list gives,
// and no freed box is found.
TEST(Names, IdLookUpsAgreeWithAWalkOfTheBoxes)
{
    std::vector<std::string> boxes;
    for (int i = 0; i < 200; i++)
        boxes.push_back(testbox_json(("b" + std::to_string(i)).c_str(), 0, 0));
    Patcher p(patcher_json(boxes));
    for (int i = 0; i < 200; i += 2)
        jpatcher_deleteobj(p, box(p, ("b" + std::to_string(i)).c_str()));
    t_jbox *moved = box(p, "b5");
    moved->b_id = gensym("b5-renamed");  // by hand, then the box goes
    jpatcher_deleteobj(p, moved);
    auto walk = [&](const std::string &id) -> t_jbox * {
        for (t_jbox *b : jpatcher_boxvector(p))
            if (b->b_id->s_name == id)
                return b;
        return nullptr;
    };
    for (int i = 0; i < 200; i++) {
        std::string id = "b" + std::to_string(i);
        EXPECT_EQ(box(p, id.c_str()), walk(id)) << id;
        EXPECT_EQ(jpatcher_getboxfromidtext(p, id), walk(id)) << id;
    }
    EXPECT_NE(box(p, "b199"), nullptr);
    EXPECT_EQ(box(p, "b5-renamed"), nullptr);
    EXPECT_EQ(jpatcher_getboxfromidtext(p, "b5"), nullptr);
}

TEST(Names, NamePathsSplitOnRunsOfColons)
{
    struct Case {
        const char *path;
        std::vector<std::string> parts;
    };
    const Case cases[] = {
        {"a::b", {"a", "b"}}, {"a:b", {"a", "b"}},       {"::a", {"global", "a"}},
        {"a::", {"a"}},       {"", {}},                   {"a:::b::c", {"a", "b", "c"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(split(c.path), c.parts) << c.path;
    std::string longest(5000, 'x');
    EXPECT_EQ(split((longest + "::" + longest).c_str()).size(), 2u);   // no fixed limit
}

TEST(Names, PathsAndMonikersRoundTripThroughNestedSubpatchers)
{
    Patcher p(nested_json());
    t_jpatcher *found = nullptr;
    t_jbox *attack = jpatcher_resolvebox_ex(p, gensym("synth::env::attack"), nullptr, &found);
    ASSERT_NE(attack, nullptr);
    EXPECT_EQ(name_of(attack), "attack");
    EXPECT_EQ(attack->b_patcher, found);
    EXPECT_EQ(jpatcher_resolvebox(p, gensym("synth:env:attack"), nullptr), attack);
    EXPECT_EQ(jpatcher_resolvepatcher(p, gensym("synth::env")), found);

    t_symbol *path = jbox_get_boxpath(attack);
    EXPECT_STREQ(path->s_name, "obj-1::obj-2::obj-3");
    EXPECT_EQ(jpatcher_resolvebox_boxpath(p, path), attack);
    EXPECT_EQ(jpatcher_resolvebox_boxpath(p, gensym("obj-1::obj-9")), nullptr);

    // "parent" steps out; a trailing attribute name is handed back.
    EXPECT_EQ(jpatcher_resolvebox(found, gensym("parent::env"), nullptr), jpatcher_getfirstobject(
                                                                             jpatcher_getparentpatcher(found)));
    t_symbol *attr = nullptr;
    EXPECT_EQ(jpatcher_resolvebox(p, gensym("synth::env::attack::patching_rect"), &attr), attack);
    EXPECT_EQ(attr, ps_patching_rect);
    EXPECT_EQ(jpatcher_resolvebox(p, gensym("synth::nothing::attack"), nullptr), nullptr);

    // A global name leads straight into its patcher.
    object_attr_setsym(found, gensym("globalpatchername"), gensym("deep"));
    EXPECT_EQ(jpatcher_resolvebox(p, gensym("::deep::attack"), nullptr), attack);
    t_jpatcher *global = nullptr;
    EXPECT_EQ(jpatcher_resolvebox_ex(p, gensym("::deep"), nullptr, &global), nullptr);
    EXPECT_EQ(global, found);

    // Monikers name a box or a cord by ids and find it again.
    t_dictionary *moniker = jpatcher_monikerforobject(found, (t_object *)attack);
    ASSERT_NE(moniker, nullptr);
    EXPECT_EQ(jpatcher_objectformoniker(found, (t_object *)moniker), (t_object *)attack);
    object_free(moniker);
}

TEST(Names, AMonikerOfACordFindsTheCordAfterItIsMadeAgain)
{
    Patcher p(patcher_json({testbox_json("a", 0, 0), testbox_json("b", 0, 50)}, {cord_json("a", 0, "b", 0)}));
    t_jpatchline *l = jpatcher_getfirstline(p);
    t_dictionary *moniker = jpatcher_monikerforobject(p, (t_object *)l);
    ASSERT_NE(moniker, nullptr);
    object_free(l);
    EXPECT_EQ(jpatcher_objectformoniker(p, (t_object *)moniker), nullptr);
    jpatcher_connectobj(p, box(p, "a"), 0, box(p, "b"), 0, 0, 0);
    EXPECT_EQ(jpatcher_objectformoniker(p, (t_object *)moniker), (t_object *)jpatcher_getfirstline(p));
    object_free(moniker);
}

TEST(Names, AnInstanceSuffixLeadsIntoAPolyInstance)
{
    std::string inner = patcher_json({testbox_json("obj-1", 0, 0, 1, 1, R"(, "varname": "voice")")});
    Patcher p(patcher_json({subbox_json("poly~", "obj-1", "poly", inner, 3),
                            testbox_json("obj-2", 0, 0, 1, 1, R"(, "varname": "a")")}));
    t_jbox *poly = jpatcher_getnamedbox(p, gensym("poly"));
    ASSERT_NE(poly, nullptr);
    auto *held = (SubBox *)poly;
    t_jpatcher *sub = nullptr;
    EXPECT_EQ(jpatcher_getnamedbox_ex(p, gensym("poly.3"), &sub), poly);
    EXPECT_EQ(sub, held->patchers[2]);
    EXPECT_EQ(jpatcher_getnamedbox_ex(p, gensym("poly.0"), &sub), nullptr);
    EXPECT_EQ(jpatcher_getnamedbox_ex(p, gensym("a.b"), &sub), nullptr);
    t_jpatcher *found = nullptr;
    t_jbox *voice = jpatcher_resolvebox_ex(p, gensym("poly.2::voice"), nullptr, &found);
    ASSERT_NE(voice, nullptr);
    EXPECT_EQ(found, held->patchers[1]);
    EXPECT_EQ(jpatcher_subpatcherfrombox(poly), held->patchers[0]);
}

namespace {

// The cords that start or end at a box, by a walk of the cord list.
std::vector<t_jpatchline *> walked_cords(t_jpatcher *p, t_jbox *b)
{
    std::vector<t_jpatchline *> out;
    for (t_jpatchline *l = jpatcher_getfirstline(p); l; l = jpatchline_get_nextline(l))
        if (jpatchline_get_box1(l) == b || jpatchline_get_box2(l) == b)
            out.push_back(l);
    return out;
}

} // namespace

// The index of a box's cords answers as a walk of the cord list would, for
// a box with more cords than most and after cords go from its middle.
TEST(Names, TheCordsOfABoxAreThoseOfTheCordListNewestFirst)
{
    Patcher p(patcher_json({testbox_json("a", 0, 0, 2, 1), testbox_json("b", 0, 50), testbox_json("c", 50, 50),
                            testbox_json("d", 100, 50)},
                           {cord_json("a", 0, "b", 0), cord_json("a", 0, "c", 0), cord_json("d", 0, "a", 1),
                            cord_json("a", 0, "d", 0), cord_json("a", 0, "a", 0)}));
    t_jbox *a = box(p, "a");
    std::vector<t_jpatchline *> all = walked_cords(p, a);
    ASSERT_EQ(all.size(), 5u);
    EXPECT_EQ(jpatcher_cordsofbox(p, a), all);
    // The oldest two go, then one of the later ones.
    for (size_t i : {4u, 3u, 1u}) {
        object_free(all[i]);
        EXPECT_EQ(jpatcher_cordsofbox(p, a), walked_cords(p, a)) << "after cord " << i;
    }
    EXPECT_EQ(jpatcher_cordsofbox(p, box(p, "b")), std::vector<t_jpatchline *>{});
    EXPECT_EQ(jpatcher_cordsofbox(p, box(p, "d")), walked_cords(p, box(p, "d")));
    EXPECT_EQ(walked_cords(p, box(p, "d")).size(), 1u);
}

// A chain of many boxes loses every third box and then every cord of a few
// more: each box still finds exactly the cords the cord list holds for it.
TEST(Names, TheCordsOfManyBoxesFollowTheirRemoval)
{
    const int n = 300;
    std::vector<std::string> boxes, lines;
    for (int i = 0; i < n; i++)
        boxes.push_back(testbox_json(("c" + std::to_string(i)).c_str(), 0, 0));
    for (int i = 0; i + 1 < n; i++)
        lines.push_back(cord_json("c" + std::to_string(i), 0, "c" + std::to_string(i + 1), 0));
    Patcher p(patcher_json(boxes, lines));
    for (int i = 0; i < n; i += 3)
        jpatcher_deleteobj(p, box(p, ("c" + std::to_string(i)).c_str()));
    for (int i = 4; i < n; i += 30)
        for (t_jpatchline *l : walked_cords(p, box(p, ("c" + std::to_string(i)).c_str())))
            object_free(l);
    size_t cords = 0;
    for (int i = 0; i < n; i++) {
        if (t_jbox *b = box(p, ("c" + std::to_string(i)).c_str())) {
            EXPECT_EQ(jpatcher_cordsofbox(p, b), walked_cords(p, b)) << i;
            cords += walked_cords(p, b).size();
        }
    }
    EXPECT_GT(cords, 0u);
}

// The cord table on its own, with boxes at scattered addresses (never
// followed) so that cells collide: after any order of filing and taking
// out, every box filed is found with its cords and no other box is.
TEST(Names, TheCordTableFindsEveryBoxAfterRemovals)
{
    CordTable table;
    std::vector<t_jbox *> boxes;
    uint64_t seed = 12345;
    for (int i = 0; i < 2000; i++) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        boxes.push_back((t_jbox *)(uintptr_t)((seed >> 16) & ~uint64_t(15)));
    }
    auto cord_of = [](t_jbox *b) { return (t_jpatchline *)((char *)b + 8); };
    for (t_jbox *b : boxes)
        table.at(b).add(cord_of(b));
    for (size_t i = 0; i < boxes.size(); i += 3)
        table.erase(boxes[i]);
    table.erase(boxes[0]);   // twice: nothing more goes
    for (size_t i = 0; i < boxes.size(); i++) {
        BoxCords *cords = table.find(boxes[i]);
        if (i % 3 == 0) {
            EXPECT_EQ(cords, nullptr) << i;
            continue;
        }
        ASSERT_NE(cords, nullptr) << i;
        EXPECT_EQ(cords->list(), std::vector<t_jpatchline *>{cord_of(boxes[i])}) << i;
    }
    EXPECT_EQ(table.size(), boxes.size() - (boxes.size() + 2) / 3);
}
