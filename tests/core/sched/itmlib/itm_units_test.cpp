// Time units: parsing texts and atoms in every unit into ticks and ms,
// formatting values back, bars.beats.units under time signatures, and the
// conversions, on the master transport at 120 bpm, 4/4, 44,100 Hz.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/kernel/memory/sysmem.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/atom_build.h"
#include "core/kernel/objects/symbol.h"
#include "core/sched/itmlib/itm.h"
#include "core/sched/itmlib/itm_units.h"

namespace {

// What itm_parse wrote for one text, and also the shape of the expected results in the parse
// table.
struct Parsed {
    double ticks;
    double ms;
    std::string unit;
};

// Splits the text into atoms and parses them. A result other than 0 is reported as a failure, but
// the values are still handed back.
Parsed parse(const char *text, long flags)
{
    long ac = 0;
    t_atom *av = nullptr;
    atom_setparse(&ac, &av, text);
    // Both start at -1, so a time that itm_parse leaves unwritten shows up: the table expects 0
    // for the side that has no value.
    Parsed p{-1, -1, ""};
    t_symbol *unit = nullptr;
    EXPECT_EQ(itm_parse(nullptr, ac, av, flags, &p.ticks, &p.ms, &unit, nullptr, nullptr), 0) << text;
    p.unit = unit ? unit->s_name : "";
    sysmem_freeptr(av);
    return p;
}

// The atoms of a formatted value as text, floats with their fraction cut.
std::string format(t_symbol *unit, double ms, double ticks, long flags)
{
    long ac = 0;
    t_atom *av = nullptr;
    itm_format(nullptr, ms, ticks, flags, unit, &ac, &av);
    std::string out;
    for (long i = 0; i < ac; i++) {
        if (i)
            out += " ";
        // The atom's type stays visible in the text: a long has no point, and a float keeps one
        // digit after it. 250.000000 has its point at index 3, and 3 + 2 characters leave 250.0,
        // cut and not rounded.
        if (atom_gettype(av + i) == ATOMTYPE_SYMBOL)
            out += atom_getsym(av + i)->s_name;
        else if (atom_gettype(av + i) == ATOMTYPE_FLOAT)
            out += std::to_string(atom_getfloat(av + i)).substr(0, std::to_string(atom_getfloat(av + i)).find('.') + 2);
        else
            out += std::to_string(atom_getlong(av + i));
    }
    sysmem_freeptr(av);
    return out;
}

class UnitsTest : public ::testing::Test {
protected:
    // The expected numbers hold only at 120 bpm and 44,100 Hz, where 480 ticks last 500 ms or
    // 22,050 samples, so a test stops here if the shared master differs. The resolution is set
    // each time because one test changes it.
    void SetUp() override
    {
        itm_initclass();
        t_itm *m = itm_getglobal();
        ASSERT_NE(m, nullptr);
        ASSERT_EQ(itm_gettempo(m), 120.0);
        ASSERT_EQ(m->it_sr, 44100);
        itm_setresolution(480);
    }
};

} // namespace

TEST_F(UnitsTest, ItmParse_TextsAndAtomsOfEveryUnit)
{
    const long T = ITM_PARSE_TICKS, M = ITM_PARSE_MS, P = ITM_PARSE_POSITION;
    struct Case {
        const char *text;
        long flags;
        Parsed expected;
    };
    // 128nd is 480 * 4 / 128 = 15 ticks, dotted 22.5, with the half dropped. 1:02:03.5 is
    // 3,723,500 ms, and 0.96 ticks per ms make 3,574,560. As a length 1.2.3 is 1920 + 2 * 480 + 3
    // = 2883 ticks; in a position bars and beats count from 1, so 3.1.0 is two whole bars, 3840.
    // The list 2 30 is 2 minutes 30 seconds when ms are asked for, else two beats and 30 units,
    // 990.
    const Case cases[] = {
        // A number alone: ticks or ms by the flags.
        {"240", T, {240, 0, "ticks"}},
        {"240", 0, {0, 240, "ms"}},
        // Note values.
        {"4n", 0, {480, 0, "notevalues"}},
        {"8nt", T, {160, 0, "notevalues"}},
        {"128nd", 0, {22, 0, "notevalues"}},
        {"5n", 0, {0, 0, "notevalues"}},
        {"4n", M, {480, 500, "ms"}},
        {"4n ms", 0, {480, 500, "ms"}},
        // Clock texts: hours, minutes, seconds and a decimal fraction of a second.
        {"1:02:03.5", 0, {3574560, 3723500, "hh:mm:ss"}},
        {"1:02:03.500", M, {0, 3723500, "hh:mm:ss"}},
        {"1:02:03.05", M, {0, 3723050, "hh:mm:ss"}},
        {"0:00:01", T, {960, 1000, "ticks"}},
        // Bars.beats.units texts.
        {"1.2.3", 0, {2883, 0, "bbu"}},
        {"1.1.0", P, {0, 0, "bbu"}},
        {"3.1.0", P, {3840, 0, "bbu"}},
        {"nothing", 0, {0, 0, "notevalues"}},
        {"xyz", 0, {0, 0, "bbu"}},
        // A number with its unit.
        {"500 ms", T, {480, 0, "ticks"}},
        {"2 hz", T, {480, 0, "ticks"}},
        {"0 hz", T, {0, 0, "ticks"}},
        {"22050 samples", T, {480, 0, "ticks"}},
        {"960 bbu", T, {960, 0, "bbu"}},
        {"4 hz", M, {0, 250, "hz"}},
        {"0 hz", M, {0, 0, "hz"}},
        {"480 ticks", M, {0, 500, "ms"}},
        {"441 samples", M, {0, 10, "samples"}},
        {"2 notevalues", M, {0, 0, "ms"}},
        {"480 ticks", 0, {480, 0, "ticks"}},
        {"250 ms", 0, {0, 250, "ms"}},
        {"8 hz", 0, {0, 125, "hz"}},
        {"3 hh:mm:ss", 0, {0, 0, "hh:mm:ss"}},
        {"3 bars.beats.units", 0, {0, 0, "bars.beats.units"}},
        // Lists: hh:mm:ss with ms results or a fixed unit, else bars.beats.units.
        {"1 2 3 hh:mm:ss", M, {0, 3723000, "hh:mm:ss"}},
        {"1 2 3 4 hh:mm:ss", 0, {0, 3723004, "hh:mm:ss"}},
        {"2 30", M, {0, 150000, "hh:mm:ss"}},
        {"2 1 0", P, {1920, 0, "bars.beats.units"}},
        {"2 1 0", 0, {4320, 0, "bars.beats.units"}},
        {"2 30", 0, {990, 0, "bars.beats.units"}},
        {"1 1 0 ticks", P, {0, 0, "ticks"}},
        {"-5 ms", M | ITM_PARSE_POSITIVE, {0, 0, "ms"}},
        {"-100", T | ITM_PARSE_POSITIVE, {0, 0, "ticks"}},
    };
    for (const Case &k : cases) {
        Parsed got = parse(k.text, k.flags);
        EXPECT_DOUBLE_EQ(got.ticks, k.expected.ticks) << k.text << " flags " << k.flags;
        EXPECT_DOUBLE_EQ(got.ms, k.expected.ms) << k.text << " flags " << k.flags;
        EXPECT_EQ(got.unit, k.expected.unit) << k.text << " flags " << k.flags;
    }
    // An empty atom list is an error, yet both times are still set to 0; the 7s prove that they
    // were written.
    double ticks = 7, ms = 7;
    EXPECT_EQ(itm_parse(nullptr, 0, nullptr, 0, &ticks, &ms, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(ms, 0);
}

TEST_F(UnitsTest, ItmParse_RecordsBarsBeatsUnitsAsEntered)
{
    long ac = 0;
    t_atom *av = nullptr;
    atom_setparse(&ac, &av, "3.2.100");
    long bbu[3] = {0, 0, 0}, isbbu = 0;
    double ticks = 0;
    // The three numbers come back as typed, while the ticks count from 0: 3.2.100 is two full
    // bars, one beat and 100 units, 4420 ticks.
    itm_parse(nullptr, ac, av, ITM_PARSE_POSITION, &ticks, nullptr, nullptr, bbu, &isbbu);
    EXPECT_EQ(isbbu, 1);
    EXPECT_EQ(bbu[0], 3);
    EXPECT_EQ(bbu[1], 2);
    EXPECT_EQ(bbu[2], 100);
    EXPECT_DOUBLE_EQ(ticks, 2 * 1920 + 480 + 100);
    sysmem_freeptr(av);
    atom_setparse(&ac, &av, "250 ms");
    // isbbu still holds 1 from the parse above, so the 0 below shows that a value in ms clears it.
    itm_parse(nullptr, ac, av, 0, &ticks, nullptr, nullptr, bbu, &isbbu);
    EXPECT_EQ(isbbu, 0);
    sysmem_freeptr(av);
}

TEST_F(UnitsTest, ItmParse_NoteValuesScaleWithTheResolution)
{
    // The resolution is the number of ticks in a quarter note, so at 960 a 16th is 240 ticks and
    // its triplet two thirds of that, 160.
    itm_setresolution(960);
    EXPECT_DOUBLE_EQ(parse("4n", 0).ticks, 960);
    EXPECT_DOUBLE_EQ(parse("16nt", 0).ticks, 160);
    EXPECT_EQ(format(gensym("notevalues"), 0, 960, 0), "4n notevalues");
    // A quarter note lasts as long at any resolution.
    EXPECT_DOUBLE_EQ(itm_tickstoms(nullptr, 960), 500);
    // The resolution is shared state, and SetUp puts it back only for tests of this fixture.
    itm_setresolution(480);
}

TEST_F(UnitsTest, ItmFormat_EveryUnit)
{
    struct Case {
        const char *unit;
        double ms;
        double ticks;
        long flags;
        const char *expected;
    };
    // 45 ticks are a dotted 64th, 30 * 1.5; 500 match no note value and give 0.0. 1000 ticks are
    // two beats and 40 units, 0 2 40 as a length and 1 3 40 as a position. A rate is 1000 / ms, so
    // 250 ms give 4 hz, while 0 ms gives 0.0. An unknown unit yields no atoms.
    const Case cases[] = {
        {"notevalues", 0, 480, 0, "4n notevalues"},
        {"notevalues", 0, 45, 0, "64nd notevalues"},
        {"notevalues", 0, 500, 0, "0.0 notevalues"},
        {"hh:mm:ss", 3723500, 0, 0, "1 2 3 500 hh:mm:ss"},
        {"bbu", 0, 1000, ITM_PARSE_POSITION, "1 3 40 bbu"},
        {"bars.beats.units", 0, 1000, 0, "0 2 40 bars.beats.units"},
        {"bars.beats.units", 0, -100, ITM_PARSE_POSITION, "-1 4 380 bars.beats.units"},
        {"ms", 250, 0, 0, "250.0 ms"},
        {"ticks", 0, 960, 0, "960.0 ticks"},
        {"hz", 250, 0, 0, "4.0 hz"},
        {"hz", 0, 0, 0, "0.0 hz"},
        {"samples", 500, 0, 0, "22050 samples"},
        {"ms", 250, 0, ITM_FORMAT_NOUNIT, "250.0"},
        {"parsecs", 250, 0, 0, ""},
    };
    for (const Case &k : cases)
        EXPECT_EQ(format(gensym(k.unit), k.ms, k.ticks, k.flags), k.expected) << k.unit << " " << k.ticks;
    // Caller storage is filled up to its size.
    t_atom two[2];
    t_atom *av = two;
    long ac = 2;
    // The whole result would be five atoms, 1 2 3 500 and the unit. ac goes in as the size of the
    // storage and comes out as the number written, and av keeps pointing at the caller's array.
    itm_format(nullptr, 3723500, 0, 0, gensym("hh:mm:ss"), &ac, &av);
    EXPECT_EQ(ac, 2);
    EXPECT_EQ(av, two);
    EXPECT_EQ(atom_getlong(two + 1), 2);
}

TEST_F(UnitsTest, BarsBeatsUnits_UnderTimeSignatures)
{
    struct Case {
        double ticks;
        long num, den, position;
        long bars, beats;
        double units;
    };
    // A beat is 480 * 4 / den ticks, so in 7/8 it is 240 and a bar 1680: 2000 leaves 320, one beat
    // and 80 units. Positions have no bar 0: -100 lies 1820 ticks into the bar before the start,
    // which is beat 4 with 380 units of bar -1.
    const Case cases[] = {
        {1000, 4, 4, 0, 0, 2, 40},   {1000, 4, 4, 1, 1, 3, 40},  {1920, 4, 4, 1, 2, 1, 0},
        {-100, 4, 4, 1, -1, 4, 380}, {-480, 4, 4, 1, -1, 4, 0},  {0, 4, 4, 1, 1, 1, 0},
        {1440, 3, 4, 1, 2, 1, 0},    {1000, 6, 8, 0, 0, 4, 40},  {1440, 6, 8, 1, 2, 1, 0},
        {2000, 7, 8, 0, 1, 1, 80},
    };
    for (const Case &k : cases) {
        long bars = 0, beats = 0;
        double units = 0;
        itm_tickstobarbeatunits_timesig(k.ticks, k.num, k.den, 480, &bars, &beats, &units, k.position);
        EXPECT_EQ(bars, k.bars) << k.ticks << " in " << k.num << "/" << k.den;
        EXPECT_EQ(beats, k.beats) << k.ticks << " in " << k.num << "/" << k.den;
        EXPECT_DOUBLE_EQ(units, k.units) << k.ticks << " in " << k.num << "/" << k.den;
        // Converting back must give the same ticks, so both functions have to skip bar 0 alike.
        double back = 0;
        itm_barbeatunitstoticks_timesig(bars, beats, units, k.num, k.den, 480, &back, k.position);
        EXPECT_DOUBLE_EQ(back, k.ticks) << k.ticks << " in " << k.num << "/" << k.den;
    }
    // A signature of 0 never divides by zero.
    long bars = 0, beats = 0;
    double units = 0;
    itm_tickstobarbeatunits_timesig(1000, 0, 0, 480, &bars, &beats, &units, 0);
    EXPECT_EQ(bars, 0);
}

TEST_F(UnitsTest, Conversions_AtTheTransportsTempoAndRate)
{
    EXPECT_DOUBLE_EQ(itm_tickstoms(nullptr, 480), 500);
    EXPECT_DOUBLE_EQ(itm_mstoticks(nullptr, 1000), 960);
    EXPECT_DOUBLE_EQ(itm_sampstoms(nullptr, 44100), 1000);
    EXPECT_DOUBLE_EQ(itm_mstosamps(nullptr, 10), 441);
    EXPECT_EQ(itm_tickstosamps(nullptr, 480), 22050);
    EXPECT_EQ(itm_tickstosamps(nullptr, 0), 0);
    EXPECT_EQ(itm_tickstosamps(nullptr, 1), 45);   // 45.9 samples, truncated
    // These units measure real time, so the tempo does not change their length; those in the next
    // list depend on it.
    for (const char *u : {"ms", "hh:mm:ss", "hz", "samples"}) {
        EXPECT_EQ(itm_isunitfixed(gensym(u)), 1) << u;
        EXPECT_EQ(itm_validunit(gensym(u)), 1) << u;
    }
    for (const char *u : {"ticks", "bars.beats.units", "bbu", "notevalues"}) {
        EXPECT_EQ(itm_isunitfixed(gensym(u)), 0) << u;
        EXPECT_EQ(itm_validunit(gensym(u)), 1) << u;
    }
    EXPECT_EQ(itm_validunit(gensym("seconds")), 0);
    EXPECT_EQ(itm_validunit(nullptr), 0);
}
