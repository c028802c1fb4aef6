// The main-thread tick: its counter, the guard against a tick inside a tick,
// ticks that go on under a nested loop opened inside a tick, the throttles of
// the three queues it drains, and overdrive leaving clocks to the timer.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/sched/clock.h"
#include "core/sched/qelem.h"
#include "core/sched/sched.h"
#include "core/sched/sysqelem.h"
#include "core/shell/tick.h"
#include "core/shell/zun/zun.h"
#include "core/sched/defer.h"
#include "core/sched/timebase.h"
#include "core/shell/tick_internal.h"

namespace {

// The callbacks below append one line per run, so the log shows how often each kind ran and in
// which order. It is global because the callbacks get no pointer to the fixture.
std::vector<std::string> g_log;

void log_defer(void *, t_symbol *s, short, t_atom *)
{
    g_log.push_back(std::string("defer ") + (s ? s->s_name : ""));
}

void log_clock(void *)
{
    g_log.push_back("clock");
}

void log_redraw(void *, void *)
{
    g_log.push_back("redraw");
}

// Runs a function from inside a deferred call.
std::function<void()> g_inside;

void run_inside(void *, t_symbol *, short, t_atom *)
{
    // A deferred call can arrive with no function set, and calling an empty std::function would
    // throw.
    if (g_inside)
        g_inside();
}

class TickTest : public ::testing::Test {
public:
    void SetUp() override
    {
        sysqelem_initclass();
        flushrate_ = g_zun_flushrate;
        g_zun_flushrate = -1;   // a redraw pass in every tick
        // One tick runs only a limited number of entries from each queue, so it may not be enough:
        // at 10 deferred calls a tick, five ticks drain up to 50.
        for (int i = 0; i < 5; i++)
            zun_tick();         // drain what start-up left
        g_log.clear();
    }
    void TearDown() override
    {
        for (t_clock *c : clocks_)
            clock_free(c);
        for (t_sysqelem *e : redraws_)
            object_free(e);
        g_zun_flushrate = flushrate_;
        // The function holds references to locals of the finished test, so it must not outlive it.
        g_inside = nullptr;
        zun_overdrive(0);
    }
    void due_clocks(int n)
    {
        for (int i = 0; i < n; i++) {
            clocks_.push_back(clock_new(nullptr, (method)log_clock));
            // A delay of 0 makes the clock due at once, so the next tick can run it without
            // waiting.
            clock_delay(clocks_.back(), 0);
        }
    }
    void redraws(int n)
    {
        for (int i = 0; i < n; i++) {
            redraws_.push_back(sysqelem_new(nullptr, (method)log_redraw, nullptr, nullptr));
            sysqelem_set(redraws_.back());
        }
    }
    void deferred(int n, const char *tag = "")
    {
        for (int i = 0; i < n; i++)
            defer_low(nullptr, (method)log_defer, gensym(tag), 0, nullptr);
    }
    size_t count(const std::string &what) const
    {
        size_t n = 0;
        // rfind with position 0 matches only at the start of a line, so "defer" also counts "defer
        // inner".
        for (auto &line : g_log)
            n += line.rfind(what, 0) == 0;
        return n;
    }
    double flushrate_ = 0;
    std::vector<t_clock *> clocks_;
    std::vector<t_sysqelem *> redraws_;
};

// The counter rises before the queues are drained: starting from 7, the deferred call already
// reads 8, and still reads 8 after its own zun_tick. The last tick, giving 9, shows that the guard
// is released again.
TEST_F(TickTest, CounterRisesOncePerTickAndNotForATickInsideATick)
{
    long before = serialno();
    long inside_first = -1, inside_second = -1;
    g_inside = [&] {
        inside_first = serialno();
        zun_tick();   // called from within the running tick: does nothing
        inside_second = serialno();
    };
    defer_low(nullptr, (method)run_inside, nullptr, 0, nullptr);
    zun_tick();
    EXPECT_EQ(serialno(), before + 1);
    EXPECT_EQ(inside_first, before + 1);
    EXPECT_EQ(inside_second, inside_first);
    zun_tick();
    EXPECT_EQ(serialno(), before + 2);
}

TEST_F(TickTest, ANestedLoopInsideATickKeepsClocksDeferredCallsAndRedrawsRunning)
{
    g_inside = [&] {
        // A modal loop opened by a deferred call: its timer ticks run.
        TickLoopLevel level;
        // The level lives until the lambda returns, so the zun_tick below does its work, where the
        // same call without a level does nothing.
        due_clocks(1);
        redraws(1);
        deferred(1, "inner");
        long before = serialno();
        zun_tick();
        g_log.push_back("inner tick counted " + std::to_string(serialno() - before));
    };
    defer_low(nullptr, (method)run_inside, nullptr, 0, nullptr);
    zun_tick();
    EXPECT_EQ(count("clock"), 1u);
    EXPECT_EQ(count("redraw"), 1u);
    EXPECT_EQ(count("defer inner"), 1u);
    EXPECT_EQ(count("inner tick counted 1"), 1u);
}

TEST_F(TickTest, EachQueueRunsAtMostItsThrottleInOneTick)
{
    struct Case {
        const char *what;
        std::function<void(TickTest *, int)> fill;
        size_t throttle;
    };
    sysqelem_setthrottle(3, nullptr);
    const Case cases[] = {
        {"defer", [](TickTest *t, int n) { t->deferred(n); }, 10},
        {"clock", [](TickTest *t, int n) { t->due_clocks(n); }, 20},
        {"redraw", [](TickTest *t, int n) { t->redraws(n); }, 3},
    };
    // Each case queues two entries more than its throttle. For clocks that is 22: the first tick
    // runs 20, the second the remaining 2. The log is not cleared between the ticks, so the second
    // count is the total of 22.
    for (const Case &c : cases) {
        g_log.clear();
        c.fill(this, (int)c.throttle + 2);
        zun_tick();
        EXPECT_EQ(count(c.what), c.throttle) << c.what;
        zun_tick();
        EXPECT_EQ(count(c.what), c.throttle + 2) << c.what;
    }
    // The throttle is global and would otherwise stay at 3 for the tests that follow.
    sysqelem_setthrottle(1000, nullptr);
}

TEST_F(TickTest, WithOverdriveOnTheTickLeavesClocksToTheTimerThread)
{
    zun_overdrive(1);
    due_clocks(1);
    // The clock stays pending here because the test program's start-up leaves the timer thread
    // off; the tick after overdrive ends then runs it.
    zun_tick();
    EXPECT_EQ(count("clock"), 0u);
    zun_overdrive(0);
    zun_tick();
    EXPECT_EQ(count("clock"), 1u);
}

} // namespace
