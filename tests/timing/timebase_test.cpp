// The time base, the timer thread (its clock, resynchronisation, interval,
// start and stop, polling in overdrive) and calendar conversions. Timings
// use generous margins; nothing depends on the machine being idle.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include "core/sched/clock.h"
#include "core/sched/sched.h"
#include "core/sched/scheduler.h"
#include "core/base/systhread.h"
#include "timing/timebase.h"

namespace {

class TimerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        systimer_stop();
        g_zun_overdrive = 0;
        systimer_setinterval(1.0);
        sched_init();
    }
    void TearDown() override
    {
        systimer_stop();
        g_zun_overdrive = 0;
        systimer_setinterval(1.0);
    }
};

// Waits up to two seconds for a condition.
template <typename F> bool eventually(F f)
{
    for (int i = 0; i < 2000; i++) {
        if (f())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return f();
}

} // namespace

TEST_F(TimerTest, Timebase_CountsMillisecondsMonotonically)
{
    double a = systimer_gettime();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    double b = systimer_gettime();
    EXPECT_GE(a, 0);
    EXPECT_GE(b - a, 19.0);
    EXPECT_LT(b - a, 2000.0);
    EXPECT_GE(mactimer_gettime(), b);
}

TEST_F(TimerTest, Timer_IntervalBelowOneMillisecondBecomesOne)
{
    struct Case {
        double in, out;
    };
    for (Case k : {Case{0.5, 1.0}, Case{0, 1.0}, Case{-3, 1.0}, Case{NAN, 1.0}, Case{2.5, 2.5}, Case{20, 20}}) {
        systimer_setinterval(k.in);
        EXPECT_EQ(g_timer_increment, k.out) << k.in;
    }
}

TEST_F(TimerTest, Timer_PeriodAdvancesByIntervalAndResynchronisesAfterAStall)
{
    systimer_setinterval(2.5);
    double now = systimer_gettime();
    systimer_settime(now);
    mactimer_isr();
    EXPECT_EQ(systimer_gettimerclock(), now + 2.5);   // within one interval: exact steps
    systimer_settime(now - 50);   // a stall of 50 ms
    mactimer_isr();
    double after = systimer_gettimerclock();
    EXPECT_GE(after, now + 2.5);   // the time base, not 50 ms behind
    EXPECT_LT(after, systimer_gettime() + 2.5 + 1e-9);
}

TEST_F(TimerTest, Timer_StartsOnceStopsOnceAndKeepsTimeWhileRunning)
{
    systimer_stop();   // not started: nothing
    EXPECT_EQ(systimer_started(), 0);
    systimer_start();
    systimer_start();
    EXPECT_EQ(systimer_started(), 1);
    // The first period brings the clock from 0 to the time base.
    EXPECT_TRUE(eventually([] { return std::fabs(systimer_gettimerclock() - systimer_gettime()) < 50; }));
    systimer_stop();
    EXPECT_EQ(systimer_started(), 0);
    double stopped = systimer_gettimerclock();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(systimer_gettimerclock(), stopped);
}

namespace {
std::atomic<int> g_fired{0};
std::atomic<bool> g_on_main{false};
std::atomic<bool> g_saw_isr{false};
void timer_fired(void *)
{
    g_on_main.store(systhread_ismainthread() != 0);
    g_saw_isr.store(isr() == 1 && sched_isinpoll() == 1);
    g_fired++;
}
} // namespace

TEST_F(TimerTest, Timer_PollsTheSchedulerOnItsOwnThreadInOverdrive)
{
    t_clock *c = clock_new_withscheduler(nullptr, (method)timer_fired, nullptr);
    g_zun_overdrive = 1;
    systimer_start();
    ASSERT_TRUE(eventually([] { return std::fabs(systimer_gettimerclock() - systimer_gettime()) < 50; }));
    clock_fset(c, systimer_gettimerclock() + 5);
    EXPECT_TRUE(eventually([] { return g_fired.load() == 1; }));
    systimer_stop();
    EXPECT_FALSE(g_on_main.load());
    EXPECT_TRUE(g_saw_isr.load());
    clock_free(c);
}

TEST_F(TimerTest, Timer_DoesNotPollWithoutOverdrive)
{
    g_fired = 0;
    t_clock *c = clock_new_withscheduler(nullptr, (method)timer_fired, nullptr);
    clock_fset(c, -1e9);
    systimer_start();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    systimer_stop();
    EXPECT_EQ(g_fired.load(), 0);
    clock_unset(c);
    clock_free(c);
}

// ---- Calendar ----

TEST(Calendar, Systime_DatesAndSecondsConvertBothWaysWithoutWrapping)
{
    struct Case {
        t_datetime date;
        uint64_t seconds;
    };
    const Case cases[] = {
        {{1904, 1, 1, 0, 0, 0, 0}, 0},
        {{1970, 1, 1, 0, 0, 0, 0}, 2082844800},
        {{2000, 2, 29, 12, 30, 45, 0}, 3034672245},
        {{2040, 2, 6, 6, 28, 16, 0}, 4294967296ull},   // one past 32 bits
        {{2100, 3, 1, 0, 0, 0, 0}, 6190387200ull},
    };
    for (const Case &k : cases) {
        t_datetime d = k.date;
        d.spare = 99;   // ignored
        EXPECT_EQ(systime_datetoseconds(&d), k.seconds) << k.date.year;
        t_datetime back;
        back.spare = 99;
        systime_secondstodate(k.seconds, &back);
        EXPECT_EQ(memcmp(&back, &k.date, sizeof back), 0) << k.date.year;
    }
    EXPECT_EQ(systime_datetoseconds(nullptr), 0u);
    systime_secondstodate(0, nullptr);
    systime_datetime(nullptr);
}

TEST(Calendar, Systime_NowIsLocalTimeSince1904)
{
    t_datetime now;
    systime_datetime(&now);
    EXPECT_GE(now.year, 2024);
    EXPECT_EQ(now.spare, 0);
    uint64_t secs = systime_seconds();
    EXPECT_LE(systime_datetoseconds(&now), secs);
    EXPECT_GT(secs, 3800000000ull);   // after 2024
}

TEST(Calendar, Systime_MsIsTheTickCountInMillisecondsWrappedToSigned32Bits)
{
    // The millisecond figure wraps after 24.8 days up, so it is compared
    // with the tick count's milliseconds cut to 32 bits; ticks are read on
    // both sides so that a tick passing in between is never taken for a
    // difference.
    for (int attempt = 0; attempt < 1000; attempt++) {
        uint32_t before = systime_ticks();
        int32_t ms = systime_ms();
        if (systime_ticks() != before)
            continue;
        EXPECT_EQ(ms, (int32_t)(uint32_t)((uint64_t)before * 1000 / 60));
        return;
    }
    FAIL() << "the tick count never stood still across three reads";
}
