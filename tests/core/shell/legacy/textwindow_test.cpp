// The parts of an old text window from its port bounds.
#include <gtest/gtest.h>

#include "core/shell/legacy/legacy.h"

namespace {

::testing::AssertionResult is_rect(const Rect &r, short top, short left, short bottom, short right)
{
    if (r.top == top && r.left == left && r.bottom == bottom && r.right == right)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << r.top << ", " << r.left << ", " << r.bottom << ", " << r.right;
}

TEST(TextWindow, ThePartsOfA400By300Window)
{
    // The bounds run top, left, bottom, right: 300 high and 400 wide.
    t_legacywindow w = {{0, 0, 300, 400}};
    Rect r{};
    CalcScrollBarRect(&w, 0, &r);
    // The bar is 16 wide, 385 to 401, so it reaches one past the top and right edges; it stops at
    // 286, where the grow icon begins.
    EXPECT_TRUE(is_rect(r, -1, 385, 286, 401));
    CalcScrollBarRect(&w, 1, &r);
    EXPECT_TRUE(is_rect(r, 285, -1, 301, 386));
    // Relies on r still holding the result for bar 1.
    CalcScrollBarRect(&w, 2, &r);
    EXPECT_TRUE(is_rect(r, 285, -1, 301, 386)) << "another bar leaves the rectangle";
    CalcGrowIconRect(&w, &r);
    EXPECT_TRUE(is_rect(r, 286, 386, 300, 400));
    CalcTextRect(&w, &r);
    EXPECT_TRUE(is_rect(r, 3, 3, 282, 382));
}

} // namespace
