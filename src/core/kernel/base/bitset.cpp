// Bit sets held in arrays of 32-bit words, and bit fields within one word.
// Kept for older code; no range checks on the bit sets (callers size them).
#include "core/kernel/base/utils.h"

namespace {

uint32_t *word_of(uint32_t *words, short bit) { return words + (bit >> 5); }

// Words touched by a whole-set operation: one more for a partial last word.
long words_for(long count) { return count / 32 + (count % 32 != 0 ? 1 : 0); }

uint32_t mask_of(short width)
{
    if (width <= 0)
        return 0;
    if (width >= 32)
        return 0xFFFFFFFFu;
    return (1u << width) - 1u;
}

}  // namespace

void BClearAll(uint32_t *words, long count)
{
    for (long i = 0; i < words_for(count); i++)
        words[i] = 0;
}

void BSetAll(uint32_t *words, long count)
{
    for (long i = 0; i < words_for(count); i++)
        words[i] = 0xFFFFFFFFu;
}

void BSet1(uint32_t *words, short bit) { *word_of(words, bit) |= 1u << (bit & 31); }

void BClear1(uint32_t *words, short bit) { *word_of(words, bit) &= ~(1u << (bit & 31)); }

short BGet1(const uint32_t *words, short bit)
{
    return (words[bit >> 5] >> (bit & 31)) & 1u;
}

// A field that starts below bit 0 or above bit 31 has no bits to give: the
// shift would otherwise be undefined.
uint32_t getbits(uint32_t value, short top, short width)
{
    int shift = top - width + 1;
    if (shift < 0 || shift > 31)
        return 0;
    return (value >> shift) & mask_of(width);
}

uint32_t setbits(uint32_t value, short top, short width, uint32_t field)
{
    int shift = top - width + 1;
    if (shift < 0 || shift > 31)
        return value;
    uint32_t mask = mask_of(width) << shift;
    return (value & ~mask) | ((field << shift) & mask);
}
