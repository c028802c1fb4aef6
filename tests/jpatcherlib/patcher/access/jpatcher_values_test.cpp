// Colours, rectangles and points between records, atoms and dictionaries:
// the partial and clamped conversions, and the dictionary getters' missing
// keys, short values and defaults.
#include <gtest/gtest.h>

#include <vector>

#include "core/kernel/containers/dictionary.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/patcher/access/jpatcher_values.h"

namespace {

// Owns one dictionary for the length of a test; the destructor also frees it when a failed ASSERT
// returns early.
struct Dict {
    t_dictionary *d = dictionary_new();
    ~Dict() { object_free(d); }
};

} // namespace

TEST(Values, AtomsToJrgbaFillMissingComponents)
{
    struct Case {
        std::vector<double> atoms;
        t_jrgba expected;
    };
    // Missing colour components become 0 and a missing alpha becomes 1, so no atoms at all give
    // opaque black. A fifth atom is ignored.
    for (const Case &c : {Case{{}, {0, 0, 0, 1}}, Case{{0.5, 0.25}, {0.5, 0.25, 0, 1}},
                          Case{{0.5, 0.25, 0.75}, {0.5, 0.25, 0.75, 1}},
                          Case{{0.5, 0.25, 0.75, 0.125, 9}, {0.5, 0.25, 0.75, 0.125}}}) {
        std::vector<t_atom> av(c.atoms.size());
        for (size_t i = 0; i < av.size(); i++)
            atom_setfloat(&av[i], c.atoms[i]);
        // Starts outside the expected values, so a component that the conversion left unwritten
        // would show up.
        t_jrgba got{-1, -1, -1, -1};
        atomstojrgba((long)av.size(), av.data(), &got);
        EXPECT_EQ(got.red, c.expected.red) << c.atoms.size();
        EXPECT_EQ(got.green, c.expected.green) << c.atoms.size();
        EXPECT_EQ(got.blue, c.expected.blue) << c.atoms.size();
        EXPECT_EQ(got.alpha, c.expected.alpha) << c.atoms.size();
    }
}

TEST(Values, AtomsToRgbScaleAndLimitEachChannel)
{
    struct Case {
        long flags;
        double a, b, c;
        RGBColor expected;
    };
    // Integers are limited to 0..255 and multiplied by 257: 300 becomes 255 and then 65535, -1
    // becomes 0, and 128 becomes 32896. Floats are multiplied by 65535 and cut off, so 0.5 gives
    // 32767.
    for (const Case &k : {Case{0, 255, 300, -1, {65535, 65535, 0}}, Case{0, 0, 1, 128, {0, 257, 32896}},
                          Case{1, 1.0, 0.5, 0.0, {65535, 32767, 0}}}) {
        t_atom av[3];
        for (int i = 0; i < 3; i++) {
            double v = i == 0 ? k.a : i == 1 ? k.b : k.c;
            // Bit 0 of the flags decides how the atoms are read, so they must be filled with the
            // matching type.
            if (k.flags & 1)
                atom_setfloat(av + i, v);
            else
                atom_setlong(av + i, (t_atom_long)v);
        }
        RGBColor got{1, 1, 1};
        atomstorgb(0, av, &got, k.flags);
        EXPECT_EQ(got.red, k.expected.red) << k.flags << " " << k.a;
        EXPECT_EQ(got.green, k.expected.green) << k.flags << " " << k.b;
        EXPECT_EQ(got.blue, k.expected.blue) << k.flags << " " << k.c;
    }
}

TEST(Values, RgbToAtomsGivesHighBytesOrFourFloats)
{
    // The integer form keeps the high byte without rounding: 0x80FF gives 128 and 0x00FF gives 0.
    // The float form adds an alpha of 1, hence the room for four atoms.
    const RGBColor c{0xFFFF, 0x80FF, 0x00FF};
    t_atom av[4];
    ASSERT_EQ(rgbtoatoms(&c, av, 0), 3);
    EXPECT_EQ(atom_gettype(av), ATOMTYPE_LONG);
    EXPECT_EQ(atom_getlong(av), 255);
    EXPECT_EQ(atom_getlong(av + 1), 128);
    EXPECT_EQ(atom_getlong(av + 2), 0);
    ASSERT_EQ(rgbtoatoms(&c, av, 1), 4);
    EXPECT_EQ(atom_getfloat(av), 1.0f);
    EXPECT_EQ(atom_getfloat(av + 2), (float)(0xFF / 65535.0));
    EXPECT_EQ(atom_getfloat(av + 3), 1.0f);
}

TEST(Values, DictionaryGettersTellMissingKeysAndShortValues)
{
    Dict d;
    const t_jrgba def{0.1, 0.2, 0.3, 0.4};
    t_jrgba c{};
    // The error code and the default come together: the call reports the missing key and still
    // fills in the colour.
    EXPECT_NE(dictionary_getdefjrgba(d.d, gensym("color"), &c, &def), ERR_NONE);
    EXPECT_EQ(c.green, 0.2) << "a missing key gives the default";
    const RGBColor defrgb{1, 2, 3};
    RGBColor rgb{};
    EXPECT_NE(dictionary_getdefrgbcolor(d.d, gensym("rgb"), &rgb, &defrgb, 0), ERR_NONE);
    EXPECT_EQ(rgb.blue, 3);

    const t_rect r{1.5, 2.5, 30, 40};
    ASSERT_EQ(dictionary_appendtrect(d.d, gensym("rect"), &r), ERR_NONE);
    t_rect back{};
    ASSERT_EQ(dictionary_gettrect(d.d, gensym("rect"), &back), ERR_NONE);
    EXPECT_EQ(back.x, 1.5);
    EXPECT_EQ(back.height, 40);
    const t_pt pt{7, 8};
    ASSERT_EQ(dictionary_appendtpt(d.d, gensym("pt"), &pt), ERR_NONE);
    // The point stored above has two values where a rectangle needs four. The getter fails and
    // leaves its target as it was, so the nines remain.
    t_rect untouched{9, 9, 9, 9};
    EXPECT_EQ(dictionary_gettrect(d.d, gensym("pt"), &untouched), ERR_GENERIC) << "two values are too few";
    EXPECT_EQ(untouched.x, 9);
    t_pt ptback{};
    ASSERT_EQ(dictionary_gettpt(d.d, gensym("pt"), &ptback), ERR_NONE);
    EXPECT_EQ(ptback.y, 8);

    ASSERT_EQ(dictionary_appendjrgba(d.d, gensym("color"), &def), ERR_NONE);
    ASSERT_EQ(dictionary_getdefjrgba(d.d, gensym("color"), &c, nullptr), ERR_NONE);
    // The stored colour has passed through single-precision atoms, so 0.4 comes back as 0.4f
    // widened to double. The default above was copied without that step and compares equal to 0.2.
    EXPECT_EQ(c.alpha, (double)0.4f);
    const RGBColor white_and_black{65535, 0, 65535};
    // Written and read with the same flag, so the channels travel as floats: 65535 becomes 1.0 and
    // returns as 65535.
    ASSERT_EQ(dictionary_appendrgbcolor(d.d, gensym("rgb"), &white_and_black, 1), ERR_NONE);
    ASSERT_EQ(dictionary_getdefrgbcolor(d.d, gensym("rgb"), &rgb, nullptr, 1), ERR_NONE);
    EXPECT_EQ(rgb.red, 65535);
    EXPECT_EQ(rgb.green, 0);
}

TEST(Values, OldIntegerRectanglesAreLeftTopRightBottom)
{
    Dict d;
    // The record's field order differs from the stored one, so the values change places: 10, 20,
    // 30, 40 is stored as 20, 10, 40, 30.
    const Rect qd{10, 20, 30, 40};   // top, left, bottom, right
    ASSERT_EQ(dictionary_appendqdrect(d.d, gensym("qd"), &qd), ERR_NONE);
    long ac = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(dictionary_getatoms(d.d, gensym("qd"), &ac, &av), ERR_NONE);
    ASSERT_EQ(ac, 4);
    EXPECT_EQ(atom_getlong(av), 20);
    EXPECT_EQ(atom_getlong(av + 1), 10);
    EXPECT_EQ(atom_getlong(av + 2), 40);
    EXPECT_EQ(atom_getlong(av + 3), 30);
    Rect back{};
    // Reading reverses the exchange, so top is 10 again although it was stored second.
    ASSERT_EQ(dictionary_getqdrect(d.d, gensym("qd"), &back), ERR_NONE);
    EXPECT_EQ(back.top, 10);
    EXPECT_EQ(back.right, 40);
}
