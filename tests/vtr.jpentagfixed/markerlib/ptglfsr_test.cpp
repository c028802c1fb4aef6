// The marker code's bit-string arithmetic: products and shift-register
// divisions of the code's own polynomials, the register's value when the
// polynomial does not divide, sums, lengths, distances and conversions.
#include "vtr.jpentagfixed/markerlib/ptglfsr.h"

#include <gtest/gtest.h>

#include <string>

using namespace nmspce_ptg5;

namespace {

// A product has the two lengths added, less one: 20 and 6 characters give 25, well inside the
// buffer.
std::string product(const char *a, const char *b)
{
    char out[64];
    ptglfsr_multiply(a, b, out);
    return out;
}

// Returns the quotient and the remainder. A 25-character source over a 6-character polynomial
// gives 20 and 5 characters.
std::pair<std::string, std::string> division(const char *src, const char *poly)
{
    char quotient[64], remainder[64];
    ptglfsr_divide(src, poly, quotient, remainder);
    return {quotient, remainder};
}

} // namespace

TEST(Ptglfsr, MultiplyBuildsTheCodeOfMarkerZero)
{
    struct Case {
        const char *a, *b, *expected;
    };
    // Multiplying by "1" gives the polynomial back reversed, which fixes the bit order. The other
    // two rows form a chain: 8 data bits become 20, and that result becomes the 25 cells of marker
    // 0.
    const Case cases[] = {
        {"1", "101001", "100101"},
        {"01111110", "1101010001011", "01001110000010110010"},
        {"01001110000010110010", "101001", "0100010110111010000111010"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(product(c.a, c.b), c.expected) << c.a << " x " << c.b;
}

TEST(Ptglfsr, DivideUndoesTheProductAndLeavesTheRegister)
{
    struct Case {
        const char *src, *poly, *quotient, *remainder;
    };
    // The first two rows take marker 0's code apart in the opposite order to its building, and a
    // remainder of zeros means that the polynomial divides.
    const Case cases[] = {
        {"0100010110111010000111010", "101001", "01001110000010110010", "00000"},
        {"01001110000010110010", "1101010001011", "01111110", "000000000000"},
        {"0100010010111010000111010", "101001", nullptr, "10001"},   // character 7 changed
        {"1001", "101001", "0", "1001"},                                           // poly longer than src
    };
    for (const Case &c : cases) {
        auto [q, r] = division(c.src, c.poly);
        // A null quotient marks a case where it is not checked; comparing a string with a null
        // pointer would be undefined.
        if (c.quotient) {
            EXPECT_EQ(q, c.quotient) << c.src;
        }
        EXPECT_EQ(r, c.remainder) << c.src;
    }
}

TEST(Ptglfsr, DivisionRoundTripsEveryProductOfAnEightBitNumber)
{
    for (int value = 0; value < 256; ++value) {
        char data[16], code[64];
        ptglfsr_decimal_to_binary_string(value, 8, data);
        ptglfsr_multiply(data, "1101010001011", code);
        auto [q, r] = division(code, "1101010001011");
        // Compared as text, so leading zeros count: value 0 must come back as eight zeros.
        EXPECT_EQ(q, data);
        EXPECT_EQ(r, "000000000000");
    }
}

TEST(Ptglfsr, AddFixLenAndDistanceKeepTheShorterLength)
{
    char out[16];
    // Strings are lined up at their first character: 011 with 001 gives 010, and the trailing 11
    // is dropped.
    ptglfsr_add("011", "00111", out);
    EXPECT_STREQ(out, "010");
    EXPECT_EQ(ptglfsr_hamming_dist("0110", "1111111"), 2);
    EXPECT_EQ(ptglfsr_hamming_dist("x1", "01"), 0);   // any character but "1" is a clear bit

    char padded[16] = "101";
    // Zeros go on at the end, in place, so the caller's buffer must have room for the new length.
    ptglfsr_fix_len(padded, 6);
    EXPECT_STREQ(padded, "101000");
    ptglfsr_fix_len(padded, 2);
    EXPECT_STREQ(padded, "10");
}

TEST(Ptglfsr, NumbersAndBitStrings)
{
    struct Case {
        int value, n;
        const char *expected;
    };
    // The lowest n bits are kept, so 300 in 8 bits gives 300 - 256 = 44. A negative value gives
    // zeros, not its two's complement.
    const Case cases[] = {{5, 8, "00000101"}, {300, 8, "00101100"}, {-3, 8, "00000000"}, {1, 1, "1"}, {6, 0, ""}};
    for (const Case &c : cases) {
        char out[80];
        ptglfsr_decimal_to_binary_string(c.value, c.n, out);
        EXPECT_STREQ(out, c.expected) << c.value;
    }
    EXPECT_EQ(ptglfsr_binary_string_to_decimal("00000101"), 5);
    EXPECT_EQ(ptglfsr_binary_string_to_decimal(""), 0);
    // 31 ones are the largest value that a 32-bit int holds.
    EXPECT_EQ(ptglfsr_binary_string_to_decimal("1111111111111111111111111111111"), 0x7fffffff);
}
