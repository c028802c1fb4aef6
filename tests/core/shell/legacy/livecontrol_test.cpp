// Live controls: a 32-bit range shown in proportion on a control of 16-bit
// range, clamped, with the range's ends moved; an empty range on either
// side gives its minimum instead of dividing by zero.
#include <gtest/gtest.h>

#include "core/shell/legacy/legacy.h"

namespace {

struct Control {
    t_legacycontrol c{};
    Control(short value, short min, short max)
    {
        c = {value, min, max, nullptr};
        EXPECT_EQ(LCAttach(&c), 0);
    }
    ~Control() { LCDetach(&c); }
};

TEST(LiveControls, AValueIsClampedAndShownInProportion)
{
    struct Case {
        long min, max, value;
        long stored;
        short shown;
    };
    const Case cases[] = {
        {0, 100000, 50000, 50000, 50},
        {0, 100000, 33333, 33333, 33},      // 33.333 rounds down
        {0, 100000, 66667, 66667, 67},      // 66.667 rounds up
        {0, 100000, 200000, 100000, 100},   // clamped to the maximum
        {-1000, 1000, -5000, -1000, 0},     // and to the minimum
        {500, 500, 500, 500, 0},            // an empty range: the control's minimum
    };
    for (const Case &k : cases) {
        Control x(0, 0, 100);
        LCSetMax(&x.c, k.max);
        LCSetMin(&x.c, k.min);
        x.c.c_min = 0;   // the control's own range, 0 to 100
        x.c.c_max = 100;
        LCSetValue(&x.c, k.value);
        EXPECT_EQ(LCGetValue(&x.c), k.stored) << k.value;
        EXPECT_EQ(x.c.c_value, k.shown) << k.value;
    }
}

TEST(LiveControls, TheEndsOfTheRangeMoveWithinEachOther)
{
    Control x(10, 0, 100);
    EXPECT_EQ(LCGetValue(&x.c), 10);
    LCSetMax(&x.c, 1000000);
    EXPECT_EQ(x.c.c_max, 32767) << "held at the control's largest";
    LCSetMin(&x.c, 2000000);
    EXPECT_EQ(LCGetMin(&x.c), 1000000) << "lowered to the maximum";
    LCSetMin(&x.c, -1000000);
    EXPECT_EQ(x.c.c_min, -32768);
    LCSetMax(&x.c, -2000000);
    EXPECT_EQ(LCGetMax(&x.c), -1000000) << "raised to the minimum";
}

TEST(LiveControls, SynchTakesTheControlsValueBack)
{
    Control x(25, 0, 100);
    LCSetMax(&x.c, 1000);
    x.c.c_max = 100;
    x.c.c_value = 25;
    LCSynch(&x.c);
    EXPECT_EQ(LCGetValue(&x.c), 250);
    t_legacycontrol flat = {3, 7, 7, nullptr};
    ASSERT_EQ(LCAttach(&flat), 0);
    LCSetMax(&flat, 90);
    flat.c_min = flat.c_max = 7;
    LCSynch(&flat);
    EXPECT_EQ(LCGetValue(&flat), LCGetMin(&flat)) << "an empty control range: the minimum";
    LCDetach(&flat);
    EXPECT_EQ(LCGetValue(&flat), 0) << "detached: no record";
}

} // namespace
