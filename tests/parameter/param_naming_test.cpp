// Long names unique in a device: clashing names made unique by index, a box
// that comes back under its name (undo, replace) taking over its old
// parameter, renames, and read-only parameters of subpatchers from files.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "console_capture.h"
#include "core/kernel/containers/hashtab.h"
#include "jpatcherlib/patcher/access/jpatcher_accessors.h"
#include "jpatcherlib/patcher/edit/jpatchercontroller.h"
#include "param_box.h"

namespace {

t_symbol *S(const char *s)
{
    return gensym(s);
}

// A subpatcher box holding one parameter box of that scripting name.
std::string sub_with(const std::string &id, const std::string &varname, const std::string &extra = "")
{
    return subbox_json("zuntestsub", id, "", R"({"boxes": [)" + parambox_json("obj-1", varname) + "]" + extra + "}");
}

// The parameter box inside a subpatcher box.
t_object *inner_box(ParamDevice &device, const char *sub)
{
    auto *holder = (SubBox *)device.box(sub);
    return holder && holder->count ? (t_object *)jpatcher_getboxfromid(holder->patchers[0], S("obj-1")) : nullptr;
}

TEST(ParamNaming, ClashingNamesInOneDeviceGetTheLowestFreeIndex)
{
    ParamDevice device(patcher_json({sub_with("obj-1", "gain"), sub_with("obj-2", "gain"), sub_with("obj-3", "gain"),
                                     parambox_json("obj-4", "gain[1]")}));
    device.name_all();
    std::set<std::string> names;
    for (const char *sub : {"obj-1", "obj-2", "obj-3"})
        names.insert(longname_of(inner_box(device, sub)));
    EXPECT_EQ(names, (std::set<std::string>{"gain", "gain[1]", "gain[2]"}));
    // gain[1] is taken: the box asking for it is named from the base.
    EXPECT_EQ(longname_of(device.box("obj-4")), "gain[3]");
    EXPECT_EQ(hashtab_getsize(param_object_name_table(device.param("obj-4")->p_hashtab_name)), 4);
}

TEST(ParamNaming, ARenameFreesTheOldName)
{
    ParamDevice device(patcher_json({parambox_json("obj-1", "gain")}));
    device.name_all();
    t_param_object *x = device.param("obj-1");
    object_attr_setsym(x->p_valueof_attr, S("parameter_longname"), S("level"));
    device.name_all();
    EXPECT_EQ(longname_of(device.box("obj-1")), "level");
    t_hashtab *names = param_object_name_table(x->p_hashtab_name);
    t_object *held = nullptr;
    EXPECT_NE(hashtab_lookup(names, S("gain"), &held), ERR_NONE);
    EXPECT_EQ(hashtab_getsize(names), 1);
    // The short name taken from the long name stays what it was.
    EXPECT_STREQ(x->p_shortname->s_name, "gain");
}

TEST(ParamNaming, DeletingAndUndoingGivesTheRecreatedParameterTheOldSettings)
{
    ParamDevice device(patcher_json({parambox_json("obj-1", "gain", R"("parameter_mmax": 100.0)")}));
    device.name_all();
    t_param_object *old = device.param("obj-1");
    old->p_order = 4;
    auto *controller = (t_jpatchercontroller *)jpatcher_get_controller(device.patcher());
    t_atom box;
    atom_setobj(&box, device.box("obj-1"));
    ASSERT_EQ(jpatchercontroller_removeobjects(controller, 1, &box), 0);
    ASSERT_EQ(old->p_bogus, PARAM_BOGUS_FREED);
    old->p_mmax = 77;   // what the host restored meanwhile
    old->p_dirty = 1;
    ConsoleCapture console;
    ASSERT_EQ(jpatchercontroller_undo(controller), 0);
    device.name_all();
    t_param_object *now = device.param("obj-1");
    ASSERT_NE(now, nullptr);
    EXPECT_NE(now, old);
    EXPECT_FALSE(param_object_is(old));
    EXPECT_EQ(now->p_bogus, PARAM_BOGUS_LIVE);
    EXPECT_STREQ(now->p_longname->s_name, "gain");
    EXPECT_EQ(now->p_mmax, 77);
    EXPECT_EQ(now->p_order, 4);
    EXPECT_EQ(now->p_dirty, 1);
    EXPECT_TRUE(console.contains(0, "copy not setting"));
}

TEST(ParamNaming, AReplacedBoxKeepsTheNameAndItsOwnSettings)
{
    ParamDevice device(patcher_json({parambox_json("obj-1", "gain", R"("parameter_mmax": 100.0)")}));
    device.name_all();
    t_param_object *old = device.param("obj-1");
    auto *controller = (t_jpatchercontroller *)jpatcher_get_controller(device.patcher());
    t_dictionary *with =
        dictionary_from_json(R"({"boxes": [)" +
                             parambox_json("obj-9", "gain", R"("parameter_longname": "gain", "parameter_mmax": 50.0)") +
                             "]}");
    ASSERT_NE(with, nullptr);
    t_atom box;
    atom_setobj(&box, device.box("obj-1"));
    ASSERT_EQ(jpatchercontroller_replaceboxes(controller, with, 1, &box, 0), 0);
    object_free(with);
    device.name_all();
    t_jbox *made = nullptr;
    for (t_jbox *b = jpatcher_get_firstobject(device.patcher()); b; b = jbox_get_nextobject(b))
        made = b;
    t_param_object *now = param_of((t_object *)made);
    ASSERT_NE(now, nullptr);
    EXPECT_STREQ(now->p_longname->s_name, "gain");
    EXPECT_FALSE(param_object_is(old));   // the new box took its place
    EXPECT_EQ(now->p_mmax, 50);
    EXPECT_EQ(hashtab_getsize(param_object_name_table(now->p_hashtab_name)), 1);
}

TEST(ParamNaming, ParametersOfSubpatchersFromFilesAreReadOnly)
{
    ParamDevice device(patcher_json({sub_with("obj-1", "gain", R"(, "filename": "gain.zunpat", "vol": 1)"),
                                     sub_with("obj-2", "level"), parambox_json("obj-3", "top")}));
    device.name_all();
    EXPECT_EQ(param_of(inner_box(device, "obj-1"))->p_readonly, 1);
    EXPECT_EQ(param_of(inner_box(device, "obj-2"))->p_readonly, 0);
    EXPECT_EQ(device.param("obj-3")->p_readonly, 0);
}

TEST(ParamNaming, AParameterNamedInAPatcherAloneMovesToTheDeviceItIsPlacedIn)
{
    ParamDevice device(patcher_json({parambox_json("obj-1", "holder")}));
    auto *alone = new Patcher(patcher_json({parambox_json("obj-1", "gain")}));
    run_main_queue();
    t_param_object *x = param_of((t_object *)jpatcher_getboxfromid(*alone, S("obj-1")));
    ASSERT_NE(x, nullptr);
    t_symbol *before = x->p_hashtab_name;
    ASSERT_EQ(hashtab_getsize(param_object_name_table(before)), 1);
    jpatcher_imbed(*alone, (t_jbox *)device.box("obj-1"));
    EXPECT_NE(x->p_hashtab_name, before);
    EXPECT_EQ(hashtab_getsize(param_object_name_table(before)), 0);
    EXPECT_EQ(hashtab_getsize(param_object_name_table(x->p_hashtab_name)), 2);
    // The patcher alone goes first, its tables with it: the device's keep
    // the parameter, bogus now, until the device goes.
    delete alone;
    EXPECT_TRUE(param_object_is(x));
    EXPECT_EQ(x->p_bogus, PARAM_BOGUS_FREED);
}

TEST(ParamNaming, AParameterWithoutAScriptingNameIsNamedAfterItsClass)
{
    ParamDevice device(patcher_json({parambox_json("obj-1", ""), parambox_json("obj-2", "")}));
    device.name_all();
    std::set<std::string> names{longname_of(device.box("obj-1")), longname_of(device.box("obj-2"))};
    EXPECT_EQ(names.size(), 2u);
    for (const std::string &n : names)
        EXPECT_EQ(n.rfind("zunparambox", 0), 0u) << n;
}

} // namespace
