// The time base, the timer thread (its clock, resynchronisation, interval,
// start and stop, polling in overdrive) and calendar conversions. Timings
// use generous margins; nothing depends on the machine being idle.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <future>
#include <thread>

#include "core/kernel/threads/critical.h"
#include "core/sched/clock.h"
#include "core/sched/sched.h"
#include "core/sched/scheduler.h"
#include "core/kernel/threads/systhread.h"
#include "core/sched/timebase.h"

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

// ---- Wake-ups between periods ----

namespace {

// A clock that notes the time base when it fires and sets itself again
// 3 ms on, as often as asked.
struct Probe {
    t_clock *clock = nullptr;
    std::atomic<double> fired{-1};
    std::atomic<int> count{0};
    int again = 0;
    Probe() { clock = clock_new_withscheduler(this, (method)fire, nullptr); }
    ~Probe() { clock_free(clock); }
    static void fire(Probe *p)
    {
        p->fired.store(systimer_gettime());
        if (p->count.fetch_add(1) < p->again)
            clock_fdelay(p->clock, 3);
    }
};

// Just after a period: the time base then, and the timer's clock that the
// period's poll saw (the scheduler's time in the clocks' terms; it may lie
// up to one interval off the time base).
struct Period {
    double timebase;
    double clock;
};

// Starts the timer in overdrive with 20 ms periods and returns just after
// one of them, so that the next is nearly 20 ms away.
Period start_long_periods()
{
    g_zun_overdrive = 1;
    systimer_setinterval(20);
    systimer_start();
    double seen = systimer_gettimerclock();
    EXPECT_TRUE(eventually([seen] { return systimer_gettimerclock() != seen; }));
    return {systimer_gettime(), systimer_gettimerclock() - 20};
}

// The least lateness of up to three tries of a measurement, stopping at the
// first under the bound: a loaded machine makes some tries late, a fault
// every one.
template <typename Measure> double least_of_tries(Measure measure, double bound)
{
    double least = HUGE_VAL;
    for (int i = 0; i < 3 && least >= bound; i++)
        least = std::min(least, measure());
    return least;
}

} // namespace

TEST_F(TimerTest, Timer_ClockDueBeforeTheNextPeriodFiresNearItsTime)
{
    struct Case {
        const char *name;
        int again;   // times the clock sets itself 3 ms on from its own function
    };
    for (Case k : {Case{"set from another thread", 0}, Case{"set again by its own function", 2}}) {
        SCOPED_TRACE(k.name);
        // Periods come every 20 ms: a clock that waited for one would be
        // about 16 ms late in every try.
        EXPECT_LT(least_of_tries([&] {
            Probe p;
            p.again = k.again;
            Period start = start_long_periods();
            clock_fset(p.clock, start.clock + 4);
            bool fired = eventually([&] { return p.count.load() == k.again + 1; });
            systimer_stop();
            return fired ? p.fired.load() - start.timebase - (4 + 3 * k.again) : HUGE_VAL;
        }, 8.0), 8.0);
    }
}

namespace {
std::atomic<bool> g_slow_done{false};

// The least lateness, against the time base, of a clock set 7 ms ahead of
// it five times in turn: noise makes some late, a fixed offset all.
double least_lateness_of_five(Probe &p)
{
    double least = HUGE_VAL;
    for (int i = 0; i < 5; i++) {
        int before = p.count.load();
        double due = systimer_gettime() + 7;
        clock_fset(p.clock, due);
        if (!eventually([&] { return p.count.load() == before + 1; }))
            return HUGE_VAL;
        least = std::min(least, p.fired.load() - due);
    }
    return least;
}

void slow_fired(void *)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(15));
    g_slow_done.store(true);
}
} // namespace

TEST_F(TimerTest, Timer_ClocksKeepToTheTimeBaseAfterASlowResynchronisingPoll)
{
    // The first period brings the clock from 0 to the time base (which is
    // past an interval by then) and polls a clock that takes 15 ms of a
    // 20 ms period. The periods after it must still be due at the time base
    // their clock values name, or every later clock runs those 15 ms late.
    // Each try starts the timer again, from 0. On a loaded machine the slow
    // poll can overrun its own period and make one try late throughout; a
    // fixed offset makes every try late.
    while (systimer_gettime() < 40)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const double least = least_of_tries([] {
        g_slow_done = false;
        t_clock *slow = clock_new_withscheduler(nullptr, (method)slow_fired, nullptr);
        clock_fset(slow, -1e9);
        Probe p;
        g_zun_overdrive = 1;
        systimer_setinterval(20);
        systimer_start();
        EXPECT_TRUE(eventually([] { return g_slow_done.load(); }));
        double lateness = g_slow_done.load() ? least_lateness_of_five(p) : HUGE_VAL;
        systimer_stop();
        clock_free(slow);
        return lateness;
    }, 5.0);
    EXPECT_GE(least, 0.0);
    EXPECT_LT(least, 5.0);   // a fixed offset, not noise
}

TEST_F(TimerTest, Timer_ClockSetWithinAnIntervalOfTheTimeBaseIsBroughtIntoStep)
{
    // The clock holds the next period's value; 10 ms less is within one
    // 20 ms interval of the time base then, so it is not resynchronised,
    // but the periods come where the time base reaches the clock's values.
    const double least = least_of_tries([] {
        Probe p;
        start_long_periods();
        systimer_settime(systimer_gettimerclock() - 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        double lateness = least_lateness_of_five(p);
        systimer_stop();
        return lateness;
    }, 5.0);
    EXPECT_GE(least, 0.0);
    EXPECT_LT(least, 5.0);
}

TEST_F(TimerTest, Timer_PollSkippedForAHeldRegionIsRetriedSoon)
{
    // Not at the next period, 14 ms on, in any try.
    EXPECT_LT(least_of_tries([] {
        Probe p;
        Period start = start_long_periods();
        critical_enter(nullptr);
        clock_fset(p.clock, start.clock + 2);
        while (systimer_gettime() < start.timebase + 6)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_EQ(p.count.load(), 0);   // never while the region is held
        double released = systimer_gettime();
        critical_exit(nullptr);
        bool fired = eventually([&] { return p.count.load() == 1; });
        systimer_stop();
        return fired ? p.fired.load() - released : HUGE_VAL;
    }, 10.0), 10.0);
}

TEST_F(TimerTest, Timer_StopsWhileItsPollWaitsForTheRegion)
{
    Probe p;
    Period start = start_long_periods();
    critical_enter(nullptr);
    clock_fset(p.clock, start.clock + 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));   // polls find it held
    auto stopped = std::async(std::launch::async, [] { systimer_stop(); });
    bool in_time = stopped.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    critical_exit(nullptr);   // a stop stuck on the region ends here
    stopped.wait();
    EXPECT_TRUE(in_time);
    EXPECT_EQ(systimer_started(), 0);
    EXPECT_EQ(p.count.load(), 0);
    clock_unset(p.clock);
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
