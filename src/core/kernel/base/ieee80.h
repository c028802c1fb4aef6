// 80-bit extended floating-point numbers as AIFF sound-file headers store
// their sample rates: 10 bytes, big-endian, a sign bit, a 15-bit exponent
// biased by 16383 and a 64-bit mantissa with an explicit integer bit. The
// sound-file code converts rates with these; any thread may call them.
#pragma once

#include "core/kernel/base/types.h"

// The value of 10 bytes (all zero: 0). Infinities and not-a-numbers are not
// told apart.
ZUN_EXTERN double ieee_80_to_double(const unsigned char *bytes);
// Writes the value as 10 bytes (zero: zero bytes but the sign). Values past
// the format's range or not a number give clamped bytes, never undefined ones.
ZUN_EXTERN void double_to_ieee_80(double value, unsigned char *bytes);
// An unsigned 32-bit number as a double.
ZUN_EXTERN double myUlongToDouble(uint32_t value);
// A double as an unsigned 32-bit number, clamped to 0 .. 4,294,967,295 (not a
// number: 0).
ZUN_EXTERN uint32_t myDoubleToUlong(double value);
