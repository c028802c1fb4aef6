// The keyboard as the old key map: the modifier queries and their sum,
// Command-period only with nothing else of its row down, key codes outside
// the map never down, the tick count that never repeats; and on an X
// server, the keys xdotool holds and a pixel of the screen as the server
// has it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "gui_session.h"
#include "core/shell/legacy/legacy.h"
#include "core/shell/legacy/legacy_internal.h"

namespace {

using namespace zun_test;
using namespace std::chrono_literals;

std::set<long> &held()
{
    static std::set<long> keys;
    return keys;
}

void held_keys(t_keymap keys)
{
    for (long k : held())
        keys[k / 8] |= (unsigned char)(1 << (k % 8));
}

// The keys of the scope held, in place of the X server's keyboard.
class HeldKeys {
public:
    explicit HeldKeys(std::set<long> keys) : before_(legacy_keymap_setsource(held_keys)) { held() = keys; }
    ~HeldKeys()
    {
        legacy_keymap_setsource(before_);
        held().clear();
    }
    HeldKeys(const HeldKeys &) = delete;
    HeldKeys &operator=(const HeldKeys &) = delete;

private:
    t_keymap_source before_;
};

TEST(KeyMap, TheModifierQueriesAndTheirSum)
{
    struct Case {
        std::set<long> keys;
        long command, shift, option, sum, cmdperiod, any;
    };
    const Case cases[] = {
        {{}, 0, 0, 0, 0, 0, 0},
        {{55}, 256, 0, 0, 256, 0, 1},
        {{55, 47}, 256, 0, 0, 256, 1, 1},
        {{55, 47, 56}, 256, 512, 0, 768, 0, 1},           // Shift too: no Command-period
        {{55, 47, 0x00}, 256, 0, 0, 256, 1, 1},           // a key outside 32 to 63 does not count
        {{55, 58}, 256, 0, 2048, 2304, 0, 1},
        {{55, 56, 57, 58, 59}, 256, 512, 2048, 7936, 0, 1},
        {{47}, 0, 0, 0, 0, 0, 1},
        {{127}, 0, 0, 0, 0, 0, 1},
    };
    for (const Case &c : cases) {
        HeldKeys keys(c.keys);
        SCOPED_TRACE(testing::PrintToString(c.keys));
        EXPECT_EQ(CmdKeyDown(), c.command);
        EXPECT_EQ(ShiftKeyDown(), c.shift);
        EXPECT_EQ(OptionKeyDown(), c.option);
        EXPECT_EQ(CurrentOptionKeysDown(), c.sum);
        EXPECT_EQ(CmdPeriodDown(), c.cmdperiod);
        EXPECT_EQ(AnyKeyDown(), c.any);
    }
}

TEST(KeyMap, KeyCodesOutsideTheMapAreNeverDown)
{
    HeldKeys keys({0, 127});
    for (long code : {0L, 127L})
        EXPECT_EQ(IsKeyDown(code), 1) << code;
    for (long code : {-1L, 128L, 1000L, -100000L})
        EXPECT_EQ(IsKeyDown(code), 0) << code;
}

TEST(KeyMap, TheTickCountRisesEvenWithinOneTick)
{
    uint32_t a = UniqueTickCount(), b = UniqueTickCount(), c = UniqueTickCount();
    EXPECT_GT((int32_t)(b - a), 0);
    EXPECT_GT((int32_t)(c - b), 0);
    EXPECT_LT(c - a, 60u * 60) << "a count of sixtieths, not of something faster";
}

// ---- On an X server of the test's own: this program again, with the server
// as its display (the keyboard is read from the server the program starts with).

TEST(KeyMapWindows, TheKeysXdotoolHoldsAndAScreenPixelAreTheServers)
{
    ZUN_REQUIRE_GUI_TOOLS();
    XServer x;
    ASSERT_TRUE(x.started());
    EXPECT_TRUE(window_checks_pass(x, "KeyMapWindowChecks.OnTheServer"));
}

TEST(KeyMapWindowChecks, OnTheServer)
{
    if (!in_window_checks())
        GTEST_SKIP() << "run by KeyMapWindows on its own X server";
    std::string display = getenv("DISPLAY");
    EXPECT_EQ(CurrentOptionKeysDown(), 0);
    ASSERT_EQ(run_tool({"xdotool", "keydown", "ctrl"}, display).status, 0);
    EXPECT_EQ(CmdKeyDown(), 256);
    ASSERT_EQ(run_tool({"xdotool", "keydown", "alt"}, display).status, 0);
    EXPECT_EQ(CurrentOptionKeysDown(), 2304);
    run_tool({"xdotool", "keyup", "alt", "keyup", "ctrl"}, display);
    EXPECT_EQ(CurrentOptionKeysDown(), 0);
    // A pixel of the screen as import sees it, and none off the screen.
    std::string seen = run_tool({"import", "-window", "root", "-crop", "1x1+7+9", "txt:-"}, display).out;
    long r = -1, g = -1, b = -1;
    color_getscreen(7, 9, &r, &g, &b);
    char expected[64];
    snprintf(expected, sizeof expected, "(%ld,%ld,%ld)", r, g, b);
    EXPECT_NE(seen.find(expected), std::string::npos) << seen << " against " << expected;
    color_getscreen(5000, 5000, &r, &g, &b);
    EXPECT_EQ(r + g + b, 0);
}

} // namespace
