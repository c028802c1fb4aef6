// The box side: making a box's parameter, the early part of its saved
// dictionary, switching parameter mode off and on, the inspector's mirror
// attributes, parameter changes told as numbered items, and the numbered
// settings read and set.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "console_capture.h"
#include "core/kernel/containers/class_attr.h"
#include "core/kernel/memory/sysmem.h"
#include "creation_standin.h"
#include "jpatcherlib/patcher/access/jpatcher_accessors.h"
#include "jpatcherlib/patcher/access/jpatcher_traverse.h"
#include "param_box.h"
#include "scheduler_time.h"

namespace {

t_symbol *S(const char *s)
{
    return gensym(s);
}

std::set<std::string> mirrors_of(t_object *box)
{
    long n = 0;
    t_symbol **names = nullptr;
    object_attr_getnames(box, &n, &names);
    std::set<std::string> out;
    for (long i = 0; i < n; i++)
        if (std::string(names[i]->s_name).rfind("_parameter_", 0) == 0)
            out.insert(names[i]->s_name);
    sysmem_freeptr(names);
    return out;
}

// An object box holding a "param_tester" with saved settings.
std::string tester_json(const std::string &id, const std::string &settings)
{
    creation_standin();
    return R"({"box": {"zunclass": "newobj", "id": ")" + id +
           R"(", "text": "param_tester", "patching_rect": [10, 10, 80, 22], )" +
           R"("saved_object_attributes": {"parameter_enable": 1}, )" +
           R"("saved_attribute_attributes": {"valueof": {)" + settings + "}}}}";
}

t_param_object *tester_param(ParamDevice &device, const char *id)
{
    return param_of(jbox_get_object((t_jbox *)device.box(id)));
}

TEST(ParamBox, AnObjectThatCannotHoldAnExtensionGetsNoParameter)
{
    static t_class *tiny = [] {
        t_class *c = class_new("zuntinybox", nullptr, nullptr, sizeof(t_object), nullptr, 0);
        c->c_tiny = 1;
        class_register(S("nobox"), c);
        return c;
    }();
    auto *x = (t_object *)object_alloc(tiny);
    ConsoleCapture console;
    EXPECT_EQ(object_parameter_init(x, PARAM_TYPE_FLOAT), -1);
    EXPECT_TRUE(console.contains(1, "zuntinybox: missing obex! cannot install parameter"));
    EXPECT_EQ(param_of(x), nullptr);
    object_free(x);
}

TEST(ParamBox, TheSavedTypeAndRangeComeBeforeEveryOtherSetting)
{
    // The mode is saved ahead of the type: read as a Float it would stay.
    ParamDevice device(patcher_json({tester_json(
        "obj-1", R"("parameter_modmode": 2, "parameter_type": 2, "parameter_mmin": 0.0, "parameter_mmax": 3.0, )"
                 R"("parameter_enum": ["a", "b", "c", "d"])")}));
    t_param_object *x = tester_param(device, "obj-1");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->p_type, PARAM_TYPE_ENUM);
    EXPECT_EQ(x->p_modmode, PARAM_MOD_NONE);
    EXPECT_EQ(x->p_mmax, 3);
    EXPECT_EQ(x->p_lmax, 3);
    EXPECT_EQ(x->p_enumcount, 4);
}

TEST(ParamBox, ASpeedLimitSavedAsTheLongZeroLoadsAsOneMillisecond)
{
    for (const std::string &box : {parambox_json("obj-1", "gain", R"("parameter_speedlim": 0)"),
                                   tester_json("obj-1", R"("parameter_speedlim": 0)")}) {
        ParamDevice device(patcher_json({box}));
        t_param_object *x = device.param("obj-1");
        if (!x)
            x = tester_param(device, "obj-1");
        ASSERT_NE(x, nullptr) << box;
        EXPECT_EQ(x->p_speedlim, 1.0) << box;
    }
    ParamDevice kept(patcher_json({parambox_json("obj-1", "gain", R"("parameter_speedlim": 0.0)")}));
    EXPECT_EQ(kept.param("obj-1")->p_speedlim, 0.0);   // a float 0 is meant
}

TEST(ParamBox, ModeOffTakesTheAttributeLayerAwayAndOnBringsItBack)
{
    ParamDevice device(patcher_json({parambox_json("obj-1", "gain", R"("parameter_mmax": 55.0)")}));
    device.name_all();
    t_object *box = device.box("obj-1");
    t_param_object *x = param_of(box);
    std::set<std::string> before = mirrors_of(box);
    EXPECT_TRUE(before.count("_parameter_longname") && before.count("_parameter_range")) << before.size();
    EXPECT_FALSE(before.count("_parameter_mmax"));   // saved, but not shown
    object_attr_setlong(box, S("parameter_enable"), 0);
    EXPECT_EQ(object_attr_get(box, S("valueof")), nullptr);
    EXPECT_TRUE(mirrors_of(box).empty());
    EXPECT_EQ(x->p_bogus, PARAM_BOGUS_DISABLED);
    EXPECT_EQ(object_parameter_is_parameter(box), 0);
    object_attr_setlong(box, S("parameter_enable"), 1);
    EXPECT_NE(object_attr_get(box, S("valueof")), nullptr);
    EXPECT_EQ(mirrors_of(box), before);
    EXPECT_EQ(x->p_bogus, PARAM_BOGUS_LIVE);
    EXPECT_EQ(param_of(box), x);
    EXPECT_EQ(object_attr_getfloat(x->p_valueof_attr, S("parameter_mmax")), 55);
}

TEST(ParamBox, ABlobShowsSixSettings)
{
    ParamDevice device(patcher_json({parambox_json("obj-1", "data", R"("parameter_type": 3)")}));
    EXPECT_EQ(mirrors_of(device.box("obj-1")),
              (std::set<std::string>{"_parameter_order", "_parameter_longname", "_parameter_shortname",
                                     "_parameter_initial_enable", "_parameter_initial", "_parameter_invisible"}));
}

TEST(ParamBox, AMirrorSetsItsSettingAndMarksTheParameterChanged)
{
    ParamDevice device(patcher_json({parambox_json("obj-1", "gain")}));
    t_object *box = device.box("obj-1");
    object_attr_setlong(box, S("_parameter_steps"), 3);
    EXPECT_EQ(param_of(box)->p_steps, 3);
    EXPECT_EQ(param_of(box)->p_dirty, 1);
    EXPECT_EQ(object_attr_getlong(box, S("_parameter_steps")), 3);
    // The inspector's entry for the range is off for a Blob.
    EXPECT_EQ(object_attr_attr_getlong(box, S("_parameter_range"), S("disabled")), 0);
    object_attr_setlong(param_of(box), S("parameter_type"), PARAM_TYPE_BLOB);
    EXPECT_EQ(object_attr_attr_getlong(box, S("_parameter_range"), S("disabled")), 1);
}

TEST(ParamBox, ChangesAreToldAsItemsAndSavedOnesDirtyThePatcher)
{
    ParamDevice device(patcher_json({parambox_json("obj-1", "gain")}));
    device.name_all();
    t_object *box = device.box("obj-1");
    struct Case {
        const char *attr;
        long value, item;
        bool dirty;
    };
    for (const Case &c : {Case{"parameter_unitstyle", 4, PARAM_DATA_TYPE_UNITSTYLE, true},
                          Case{"parameter_focus", 1, PARAM_DATA_TYPE_FOCUS, false},
                          Case{"parameter_steps", 4, PARAM_DATA_TYPE_STEPS, true},
                          Case{"parameter_automation_state", 1, PARAM_DATA_TYPE_AUTOMATION_STATE, false}}) {
        jpatcher_set_dirty(device.patcher(), 0);
        parambox_log().clear();
        object_attr_setlong(param_of(box), S(c.attr), c.value);
        ASSERT_FALSE(parambox_log().items.empty()) << c.attr;
        EXPECT_EQ(parambox_log().items.back(), c.item) << c.attr;
        EXPECT_EQ(jpatcher_getdirty(device.patcher()) != 0, c.dirty) << c.attr;
    }
    // A change from anything else is no parameter change.
    t_parameter_notify_data record;
    EXPECT_EQ(object_parameter_notify(box, S("x"), S("attr_modified"), device.patcher(), nullptr, &record), 0);
    EXPECT_EQ(record.type, -1);
}

TEST(ParamBox, NumberedSettingsAreReadAndSetUnlessReadOnly)
{
    ParamDevice device(patcher_json({parambox_json("obj-1", "gain")}));
    device.name_all();
    t_object *box = device.box("obj-1");
    long ac = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(object_parameter_getinfo(box, PARAM_DATA_TYPE_LONGNAME, &ac, &av), 0);
    EXPECT_EQ(atoms_text(ac, av), "gain");
    sysmem_freeptr(av);
    t_atom one;
    atom_setlong(&one, 1);
    EXPECT_EQ(object_parameter_setinfo(box, PARAM_DATA_TYPE_FOCUS, 1, &one), 0);
    EXPECT_EQ(param_of(box)->p_focus, 0);
    EXPECT_EQ(object_parameter_setinfo(box, PARAM_DATA_TYPE_STEPS, 1, &one), 0);
    EXPECT_EQ(param_of(box)->p_steps, 1);
    EXPECT_EQ(object_parameter_setinfo(box, PARAM_DATA_TYPE_DEVICESTATE, 1, &one), -1);
    EXPECT_EQ(object_parameter_setinfo(box, 19, 1, &one), -1);   // no setting has that number
    ASSERT_EQ(object_parameter_getinfo(box, PARAM_DATA_TYPE_DEVICESTATE, &ac, &av), 0);
    EXPECT_EQ(ac, 1);
    sysmem_freeptr(av);
    EXPECT_EQ(object_parameter_getinfo(box, 99, &ac, &av), -1);
    EXPECT_EQ(ac, 0);
    EXPECT_EQ(av, nullptr);
}

TEST(ParamBox, LinkedNamesFollowEachOther)
{
    ParamDevice device(patcher_json({parambox_json("obj-1", "gain", R"("parameter_longname": "level")")}));
    device.name_all();
    t_object *box = device.box("obj-1");
    t_param_object *x = param_of(box);
    ASSERT_STREQ(x->p_longname->s_name, "level");
    object_attr_setlong(x->p_valueof_attr, S("parameter_linknames"), 1);   // the scripting name wins
    device.name_all();
    EXPECT_STREQ(x->p_longname->s_name, "gain");
    object_attr_setsym(box, S("varname"), S("drive"));
    device.name_all();
    EXPECT_STREQ(x->p_longname->s_name, "drive");
    object_attr_setsym(x->p_valueof_attr, S("parameter_longname"), S("tone"));
    device.name_all();
    EXPECT_STREQ(jbox_get_varname((t_jbox *)box)->s_name, "tone");
    EXPECT_STREQ(x->p_longname->s_name, "tone");
}

TEST(ParamBox, ThePathAndTheGenericMessagesReachTheSettings)
{
    ParamDevice device(patcher_json({parambox_json("obj-1", "gain")}));
    device.name_all();
    t_object *box = device.box("obj-1");
    EXPECT_EQ(object_attr_getsym(param_of(box)->p_valueof_attr, S("parameter_path")), S("obj-1"));
    ConsoleCapture console;
    object_parameter_anything(box, S("getparameter_longname"), 0, nullptr);
    EXPECT_TRUE(console.contains(0, "parameter_longname: gain"));
    t_atom foo;
    atom_setsym(&foo, S("foo"));
    object_parameter_anything(box, S("parameter_longname"), 1, &foo);
    device.name_all();
    EXPECT_EQ(longname_of(box), "foo");
}

TEST(ParamBox, AnInitialValueIsSetWhenTheParameterIsNamed)
{
    scheduler_time_reset();
    poll_scheduler_at(100);
    ParamDevice device(patcher_json(
        {parambox_json("obj-1", "gain", R"("parameter_initial_enable": 1, "parameter_initial": [42.0])")}));
    parambox_log().clear();
    device.name_all();
    EXPECT_EQ(parambox_log().setvalueof, std::vector<std::string>{"42."});
    EXPECT_EQ(((ParamBox *)device.box("obj-1"))->value, 42);
}

TEST(ParamBox, TheQuestionsAnswerForBoxesInAndOutOfParameterMode)
{
    ParamDevice device(patcher_json({parambox_json("obj-1", "gain")}));
    t_object *box = device.box("obj-1");
    EXPECT_EQ(object_parameter_is_parameter(box), 1);
    EXPECT_EQ(object_parameter_is_initialized(box), 0);
    device.name_all();
    EXPECT_EQ(object_parameter_is_initialized(box), 1);
    EXPECT_EQ(object_parameter_is_automated(box), 0);   // no hub has indexed it
    EXPECT_EQ(object_parameter_is_plugged(box), 0);
    EXPECT_EQ(object_parameter_wants_focus(box), 0);
    EXPECT_NE(object_parameter_get_hub(box), nullptr);
    scheduler_time_reset();
    poll_scheduler_at(100);   // past the speed limit of a first output
    object_attr_setfloat(box, S("valueof"), 12);
    ASSERT_EQ(object_parameter_current_to_initial(box), 0);
    long ac = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(object_attr_getvalueof((t_object *)param_of(box), S("parameter_initial"), &ac, &av), ERR_NONE);
    EXPECT_EQ(atoms_text(ac, av), "12.");
    sysmem_freeptr(av);
    object_attr_setlong(box, S("parameter_enable"), 0);
    EXPECT_EQ(object_parameter_wants_focus(box), -1);
    EXPECT_EQ(object_parameter_current_to_initial(box), -1);
}

} // namespace
