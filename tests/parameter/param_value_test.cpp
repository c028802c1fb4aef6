// A parameter's value forms (clip and step, rounding, the exponent curve,
// normalised distance), the display text of each unit style with the box's
// override, and the texts the settings keep cut on character boundaries.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "console_capture.h"
#include "core/kernel/memory/sysmem.h"
#include "param_box.h"

namespace {

// A parameter without a box, set up as a case asks.
class Param {
public:
    Param(long type, double lo, double hi)
    {
        x_ = (t_param_object *)object_new(gensym("nobox"), gensym("param_object"), nullptr);
        EXPECT_NE(x_, nullptr);
        object_attr_setlong(x_, gensym("parameter_type"), type);
        if (type != PARAM_TYPE_ENUM) {
            object_attr_setfloat(x_, gensym("parameter_mmin"), lo);
            object_attr_setfloat(x_, gensym("parameter_mmax"), hi);
        }
    }
    ~Param() { object_free(x_); }
    Param(const Param &) = delete;
    Param &operator=(const Param &) = delete;
    t_param_object *operator->() const { return x_; }
    operator t_param_object *() const { return x_; }
    t_object *object() const { return (t_object *)x_; }

private:
    t_param_object *x_ = nullptr;
};

TEST(ParamValue, LinearValuesAreClippedSteppedAndRoundedByType)
{
    struct Case {
        long type;
        double lo, hi;
        long steps;
        double in, stored;
    };
    const Case cases[] = {
        {PARAM_TYPE_FLOAT, 0, 100, 5, 37, 25},  {PARAM_TYPE_FLOAT, 0, 100, 5, 40, 50},
        {PARAM_TYPE_FLOAT, 0, 100, 5, 120, 100}, {PARAM_TYPE_FLOAT, 0, 100, 0, 37.5, 37.5},
        {PARAM_TYPE_INT, -10, 10, 0, 3.5, 4},   {PARAM_TYPE_INT, -10, 10, 0, -3.5, -4},
        {PARAM_TYPE_FLOAT, 0, 1, 0, NAN, 0},    {PARAM_TYPE_FLOAT, 5, 5, 3, 9, 5},
    };
    for (const Case &c : cases) {
        Param x(c.type, c.lo, c.hi);
        x->p_steps = c.steps;
        EXPECT_DOUBLE_EQ(param_object_parameter_do_lval_set(x, c.in), c.stored) << c.in;
        EXPECT_DOUBLE_EQ(x->p_lval, c.stored) << c.in;
    }
    Param blob(PARAM_TYPE_BLOB, 0, 1);
    blob->p_lval = 7;
    EXPECT_DOUBLE_EQ(param_object_parameter_do_lval_set(blob, 120), 120);
    EXPECT_DOUBLE_EQ(blob->p_lval, 7);   // Blob and File keep no linear value
}

TEST(ParamValue, TheExponentCurveAndTheDistanceConvertBothWays)
{
    Param curve(PARAM_TYPE_FLOAT, 0, 100);
    curve->p_exponent = 2;
    EXPECT_DOUBLE_EQ(param_object_linear2real(curve, 50), 25);
    EXPECT_DOUBLE_EQ(param_object_real2linear(curve, 25), 50);
    EXPECT_DOUBLE_EQ(param_object_real2distance(curve, 25), 0.5);

    Param whole(PARAM_TYPE_INT, 0, 9);
    EXPECT_DOUBLE_EQ(param_object_distance2real(whole, 0.5), 5);   // 4.5 rounds away from zero
    EXPECT_DOUBLE_EQ(param_object_distance2real(whole, NAN), 0);
    EXPECT_DOUBLE_EQ(param_object_distance2real(whole, 7), 9);
    Param flat(PARAM_TYPE_FLOAT, 3, 3);
    EXPECT_DOUBLE_EQ(param_object_real2distance(flat, 3), 0);   // an empty range is not divided by
}

std::string text_of(t_param_object *x, double v)
{
    char buf[256];
    std::memset(buf, 'x', sizeof buf);
    buf[255] = 0;
    EXPECT_EQ(param_object_parameter_valuetostring(x, v, buf, sizeof buf), 0);
    return buf;
}

TEST(ParamValue, EachUnitStyleWritesItsText)
{
    struct Case {
        long type, style;
        double value;
        const char *text;
    };
    const Case cases[] = {
        {PARAM_TYPE_FLOAT, PARAM_UNIT_DB, -3.5, "-3.5 dB"},
        {PARAM_TYPE_FLOAT, PARAM_UNIT_DB, -12, "-12 dB"},
        {PARAM_TYPE_FLOAT, PARAM_UNIT_DB, 70, "70 dB"},
        {PARAM_TYPE_FLOAT, PARAM_UNIT_DB, -70, "-inf dB"},
        {PARAM_TYPE_FLOAT, PARAM_UNIT_DB, -80, "-inf dB"},
        {PARAM_TYPE_FLOAT, PARAM_UNIT_TIME, 9.5, "9.50 ms"},
        {PARAM_TYPE_FLOAT, PARAM_UNIT_TIME, 1500, "1.50 s"},
        {PARAM_TYPE_FLOAT, PARAM_UNIT_TIME, 25000, "25.0 s"},
        {PARAM_TYPE_FLOAT, PARAM_UNIT_TIME, -20, "-20.00 ms"},
        {PARAM_TYPE_FLOAT, PARAM_UNIT_HZ, 440, "440 Hz"},
        {PARAM_TYPE_FLOAT, PARAM_UNIT_HZ, 12000, "12.0 kHz"},
        {PARAM_TYPE_FLOAT, PARAM_UNIT_PAN, -0.4, "C"},
        {PARAM_TYPE_FLOAT, PARAM_UNIT_PAN, -3, "3L"},
        {PARAM_TYPE_FLOAT, PARAM_UNIT_PAN, 2.6, "3R"},
        {PARAM_TYPE_FLOAT, PARAM_UNIT_SEMITONES, 0, "0 st"},
        {PARAM_TYPE_FLOAT, PARAM_UNIT_SEMITONES, 0.3, "+0 st"},
        {PARAM_TYPE_FLOAT, PARAM_UNIT_SEMITONES, -1.5, "-2 st"},
        {PARAM_TYPE_FLOAT, PARAM_UNIT_MIDINOTE, 60, "C3"},
        {PARAM_TYPE_FLOAT, PARAM_UNIT_MIDINOTE, 0, "C-2"},
        {PARAM_TYPE_FLOAT, PARAM_UNIT_MIDINOTE, 127, "G8"},
        {PARAM_TYPE_FLOAT, PARAM_UNIT_MIDINOTE, 130, "+"},
        {PARAM_TYPE_FLOAT, PARAM_UNIT_MIDINOTE, -1, "-"},
        {PARAM_TYPE_INT, PARAM_UNIT_PERCENT, 49.9, "49 %"},
        {PARAM_TYPE_FLOAT, PARAM_UNIT_PERCENT, 49.9, "49.9 %"},
        {PARAM_TYPE_FLOAT, PARAM_UNIT_NATIVE, 2, "2.00"},
        {PARAM_TYPE_INT, PARAM_UNIT_NATIVE, 2.5, "3"},
    };
    for (const Case &c : cases) {
        Param x(c.type, -1000, 100000);
        x->p_unitstyle = c.style;
        EXPECT_EQ(text_of(x, c.value), c.text) << c.style << " " << c.value;
    }
}

TEST(ParamValue, EnumerationsShowTheirItemsAndNothingOutsideThem)
{
    Param x(PARAM_TYPE_ENUM, 0, 0);
    long ac = 0;
    t_atom *av = nullptr;
    atom_setparse(&ac, &av, "low mid high");
    object_attr_setvalueof(x.object(), gensym("parameter_enum"), ac, av);
    sysmem_freeptr(av);
    EXPECT_EQ(text_of(x, 1.2), "mid");
    EXPECT_EQ(text_of(x, 7), "high");     // the linear value is clipped first
    Param empty(PARAM_TYPE_ENUM, 0, 0);
    EXPECT_EQ(text_of(empty, 0), "");
}

TEST(ParamValue, CustomUnitsWithoutAFormatterFollowTheValue)
{
    Param x(PARAM_TYPE_FLOAT, 0, 10);
    x->p_unitstyle = PARAM_UNIT_CUSTOM;
    x->p_units = gensym("foo");
    EXPECT_EQ(text_of(x, 2), "2.00 foo");
    char small[6];
    EXPECT_EQ(param_object_parameter_valuetostring(x, 2, small, sizeof small), 0);
    EXPECT_STREQ(small, "2.00 ");   // cut within the buffer
    x->p_unitstyle = 11;
    EXPECT_EQ(param_object_parameter_valuetostring(x, 2, small, sizeof small), -1);
}

TEST(ParamValue, ABlobsNativeTextIsAnErrorAndAnEmptyNewBuffer)
{
    ParamDevice device(patcher_json({parambox_json("obj-1", "data", R"("parameter_type": 3)")}));
    t_object *box = device.box("obj-1");
    ASSERT_EQ(param_of(box)->p_type, PARAM_TYPE_BLOB);
    ConsoleCapture console;
    char *text = nullptr;
    ASSERT_EQ(object_parameter_string_get(box, 0, &text), 0);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(sysmem_ptrsize(text), 256);
    sysmem_freeptr(text);
    EXPECT_TRUE(console.contains(1, "error in native unit style resolution"));
}

TEST(ParamValue, TheBoxsTextAndValueAnswerOnlyInParameterMode)
{
    ParamDevice device(patcher_json({parambox_json("obj-1", "gain", R"("parameter_mmax": 10.0)")}));
    t_object *box = device.box("obj-1");
    device.name_all();
    object_attr_setlong(param_of(box), gensym("parameter_unitstyle"), PARAM_UNIT_DB);
    char *text = nullptr;
    ASSERT_EQ(object_parameter_string_get(box, 5, &text), 0);
    EXPECT_STREQ(text, "5.0 dB");
    sysmem_freeptr(text);
    object_attr_setfloat(param_of(box), gensym("parameter_lval"), 2.5);
    double v = -1;
    struct Case {
        long kind, form;
        double expected;
    };
    for (const Case &c : {Case{0, 0, 0.25}, Case{0, 1, 2.5}, Case{0, 2, 2.5}, Case{2, 0, -1}}) {
        v = -1;
        EXPECT_EQ(object_parameter_value_get(box, c.kind, c.form, &v), 0);
        EXPECT_FLOAT_EQ(v, c.expected) << c.kind << " " << c.form;
    }
    object_attr_setlong(box, gensym("parameter_enable"), 0);
    text = (char *)1;
    EXPECT_EQ(object_parameter_string_get(box, 5, &text), -1);
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(object_parameter_value_get(box, 0, 1, &v), 0);
    EXPECT_EQ(v, 0.0);   // no "valueof" once parameter mode is off
}

TEST(ParamValue, LongTextsAreCutOnACharacterBoundary)
{
    Param x(PARAM_TYPE_ENUM, 0, 0);
    // 1,022 ASCII bytes and a two-byte character that crosses the cut at 1,023.
    std::string item(1022, 'a');
    item += "\xc3\xa9";
    t_atom a;
    atom_setsym(&a, gensym(item.c_str()));
    object_attr_setvalueof(x.object(), gensym("parameter_enum"), 1, &a);
    ASSERT_EQ(x->p_enumcount, 1);
    EXPECT_EQ(std::string(atom_getsym(x->p_enum)->s_name), std::string(1022, 'a'));

    std::string units(4094, 'u');
    units += "\xe2\x82\xac";   // a three-byte character from byte 4,094 on
    atom_setsym(&a, gensym(units.c_str()));
    object_attr_setvalueof(x.object(), gensym("parameter_units"), 1, &a);
    EXPECT_EQ(std::string(x->p_units->s_name), std::string(4094, 'u'));
}

} // namespace
