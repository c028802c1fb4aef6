// Per-thread schedulers: runs bounded to 20 clocks, due by logical time,
// the thread's current scheduler and its time, shifting, freeing, finding
// an object's scheduler, and a worker thread running its own clocks.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "core/kernel/objects/class.h"
#include "core/sched/clock.h"
#include "core/kernel/objects/obex.h"
#include "core/kernel/objects/object.h"
#include "core/sched/sched.h"
#include "core/sched/scheduler.h"
#include "core/kernel/objects/symbol.h"

namespace {

// Exercises schedulers that keep their own time and clocks, apart from the global one. The fixture
// creates one scheduler and a Recorder. Clocks made with make use an entry of its tag array as
// owner, and record turns that back into a tag with the time and thread it saw. Tests set clocks,
// run the scheduler to a target time and read the list of fired entries. Code that changes a
// thread's current scheduler puts the previous one back or frees the one it set.
struct Fired {
    int tag;
    double seen;
    std::thread::id thread;
};

struct Recorder {
    std::vector<Fired> fired;
    // Each number sits at its own index, giving clocks a stable owner address. Tags passed to make
    // must be 0 to 31.
    int tags[32];
    Recorder()
    {
        for (int i = 0; i < 32; i++)
            tags[i] = i;
    }
};

Recorder *g_rec = nullptr;

void record(void *owner)
{
    // Requires an owner that points to an int and a set g_rec. The list has no lock, so a test
    // with a worker joins it before reading.
    g_rec->fired.push_back({*(int *)owner, zun::clock_gettime(), std::this_thread::get_id()});
}

class SchedulerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sched_init();
        g_rec = &m_rec;
        m_sched = scheduler_new();
        ASSERT_NE(m_sched, nullptr);
    }
    void TearDown() override
    {
        // Clocks go before their scheduler. A test that frees either one itself must empty
        // m_clocks or null m_sched, or it would be freed twice.
        for (t_clock *c : m_clocks)
            clock_free(c);
        if (m_sched)
            object_free(m_sched);
        g_rec = nullptr;
    }
    t_clock *make(int tag, t_scheduler *s)
    {
        t_clock *c = clock_new_withscheduler(&m_rec.tags[tag], (method)record, s);
        m_clocks.push_back(c);
        return c;
    }

    Recorder m_rec;
    t_scheduler *m_sched = nullptr;
    std::vector<t_clock *> m_clocks;
};

} // namespace

TEST_F(SchedulerTest, Scheduler_RunCallsAtMostTwentyAndLeavesTimeAtTarget)
{
    for (int i = 0; i < 25; i++)
        clock_fset(make(i, m_sched), 10 + i);
    // The clocks are due at 10 to 34. The limit of 20 covers 10 to 29, and the last five stay set
    // although the scheduler's time still moves to 100.
    scheduler_run(m_sched, 100);
    ASSERT_EQ(m_rec.fired.size(), 20u);
    for (int i = 0; i < 20; i++) {
        EXPECT_EQ(m_rec.fired[i].tag, i);
        EXPECT_EQ(m_rec.fired[i].seen, 10 + i);   // always its own logical time
    }
    double t = 0;
    scheduler_gettime(m_sched, &t);
    EXPECT_EQ(t, 100);
    // Running to the same target again picks up the rest. The last clock sees its own 34, not 100.
    scheduler_run(m_sched, 100);
    EXPECT_EQ(m_rec.fired.size(), 25u);
    EXPECT_EQ(m_rec.fired.back().seen, 34);
}

TEST_F(SchedulerTest, Scheduler_DueByLogicalTimeOfTheHeadClock)
{
    t_clock *lone = make(1, m_sched);
    // Logical time 100, sort time 100 + 10 = 110. It fires at 100, so the sort time decides the
    // order and not whether a clock is due.
    clock_fset2(lone, 100, 10);
    scheduler_run(m_sched, 100);
    EXPECT_EQ(m_rec.fired.size(), 1u);

    clock_fset2(lone, 100, 10);
    // With sort time 105 this clock heads the list before lone at 110. As only the head is tested,
    // it also holds back lone, whose logical time has come.
    clock_fset(make(2, m_sched), 105);   // sorts first and is not due at 100
    scheduler_run(m_sched, 100);
    EXPECT_EQ(m_rec.fired.size(), 1u);
    // At 105 the head fires first, then lone, which still sees 100.
    scheduler_run(m_sched, 105);
    ASSERT_EQ(m_rec.fired.size(), 3u);
    EXPECT_EQ(m_rec.fired[1].tag, 2);
    EXPECT_EQ(m_rec.fired[2].seen, 100);
}

TEST_F(SchedulerTest, Scheduler_ClockGettimeIsThatOfTheRunningThreadsScheduler)
{
    scheduler_settime(nullptr, 7);
    double other_thread = -1;
    t_clock *c = make(1, m_sched);
    clock_fset(c, 40);
    struct Probe {
        double *other;
        static void fn(void *p)
        {
            // Here p is the probe and not a tag, so record is given a real tag address.
            record(&g_rec->tags[1]);
            // The join inside the callback keeps the scheduler running while the other thread
            // reads its time, and ensures the result is written before the test checks it.
            std::thread([p] { *((Probe *)p)->other = zun::clock_gettime(); }).join();
        }
    } probe{&other_thread};
    // The clock was made before the probe existed, so its owner and function are replaced
    // directly, ahead of the run.
    c->c_owner = &probe;
    c->c_fun = Probe::fn;
    scheduler_run(m_sched, 50);
    ASSERT_EQ(m_rec.fired.size(), 1u);
    EXPECT_EQ(m_rec.fired[0].seen, 40);
    EXPECT_EQ(other_thread, 7);   // another thread sees the global time
    EXPECT_EQ(scheduler_get(), nullptr);   // the previous current comes back
    EXPECT_EQ(zun::clock_gettime(), 7);
    t_scheduler *previous = scheduler_set(m_sched);
    // The run left this scheduler's time at its target, 50, not at the clock's 40.
    EXPECT_EQ(zun::clock_gettime(), 50);
    scheduler_set(previous);
}

TEST_F(SchedulerTest, Scheduler_ShiftMovesTimeAndClocksTogether)
{
    scheduler_settime(m_sched, 1000);
    t_clock *c = make(1, m_sched);
    // Sort time is 1020 + 3 = 1023. After the shift by -50 the clock is at 970 and 973 with the
    // time at 950, so it is still 20 away.
    clock_fset2(c, 1020, 3);
    scheduler_shift(m_sched, -50);
    double t = 0;
    scheduler_gettime(m_sched, &t);
    EXPECT_EQ(t, 950);
    EXPECT_EQ(c->c_logicaltime, 970);
    EXPECT_EQ(c->c_sorttime, 973);
}

TEST_F(SchedulerTest, Scheduler_FreeingTheCurrentOneClearsItAndItsClocksNeverFire)
{
    t_clock *c = make(1, m_sched);
    clock_fset(c, 10);
    scheduler_set(m_sched);
    object_free(m_sched);
    // Keeps TearDown from freeing the scheduler a second time.
    m_sched = nullptr;
    EXPECT_EQ(scheduler_get(), nullptr);
    EXPECT_EQ(c->c_state, CLOCK_STATE_UNSET);
    // The clock outlives its scheduler: it can no longer be set, and
    // unsetting and freeing it never touch the freed scheduler.
    clock_fset(c, 20);
    clock_fdelay(c, 5);
    EXPECT_EQ(c->c_state, CLOCK_STATE_UNSET);
    clock_unset(c);
    clock_free(c);
    // The clock is already freed, so the fixture must forget it.
    m_clocks.clear();
}

TEST_F(SchedulerTest, Scheduler_FromObjectFindsOwnThenPatchersThenCurrent)
{
    static t_class *k = [] {
        t_class *c = class_new("schedtest_plain", nullptr, nullptr, sizeof(t_object), nullptr, 0);
        class_register(gensym("nobox"), c);
        return c;
    }();
    auto *patcher = (t_object *)object_alloc(k);
    auto *box = (t_object *)object_alloc(k);
    auto *bare = (t_object *)object_alloc(k);
    t_scheduler *current = scheduler_new();
    // A current scheduler other than m_sched makes the fallback tell itself apart from a scheduler
    // found through an object.
    t_scheduler *previous = scheduler_set(current);

    EXPECT_EQ(scheduler_fromobject(bare), current);
    EXPECT_EQ(scheduler_fromobject(nullptr), current);
    object_obex_storeflags(patcher, gensym("#S"), (t_object *)m_sched, 2);
    // The box has no scheduler of its own, so the search goes from its "#P" entry to the patcher
    // and takes the patcher's "#S".
    object_obex_storeflags(box, gensym("#P"), patcher, 2);
    EXPECT_EQ(scheduler_fromobject(box), m_sched);
    EXPECT_EQ(scheduler_fromobject(patcher), m_sched);
    // A clock made for the box joins its patcher's scheduler.
    t_clock *c = clock_new(box, (method)record);
    EXPECT_EQ(c->c_scheduler, m_sched);
    clock_free(c);

    // The previous scheduler is put back before the temporary one is freed below.
    scheduler_set(previous);
    object_free(box);
    object_free(patcher);
    object_free(bare);
    object_free(current);
}

TEST_F(SchedulerTest, Scheduler_WorkerThreadRunsItsOwnClocksOnItsOwnThread)
{
    std::thread::id worker_id;
    std::thread worker([&] {
        worker_id = std::this_thread::get_id();
        t_scheduler *mine = scheduler_new();
        t_scheduler *previous = scheduler_set(mine);
        // Clocks made in this context join the current scheduler's list.
        t_clock *a = clock_new(&m_rec.tags[1], (method)record);
        t_clock *b = clock_new(&m_rec.tags[2], (method)record);
        EXPECT_EQ(a->c_scheduler, mine);
        clock_fdelay(a, 30);
        clock_fdelay(b, 10);
        // Fires only b, due at 10, and leaves the time at 20. The run to 30 then fires a, so the
        // clock made second comes first.
        scheduler_run(mine, 20);
        scheduler_run(mine, 30);
        // The worker restores its current scheduler, then frees the clocks before the scheduler
        // they belong to.
        scheduler_set(previous);
        clock_free(a);
        clock_free(b);
        object_free(mine);
    });
    worker.join();
    ASSERT_EQ(m_rec.fired.size(), 2u);
    EXPECT_EQ(m_rec.fired[0].tag, 2);
    EXPECT_EQ(m_rec.fired[0].seen, 10);
    EXPECT_EQ(m_rec.fired[1].seen, 30);
    for (auto &f : m_rec.fired)
        EXPECT_EQ(f.thread, worker_id);
}

TEST_F(SchedulerTest, Scheduler_MainThreadSchedulerFollowsGlobalTime)
{
    t_scheduler *main_sched = scheduler_getglobal(1);
    ASSERT_NE(main_sched, nullptr);
    EXPECT_EQ(scheduler_getglobal(1), main_sched);
    EXPECT_EQ(scheduler_getglobal(0), nullptr);
    scheduler_settime(nullptr, 500);
    // The tick brings this scheduler to the global 500, so the delay of 5 set next falls due at
    // 505 and fires in the second tick.
    scheduler_tickmainthread();
    double t = 0;
    scheduler_gettime(main_sched, &t);
    EXPECT_EQ(t, 500);
    clock_fdelay(make(1, main_sched), 5);
    scheduler_settime(nullptr, 505);
    scheduler_tickmainthread();
    ASSERT_EQ(m_rec.fired.size(), 1u);
    EXPECT_EQ(m_rec.fired[0].seen, 505);
}
