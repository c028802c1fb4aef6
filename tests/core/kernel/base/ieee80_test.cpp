// The 80-bit extended numbers of AIFF headers: the bytes of known rates, the
// round trip of every integer rate a sound file may have, and values past the
// format's range, which must clamp rather than convert out of range.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

#include "core/kernel/base/ieee80.h"

namespace {

using Bytes = std::array<unsigned char, 10>;

Bytes to80(double v)
{
    Bytes b;
    b.fill(0xEE);
    double_to_ieee_80(v, b.data());
    return b;
}

} // namespace

TEST(Ieee80, KnownValuesHaveTheirBytesBothWays)
{
    struct Case {
        double value;
        Bytes bytes;
    };
    const Case cases[] = {
        {44100.0, {0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0}},
        {8000.0, {0x40, 0x0B, 0xFA, 0x00, 0, 0, 0, 0, 0, 0}},
        {1.0, {0x3F, 0xFF, 0x80, 0x00, 0, 0, 0, 0, 0, 0}},
        {-1.0, {0xBF, 0xFF, 0x80, 0x00, 0, 0, 0, 0, 0, 0}},
        {0.5, {0x3F, 0xFE, 0x80, 0x00, 0, 0, 0, 0, 0, 0}},
        {22050.0, {0x40, 0x0D, 0xAC, 0x44, 0, 0, 0, 0, 0, 0}},
        {0.0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(to80(c.value), c.bytes);
        EXPECT_EQ(ieee_80_to_double(c.bytes.data()), c.value);
    }
    EXPECT_EQ(to80(-0.0)[0], 0x80);   // zero keeps its sign and nothing else
}

TEST(Ieee80, EveryIntegerRateRoundTripsExactly)
{
    long wrong = 0, first_wrong = 0;
    for (long rate = 1; rate <= 384000; rate++) {
        Bytes b = to80((double)rate);
        if (ieee_80_to_double(b.data()) != (double)rate && !wrong++)
            first_wrong = rate;
    }
    EXPECT_EQ(wrong, 0) << "first at " << first_wrong;
}

TEST(Ieee80, FractionsAndExtremesConvertWithoutOverflow)
{
    for (double v : {0.3, 1.0 / 3.0, 96000.5, 1e-300, 1e308}) {
        SCOPED_TRACE(v);
        Bytes b = to80(v);
        EXPECT_NEAR(ieee_80_to_double(b.data()) / v, 1.0, 1e-15);
    }
    // Not a number and the infinities give bytes that read back as numbers.
    for (double v : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                     -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::denorm_min()}) {
        SCOPED_TRACE(v);
        Bytes b = to80(v);
        EXPECT_FALSE(std::isnan(ieee_80_to_double(b.data())));
    }
    // The greatest exponent reads as a (huge) number, not a fault.
    const Bytes top = {0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_TRUE(std::isinf(ieee_80_to_double(top.data())));
}

TEST(Ieee80, UnsignedConversionsClamp)
{
    struct Case {
        double in;
        uint32_t out;
    };
    const Case cases[] = {
        {-1.0, 0},
        {0.9, 0},
        {4294967295.0, 4294967295u},
        {1e20, 4294967295u},
        {std::numeric_limits<double>::quiet_NaN(), 0},
        {123456.7, 123456},
    };
    for (const Case &c : cases)
        EXPECT_EQ(myDoubleToUlong(c.in), c.out) << c.in;
    EXPECT_EQ(myUlongToDouble(4294967295u), 4294967295.0);
}
