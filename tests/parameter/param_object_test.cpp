// The parameter object's rules: types, visibility and modulation modes
// clamped by type, Int ranges of at most 256 values, enumerations that set
// the linear range, ranges that ignore what they cannot read, and the state
// a parameter keeps when its box goes.
#include <gtest/gtest.h>

#include <string>

#include "core/kernel/memory/sysmem.h"
#include "jpatcherlib/patcher/edit/jpatchercontroller.h"
#include "param_box.h"

namespace {

t_symbol *S(const char *s)
{
    return gensym(s);
}

// A parameter without a box.
struct Bare {
    t_param_object *x = (t_param_object *)object_new(S("nobox"), S("param_object"), nullptr);
    ~Bare() { object_free(x); }
    t_object *o() const { return (t_object *)x; }
    long get(const char *attr) const { return (long)object_attr_getlong(o(), S(attr)); }
    void set(const char *attr, long v) const { object_attr_setlong(o(), S(attr), v); }
    void parse(const char *attr, const char *text) const
    {
        long ac = 0;
        t_atom *av = nullptr;
        atom_setparse(&ac, &av, text);
        object_attr_setvalueof(o(), S(attr), ac, av);
        sysmem_freeptr(av);
    }
};

TEST(ParamObject, TypesVisibilityAndModesAreClampedByType)
{
    struct Case {
        const char *attr;
        long type, set, read;
    };
    const Case cases[] = {
        {"parameter_type", PARAM_TYPE_FLOAT, 7, PARAM_TYPE_FILE},
        {"parameter_type", PARAM_TYPE_FLOAT, -1, PARAM_TYPE_FLOAT},
        {"parameter_invisible", PARAM_TYPE_BLOB, 0, PARAM_VISIBILITY_STORED},
        {"parameter_invisible", PARAM_TYPE_FILE, 0, PARAM_VISIBILITY_STORED},
        {"parameter_invisible", PARAM_TYPE_FLOAT, 0, PARAM_VISIBILITY_AUTOMATED},
        {"parameter_invisible", PARAM_TYPE_FLOAT, 9, PARAM_VISIBILITY_HIDDEN},
        {"parameter_modmode", PARAM_TYPE_INT, PARAM_MOD_BIPOLAR, PARAM_MOD_NONE},
        {"parameter_modmode", PARAM_TYPE_INT, PARAM_MOD_ABSOLUTE, PARAM_MOD_ABSOLUTE},
        {"parameter_modmode", PARAM_TYPE_FLOAT, PARAM_MOD_BIPOLAR, PARAM_MOD_BIPOLAR},
        {"parameter_modmode", PARAM_TYPE_FLOAT, 12, PARAM_MOD_ABSOLUTE},
        {"parameter_modmode", PARAM_TYPE_ENUM, PARAM_MOD_ABSOLUTE, PARAM_MOD_NONE},
    };
    for (const Case &c : cases) {
        Bare p;
        p.set("parameter_type", c.type);
        p.set(c.attr, c.set);
        EXPECT_EQ(p.get(c.attr), c.read) << c.attr << " " << c.type << " " << c.set;
    }
}

TEST(ParamObject, ATypeChangeAppliesTheVisibilityRuleAgain)
{
    Bare p;
    p.set("parameter_invisible", PARAM_VISIBILITY_AUTOMATED);
    p.set("parameter_type", PARAM_TYPE_BLOB);
    EXPECT_EQ(p.x->p_invisible, PARAM_VISIBILITY_STORED);
    // A Unipolar mode starts its modulation at the full amount.
    p.set("parameter_type", PARAM_TYPE_FLOAT);
    p.set("parameter_modmode", PARAM_MOD_UNIPOLAR);
    EXPECT_EQ(p.x->p_modulation_value, 1.0);
    p.set("parameter_modmode", PARAM_MOD_ADDITIVE);
    EXPECT_EQ(p.x->p_modulation_value, 0.0);
}

TEST(ParamObject, RangesKeepIntWithin256ValuesAndIgnoreWhatTheyCannotRead)
{
    struct Case {
        long type;
        const char *range;
        double mmin, mmax;
    };
    const Case cases[] = {
        {PARAM_TYPE_INT, "0 1000", 0, 255},
        {PARAM_TYPE_INT, "300 -20", -20, 235},
        {PARAM_TYPE_FLOAT, "5 -5", -5, 5},
        {PARAM_TYPE_FLOAT, "3", 0, 127},          // one atom: nothing
        {PARAM_TYPE_FLOAT, "3 top", 0, 127},      // a symbol among the first two
        {PARAM_TYPE_INT, "low 9", 0, 127},
    };
    for (const Case &c : cases) {
        Bare p;
        p.set("parameter_type", c.type);
        p.parse("parameter_range", c.range);
        EXPECT_EQ(p.x->p_mmin, c.mmin) << c.range;
        EXPECT_EQ(p.x->p_mmax, c.mmax) << c.range;
        EXPECT_EQ(p.x->p_lmax, c.mmax) << c.range;   // the linear range follows
    }
    // A new maximum of an Int parameter is held to 255 above its minimum.
    Bare p;
    p.set("parameter_type", PARAM_TYPE_INT);
    p.set("parameter_mmin", 10);
    p.set("parameter_mmax", 500);
    EXPECT_EQ(p.x->p_mmax, 265);
}

TEST(ParamObject, AnEnumerationSetsTheLinearRangeAndReadsBackItsItems)
{
    Bare p;
    p.set("parameter_type", PARAM_TYPE_ENUM);
    p.parse("parameter_range", "slow medium fast");
    EXPECT_EQ(p.x->p_lmax, 2);
    long ac = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(object_attr_getvalueof(p.o(), S("parameter_mmax"), &ac, &av), ERR_NONE);
    ASSERT_EQ(ac, 1);
    EXPECT_EQ(atom_gettype(av), ATOMTYPE_LONG);
    EXPECT_EQ(atom_getlong(av), 2);
    sysmem_freeptr(av);
    av = nullptr;
    ASSERT_EQ(object_attr_getvalueof(p.o(), S("parameter_range"), &ac, &av), ERR_NONE);
    EXPECT_EQ(atoms_text(ac, av), "slow medium fast");
    sysmem_freeptr(av);
    // Numbers become their text.
    p.parse("parameter_enum", "1 2.5 x");
    EXPECT_STREQ(atom_getsym(p.x->p_enum + 1)->s_name, "2.5");
}

TEST(ParamObject, NamesAreTheTextOfTheirAtomsWithoutQuotes)
{
    Bare p;
    t_atom two[2];
    atom_setsym(two, S("my gain"));
    atom_setfloat(two + 1, 2.5);
    object_attr_setvalueof(p.o(), S("parameter_longname"), 2, two);
    EXPECT_STREQ(p.x->p_longname->s_name, "my gain 2.5");
    object_attr_setvalueof(p.o(), S("parameter_shortname"), 1, two);
    EXPECT_STREQ(p.x->p_shortname->s_name, "my gain");
    t_atom empty;
    atom_setsym(&empty, S(""));
    object_attr_setvalueof(p.o(), S("parameter_shortname"), 1, &empty);
    EXPECT_STREQ(p.x->p_shortname->s_name, "my gain");   // an empty text keeps the name
}

TEST(ParamObject, ANamedParameterIsBogusWhenItsBoxGoesAndStaysForATakeOver)
{
    for (bool replacing : {false, true}) {
        ParamDevice device(patcher_json({parambox_json("obj-1", "gain")}));
        device.name_all();
        t_param_object *x = device.param("obj-1");
        ASSERT_NE(x, nullptr);
        auto *controller = (t_jpatchercontroller *)jpatcher_get_controller(device.patcher());
        if (replacing)
            jpatchercontroller_begintransaction_localized(controller, S("replace"));
        object_free(device.box("obj-1"));
        EXPECT_EQ(x->p_bogus, replacing ? PARAM_BOGUS_REPLACED : PARAM_BOGUS_FREED);
        EXPECT_EQ(x->p_owner, nullptr);
        EXPECT_EQ(x->p_valueof_attr, nullptr);
        EXPECT_STREQ(x->p_lost_boxpath->s_name, "obj-1");
        if (replacing)
            jpatchercontroller_endtransaction(controller);
        run_main_queue();
        EXPECT_TRUE(param_object_is(x));   // kept by its device's table
    }
}

TEST(ParamObject, AParameterNoTableKnowsGoesWithItsBox)
{
    ParamDevice device(patcher_json({parambox_json("obj-1", "gain")}));
    t_param_object *x = device.param("obj-1");
    ASSERT_NE(x, nullptr);
    object_free(device.box("obj-1"));
    EXPECT_TRUE(param_object_is(x));
    run_main_queue();
    EXPECT_FALSE(param_object_is(x));
}

} // namespace
