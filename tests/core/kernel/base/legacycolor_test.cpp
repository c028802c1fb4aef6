// The old colour palette and the box colour table: fixed entries, exact
// matching, and which entries the table lets change.
#include <gtest/gtest.h>

#include "core/kernel/base/legacycolor.h"
#include "core/kernel/base/legacycolor_runtime.h"

namespace {

// Puts the box colour table back for the tests that change it.
struct TableGuard {
    // Being a destructor, this also runs when a failed ASSERT leaves the test early, so the
    // changed entry cannot reach a later test in the same process.
    ~TableGuard() { boxcolor_reset(); }
};

bool same(const RGBColor &a, const RGBColor &b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

} // namespace

TEST(LegacyColor, PaletteEntriesAreFixedAndOutsideIndexesGiveBlack)
{
    struct Case {
        long index;
        RGBColor expected;
    };
    for (const Case &c : {Case{0, {0xFFFF, 0xFFFF, 0xFFFF}}, Case{2, {0xCE00, 0x9C00, 0x6300}},
                          Case{24, {0xAAAA, 0xAAAA, 0xAAAA}}, Case{47, {0x5EB3, 0xCDDD, 0xCDDD}},
                          Case{48, {0, 0, 0}}, Case{-1, {0, 0, 0}}}) {
        // The start value is neither black nor an expected entry, so indexes 48 and -1 pass if
        // palette_getcolor writes black, not if it leaves the output alone.
        RGBColor got{1, 2, 3};
        palette_getcolor(nullptr, c.index, &got);
        EXPECT_TRUE(same(got, c.expected)) << c.index;
    }
}

TEST(LegacyColor, BoxColourIndexNeedsAnExactMatch)
{
    struct Case {
        RGBColor color;
        long index;
    };
    // The last case differs from entry 0 by one in blue, 0xAAAB against 0xAAAA, and must give -1
    // rather than the nearest entry.
    for (const Case &c : {Case{{0xAAAA, 0xAAAA, 0xAAAA}, 0}, Case{{0x28F5, 0xCCCC, 0x8CCC}, 6},
                          Case{{0xFFFF, 0x8A3C, 0xD709}, 15}, Case{{0xAAAA, 0xAAAA, 0xAAAB}, -1}})
        EXPECT_EQ(boxcolor_rgb2index(&c.color), c.index) << c.color.red;
    EXPECT_EQ(boxcolor_rgb2index(nullptr), -1);
}

TEST(LegacyColor, OnlyEntriesOneToFifteenChange)
{
    TableGuard guard;
    const RGBColor red{0xFF00, 0, 0};
    // Both neighbours of the range 1 to 15 are refused with 0, and the search for red that follows
    // shows that neither call stored it.
    EXPECT_EQ(boxcolor_setentry(0, &red), 0);
    EXPECT_EQ(boxcolor_setentry(16, &red), 0);
    EXPECT_EQ(boxcolor_rgb2index(&red), -1);
    ASSERT_EQ(boxcolor_setentry(3, &red), 1);
    EXPECT_EQ(boxcolor_rgb2index(&red), 3);
    RGBColor got{};
    ASSERT_EQ(boxcolor_getentry(3, &got), 1);
    EXPECT_TRUE(same(got, red));
    EXPECT_EQ(boxcolor_getentry(16, &got), 0);
}
