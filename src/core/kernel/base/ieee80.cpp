// Conversions between doubles and the 80-bit extended numbers of AIFF
// headers. Every step that turns a double into an integer clamps in floating
// point first, so that no value (huge, tiny, infinite or not a number) makes
// an out-of-range conversion.
#include "core/kernel/base/ieee80.h"

#include <cmath>

namespace {

constexpr int k_bias = 16383;
constexpr double k_two32 = 4294967296.0;

uint32_t read_be32(const unsigned char *p)
{
    return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
}

void write_be32(unsigned char *p, uint32_t v)
{
    p[0] = (unsigned char)(v >> 24);
    p[1] = (unsigned char)(v >> 16);
    p[2] = (unsigned char)(v >> 8);
    p[3] = (unsigned char)v;
}

// The biased exponent of a positive value, clamped to the 15 bits it has.
// log2 is exact at powers of two, where log(a) / log(2) may fall just short
// and give a mantissa one bit too wide.
int biased_exponent(double a)
{
    double e = std::floor(std::log2(a)) + k_bias;
    if (!(e >= 0))
        return 0;
    return e > 32767 ? 32767 : (int)e;
}

} // namespace

double myUlongToDouble(uint32_t value)
{
    return (double)value;
}

uint32_t myDoubleToUlong(double value)
{
    if (!(value >= 0))
        return 0;
    if (value >= 4294967295.0)
        return 4294967295u;
    return (uint32_t)value;
}

double ieee_80_to_double(const unsigned char *bytes)
{
    int exponent = (bytes[0] & 0x7F) << 8 | bytes[1];
    uint32_t high = read_be32(bytes + 2);
    uint32_t low = read_be32(bytes + 6);
    if (exponent == 0 && high == 0 && low == 0)
        return 0;
    double mantissa = std::ldexp(myUlongToDouble(high), -31) + std::ldexp(myUlongToDouble(low), -63);
    double value = std::ldexp(mantissa, exponent - k_bias);
    return bytes[0] & 0x80 ? -value : value;
}

void double_to_ieee_80(double value, unsigned char *bytes)
{
    int sign = std::signbit(value) ? 0x80 : 0;
    double a = std::fabs(value);
    int exponent = 0;
    uint32_t high = 0, low = 0;
    if (a != 0) {
        exponent = biased_exponent(a);
        double scaled = std::ldexp(a, 16414 - exponent);   // the integer bit lands on bit 31
        high = myDoubleToUlong(scaled);
        low = myDoubleToUlong((scaled - myUlongToDouble(high)) * k_two32);
    }
    bytes[0] = (unsigned char)(sign | (exponent >> 8 & 0x7F));
    bytes[1] = (unsigned char)(exponent & 0xFF);
    write_be32(bytes + 2, high);
    write_be32(bytes + 6, low);
}
