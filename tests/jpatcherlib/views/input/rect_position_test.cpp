// Placing a rectangle: next to a point or the anchor's centre by the flags,
// later flags winning, then kept 10 pixels inside the usable area, the far
// edge tested last.
#include <gtest/gtest.h>

#include "jpatcherlib/views/input/rect_position.h"

namespace {

TEST(RectPosition, FlagsPlaceTheRectangleAndTheAreaKeepsIt)
{
    const t_rect screen = {0, 0, 1280, 1024}, anchor = {100, 100, 200, 100};
    struct Case {
        const char *what;
        t_pt pt;
        long flags;
        t_rect r;
        double x, y;
    };
    const Case cases[] = {
        {"the anchor's centre, centred across and below", {-1, -1}, 0x01 | 0x04, {0, 0, 50, 20}, 175, 155},
        {"a point of its own", {400, 300}, 0x01 | 0x02, {0, 0, 50, 20}, 375, 290},
        {"only x at -1 keeps the point", {-1, 300}, 0x20, {0, 0, 50, 20}, 4, 0},
        {"above and left of the point", {400, 300}, 0x08 | 0x10, {0, 0, 50, 20}, 345, 275},
        {"right edges aligned", {400, 300}, 0x40, {0, 0, 50, 20}, 250, 0},
        {"0x100 after 0x40", {400, 300}, 0x40 | 0x100, {0, 0, 50, 20}, 100, 0},
        {"bottom edges after tops", {400, 300}, 0x200 | 0x80, {0, 0, 50, 20}, 0, 180},
        {"3 pixels left of the area", {-1, -1}, 0, {-3, 50, 50, 20}, 10, 50},
        {"past the right edge", {-1, -1}, 0, {1250, 50, 50, 20}, 1220, 50},
        {"wider than the area", {-1, -1}, 0, {-20, 50, 1400, 20}, -130, 50},
    };
    for (const Case &c : cases) {
        t_rect r = c.r;
        rect_positionrect_inarea(anchor, c.pt, &r, c.flags, 5, &screen);
        EXPECT_EQ(r.x, c.x) << c.what;
        EXPECT_EQ(r.y, c.y) << c.what;
        EXPECT_EQ(r.width, c.r.width) << c.what;
        EXPECT_EQ(r.height, c.r.height) << c.what;
    }
}

TEST(RectPosition, WithoutADisplayNothingIsKeptInside)
{
    t_rect r = {-3, -3, 50, 20};
    rect_positionrect(t_rect{0, 0, 10, 10}, t_pt{-1, -1}, &r, 0, 5);
    EXPECT_EQ(r.x, -3);
    EXPECT_EQ(r.y, -3);
}

} // namespace
