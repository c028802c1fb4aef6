// Clocks on the global scheduler: ordering, the slop rule, delays, stopping,
// unsetting, purging, and owners freed while the scheduler runs (also from
// other threads and from the timer thread in overdrive). Time is driven
// through the scheduler's settable time, never the wall clock, except where
// the timer thread itself is under test.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "core/kernel/objects/class.h"
#include "core/sched/clock.h"
#include "core/kernel/threads/critical.h"
#include "core/kernel/objects/object.h"
#include "core/sched/sched.h"
#include "core/sched/scheduler.h"
#include "core/kernel/objects/symbol.h"
#include "core/sched/timebase.h"

namespace {

struct Fired {
    int tag;
    double seen;   // the scheduler time the function saw
};
std::vector<Fired> g_fired;

void record(void *owner)
{
    // The owner is the address of an int in m_tags, not an object, so it must outlive the clock.
    g_fired.push_back({*(int *)owner, zun::clock_gettime()});
}

std::vector<int> fired_tags()
{
    std::vector<int> tags;
    for (auto &f : g_fired)
        tags.push_back(f.tag);
    return tags;
}

class ClockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Stopped first, so that the timer thread does not poll while a test sets the time by
        // hand.
        systimer_stop();
        g_zun_overdrive = 0;
        sched_init();
        sched_restart();
        // Throttle and slop outlive a test, and the setter test ends with a slop of 40, so both
        // are set again here.
        sched_setpollthrottle(20, nullptr);
        sched_setslop(25.0, nullptr);
        poll_at(0);   // nothing may be left due from an earlier test
        // Cleared after the poll, because the poll itself may record a leftover clock.
        g_fired.clear();
    }
    void TearDown() override
    {
        for (t_clock *c : m_clocks)
            clock_free(c);
    }
    // The clock goes to the global scheduler and belongs to m_clocks. TearDown frees it, so a test
    // must not free it as well; a clock that frees itself has to be created without this helper.
    t_clock *make(int *tag, method fn = (method)record)
    {
        t_clock *c = clock_new_withscheduler(tag, fn, nullptr);
        m_clocks.push_back(c);
        return c;
    }
    // Sets the time before the poll, since the poll judges what is due by it. The time may also go
    // backwards, which several tests use to start again from 0.
    static void poll_at(double now)
    {
        scheduler_settime(nullptr, now);
        sched_takepoll();
    }

    std::vector<t_clock *> m_clocks;
    // Each element equals its index, so passing &m_tags[n] as owner makes record() log tag n.
    int m_tags[32] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15,
                      16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31};
};

} // namespace

TEST_F(ClockTest, Clock_SameTimeFiresInSetOrderAndResetFiresOnceAtNewTime)
{
    t_clock *a = make(&m_tags[1]), *b = make(&m_tags[2]), *c = make(&m_tags[3]), *d = make(&m_tags[4]);
    clock_set(a, 100);
    clock_set(b, 100);
    clock_fset(c, 100);
    clock_set(d, 50);
    clock_set(a, 100);   // set again: moves behind the clocks already set for 100
    clock_set(d, 60);    // moved later; must fire only once
    poll_at(99);
    // Only d is due, at its second time of 60; its first setting for 50 has been replaced.
    EXPECT_EQ(fired_tags(), (std::vector<int>{4}));
    poll_at(100);
    // clock_set and clock_fset share one order, so b and c come before a, which was set again
    // last.
    EXPECT_EQ(fired_tags(), (std::vector<int>{4, 2, 3, 1}));
    // A late poll shows that the replaced settings of a and d left nothing behind in the queue.
    poll_at(500);
    EXPECT_EQ(g_fired.size(), 4u);
}

TEST_F(ClockTest, Clock_SeesLogicalTimeWhenLessThanSlopLate)
{
    struct Case {
        double poll;
        double expected_seen;
    };
    // A clock at 100: on time and 24 ms late it sees 100; 25 and 30 ms late it sees now.
    for (Case k : {Case{100, 100}, Case{124, 100}, Case{125, 125}, Case{130, 130}}) {
        g_fired.clear();
        t_clock *c = make(&m_tags[1]);
        clock_fset(c, 100);
        poll_at(k.poll);
        ASSERT_EQ(g_fired.size(), 1u) << k.poll;
        EXPECT_EQ(g_fired[0].seen, k.expected_seen) << k.poll;
        // Takes the time back to 0, so that the next case's clock at 100 lies in the future again.
        poll_at(0);
    }
}

TEST_F(ClockTest, Clock_OffsetOrdersAndDecidesDueButNotSeenTime)
{
    t_clock *late = make(&m_tags[1]), *plain = make(&m_tags[2]);
    // Due at 100 + 5 = 105, so it stays pending at 104 and runs after the plain clock although it
    // was set first. Its function still sees 100, the time without the offset.
    clock_fset2(late, 100, 5);
    clock_fset(plain, 100);
    poll_at(104);
    EXPECT_EQ(fired_tags(), (std::vector<int>{2}));
    poll_at(105);
    ASSERT_EQ(fired_tags(), (std::vector<int>{2, 1}));
    EXPECT_EQ(g_fired[1].seen, 100);
}

TEST_F(ClockTest, Clock_NegativeDelaysFireAtNextPoll)
{
    // Set before the delays, which count from the current scheduler time.
    scheduler_settime(nullptr, 1000);
    t_clock *whole = make(&m_tags[1]), *fractional = make(&m_tags[2]);
    clock_delay(whole, -5);        // counts as 0
    clock_fdelay(fractional, -5);  // used unchanged
    poll_at(1000);
    // The unchanged -5 gives 995, which sorts ahead of 1000 even though that clock was set second.
    // Being 5 ms late is within the slop of 25, so its function sees 995.
    ASSERT_EQ(fired_tags(), (std::vector<int>{2, 1}));
    EXPECT_EQ(g_fired[0].seen, 995);
    EXPECT_EQ(g_fired[1].seen, 1000);
}

TEST_F(ClockTest, Clock_OlderNamesSetDelayAndUnsetAsTheirNewOnes)
{
    scheduler_settime(nullptr, 1000);
    t_clock *set = make(&m_tags[1]), *delayed = make(&m_tags[2]), *unset = make(&m_tags[3]);
    clock_xset(set, 1003);
    clock_xdelay(delayed, -5);   // counts as 0
    clock_xset(unset, 1001);
    clock_xunset(unset);
    // The unset clock would have been due at 1001, so this poll would show it.
    poll_at(1002);
    ASSERT_EQ(fired_tags(), (std::vector<int>{2}));
    EXPECT_EQ(g_fired[0].seen, 1000);
    poll_at(1003);
    EXPECT_EQ(fired_tags(), (std::vector<int>{2, 1}));
    poll_at(5000);
    EXPECT_EQ(g_fired.size(), 2u);
}

namespace {
// A clock function receives its owner and not its clock, so the clock to set again is kept here.
t_clock *g_periodic = nullptr;
void periodic(void *owner)
{
    record(owner);
    // Counts from the time the function sees, not from the time of the poll. A call for 30 made at
    // 35 sets the next one for 40, so small delays do not add up.
    clock_fdelay(g_periodic, 10);
}
} // namespace

TEST_F(ClockTest, Clock_PeriodKeepsExactTimesUnderSlopAndRestartsFromNowWhenLater)
{
    g_periodic = make(&m_tags[1], (method)periodic);
    clock_fset(g_periodic, 10);
    // At the first 35 the clock for 30 is 5 ms late and sees 30; the second 35 finds nothing due
    // before 40. At 100 the clock for 40 is 60 ms late, beyond the slop, so it sees 100 and the
    // period goes on from there to 110.
    for (double t : {10.0, 20.0, 35.0, 35.0, 100.0})
        poll_at(t);
    std::vector<double> seen;
    for (auto &f : g_fired)
        seen.push_back(f.seen);
    EXPECT_EQ(seen, (std::vector<double>{10, 20, 30, 100}));
    poll_at(109);
    EXPECT_EQ(g_fired.size(), 4u);
    poll_at(110);
    EXPECT_EQ(g_fired.size(), 5u);
}

TEST_F(ClockTest, Sched_PollThrottleBoundsClocksPerPoll)
{
    std::vector<t_clock *> clocks;
    for (int i = 0; i < 25; i++) {
        clocks.push_back(make(&m_tags[i]));
        clock_set(clocks.back(), 10);
    }
    // A throttle of 0 lets no clock run, but the due clocks stay queued for later polls.
    sched_setpollthrottle(0, nullptr);
    poll_at(10);
    EXPECT_TRUE(g_fired.empty());
    sched_setpollthrottle(20, nullptr);
    poll_at(10);
    EXPECT_EQ(g_fired.size(), 20u);
    // The same time again: the 5 clocks over the throttle of 20 were kept, and they run in the
    // order they were set.
    poll_at(10);
    ASSERT_EQ(g_fired.size(), 25u);
    for (int i = 0; i < 25; i++)
        EXPECT_EQ(g_fired[i].tag, i);
}

TEST_F(ClockTest, Sched_SettersWithMinusOneOnlyRead)
{
    long old = 0;
    sched_setpollthrottle(7, &old);
    // The setter hands back the value before the call, here the 20 from SetUp.
    EXPECT_EQ(old, 20);
    sched_setpollthrottle(-1, &old);
    EXPECT_EQ(old, 7);
    sched_setpollthrottle(-1, &old);
    EXPECT_EQ(old, 7);
    sched_setpollthrottle(20, nullptr);

    long q = 0, q_before = 0;
    // SetUp does not set the queue throttle, so the value found here is saved and put back below.
    sched_setqueuethrottle(-1, &q_before);
    sched_setqueuethrottle(3, nullptr);
    sched_setqueuethrottle(-1, &q);
    EXPECT_EQ(q, 3);
    sched_setqueuethrottle(q_before, nullptr);

    double slop = 0;
    sched_setslop(-1, &slop);
    EXPECT_EQ(slop, 25.0);
    sched_setslop(40, &slop);
    // Setting 40 reports the slop it replaces; the read that follows shows that 40 took effect.
    EXPECT_EQ(slop, 25.0);
    sched_setslop(-1, &slop);
    EXPECT_EQ(slop, 40.0);
}

TEST_F(ClockTest, Sched_ClocksSetWhileStoppedAreDroppedNotResumed)
{
    t_clock *before = make(&m_tags[1]), *during = make(&m_tags[2]);
    // Set before the stop, yet dropped like the one set during it: neither runs at 20 while
    // stopped nor at 30 after the restart.
    clock_set(before, 10);
    sched_stop();
    EXPECT_EQ(sched_isstopped(), 1);
    clock_set(during, 10);
    poll_at(20);
    sched_restart();
    EXPECT_EQ(sched_isstopped(), 0);
    poll_at(30);
    EXPECT_TRUE(g_fired.empty());
    clock_set(during, 40);   // set again after the resume: it fires
    poll_at(40);
    EXPECT_EQ(fired_tags(), (std::vector<int>{2}));
}

namespace {
t_clock *g_selffree = nullptr;
void free_self(void *owner)
{
    record(owner);
    // Frees the clock whose function is still running, so the scheduler must not use the clock
    // once this call returns.
    clock_free(g_selffree);
}
} // namespace

TEST_F(ClockTest, Clock_UnsetClockNeverFiresAndAClockMayFreeItself)
{
    t_clock *gone = make(&m_tags[1]);
    clock_set(gone, 10);
    clock_unset(gone);
    clock_unset(gone);   // unsetting an unset clock does nothing
    // Created without make(), because TearDown would free it a second time.
    g_selffree = clock_new_withscheduler(&m_tags[2], (method)free_self, nullptr);
    clock_set(g_selffree, 10);
    poll_at(10);
    EXPECT_EQ(fired_tags(), (std::vector<int>{2}));
}

// ---- Owners that are objects ----

namespace {

// The object header comes first, since the same pointer is used both as t_owner and as an object.
struct t_owner {
    t_object ob;
    t_clock *clock;
    // Points to a counter in the test, which outlives the owner.
    std::atomic<int> *fired_after_free;
    std::atomic<bool> freed;
};

void owner_free(t_owner *x)
{
    // Raised before the clock is freed, so that a clock function overlapping this free can see it.
    // The purge test passes an owner whose clock is null, so clock_free receives null there.
    x->freed.store(true);
    clock_free(x->clock);
}

t_class *owner_class()
{
    // A local static, so the class is made and registered once, on first use.
    static t_class *c = [] {
        t_class *k = class_new("clocktest_owner", nullptr, (method)owner_free, sizeof(t_owner), nullptr, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

void owner_tick(t_owner *x)
{
    // Touches the owner's memory before and after a short wait: a free that
    // does not wait for a running clock lands in between (a use after free).
    if (x->freed.load())
        x->fired_after_free->fetch_add(1);
    // Spins for 30 microseconds to hold the function open long enough for a free on another thread
    // to overlap it.
    auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(30);
    while (std::chrono::steady_clock::now() < until) {
    }
    if (x->freed.load())
        x->fired_after_free->fetch_add(1);
    g_fired.push_back({0, 0});
}

// Returns the owner with its clock not yet set. The caller starts the clock, so the function
// cannot run before the counter and the flag are filled in.
t_owner *owner_new(std::atomic<int> *counter)
{
    auto *x = (t_owner *)object_alloc(owner_class());
    x->clock = clock_new(x, (method)owner_tick);
    x->fired_after_free = counter;
    x->freed.store(false);
    return x;
}

} // namespace

TEST_F(ClockTest, Clock_PurgeOwnerFreeRemovesAllItsConsecutiveClocks)
{
    auto *owner = (t_owner *)object_alloc(owner_class());
    // The clocks of this test are attached with clock_setowner instead, so the free method has
    // none to release.
    owner->clock = nullptr;
    t_clock *first = make(&m_tags[1]), *mine[3], *other = make(&m_tags[5]);
    clock_set(first, 10);
    // Tags 2 to 4 sit side by side in the queue, between a clock at 10 and another at 20. A purge
    // that skipped the neighbour of a removed clock would leave one of them to fire.
    for (int i = 0; i < 3; i++) {
        mine[i] = make(&m_tags[2 + i]);
        clock_setowner(mine[i], &owner->ob);
        clock_set(mine[i], 20);
    }
    clock_set(other, 20);
    EXPECT_NE(sched_purge_get(&owner->ob), 0);
    object_free(owner);
    poll_at(30);
    EXPECT_EQ(fired_tags(), (std::vector<int>{1, 5}));
}

TEST_F(ClockTest, Clock_NeverFiresForAnOwnerFreedWithoutUnsettingIt)
{
    std::atomic<int> after_free{0};
    t_owner *owner = owner_new(&after_free);
    // A second clock that its free method leaves set.
    t_clock *c = clock_new(owner, (method)owner_tick);
    // owner_free releases only x->clock, so this clock outlives its owner and TearDown must free
    // it. Its pending call has to vanish with the owner all the same.
    m_clocks.push_back(c);
    clock_set(c, 10);
    object_free(owner);
    poll_at(10);
    EXPECT_TRUE(g_fired.empty());
}

TEST_F(ClockTest, Clock_NeverFiresAfterOwnerFreedFromAnotherThread)
{
    std::atomic<int> after_free{0};
    constexpr int k_owners = 300;
    std::vector<t_owner *> owners;
    for (int i = 0; i < k_owners; i++) {
        owners.push_back(owner_new(&after_free));
        // Times run from 1 to 50, six owners on each, so clocks come due while the other thread is
        // working through the list.
        clock_fset(owners.back()->clock, 1 + i % 50);
    }
    std::atomic<bool> done{false};
    std::thread freer([&] {
        for (t_owner *x : owners)
            object_free(x);
        done.store(true);
    });
    double now = 0;
    while (!done.load())
        poll_at(now += 1);
    freer.join();
    // One more poll, 100 ms on, would run any clock still queued for a freed owner.
    poll_at(now + 100);
    EXPECT_EQ(after_free.load(), 0);
}

TEST_F(ClockTest, Clock_NeverFiresAfterOwnerFreedWhileTimerThreadPolls)
{
    std::atomic<int> after_free{0};
    // Switched on before the timer starts, so that the timer thread does the polling in this test.
    g_zun_overdrive = 1;
    systimer_start();
    constexpr int k_owners = 300;
    std::vector<t_owner *> owners;
    for (int i = 0; i < k_owners; i++) {
        owners.push_back(owner_new(&after_free));
        // Delays of 0 to 19 ms, while the pauses below spread the frees over at least 30 ms: some
        // owners go before their clock is due and others around or after it.
        clock_fdelay(owners.back()->clock, i % 20);
    }
    for (int i = 0; i < k_owners; i++) {
        if (i % 10 == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        object_free(owners[i]);
    }
    // The timer is stopped before the counter is read, so no clock function is still adding to it.
    systimer_stop();
    g_zun_overdrive = 0;
    EXPECT_EQ(after_free.load(), 0);
}
