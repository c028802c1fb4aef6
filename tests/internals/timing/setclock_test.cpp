// setclock boxes made from box texts and clocks scheduled on them through the
// setclock calls: which clocks fire at which setclock time in each mode, the
// shadows of a name and the hand-over at free; spawned calls and their end.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "builtin_fixture.h"
#include "console_capture.h"
#include "scheduler_time.h"
#include "core/sched/clock.h"
#include "core/sched/qelem.h"
#include "internals/timing/timing.h"
#include "internals/timing/timing_internal.h"

namespace {

// Clocks that note, when they fire, their number and the time of the
// setclock they were scheduled on.
struct Fired {
    long id;
    double time;
    bool operator==(const Fired &) const = default;
};

struct Recorder {
    t_object *on = nullptr;
    std::vector<Fired> fired;
};

struct Tick {
    Recorder *rec;
    long id;
};

void tick_fn(Tick *t)
{
    t->rec->fired.push_back({t->id, setclock_fgettime(t->rec->on)});
}

class SetclockTest : public BuiltinTest {
protected:
    void SetUp() override
    {
        BuiltinTest::SetUp();
        scheduler_time_reset();
        setclock_setexttimes(0, 0);
    }
    void TearDown() override
    {
        for (t_clock *c : m_clocks)
            clock_free(c);
        BuiltinTest::TearDown();
        setclock_setexttimes(0, 0);
    }

    // Schedules clocks on the setclock at the given delays, numbered from 1.
    void schedule(Recorder &rec, t_object *on, std::vector<double> delays)
    {
        rec.on = on;
        for (double d : delays) {
            m_ticks.push_back(std::make_unique<Tick>(Tick{&rec, (long)m_ticks.size() + 1}));
            t_clock *c = clock_new(m_ticks.back().get(), (method)tick_fn);
            m_clocks.push_back(c);
            setclock_fdelay(on, c, d);
        }
    }

    // The setclock's time as "bang" reports it.
    Lines bang(t_object *x)
    {
        t_object *p = probe("time");
        connect(x, 0, p, 0);
        send(x, 0, "bang");
        outlet_rm(outlet_nth(x, 0), p);
        return log();
    }

    std::vector<std::unique_ptr<Tick>> m_ticks;
    std::vector<t_clock *> m_clocks;
};

TEST_F(SetclockTest, BadArgumentsAndModesAreReported)
{
    struct Case {
        const char *box;
        bool made;
        long kind;
        const char *text;
    };
    gensym("setclock_test_taken")->s_thing = probe("taken");
    const Case cases[] = {
        {"setclock", false, 1, "setclock: bad arguments"},
        {"setclock 5", false, 1, "setclock: bad arguments"},
        {"setclock baz wrong", true, 1, "setclock: no mode wrong"},
        {"setclock setclock_test_taken", true, 1, "setclock_test_taken in use"},
    };
    for (const Case &c : cases) {
        ConsoleCapture cap;
        t_object *x = make(c.box);
        EXPECT_EQ(x != nullptr, c.made) << c.box;
        EXPECT_TRUE(cap.contains(c.kind, c.text)) << c.box;
        if (x) {
            EXPECT_EQ(bang(x), Lines{}) << c.box;   // mode 0 reports nothing
        }
    }
    gensym("setclock_test_taken")->s_thing = nullptr;
}

TEST_F(SetclockTest, PassFiresEveryClockDueEachAtItsOwnTime)
{
    t_object *foo = make("setclock setclock_test_pass");
    Recorder rec;
    schedule(rec, foo, {100, 10, 50.5, 150});
    send(foo, 0, "100");
    EXPECT_EQ(rec.fired, (std::vector<Fired>{{2, 10}, {3, 50.5}, {1, 100}}));
    EXPECT_EQ(bang(foo), Lines{"time: float 100"});

    // The one left fires later, and unsetting takes a clock off the list.
    setclock_unset(foo, m_clocks[3]);
    send(foo, 0, "set 200");
    EXPECT_EQ(rec.fired.size(), 3u);

    // add: messages move the time on; clocks see where it reached.
    t_object *add = make("setclock setclock_test_add add");
    Recorder added;
    schedule(added, add, {7});
    send(add, 0, "5");
    send(add, 0, "5");
    EXPECT_EQ(added.fired, (std::vector<Fired>{{5, 7}}));
    EXPECT_EQ(bang(add), Lines{"time: float 10"});
}

TEST_F(SetclockTest, ShadowsFollowTheMasterAndTakeTheNameWhenItIsFreed)
{
    t_symbol *name = gensym("setclock_test_shadow");
    auto *master = (t_object *)newinstance(gensym("setclock"), 0, nullptr);
    ASSERT_EQ(master, nullptr);   // no name
    t_atom a;
    atom_setsym(&a, name);
    master = (t_object *)newinstance(gensym("setclock"), 1, &a);
    t_object *shadow = make("setclock setclock_test_shadow");
    ASSERT_EQ(name->s_thing, master);

    send(shadow, 0, "42");
    EXPECT_EQ(bang(shadow), Lines{"time: float 42"});
    Recorder rec;
    schedule(rec, shadow, {8});   // listed on the master
    object_free(master);
    EXPECT_EQ(name->s_thing, shadow);
    EXPECT_TRUE(setclock_is(shadow));
    send(shadow, 0, "100");
    EXPECT_TRUE(rec.fired.empty());   // the master's clocks went with it
    EXPECT_EQ(bang(shadow), Lines{"time: float 100"});
}

// A clock whose function frees the setclock that runs it (as deleting the
// setclock's box from a clock would): the setclock lives to the end of the
// pass, so the clocks due after it still run, and goes then. Run under the
// address checker, which sees any read of the freed setclock.
void free_setclock(t_object **x)
{
    object_free(*x);
}

TEST_F(SetclockTest, AClockThatFreesItsSetclockLetsThePassEndBeforeItGoes)
{
    t_symbol *name = gensym("setclock_test_freed");
    t_atom a;
    atom_setsym(&a, name);
    auto *x = (t_object *)newinstance(gensym("setclock"), 1, &a);
    ASSERT_NE(x, nullptr);
    Recorder rec;
    schedule(rec, x, {10, 20, 40});
    t_clock *freer = clock_new(&x, (method)free_setclock);
    m_clocks.push_back(freer);
    setclock_fdelay(x, freer, 5);
    send(x, 0, "30");
    EXPECT_EQ(rec.fired, (std::vector<Fired>{{1, 10}, {2, 20}}));
    EXPECT_EQ(name->s_thing, nullptr);   // gone once the pass was over
}

TEST_F(SetclockTest, MulGainsTheWholeStepAndAMillisecondWhenTheRemainderPasses1000)
{
    t_object *bar = make("setclock setclock_test_mul mul 2.");
    std::vector<double> times;
    for (double t = 0; t <= 20; t += 5) {
        poll_scheduler_at(t);
        times.push_back(setclock_fgettime(bar));
    }
    EXPECT_EQ(times, (std::vector<double>{2, 5, 8, 11, 14}));

    // A factor too small to divide by is refused; the old one stays.
    send(bar, 0, "0.0005");
    poll_scheduler_at(20);
    poll_scheduler_at(25);
    EXPECT_EQ(setclock_fgettime(bar), 20);
}

TEST_F(SetclockTest, ExtJumpsSetTheListedClocksAndANamelessClockStopsIt)
{
    t_object *ext = make("setclock setclock_test_ext ext");
    poll_scheduler_at(0);
    Recorder rec;
    schedule(rec, ext, {100, 200});
    setclock_setexttimes(600, 0);
    poll_scheduler_at(5);
    EXPECT_EQ(rec.fired, (std::vector<Fired>{{1, 600}, {2, 600}}));

    // Without a target it no longer ticks: its clocks wait.
    send(ext, 0, "clock");
    schedule(rec, ext, {10});
    setclock_setexttimes(2000, 0);
    run_scheduler(6, 30);
    EXPECT_EQ(rec.fired.size(), 2u);
    ConsoleCapture cap;
    send(ext, 0, "clock setclock_test_nothing");
    EXPECT_TRUE(cap.contains(1, "setclock_test_nothing not a setclock"));
}

// ---- spawn ----

struct SpawnLog {
    std::vector<double> runs;     // scheduler time of each call
    std::vector<long> results;    // what each call returns, in order
    int cleanups = 0;
    long args = -1;               // the first atom of the first call, or 0 without one
};

long spawn_fn(t_object *, void *data, long argc, t_atom *argv)
{
    auto *log = (SpawnLog *)data;
    if (log->args < 0)
        log->args = argc > 0 ? (long)atom_getlong(argv) : 0;
    size_t i = log->runs.size();
    log->runs.push_back(zun::clock_gettime());
    return i < log->results.size() ? log->results[i] : -1;
}

void spawn_cleanup(void *, void *data, long, t_atom *)
{
    ((SpawnLog *)data)->cleanups++;
}

TEST_F(SetclockTest, SpawnRunsAgainAfterItsResultAndCleansUpOnce)
{
    SpawnLog log;
    log.results = {10, 0, -1};
    t_atom a;
    atom_setlong(&a, 7);
    ASSERT_NE(spawn_new(nullptr, spawn_fn, spawn_cleanup, &log, 1, &a, 0), nullptr);
    sched_dequeue();
    for (double t = 1; t <= 12; t++) {
        poll_scheduler_at(t);
        sched_dequeue();
    }
    // The third call comes on the queue's next pass, in this poll or the next.
    ASSERT_EQ(log.runs.size(), 3u);
    EXPECT_EQ(log.runs[0], 0);
    EXPECT_EQ(log.runs[1], 10);
    EXPECT_LE(log.runs[2], 11);
    EXPECT_EQ(log.args, 7);
    EXPECT_EQ(log.cleanups, 1);
}

TEST_F(SetclockTest, SpawnOfAFreedOwnerOrKilledEndsWithoutACall)
{
    // The owner's memory may go to a newer object at once: that one is not
    // the owner.
    for (bool kill : {false, true}) {
        SpawnLog log;
        log.results = {0};
        t_object *owner = probe("owner");
        void *s = spawn_new(owner, spawn_fn, spawn_cleanup, &log, 0, nullptr, 1);
        ASSERT_NE(s, nullptr);
        if (kill) {
            spawn_kill(s);
        } else {
            m_made.pop_back();
            object_free(owner);
            probe("newer");
        }
        sched_dequeue();
        EXPECT_TRUE(log.runs.empty()) << kill;
        EXPECT_EQ(log.cleanups, 1) << kill;
    }
}

} // namespace
