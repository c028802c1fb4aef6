// Transports and tick clocks: position against scheduler time at a tempo,
// when tick clocks fire, how seeks and tempo changes move them, permanent
// clocks, time signatures, names and namesakes, outside clock sources and
// the host sync record. The tests drive the scheduler's time themselves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console_capture.h"
#include "scheduler_time.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/linklist.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/notify.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/sched/clock.h"
#include "core/sched/sched.h"
#include "core/sched/scheduler.h"
#include "core/sched/itmlib/itm.h"
#include "core/sched/itmlib/itm_units.h"
#include "core/sched/timebase.h"

namespace {

struct Fired {
    int tag;
    double ms;      // scheduler time of the call
    double ticks;   // the transport's position during the call
};
std::vector<Fired> g_fired;
// record() receives only its tag, so the transport whose position it logs is kept here.
t_itm *g_itm = nullptr;

struct Tag {
    int tag;
};

void record(void *arg)
{
    g_fired.push_back({((Tag *)arg)->tag, zun::clock_gettime(), itm_getticks(g_itm)});
}

std::vector<int> tags()
{
    std::vector<int> out;
    for (const Fired &f : g_fired)
        out.push_back(f.tag);
    return out;
}

class TransportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        scheduler_time_reset();
        itm_initclass();
        static int n = 0;
        // A new name for each test, so that a transport is not mixed up with one of an earlier
        // test.
        m_itm = itm_new(gensym(("transport_test_" + std::to_string(++n)).c_str()), nullptr, nullptr);
        // Paired with the itm_dereference in TearDown, which gives the transport up.
        itm_reference(m_itm);
        g_itm = m_itm;
        g_fired.clear();
    }
    void TearDown() override
    {
        // Clocks go before the transport, because they may still be in its lists.
        for (t_itmclock *c : m_clocks)
            object_free(c);
        itm_dereference(m_itm);
        g_itm = nullptr;
    }
    // The clock keeps the tag's address, so each tag is allocated separately; a vector of plain
    // Tag values would move them as it grows. The clock is freed in TearDown, so a test must not
    // free it too.
    t_itmclock *clock(int tag, long permanent = 0)
    {
        m_tags.push_back(new Tag{tag});
        t_itmclock *c = itmclock_new(m_tags.back(), nullptr, (method)record, nullptr, permanent);
        m_clocks.push_back(c);
        return c;
    }
    // Runs after TearDown, so no clock still points to a tag when the tags are deleted.
    ~TransportTest() override
    {
        for (Tag *t : m_tags)
            delete t;
    }

    t_itm *m_itm = nullptr;
    std::vector<t_itmclock *> m_clocks;
    std::vector<Tag *> m_tags;
};

} // namespace

TEST_F(TransportTest, Itm_AdvancesByTempoWhileRunningOnly)
{
    EXPECT_EQ(itm_getstate(m_itm), 0);
    poll_scheduler_at(100);
    EXPECT_DOUBLE_EQ(itm_getticks(m_itm), 0);   // stopped at creation
    // Moves the time back while the transport is stopped, so the figures below count from 0.
    poll_scheduler_at(0);
    itm_resume(m_itm);
    poll_scheduler_at(500);
    EXPECT_DOUBLE_EQ(itm_getticks(m_itm), 480);   // 120 bpm: a quarter note in 500 ms
    itm_pause(m_itm);
    poll_scheduler_at(900);
    EXPECT_DOUBLE_EQ(itm_getticks(m_itm), 480);
    itm_resume(m_itm);
    // The 400 ms of the pause do not count: 900 to 1400 is another 500 ms, which adds 480 ticks.
    poll_scheduler_at(1400);
    EXPECT_DOUBLE_EQ(itm_getticks(m_itm), 960);
}

TEST_F(TransportTest, Itmclock_FiresWhenTheTransportReachesItsTime)
{
    struct Case {
        double tempo;
        double due_ms;
    };
    // At 120 bpm 480 ticks take 500 ms, at 60 bpm 1,000 ms.
    for (Case k : {Case{120, 500}, Case{60, 1000}}) {
        poll_scheduler_at(0);
        object_attr_setfloat(m_itm, gensym("tempo"), (float)k.tempo);
        // The first case leaves the transport at 480; going back to 0 makes the delay of 480 end
        // at position 480 again.
        itm_seek(m_itm, itm_getticks(m_itm), 0);
        itm_resume(m_itm);
        g_fired.clear();
        itmclock_delay(clock(1), m_itm, nullptr, 480, 0);
        run_scheduler(0, k.due_ms - 1);
        EXPECT_TRUE(g_fired.empty()) << k.tempo;
        poll_scheduler_at(k.due_ms);
        ASSERT_EQ(g_fired.size(), 1u) << k.tempo;
        EXPECT_DOUBLE_EQ(g_fired[0].ms, k.due_ms);
        EXPECT_DOUBLE_EQ(g_fired[0].ticks, 480);   // the position is the clock's own time
        // Stopped before the next case takes the scheduler's time back to 0.
        itm_pause(m_itm);
    }
}

TEST_F(TransportTest, Itmclock_UpToThreeTicksEarlyRunsInTheSamePass)
{
    itm_resume(m_itm);
    itmclock_set(clock(1), m_itm, nullptr, 480);
    itmclock_set(clock(2), m_itm, nullptr, 482);   // 2 ticks ahead of the first
    itmclock_set(clock(3), m_itm, nullptr, 484);   // 4 ticks ahead
    itmclock_set(clock(4), m_itm, nullptr, 480);   // equal times keep the order set
    // A tick lasts 1.042 ms at 120 bpm, so 480 falls at 500 ms and 482 at about 502.1 ms. Clock 2
    // still runs in the pass at 500, while clock 3, 4 ticks ahead, is left.
    run_scheduler(0, 500);
    EXPECT_EQ(tags(), (std::vector<int>{1, 4, 2}));
    poll_scheduler_at(501);
    poll_scheduler_at(502);
    // The position is now 482.88, only 1.12 ticks short of clock 3. Being that near does not start
    // a pass; the allowance applies to clocks met during a pass that is already running.
    poll_scheduler_at(503);
    EXPECT_EQ(tags(), (std::vector<int>{1, 4, 2}));
    // 504.17 ms is just past 484 ticks, so clock 3 starts a pass of its own.
    poll_scheduler_at(504.17);
    ASSERT_EQ(tags(), (std::vector<int>{1, 4, 2, 3}));
    EXPECT_DOUBLE_EQ(g_fired[3].ticks, 484);
}

TEST_F(TransportTest, Itmclock_UnsetAndReset)
{
    itm_resume(m_itm);
    t_itmclock *a = clock(1), *b = clock(2);
    itmclock_set(a, m_itm, nullptr, 240);
    itmclock_set(b, m_itm, nullptr, 120);
    itmclock_set(b, m_itm, nullptr, 360);   // moved, fires once
    itmclock_unset(a);
    // 1,000 ms cover 960 ticks, so both the unset time of 240 and the replaced time of 120 are
    // passed without a call.
    run_scheduler(0, 1000);
    EXPECT_EQ(tags(), (std::vector<int>{2}));
    // A regular clock that has run is no longer attached to its transport.
    EXPECT_EQ(b->c_itm, nullptr);
}

TEST_F(TransportTest, Seek_MovesPendingClocksWithThePosition)
{
    itm_resume(m_itm);
    t_itmclock *plain = clock(1), *periodic = clock(2);
    itmclock_set(plain, m_itm, nullptr, 1200);
    itmclock_delay(periodic, m_itm, nullptr, 1200, 480);
    // The old position is handed in, not read: the transport is really at 0, but distances are
    // taken from 1000. The plain clock was 200 ticks ahead of that and stays so, at 5200.
    EXPECT_EQ(itm_seek(m_itm, 1000, 5000), 1);
    EXPECT_DOUBLE_EQ(plain->c_time, 5200);
    // This clock keeps to its grid of 480 instead of its distance: 5280 is 11 x 480, the first
    // multiple past 5000.
    EXPECT_DOUBLE_EQ(periodic->c_time, 5280);
    EXPECT_DOUBLE_EQ(itm_getticks(m_itm), 5000);
    run_scheduler(0, 208);   // 200 ticks are 208.3 ms
    EXPECT_TRUE(g_fired.empty());
    poll_scheduler_at(209);
    ASSERT_EQ(tags(), (std::vector<int>{1}));
    EXPECT_DOUBLE_EQ(g_fired[0].ticks, 5200);
    // 291.67 ms are 280 ticks, which brings the position from 5000 to 5280.
    poll_scheduler_at(291.67);
    EXPECT_EQ(tags(), (std::vector<int>{1, 2}));
}

TEST_F(TransportTest, Seek_ClockSetWhileStoppedBeforeTheOldPositionGoesToTheNew)
{
    itm_seek(m_itm, 0, 2000);
    t_itmclock *behind = clock(1), *ahead = clock(2);
    itmclock_set(behind, m_itm, nullptr, 100);    // set while stopped, behind the position
    itmclock_set(ahead, m_itm, nullptr, 2100);
    itm_seek(m_itm, 2000, 3000);
    // 100 lies behind the old position of 2000, so shifting it by 1000 would leave it in the past
    // at 1100. It is put at the new position instead, while the clock at 2100 keeps its 100 ticks
    // of distance.
    EXPECT_DOUBLE_EQ(behind->c_time, 3000);
    EXPECT_DOUBLE_EQ(ahead->c_time, 3100);
    EXPECT_EQ(linklist_getindex(m_itm->it_regular, 0), behind);   // still in time order
}

TEST_F(TransportTest, Tempo_ChangeMovesPendingClocks)
{
    itm_resume(m_itm);
    itmclock_set(clock(1), m_itm, nullptr, 960);   // 1,000 ms at 120 bpm
    poll_scheduler_at(250);                                   // a quarter of the way: 240 ticks
    object_attr_setfloat(m_itm, gensym("tempo"), 60);
    EXPECT_DOUBLE_EQ(itm_gettempo(m_itm), 60);
    // A tempo change alters the rate from here on and leaves the position where it was.
    EXPECT_DOUBLE_EQ(itm_getticks(m_itm), 240);
    run_scheduler(251, 1749);   // the remaining 720 ticks take 1,500 ms at 60 bpm
    EXPECT_TRUE(g_fired.empty());
    poll_scheduler_at(1750);
    ASSERT_EQ(tags(), (std::vector<int>{1}));

    ConsoleCapture cap;
    // Both values are refused with one error each, and the tempo set before them stays in force.
    object_attr_setfloat(m_itm, gensym("tempo"), 0);
    object_attr_setfloat(m_itm, gensym("tempo"), -5);
    EXPECT_EQ(cap.count(1), 2u);
    EXPECT_TRUE(cap.contains(1, "cannot set master clock tempo negative or zero"));
    EXPECT_DOUBLE_EQ(itm_gettempo(m_itm), 60);
}

TEST_F(TransportTest, Tick_MoreDueClocksThanOnePassRunAllStillRun)
{
    itm_resume(m_itm);
    for (int i = 0; i < 350; i++)
        itmclock_set(clock(i), m_itm, nullptr, 480);
    // One pass runs 300; the rest come in the next pass, which the first
    // one asks for at once.
    poll_scheduler_at(500);
    poll_scheduler_at(501);
    EXPECT_EQ(g_fired.size(), 350u);
}

TEST_F(TransportTest, PermanentClocks_StayAndRunAgainWhenThePositionReturns)
{
    itm_resume(m_itm);
    t_itmclock *a = clock(1, 1), *b = clock(2, 1);
    itmclock_set(a, m_itm, nullptr, 480);
    itmclock_set(b, m_itm, nullptr, 960);
    // 1,100 ms are 1,056 ticks, enough to pass both clocks.
    run_scheduler(0, 1100);
    EXPECT_EQ(tags(), (std::vector<int>{1, 2}));
    // Unlike regular clocks, these stay in their list after running.
    EXPECT_EQ(linklist_getsize(m_itm->it_permanent), 2);
    // Returns to 0 at 1,100 ms, so position 480 comes up again at 1,600 ms, inside the next run.
    // Position 960 is not reached there, so only the first clock repeats.
    itm_seek(m_itm, itm_getticks(m_itm), 0);
    run_scheduler(1101, 1601);
    EXPECT_EQ(tags(), (std::vector<int>{1, 2, 1}));
    EXPECT_DOUBLE_EQ(g_fired[2].ticks, 480);
    // Clocks in a named event list are kept there, not run.
    t_itmclock *listed = clock(3, 1);
    itmclock_set(listed, m_itm, gensym("verse"), 1500);
    // By 2,700 ms the position is 1,536. That passes 960, so clock 2 runs again, and also 1500,
    // where the listed clock stays silent.
    run_scheduler(1602, 2700);
    EXPECT_EQ(tags(), (std::vector<int>{1, 2, 1, 2}));
    long count = 0;
    t_symbol **names = nullptr;
    itm_geteventlistnames(m_itm, &count, &names);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(names[0], gensym("verse"));
    // The array of names is allocated for the caller, who must free it.
    sysmem_freeptr(names);
    itm_switcheventlist(m_itm, gensym("verse"));
    EXPECT_NE(m_itm->it_curevents, nullptr);
    // The list is the current one when it is deleted, so the transport must drop its pointer to it
    // and the clock inside must be detached.
    itm_deleteeventlist(m_itm, gensym("verse"));
    EXPECT_EQ(m_itm->it_curevents, nullptr);
    EXPECT_EQ(listed->c_itm, nullptr);
}

TEST_F(TransportTest, TimeSignature_SetsOriginAndNotifiesClients)
{
    itm_resume(m_itm);
    poll_scheduler_at(2000);   // 1,920 ticks: bar 2
    itm_settimesignature(m_itm, 3, 4);
    long n = 0, d = 0;
    itm_gettimesignature(m_itm, &n, &d);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(d, 4);
    // The new signature counts from the moment of the change, so bars before it keep their 4/4
    // length. In 4/4 a bar is 1,920 ticks, hence bar 2, beat 1.
    EXPECT_DOUBLE_EQ(m_itm->it_originticks, 1920);
    EXPECT_EQ(m_itm->it_originbar, 2);
    EXPECT_EQ(m_itm->it_originbeat, 1);
    // Positions count in 3/4 from bar 2 on.
    long bars = 0, beats = 0;
    double units = 0;
    // Past the origin, 1440 is one bar of 3/4 and 480 one more beat: bar 3, beat 2.
    itm_tickstobarbeatunits(m_itm, 1920 + 1440 + 480, &bars, &beats, &units, 1);
    EXPECT_EQ(bars, 3);
    EXPECT_EQ(beats, 2);
    double ticks = 0;
    // Bar 4 is two bars of 3/4 after bar 2, so it begins at 1920 + 2880 = 4800.
    itm_barbeatunitstoticks(m_itm, 4, 1, 0, &ticks, 1);
    EXPECT_DOUBLE_EQ(ticks, 1920 + 2 * 1440);
    // Before the origin: a plain position.
    itm_barbeatunitstoticks(m_itm, 1, 2, 0, &ticks, 1);
    EXPECT_DOUBLE_EQ(ticks, 480);
    // Units carried from the origin wrap at the beat's length (240 ticks in 6/8).
    itm_settimesignature(m_itm, 6, 8);
    m_itm->it_originunits = 200;
    // 200 carried units plus 100 ticks make 300; one beat of 240 comes off, leaving beat 2 and 60
    // units.
    itm_tickstobarbeatunits(m_itm, m_itm->it_originticks + 100, &bars, &beats, &units, 1);
    EXPECT_EQ(beats, 2);
    EXPECT_DOUBLE_EQ(units, 60);
    // The conversion back has to take the carried units off again to land on the same tick.
    itm_barbeatunitstoticks(m_itm, bars, beats, units, &ticks, 1);
    EXPECT_DOUBLE_EQ(ticks, m_itm->it_originticks + 100);
    itm_settimesignature(m_itm, 6, 0);   // a denominator of 0 becomes 1
    itm_gettimesignature(m_itm, &n, &d);
    EXPECT_EQ(d, 1);
    itm_pause(m_itm);
}

TEST_F(TransportTest, Getnamed_MasterNamesakesAndSchedulers)
{
    t_itm *master = itm_getglobal();
    ASSERT_NE(master, nullptr);
    EXPECT_EQ(itm_getname(master), gensym("__masterclock__"));
    EXPECT_EQ(itm_getnamed(gensym(""), nullptr, nullptr, 0), master);
    EXPECT_EQ(itm_getnamed(gensym("<default>"), nullptr, nullptr, 0), master);
    // A null name means the master transport too, not a failed search.
    EXPECT_EQ(itm_getnamed(nullptr, nullptr, nullptr, 0), master);
    // With a last argument of 0 the call only searches and gives null for an unknown name; with 1,
    // as below, it creates the transport.
    EXPECT_EQ(itm_getnamed(gensym("no such transport"), nullptr, nullptr, 0), nullptr);

    t_scheduler *s = scheduler_new();
    t_itm *here = itm_getnamed(itm_getname(m_itm), nullptr, nullptr, 0);
    EXPECT_EQ(here, m_itm);
    // A name is looked up per scheduler: the transport lives on the global one, so the search on s
    // finds nothing.
    EXPECT_EQ(itm_getnamed(itm_getname(m_itm), s, nullptr, 0), nullptr);
    t_itm *there = itm_getnamed(itm_getname(m_itm), s, nullptr, 1);
    ASSERT_NE(there, nullptr);
    EXPECT_NE(there, m_itm);
    // Transports of one name on different schedulers share a single list.
    EXPECT_EQ(there->it_namesakes, m_itm->it_namesakes);
    EXPECT_EQ(linklist_getsize(m_itm->it_namesakes), 2);
    EXPECT_EQ(itm_getnamed(itm_getname(m_itm), s, nullptr, 0), there);
    // The second transport does not change what the name means on the global scheduler.
    EXPECT_EQ(itm_getnamed(itm_getname(m_itm), nullptr, nullptr, 0), m_itm);
    itm_reference(there);
    // Gives back the one reference taken, which frees the transport and takes it off the shared
    // list. This comes before its scheduler is freed.
    itm_dereference(there);
    EXPECT_EQ(linklist_getsize(m_itm->it_namesakes), 1);
    object_free(s);
}

namespace {

// An outside clock source driven by the test.
struct Outside {
    double ticks = 0;
    long state = 0;
    double tempo = 90;
};
// The three functions below read this, so a test moves the source by changing these fields.
Outside g_outside;

void outside_getticks(t_clocksource *, t_itm *, double *t)
{
    *t = g_outside.ticks;
}
long outside_getstate(t_clocksource *, t_itm *)
{
    return g_outside.state;
}
void outside_gettempo(t_clocksource *, t_itm *, double *t)
{
    *t = g_outside.tempo;
}

} // namespace

TEST_F(TransportTest, ClockSource_OutsideSourceDrivesTheTransport)
{
    t_clocksource *src = itm_clocksource_getnamed(gensym("test_outside"), 1);
    ASSERT_NE(src, nullptr);
    EXPECT_EQ(itm_clocksource_getnamed(gensym("test_outside"), 0), src);
    EXPECT_EQ(itm_clocksource_getnamed(gensym("not made"), 0), nullptr);
    // Until its owner replaces them, a named source reports zeros at 127 bpm.
    object_attr_setsym(m_itm, gensym("clocksource"), gensym("test_outside"));
    EXPECT_EQ(m_itm->it_source, src);
    EXPECT_DOUBLE_EQ(itm_gettempo(m_itm), 127);
    EXPECT_EQ(object_attr_getlong(m_itm, gensym("externalsync")), 1);
    // Replaced only after the checks above, which need the functions the source was created with.
    src->cs_getticks = outside_getticks;
    src->cs_getstate = outside_getstate;
    src->cs_gettempo = outside_gettempo;
    g_outside = Outside{};
    // Set while the source still reports a stopped state; the clock waits at 960 until the source
    // starts.
    itmclock_set(clock(1), m_itm, nullptr, 960);
    g_outside.state = 1;
    // The source announces its changes. The field is changed first, so that a transport asking the
    // source during the notification gets the same answer.
    object_notify(src, gensym("updatestate"), (void *)1);
    EXPECT_EQ(itm_getstate(m_itm), 1);
    double tempo = 90;
    object_notify(src, gensym("tempo"), &tempo);
    EXPECT_DOUBLE_EQ(itm_gettempo(m_itm), 90);
    // The source jumps ahead: the clock keeps its distance from the position.
    double seek[2] = {0, 480};
    g_outside.ticks = 480;
    object_notify(src, gensym("seek"), seek);
    // The jump from 0 to 480 shifts the clock by the same 480, from 960 to 1440.
    EXPECT_DOUBLE_EQ(m_clocks[0]->c_time, 1440);
    // 960 ticks to go at 90 bpm: 1,333.3 ms.
    run_scheduler(0, 1333);
    EXPECT_TRUE(g_fired.empty());
    // The source's position does not move with the scheduler's time, so it is put at 1440 by hand
    // before the poll that should run the clock.
    g_outside.ticks = 1440;
    poll_scheduler_at(1334);
    EXPECT_EQ(tags(), (std::vector<int>{1}));
    // Pause and resume belong to the internal source.
    itm_pause(m_itm);
    // The source still reports 1, so the pause has no effect on the state.
    EXPECT_EQ(itm_getstate(m_itm), 1);
    object_attr_setsym(m_itm, gensym("clocksource"), gensym("default"));
    EXPECT_EQ(object_attr_getlong(m_itm, gensym("externalsync")), 0);

    long count = 0;
    t_symbol **names = nullptr;
    itm_getclocksources(&count, &names);
    // At least the default source and the one made here; other sources may exist as well.
    EXPECT_GE(count, 2);
    sysmem_freeptr(names);
}

TEST_F(TransportTest, HostSync_RecordOfTheMasterTransport)
{
    // The record is reached through the symbol's s_thing, with no call to fetch it.
    auto *r = (t_itm_hostsync *)gensym("##plugsync_host##")->s_thing;
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->h_itm, itm_getglobal());
    t_itm *master = itm_getglobal();
    itm_seek(master, itm_getticks(master), 2400);   // bar 2, beat 2, 0 units
    // The fields hold the new position only once the record has been filled again after the seek.
    r->h_fill(r);
    EXPECT_EQ(r->h_flags, 0x1E);
    // 2400 ticks at 480 to a quarter note.
    EXPECT_DOUBLE_EQ(r->h_ppqpos, 5.0);
    EXPECT_EQ(r->h_bar, 2);
    EXPECT_EQ(r->h_beat, 2);
    EXPECT_EQ(r->h_numerator, 4);
    EXPECT_FLOAT_EQ(r->h_beatscale, 1.0f);
    // Comes to 22,050 samples for a beat at 120 bpm.
    EXPECT_DOUBLE_EQ(r->h_samplesperbeat, 2646000.0 / 120);
    // The master transport is shared between tests, so it is put back at 0.
    itm_seek(master, 2400, 0);
}

TEST_F(TransportTest, Dump_PostsEachListWithOwners)
{
    itmclock_set(clock(1), m_itm, nullptr, 100);
    // Has no owner, so the dump must cope with null. record() would read through that null
    // pointer, which is avoided because the transport is not started in this test.
    t_itmclock *orphan = itmclock_new(nullptr, nullptr, (method)record, nullptr, 1);
    itmclock_set(orphan, m_itm, nullptr, 200);
    ConsoleCapture cap;
    itm_dump(m_itm);
    std::string name = itm_getname(m_itm)->s_name;
    std::vector<std::string> lines = cap.texts();
    // Three headings plus one line for each of the two clocks; the current event list adds none.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], name + " regular list:");
    EXPECT_EQ(lines[2], name + " permanent list:");
    EXPECT_EQ(lines[3], "<no owner> 200.00");
    EXPECT_EQ(lines[4], name + " current eventlist:");
    // Not in m_clocks, so TearDown would miss it.
    object_free(orphan);
}
