// Colour records: conversions to and from toolkit colours and atoms, clamping,
// and the colour attributes objects read and set, through the setters classes
// install for them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>

#include "core/kernel/containers/attr.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/class_attr.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/graphics/jrgba.h"
#include "jpatcherlib/graphics/jgraphics_toolkit.h"

namespace {

TEST(Colour, ToolkitColoursClampScaleAndRound)
{
    struct Case {
        // Lower-case fields are the components passed in, upper-case ones the bytes expected out.
        double r, g, b, a;
        juce::uint8 R, G, B, A;
    };
    // Components are clamped to 0 .. 1, multiplied by 255 and rounded to nearest: 0.25 gives 63.75
    // and so 64, 0.75 gives 191.25 and so 191, 0.002 gives 0.51 and so 1. NaN comes out as 0.
    const Case cases[] = {
        {1.2, -0.1, 0.5, 1, 255, 0, 128, 255},
        {0.25, 0.75, 1, 0, 64, 191, 255, 0},
        {0.001, 0.999, 0.5019, 0.002, 0, 255, 128, 1},
        {NAN, 2, -2, 1, 0, 255, 0, 255},
    };
    for (const Case &k : cases) {
        juce::Colour c = juce_color_from_doubles(k.r, k.g, k.b, k.a);
        EXPECT_EQ(c.getRed(), k.R);
        EXPECT_EQ(c.getGreen(), k.G);
        EXPECT_EQ(c.getBlue(), k.B);
        EXPECT_EQ(c.getAlpha(), k.A);
        t_jrgba rec = {k.r, k.g, k.b, k.a};
        EXPECT_EQ(juce_color_from_jrgba(&rec), c);
    }
    // The bytes run alpha, red, green, blue, and each is divided by 255. The trip is not exact
    // both ways: 0.5 becomes 128, which comes back as about 0.50196.
    t_jrgba back = jrgba_from_juce_color(juce::Colour(0x33ff8000));   // alpha 51
    EXPECT_EQ(back.red, 1.0);
    EXPECT_EQ(back.green, 128 / 255.0);
    EXPECT_EQ(back.blue, 0.0);
    EXPECT_EQ(back.alpha, 0.2);
}

TEST(Colour, RecordsSetCopyCompareAndClip)
{
    t_jrgba a, b = {9, 9, 9, 9};
    EXPECT_EQ(jrgba_set(&a, 0.1, 0.2, 0.3, 0.4), &a);
    // The result is 1 for equal and 0 for different, the reverse of strcmp's sense.
    EXPECT_EQ(jrgba_compare(&a, &b), 0);
    EXPECT_EQ(jrgba_copy(&b, &a), 1);
    EXPECT_EQ(jrgba_compare(&a, &b), 1);
    // A null source gives 0, while a null destination with a valid source gives 1; the result
    // depends on the source here.
    EXPECT_EQ(jrgba_copy(&b, nullptr), 0);
    EXPECT_EQ(jrgba_copy(nullptr, &a), 1);
    EXPECT_EQ(jrgba_compare(&a, nullptr), 0);
    // The next double above 0.4 already counts as different: the comparison is exact, without
    // tolerance.
    b.alpha = std::nextafter(0.4, 1.0);
    EXPECT_EQ(jrgba_compare(&a, &b), 0);

    t_jrgba c = {-0.5, 0.5, 1.5, 1};
    jgraphics_clip_rgba(&c);
    EXPECT_EQ(c.red, 0);
    EXPECT_EQ(c.green, 0.5);
    EXPECT_EQ(c.blue, 1);
}

TEST(Colour, AtomsCarryThreeOrFourComponents)
{
    t_atom av[4];
    // 0.5 throughout, so that a component written by the refused call, or an alpha left alone by
    // the three-atom call, would show.
    t_jrgba c = {0.5, 0.5, 0.5, 0.5};
    atom_setfloat(av, 1);
    // Integer atoms are accepted among the floats.
    atom_setlong(av + 1, 0);
    atom_setfloat(av + 2, 0.25);
    atom_setfloat(av + 3, 0.75);
    EXPECT_EQ(atoms_to_jrgba(2, av, &c), ERR_GENERIC);
    EXPECT_EQ(c.red, 0.5);   // untouched
    EXPECT_EQ(atoms_to_jrgba(3, av, &c), ERR_NONE);
    EXPECT_EQ(c.red, 1);
    EXPECT_EQ(c.blue, 0.25);
    EXPECT_EQ(c.alpha, 1);
    EXPECT_EQ(atoms_to_jrgba(4, av, &c), ERR_NONE);
    EXPECT_EQ(c.alpha, 0.75);

    t_atom out[4];
    t_jrgba d = {0.1, 0.2, 0.3, 0.4};
    // Four atoms are written, so the output array needs room for four. They hold 32-bit floats,
    // hence the comparison with 0.4f below.
    jrgba_to_atoms(&d, out);
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(atom_gettype(out + i), ATOMTYPE_FLOAT);
    EXPECT_FLOAT_EQ(atom_getfloat(out + 3), 0.4f);
}

// An object with colour attributes: "color" and "bgcolor" written by
// jgraphics_attr_setrgba, "brgb" an old 0-255 attribute aliased to "bgcolor",
// "frgb" one without an alias, "label" without a place in the object.
struct Painted {
    // The object header has to come first, because the same pointer is used both as a t_object and
    // as a Painted.
    t_object ob;
    t_jrgba color;
    t_jrgba bgcolor;
    // Declared to the class as three longs but laid out as a full record: without an alias the
    // setter writes four doubles here, which would overrun a place of three longs.
    t_jrgba frgb;
    // The attribute's own place, though values set through it go to bgcolor by way of the alias.
    t_atom_long brgb[3];
    double three[3];
};

t_class *painted_class()
{
    // The static runs the lambda on the first call only, so the class is built and registered
    // once, however many tests allocate objects from it.
    static t_class *c = [] {
        attr_init();
        t_class *k = class_new("jrgbatest_painted", nullptr, nullptr, sizeof(Painted), nullptr, 0);
        auto add = [k](t_attr *a) { class_addattr(k, (t_object *)a); };
        t_symbol *f64 = gensym("float64");
        add(attr_offset_array_new("color", f64, 4, 0, nullptr, (method)jgraphics_attr_setrgba, 0,
                                  offsetof(Painted, color)));
        add(attr_offset_array_new("bgcolor", f64, 4, 0, nullptr, (method)jgraphics_attr_setrgba, 0,
                                  offsetof(Painted, bgcolor)));
        add(attr_offset_array_new("brgb", gensym("long"), 3, 0, nullptr, (method)jgraphics_attr_setrgb_alias, 0,
                                  offsetof(Painted, brgb)));
        add(attr_offset_array_new("frgb", gensym("long"), 3, 0, nullptr, (method)jgraphics_attr_setrgb_alias, 0,
                                  offsetof(Painted, frgb)));
        // No setter is given, so values go through the default one.
        add(attr_offset_array_new("three", f64, 3, 0, nullptr, nullptr, 0, offsetof(Painted, three)));
        // Made without an offset, which leaves the colour setter no place to write to.
        add(attribute_new("label", gensym("atom"), 0, nullptr, (method)jgraphics_attr_setrgba));
        // Has to follow the adding of "brgb", since it attaches to that attribute. The old
        // colour's setter finds its target through this name.
        EXPECT_EQ(class_attr_addattr_parse(k, "brgb", "alias", gensym("symbol"), 0, "bgcolor"), ERR_NONE);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

class ColourAttributes : public ::testing::Test {
protected:
    // Every test gets a new object. Some rely on its colours starting at 0, for example to show
    // that a failed set wrote nothing.
    void SetUp() override { x = (Painted *)object_alloc(painted_class()); }
    void TearDown() override { object_free(x); }
    t_object *ob() { return (t_object *)x; }
    // Gives the attribute itself, so a test can call a setter directly instead of through the
    // object's set call.
    t_attr *attr(const char *name) { return (t_attr *)object_attr_get(ob(), gensym(name)); }

    Painted *x = nullptr;
};

TEST_F(ColourAttributes, SetRgbaWritesFourDoublesAtTheAttributesPlace)
{
    t_atom av[3];
    atom_setfloat(av, 0.5);
    atom_setfloat(av + 1, 0.25);
    atom_setlong(av + 2, 1);
    EXPECT_EQ(object_attr_setvalueof(ob(), gensym("color"), 3, av), ERR_NONE);
    EXPECT_EQ(x->color.red, 0.5);
    EXPECT_EQ(x->color.blue, 1);
    EXPECT_EQ(x->color.alpha, 1);   // missing: opaque
    // Called directly with one atom: red is 0.5, the green of the earlier call is reset to 0, and
    // alpha is again 1.
    EXPECT_EQ(jgraphics_attr_setrgba(ob(), attr("color"), 1, av), ERR_NONE);
    EXPECT_EQ(x->color.green, 0);   // missing: 0

    t_jrgba read = {};
    EXPECT_EQ(object_attr_getjrgba(ob(), gensym("color"), &read), ERR_NONE);
    EXPECT_EQ(read.red, 0.5);
    EXPECT_EQ(read.alpha, 1);
}

TEST_F(ColourAttributes, SetRgbaReportsWhatItCannotWrite)
{
    t_atom av[1];
    atom_setfloat(av, 0.5);
    // Only the missing object has an error code of its own; an attribute without a place and a
    // null attribute both give the generic one.
    EXPECT_EQ(jgraphics_attr_setrgba(nullptr, attr("color"), 1, av), ERR_INVALID_PTR);
    EXPECT_EQ(jgraphics_attr_setrgba(ob(), attr("label"), 1, av), ERR_GENERIC);
    EXPECT_EQ(jgraphics_attr_setrgba(ob(), nullptr, 1, av), ERR_GENERIC);
    EXPECT_EQ(x->color.red, 0);
}

TEST_F(ColourAttributes, OldIntegerColoursGoToTheirAliasOrTheirOwnPlace)
{
    t_atom av[2];
    atom_setlong(av, 255);
    atom_setlong(av + 1, 128);
    // Integers are divided by 255: 128 becomes 0.50196. The absent third value is 0, and alpha is
    // set to opaque.
    EXPECT_EQ(object_attr_setvalueof(ob(), gensym("brgb"), 2, av), ERR_NONE);
    EXPECT_EQ(x->bgcolor.red, 1);
    EXPECT_NEAR(x->bgcolor.green, 0.50196, 1e-5);
    EXPECT_EQ(x->bgcolor.blue, 0);
    EXPECT_EQ(x->bgcolor.alpha, 1);

    atom_setlong(av, 300);   // clamped to 1
    EXPECT_EQ(object_attr_setvalueof(ob(), gensym("frgb"), 1, av), ERR_NONE);
    EXPECT_EQ(x->frgb.red, 1);
    EXPECT_EQ(x->frgb.green, 0);
    EXPECT_EQ(x->frgb.alpha, 1);
}

TEST_F(ColourAttributes, GetAndSetJrgba)
{
    // These values are exact in 32-bit floats, so they survive the trip through atoms and can be
    // compared exactly below.
    const t_jrgba c = {0.25, 0.5, 0.75, 0.5};
    EXPECT_EQ(object_attr_setjrgba(ob(), gensym("bgcolor"), &c), ERR_NONE);
    t_jrgba read = {};
    EXPECT_EQ(object_attr_getjrgba(ob(), gensym("bgcolor"), &read), ERR_NONE);
    EXPECT_EQ(jrgba_compare(&read, &c), 1);

    double three[3] = {0.1, 0.2, 0.3};
    object_attr_setdouble_array(ob(), gensym("three"), 3, three);
    // Cleared first, so that the 1 read back must have been written by the call.
    read.alpha = 0;
    EXPECT_EQ(object_attr_getjrgba(ob(), gensym("three"), &read), ERR_NONE);
    EXPECT_FLOAT_EQ(read.blue, 0.3f);   // values travel as 32-bit float atoms
    EXPECT_EQ(read.alpha, 1);   // three values: opaque

    EXPECT_EQ(object_attr_getjrgba(ob(), gensym("nosuch"), &read), 1);
}

}  // namespace
