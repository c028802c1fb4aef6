// Defining preferences: a definition after the file was read takes the
// file's value through its new setter and is read through its new getter;
// labels stay one symbol, quoted once; on/off preferences store the low byte
// of what they are set to and tell their notifier, and a message without a
// value changes nothing; the flags hide a preference and keep it out of the
// file; class preferences keep their own attribute flags; the view class
// and the first editing component define theirs, taking the file's values.
// Each test defines names of its own, as definitions last as long as the
// zun object.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/attr.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/class_attr.h"
#include "core/kernel/containers/dictionary.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/shell/settings/preferences.h"
#include "core/shell/zun/zun.h"
#include "jpatcherlib/views/editing/PatcherComponent.h"
#include "jpatcherlib/views/view/patcherview.h"
#include "patcher_fixtures.h"
#include "test_folder.h"

namespace {

t_symbol *key()
{
    return gensym(PREFERENCES_KEY);
}

// The attribute attribute's atoms as text ("" when absent).
std::string attr_attr(t_object *x, const char *attr, const char *name)
{
    long ac = 0;
    t_atom *av = nullptr;
    std::string out;
    if (object_attr_attr_getvalueof(x, gensym(attr), gensym(name), &ac, &av) == ERR_NONE) {
        for (long i = 0; i < ac; i++) {
            if (i)
                out += "|";
            out += atom_gettype(av + i) == ATOMTYPE_SYMBOL ? atom_getsym(av + i)->s_name
                                                          : std::to_string(atom_getlong(av + i));
        }
    }
    sysmem_freeptr(av);
    return out;
}

// What a setter saw, and the value a getter hands out.
std::vector<t_atom_long> s_set_calls;
t_atom_long s_held = 0;

t_err held_get(t_object *, t_attr *, long *ac, t_atom **av)
{
    char alloc = 0;
    if (atom_alloc(ac, av, &alloc))
        return -1;
    atom_setlong(*av, s_held + 1000);   // marked, so a read through it shows
    return 0;
}

t_err held_set(t_object *, t_attr *, long ac, t_atom *av)
{
    if (ac > 0) {
        s_held = atom_getlong(av);
        s_set_calls.push_back(s_held);
    }
    return 0;
}

std::vector<long> s_notified;

void notified(t_object *, long value)
{
    s_notified.push_back(value);
}

class PreferencesDefine : public TestFolder {
protected:
    void SetUp() override
    {
        TestFolder::SetUp();
        s_set_calls.clear();
        s_notified.clear();
    }
    // Reads a preferences file holding the JSON section, as start-up does.
    void read_file_with(const std::string &section)
    {
        std::ofstream(root + "/defined.zunpref") << R"({ "preferences" : { )" << section << " } }";
        t_dictionary *r = nullptr, *s = nullptr;
        ASSERT_EQ(preferences_restore(zun_object(), "defined.zunpref", key(), rootid, &r, &s), ERR_NONE);
        object_free(r);
    }
    // The JSON text the zun object's saved preferences make.
    static std::string saved_text()
    {
        t_handle text = nullptr;
        preferences_savetohandle(zun_object(), key(), &text, 0);
        std::string out = text && *text ? std::string(*text, (size_t)sysmem_handlesize(text)) : "";
        if (text)
            sysmem_freehandle(text);
        return out;
    }
};

TEST_F(PreferencesDefine, ADefinitionAfterTheFileTakesItsValueThroughTheNewAccessors)
{
    read_file_with(R"("zzdef_kept" : 7)");
    t_object *attr = preferences_define("zzdef_kept", "long", "Kept Thing", nullptr, "Patching", 0,
                                        (method)held_get, (method)held_set, 0);
    ASSERT_NE(attr, nullptr);
    EXPECT_EQ(s_set_calls, std::vector<t_atom_long>{7});
    EXPECT_EQ(object_attr_getlong(zun_object(), gensym("zzdef_kept")), 1007);
    object_attr_setlong(zun_object(), gensym("zzdef_kept"), 9);
    EXPECT_EQ(s_held, 9);
    // Defined again (an editing component made anew): the value passes once more.
    preferences_define("zzdef_kept", "long", "Kept Thing", nullptr, "Patching", 0, (method)held_get,
                       (method)held_set, 0);
    EXPECT_EQ(s_set_calls.back(), 1009);
    EXPECT_EQ(attr_attr(zun_object(), "zzdef_kept", "category"), "Patching");
    EXPECT_NE(saved_text().find("\"zzdef_kept\""), std::string::npos);

    // A name no file held is made with the type and keeps its own value.
    ASSERT_NE(preferences_define("zzdef_new", "float64", "New", nullptr, nullptr, 0, nullptr, nullptr, 0), nullptr);
    object_attr_setfloat(zun_object(), gensym("zzdef_new"), 2.5);
    EXPECT_EQ(object_attr_getfloat(zun_object(), gensym("zzdef_new")), 2.5);
    EXPECT_EQ(attr_attr(zun_object(), "zzdef_new", "category"), "");
}

TEST_F(PreferencesDefine, LabelsStayOneSymbolQuotedOnlyWhereTheyNeedIt)
{
    struct Case {
        const char *name;
        const char *label;
        const char *stored;
    };
    for (Case c : {Case{"zzdef_plain", "Probing", "Probing"}, Case{"zzdef_spaced", "Auto Fix Width", "Auto Fix Width"},
                   Case{"zzdef_quoted", "\"Auto Fix Width\"", "Auto Fix Width"}}) {
        preferences_define(c.name, "long", c.label, "onoff", "Font", 0, nullptr, nullptr, 0);
        EXPECT_EQ(attr_attr(zun_object(), c.name, "label"), c.stored) << c.label;
        EXPECT_EQ(attr_attr(zun_object(), c.name, "style"), "onoff");
    }
}

TEST_F(PreferencesDefine, OnOffPreferencesStoreTheLowByteAndTellTheirNotifier)
{
    static char flag = 0;
    preferences_defineoption("zzdef_option", "Option Thing", "Debugging", &flag, notified, 0);
    t_object *zun = zun_object();
    EXPECT_EQ(attr_attr(zun, "zzdef_option", "style"), "onoff");
    EXPECT_EQ(attr_attr(zun, "zzdef_option", "label"), "Option Thing");
    struct Case {
        t_atom_long set;
        char stored;
    };
    for (Case c : {Case{257, 1}, Case{-1, -1}, Case{0, 0}}) {
        object_attr_setlong(zun, gensym("zzdef_option"), c.set);
        EXPECT_EQ(flag, c.stored) << c.set;
        EXPECT_EQ(object_attr_getlong(zun, gensym("zzdef_option")), c.stored) << c.set;
        EXPECT_EQ(s_notified.back(), c.stored) << c.set;
    }
    // The message without a value: the flag stays and no one is told.
    flag = 1;
    size_t told = s_notified.size();
    object_method_typed(zun, gensym("zzdef_option"), 0, nullptr, nullptr);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(s_notified.size(), told);

    // Without a flag the attribute keeps its own byte.
    preferences_defineoption("zzdef_ownbyte", "Own Byte", "Debugging", nullptr, nullptr, 0);
    object_attr_setlong(zun, gensym("zzdef_ownbyte"), 1);
    EXPECT_EQ(object_attr_getlong(zun, gensym("zzdef_ownbyte")), 1);
}

TEST_F(PreferencesDefine, FlagsHideAPreferenceAndKeepItOutOfTheFile)
{
    static char flag = 1;
    preferences_defineoption("zzdef_hiddenopt", "Hidden Option", "Debugging", &flag, nullptr, 3);
    preferences_define("zzdef_hidden", "long", "Hidden", nullptr, "Debugging", 0, nullptr, nullptr, 3);
    preferences_define("zzdef_shown", "long", "Shown", nullptr, "Debugging", 0, nullptr, nullptr, 0);
    t_object *zun = zun_object();
    EXPECT_EQ(attr_attr(zun, "zzdef_hidden", "invisible"), "1");
    EXPECT_EQ(attr_attr(zun, "zzdef_hiddenopt", "invisible"), "1");
    EXPECT_EQ(attr_attr(zun, "zzdef_shown", "invisible"), "");
    std::string text = saved_text();
    EXPECT_EQ(text.find("zzdef_hidden"), std::string::npos) << text;
    EXPECT_NE(text.find("\"zzdef_shown\""), std::string::npos) << text;
}

TEST_F(PreferencesDefine, ClassPreferencesKeepTheirAttributeFlagsAndReadTheirFlag)
{
    t_class *c = class_new("zzdefclass", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    static char flag = 0;
    // Hidden and unsaved (3): still read and set, as its attribute flags are 0.
    preferences_class_define(c, "zzdef_classpref", "long", "Class Pref", nullptr, "Scheduler", 0, nullptr, nullptr, 3);
    preferences_class_defineoption(c, "zzdef_classopt", "Class Option", "Scheduler", &flag, notified, 0);
    t_object *x = (t_object *)object_alloc(c);
    object_attr_setlong(x, gensym("zzdef_classpref"), 4);
    EXPECT_EQ(object_attr_getlong(x, gensym("zzdef_classpref")), 4);
    EXPECT_EQ(attr_attr(x, "zzdef_classpref", "invisible"), "1");
    EXPECT_EQ(attr_attr(x, "zzdef_classpref", "save"), "");
    object_attr_setlong(x, gensym("zzdef_classopt"), 258);
    EXPECT_EQ(flag, 2);
    EXPECT_EQ(s_notified, std::vector<long>{2});
    EXPECT_EQ(attr_attr(x, "zzdef_classopt", "save"), "1");
    object_free(x);
}

TEST_F(PreferencesDefine, TheViewsDefineTheirsAndTakeTheFilesValues)
{
    read_file_with(R"("box_selectioncolor" : [ 1.0, 0.0, 0.0, 1.0 ], "patcher_boxfadetime" : 50,
                      "objectpalette_bgcolor" : [ 0.0, 0.0, 1.0 ])");
    patcherview_initclass();
    {
        Patcher p;
        PatcherComponent first(p, nullptr);   // the first editing component defines its five
    }
    EXPECT_EQ(PatcherComponent::s_box_selectioncolor, juce::Colour(0xffff0000));
    EXPECT_EQ(PatcherComponent::s_boxfadetime, 50);
    t_object *zun = zun_object();
    long ac = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(object_attr_getvalueof(zun, gensym("objectpalette_bgcolor"), &ac, &av), 0);
    ASSERT_EQ(ac, 4);
    EXPECT_EQ(atom_getfloat(av + 2), 1.0);
    EXPECT_EQ(atom_getfloat(av + 3), 1.0) << "alpha 1 when three are given";
    sysmem_freeptr(av);
    struct Case {
        const char *name, *label, *style, *category, *invisible;
    };
    for (Case c : {Case{"box_selectioncolor", "Box Select-Highlight Color", "rgba", "Patching", ""},
                   Case{"assistance_bgcolor", "Assistance Background Color", "rgba", "Assistance", ""},
                   Case{"assistance_textcolor", "Assistance Text Color", "rgba", "Assistance", ""},
                   Case{"patcher_boxfadetime", "Box Fade Time (ms)", "", "Patching", ""},
                   Case{"patcher_scrollanimatetime", "Scroll Animation Time (ms)", "", "Patching", ""},
                   Case{"objectpalette_rect", "Object Palette Size", "rect", "Clue", "1"},
                   Case{"objectpalette_bgcolor", "Object Palette Background Color", "rgba", "Patching", ""}}) {
        EXPECT_EQ(attr_attr(zun, c.name, "label"), c.label) << c.name;
        EXPECT_EQ(attr_attr(zun, c.name, "style"), c.style) << c.name;
        EXPECT_EQ(attr_attr(zun, c.name, "category"), c.category) << c.name;
        EXPECT_EQ(attr_attr(zun, c.name, "invisible"), c.invisible) << c.name;
        EXPECT_EQ(attr_attr(zun, c.name, "save"), "1") << c.name;
    }
    // Read back in their forms: four colour components, one long.
    object_attr_setlong(zun, gensym("patcher_scrollanimatetime"), 120);
    EXPECT_EQ(PatcherComponent::s_scrollanimatetime, 120);
    EXPECT_EQ(object_attr_getlong(zun, gensym("patcher_scrollanimatetime")), 120);
    double rect[4] = {10, 20, 300, 200};
    object_attr_setdouble_array(zun, gensym("objectpalette_rect"), 4, rect);
    double back[4] = {0, 0, 0, 0};
    EXPECT_EQ(object_attr_getdouble_array(zun, gensym("objectpalette_rect"), 4, back), 4);
    EXPECT_EQ(back[2], 300);
    PatcherComponent::s_box_selectioncolor = juce::Colours::grey.withAlpha(0.5f);
    PatcherComponent::s_boxfadetime = PatcherComponent::s_scrollanimatetime = 200;
}

} // namespace
