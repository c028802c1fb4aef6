// The global scheduler's surroundings: published symbols and the takeover
// record, purge marks, where the caller runs, Command-period and its
// ignoring, suspension, the dump, the takeover action, and the dispatch of
// MIDI packets through the poll.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "console_capture.h"
#include "seam_scope.h"
#include "core/kernel/seams/shell_seam.h"
#include "core/kernel/memory/kernutils.h"
#include "core/kernel/objects/class.h"
#include "core/sched/clock.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/messages/outlet.h"
#include "core/sched/midi_seam.h"
#include "core/sched/qelem.h"
#include "core/sched/sched.h"
#include "core/sched/scheduler.h"
#include "core/kernel/objects/symbol.h"
#include "core/sched/timebase.h"

namespace {

// Runs the global scheduler by hand and checks what fired and what state was left behind. The
// fixture stops the timer, and each step then goes through poll_at, which writes the time and
// takes one poll on the calling thread. Callbacks store what they see in file-level variables, so
// a test resets those it uses before relying on them. MidiTest builds on the same fixture but puts
// a fake MIDI seam over the empty one: packets go in through g_ring or a direct call, and
// deliveries come out in g_midi.
class SchedTest : public ::testing::Test {
protected:
    // The timer is stopped first so that the explicit polls are the ones that fire clocks. The
    // restart clears a stop left by an earlier test, and the last poll puts the time back to 0.
    void SetUp() override
    {
        systimer_stop();
        g_zun_overdrive = 0;
        sched_init();
        sched_restart();
        sched_setpollthrottle(20, nullptr);
        poll_at(0);
    }
    void TearDown() override
    {
        // Owners such as a local Where no longer exist at this point, so no poll may come between
        // the end of a test body and these frees.
        for (t_clock *c : m_clocks)
            clock_free(c);
    }
    t_clock *make(void *owner, method fn)
    {
        // A null scheduler puts the clock on the global scheduler, the one poll_at drives.
        m_clocks.push_back(clock_new_withscheduler(owner, fn, nullptr));
        return m_clocks.back();
    }
    static void poll_at(double now)
    {
        // The time must be written before the poll, because the poll fires what is due at the time
        // it finds.
        scheduler_settime(nullptr, now);
        sched_takepoll();
    }
    std::vector<t_clock *> m_clocks;
    // No MIDI system while the scheduler is tested on its own.
    SeamScope<t_midi_seam> m_nomidi{midi_seam_install, t_midi_seam{}};
};

int g_count = 0;
void count(void *)
{
    g_count++;
}

} // namespace

TEST_F(SchedTest, Sched_PublishesItsEntryPointsAndTakeoverRecord)
{
    EXPECT_EQ((void *)gensym("__takeover")->s_thing, (void *)&g_sched_over);
    EXPECT_EQ((void *)gensym("sched_start")->s_thing, (void *)systimer_start);
    EXPECT_EQ((void *)gensym("sched_midipacket_scheduler")->s_thing, (void *)sched_midipacket_scheduler);
    EXPECT_EQ((void *)gensym("##suspend##")->s_thing, (void *)&g_sched_suspendoutlet);
    // This symbol carries the number 1 in its pointer field, not an address, hence the integer
    // cast.
    EXPECT_EQ((t_ptr_uint)gensym("##_initialenable_##")->s_thing, 1u);
    // A clock is created before the symbol is read, so the check does not demand that the binding
    // exists before the first clock.
    make(nullptr, (method)count);
    EXPECT_EQ((void *)gensym("clock_setowner")->s_thing, (void *)clock_setowner);

    EXPECT_EQ(g_sched_over.t_action, systimer_takeaction);
    EXPECT_EQ(g_sched_over.t_settakeover, sched_set_takeover);
    EXPECT_DOUBLE_EQ(g_sched_over.t_rate, 44.1);
    EXPECT_DOUBLE_EQ(g_sched_over.t_raterecip, 1 / 44.1);
    // The record holds the addresses of these flags, so whoever reads through it sees later
    // changes.
    EXPECT_EQ(g_sched_over.t_intimer, &g_timer_in_isr);
    EXPECT_EQ(g_sched_over.t_overdrive, &g_zun_overdrive);
    // Its time field is the scheduler's time.
    scheduler_settime(nullptr, 1234.5);
    EXPECT_EQ(g_sched_over.t_time, 1234.5);
    EXPECT_EQ(zun::clock_gettime(), 1234.5);
}

TEST_F(SchedTest, Sched_PurgeMarkOfNonObjectsIsReported)
{
    ConsoleCapture cap;
    // Zeroed storage gives the object check real memory to look at without being an object.
    long not_an_object[8] = {};
    // Null is accepted silently: nothing is posted and the mark reads as 0. Only the non-null
    // pointer below produces messages.
    sched_purge_set(nullptr);
    EXPECT_EQ(sched_purge_get(nullptr), 0);
    EXPECT_EQ(cap.count(), 0u);
    sched_purge_set((t_object *)not_an_object);
    EXPECT_TRUE(cap.contains(1, "trying to set purgebit on non object"));
    EXPECT_EQ(sched_purge_get((t_object *)not_an_object), 0);
    EXPECT_TRUE(cap.mentions(1, "trying to get purgebit on non object"));
}

namespace {
struct Where {
    // The -1 defaults differ from both valid answers, so a callback that never ran cannot pass for
    // one that saw 0.
    long inpoll = -1, isr = -1;
};
void where(void *p)
{
    auto *w = (Where *)p;
    w->inpoll = sched_isinpoll();
    w->isr = isr();
}
} // namespace

TEST_F(SchedTest, Sched_IsInPollOnlyWhileAPollRuns)
{
    Where w;
    // A clock set for 5 fires in the poll at exactly 5: a time equal to now counts as due.
    clock_set(make(&w, (method)where), 5);
    EXPECT_EQ(sched_isinpoll(), 0);
    poll_at(5);
    EXPECT_EQ(w.inpoll, 1);
    EXPECT_EQ(w.isr, 0);   // overdrive off: the main thread polls
    EXPECT_EQ(sched_isinpoll(), 0);

    EXPECT_EQ(sched_isinqueue(), 0);
    // The previous value is kept and put back, so the flag does not stay raised for later tests.
    long old = sched_setinqueue(1);
    EXPECT_EQ(sched_isinqueue(), 1);
    sched_setinqueue(old);
}

TEST_F(SchedTest, Sched_WholeMillisecondTimeTruncatesTheSchedulerTime)
{
    struct Case {
        double time;
        long whole;
    };
    // Truncation goes toward zero, so -2.5 gives -2 and not -3. NaN becomes 0 and values beyond
    // the range stop at LONG_MAX or LONG_MIN, where a plain cast would be undefined. The 3e9 case
    // needs a long wider than 32 bits.
    for (Case k : {Case{1234.9, 1234}, Case{0.999, 0}, Case{-2.5, -2}, Case{3e9, 3000000000L}, Case{NAN, 0},
                   Case{1e300, LONG_MAX}, Case{-1e300, LONG_MIN}}) {
        scheduler_settime(nullptr, k.time);
        EXPECT_EQ(getschedtime(), k.whole) << k.time;
        EXPECT_EQ(gettime(), k.whole) << k.time;
    }
    // The last case left the time at -1e300, so it is set back to an ordinary value.
    scheduler_settime(nullptr, 0);
    // No outside synchronisation source records a time or a mode.
    EXPECT_EQ(getexttime(), 0);
    EXPECT_EQ(clock_getextfmt(), 0);
}

namespace {
long g_cmdperiod = 0;
long cmdperioddown()
{
    return g_cmdperiod;
}

// The shell seam with the test's Command-period keys and no alerts, so that
// the scheduler posts what it would show.
t_shell_seam with_cmdperiod()
{
    // Starts from a copy of the installed seam, so entries not replaced below keep their present
    // behaviour.
    t_shell_seam shell = shell_seam();
    shell.cmdperioddown = cmdperioddown;
    shell.disableschedstop = nullptr;
    shell.ouchstring = nullptr;
    return shell;
}
} // namespace

TEST_F(SchedTest, Sched_CommandPeriodStopsUnlessIgnoredAndIgnoringEndsASecondAfterDialogs)
{
    SeamScope<t_shell_seam> keys(shell_seam_install, with_cmdperiod());
    g_cmdperiod = 1;
    g_count = 0;
    ConsoleCapture cap;

    // The call returns the previous setting: 0 here, then 1 when the dialog closes.
    EXPECT_EQ(sched_ignorecancel(1), 0);
    poll_at(10);
    EXPECT_EQ(sched_isstopped(), 0);
    // Closing happens at time 10, so ignoring ends at 10 + 1000 = 1010. The poll at 1009 still
    // ignores the held keys.
    EXPECT_EQ(sched_ignorecancel(0), 1);   // dialog closed: still ignored for 1,000 ms
    poll_at(1009);
    EXPECT_EQ(sched_isstopped(), 0);
    // The keys are up during the poll at 1010, so the result does not depend on whether that poll
    // does the reset before or after looking at them. The stop is expected from the next poll, at
    // 1011.
    g_cmdperiod = 0;
    poll_at(1010);   // the reset runs here
    g_cmdperiod = 1;
    poll_at(1011);
    EXPECT_EQ(sched_isstopped(), 1);
    EXPECT_TRUE(cap.contains(1, "Choose Resume to restart the scheduler."));
    // Undoes the stop and releases the keys, since both are state outside the fixture.
    sched_restart();
    g_cmdperiod = 0;
}

TEST_F(SchedTest, Sched_ReopenedDialogKeepsCommandPeriodIgnored)
{
    SeamScope<t_shell_seam> keys(shell_seam_install, with_cmdperiod());
    sched_ignorecancel(1);
    poll_at(0);
    // Closing at time 0 arranges a reset for 1000. The second opening has to outweigh it, because
    // the poll at 5000 is well past that time and must still ignore the keys.
    sched_ignorecancel(0);
    sched_ignorecancel(1);   // a second dialog opens before the reset
    g_cmdperiod = 1;
    poll_at(5000);
    EXPECT_EQ(sched_isstopped(), 0);
    g_cmdperiod = 0;
    // Closes the second dialog at 5000 and polls at 6000, when its reset is due, so that ignoring
    // does not carry over into other tests. The keys are released first.
    sched_ignorecancel(0);
    poll_at(6000);
}

namespace {
// What the suspension outlet tells its receiver.
std::vector<long> g_suspension;
void cell_int(t_object *, t_atom_long n)
{
    g_suspension.push_back((long)n);
}
t_class *cell_class()
{
    // The static local builds and registers the class once, although the test asks for it twice.
    static t_class *const c = [] {
        t_class *k = class_new("schedtest_cell", nullptr, nullptr, sizeof(t_object), nullptr, 0);
        class_addmethod(k, (method)cell_int, "int", ATOMTYPE_LONG, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}
} // namespace

TEST_F(SchedTest, Sched_SuspendAndResumePostInDebugAndDeferTheirNotification)
{
    t_object *owner = (t_object *)object_alloc(cell_class());
    t_object *cell = (t_object *)object_alloc(cell_class());
    t_outlet *o = outlet_new(owner, nullptr);
    outlet_add(o, cell);
    // From here the scheduler's suspension notices leave through this outlet and arrive in
    // cell_int.
    g_sched_suspendoutlet = o;
    g_suspension.clear();
    ConsoleCapture cap;
    char debug = g_zun_debug;
    g_zun_debug = 1;
    sched_suspend();
    sched_resume();
    g_zun_debug = debug;
    // The debug posts appear at once, during the calls, while the outlet notices wait for the
    // queue.
    EXPECT_EQ(cap.texts(0), (std::vector<std::string>{"sched_suspend", "sched_resume"}));
    EXPECT_TRUE(g_suspension.empty());   // told on the main thread's next queue pass
    sched_dequeue();
    // Suspend sends 0 and resume sends 1. Both arrive, in call order: the later notice does not
    // replace the earlier one.
    EXPECT_EQ(g_suspension, (std::vector<long>{0, 1}));
    // The global is cleared before the outlet's owner is freed, so it does not keep pointing at an
    // outlet whose owner is gone.
    g_sched_suspendoutlet = nullptr;
    object_free(owner);
    object_free(cell);
}

TEST_F(SchedTest, Sched_TakedumpListsTheGlobalClocks)
{
    // The logical time is 100 and the sort time 100 + 2.5 = 102.5. The clock set second, for 50,
    // sorts ahead of it and is listed first.
    clock_fset2(make(nullptr, (method)count), 100, 2.5);
    clock_fset(make(nullptr, (method)count), 50);
    scheduler_settime(nullptr, 12.25);
    ConsoleCapture cap;
    sched_takedump();
    // Each clock line gives the sort time before the logical time, which is why 102.50 stands
    // before 100.00.
    EXPECT_EQ(cap.texts(0), (std::vector<std::string>{"time 12.2500", "  1: t    50.00    50.00     0",
                                                      "  2: t   102.50   100.00     0"}));
}

namespace {
long g_actions = 0;
t_clock *g_next = nullptr;
// Calls the takeover action from inside a pass that the action itself started. It then sets g_next
// for the current time, so that clock is already due when the extra pass comes.
void reenter(void *)
{
    g_actions++;
    systimer_takeaction();   // returns at once and asks for one more pass
    clock_fset(g_next, zun::clock_gettime());
}
} // namespace

TEST_F(SchedTest, Sched_TakeoverActionPollsInOverdriveAndRepollsWhenCalledDuringAPass)
{
    sched_set_takeover(1);
    g_count = 0;
    g_actions = 0;
    g_next = make(nullptr, (method)count);
    clock_fset(make(nullptr, (method)reenter), 100);
    // With a throttle of 1 the pass that runs reenter has no room left for g_next, so a count of 1
    // below proves that a second pass took place.
    sched_setpollthrottle(1, nullptr);

    g_sched_over.t_time = 100;   // the driver writes the time, then acts
    g_sched_over.t_action();
    // The clock for 100 is due but stays set, ready for the next action once overdrive is on.
    EXPECT_EQ(g_actions, 0);   // overdrive off: the action does not poll

    g_zun_overdrive = 1;
    g_sched_over.t_action();
    EXPECT_EQ(g_actions, 1);
    EXPECT_EQ(g_count, 1);   // run by the second pass the re-entry asked for
    // Overdrive is switched off and the takeover released here because the flags are global. The
    // timer must then carry on from the driver's last time, 100.
    g_zun_overdrive = 0;
    sched_set_takeover(0);
    EXPECT_EQ(systimer_gettimerclock(), 100);   // the timer takes the time back
}

// ---- MIDI ----

namespace {

// One entry for either kind of delivery. Raw input fills raw and leaves b1, b2 and channel at 0,
// while channel messages leave raw empty, which is how channel_messages tells them apart.
struct Delivery {
    long chain;
    long nbytes;
    long b1, b2, channel;
    std::vector<unsigned char> raw;
    double time;   // the scheduler time during the dispatch
};
std::vector<Delivery> g_midi;
// Parser state that lasts from one packet to the next, including the sysex flag and the channel
// offset.
t_sched_midiparse g_port{};
// Packets waiting for the poll, front first, each with its time stamp.
std::vector<std::pair<std::vector<unsigned char>, double>> g_ring;

t_sched_midiparse *port_parse(void *port)
{
    return (t_sched_midiparse *)port;
}
// Reports every chain as present, so no message is held back for want of a receiver.
long chain_exists(long)
{
    return 1;
}
long using_driver()
{
    return 1;
}
void raw_in(long chain, void *, unsigned char *data, long length)
{
    // The bytes are copied, since data belongs to the caller and may change after this returns.
    g_midi.push_back(
        {chain, length, 0, 0, 0, std::vector<unsigned char>(data, data + length), zun::clock_gettime()});
}
void channel_in(long chain, void *, long nbytes, long b1, long b2, long channel)
{
    g_midi.push_back({chain, nbytes, b1, b2, channel, {}, zun::clock_gettime()});
}
long rcvpacket(void **port, unsigned char **data, double *time, long *length)
{
    if (g_ring.empty())
        return -1;
    // The caller receives a pointer into this vector, so it has to outlive the call. The bytes
    // stay valid until the next packet is taken, and they are copied before the ring entry is
    // erased.
    static std::vector<unsigned char> current;
    current = g_ring.front().first;
    *time = g_ring.front().second;
    g_ring.erase(g_ring.begin());
    *port = &g_port;
    *data = current.data();
    *length = (long)current.size();
    return 0;
}

class MidiTest : public SchedTest {
protected:
    void SetUp() override
    {
        // The fake seam is already installed when the base polls at 0, so that poll could take
        // packets left in the ring. Clearing the port, deliveries and ring afterwards removes any
        // trace of them.
        SchedTest::SetUp();
        g_port = {};
        g_port.p_chanoffset = 16;
        g_midi.clear();
        g_ring.clear();
    }
    // The channel messages among the deliveries.
    static std::vector<Delivery> channel_messages()
    {
        std::vector<Delivery> out;
        for (auto &d : g_midi)
            if (d.raw.empty())
                out.push_back(d);
        return out;
    }
    static t_midi_seam fake_midi()
    {
        t_midi_seam m{};
        m.port_parse = port_parse;
        m.chain_exists = chain_exists;
        m.midiin_iterate = raw_in;
        m.stdin_iterate = channel_in;
        m.usingdriver = using_driver;
        m.rcvpacket = rcvpacket;
        return m;
    }
    // Constructed after the base's empty seam and destroyed before it, so the fake is the one in
    // force during a MIDI test.
    SeamScope<t_midi_seam> m_midi{midi_seam_install, fake_midi()};
};

} // namespace

TEST_F(MidiTest, Midi_ChannelMessagesReachTheirChainsWithTheirBytes)
{
    struct Case {
        std::vector<unsigned char> packet;
        long chain, nbytes, b1, b2;
    };
    const Case cases[] = {
        {{0x80, 60, 99}, SCHED_MIDI_NOTEIN, 2, 60, 0},     // note off: velocity 0
        {{0x91, 60, 99}, SCHED_MIDI_NOTEIN, 2, 60, 99},
        {{0xA2, 61, 5}, SCHED_MIDI_POLYIN, 2, 61, 5},
        {{0xB3, 7, 100}, SCHED_MIDI_CTLIN, 2, 7, 100},
        {{0xC4, 12}, SCHED_MIDI_PGMIN, 1, 12, 0},
        {{0xD5, 33}, SCHED_MIDI_TOUCHIN, 1, 33, 0},
        {{0xE6, 1, 64}, SCHED_MIDI_BENDIN, 1, 64, 0},     // only the high seven bits
    };
    for (const Case &k : cases) {
        g_midi.clear();
        // A copy, because the packet function takes a pointer to non-const bytes and the cases are
        // const.
        std::vector<unsigned char> bytes = k.packet;
        sched_midipacket(&g_port, bytes.data(), 0, (long)bytes.size());
        auto got = channel_messages();
        ASSERT_EQ(got.size(), 1u) << std::hex << (int)k.packet[0];
        EXPECT_EQ(got[0].chain, k.chain);
        EXPECT_EQ(got[0].nbytes, k.nbytes);
        EXPECT_EQ(got[0].b1, k.b1);
        EXPECT_EQ(got[0].b2, k.b2);
        // The low four bits count from 0, the port adds 16 and the result counts from 1: 0x91
        // gives 1 + 16 + 1 = 18.
        EXPECT_EQ(got[0].channel, (k.packet[0] & 0x0F) + 16 + 1);
        ASSERT_EQ(g_midi[0].chain, SCHED_MIDI_MIDIIN);   // raw input first, whole packet
        EXPECT_EQ(g_midi[0].raw, k.packet);
    }
}

TEST_F(MidiTest, Midi_RunningStatusRealTimeAndSysex)
{
    unsigned char note[] = {0x93, 60, 90};
    // Two data bytes with no status byte. The 0x93 remembered in g_port from the previous packet
    // makes them a note on the same channel, 3 + 16 + 1 = 20.
    unsigned char running[] = {62, 80};
    sched_midipacket(&g_port, note, 0, 3);
    g_midi.clear();
    sched_midipacket(&g_port, running, 0, 2);
    auto got = channel_messages();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].chain, SCHED_MIDI_NOTEIN);
    EXPECT_EQ(got[0].b1, 62);
    EXPECT_EQ(got[0].channel, 3 + 16 + 1);

    g_midi.clear();
    unsigned char clock_tick[] = {0xF8};
    sched_midipacket(&g_port, clock_tick, 0, 1);
    ASSERT_EQ(g_midi.size(), 1u);   // real-time bytes go alone to their chain
    EXPECT_EQ(g_midi[0].chain, SCHED_MIDI_RTIN);

    g_midi.clear();
    unsigned char start[] = {0xF0, 0x7E, 0x01};
    unsigned char rest[] = {0x02, 0xF7};
    sched_midipacket(&g_port, start, 0, 3);
    // The message has no 0xF7 yet, so the port stays in sysex and the next packet, which starts
    // with a plain data byte, continues it.
    EXPECT_EQ(g_port.p_sysex, 1);
    sched_midipacket(&g_port, rest, 0, 2);
    EXPECT_EQ(g_port.p_sysex, 0);
    std::vector<std::vector<unsigned char>> sysex;
    for (auto &d : g_midi)
        if (d.chain == SCHED_MIDI_SYSEXIN)
            sysex.push_back(d.raw);
    // Each packet is passed on as its own piece, with the 0xF0 and 0xF7 bytes kept and the pieces
    // not joined.
    EXPECT_EQ(sysex, (std::vector<std::vector<unsigned char>>{{0xF0, 0x7E, 0x01}, {0x02, 0xF7}}));
}

TEST_F(MidiTest, Midi_PollTakesPacketsWithinThrottleAndReplacesStaleStamps)
{
    // Against a time of 10000 the limit lies at 9000: the stamp 8000 is replaced by 10000, while
    // 9500 is kept.
    g_ring = {{{0xF8}, 8000.0}, {{0xF8}, 9500.0}, {{0xF8}, 10000.0}};
    sched_setpollthrottle(0, nullptr);
    poll_at(10000);
    EXPECT_TRUE(g_midi.empty());   // throttle 0 takes no packet
    sched_setpollthrottle(1, nullptr);
    poll_at(10000);
    ASSERT_EQ(g_midi.size(), 1u);
    sched_setpollthrottle(20, nullptr);
    // Takes the two packets that the throttle of 1 left in the ring.
    poll_at(10000);
    ASSERT_EQ(g_midi.size(), 3u);
    // Stamped more than a second before now: dispatched at now; else at
    // its own stamp; the scheduler time comes back to now afterwards.
    EXPECT_EQ(g_midi[0].time, 10000);
    EXPECT_EQ(g_midi[1].time, 9500);
    EXPECT_EQ(g_midi[2].time, 10000);
    EXPECT_EQ(zun::clock_gettime(), 10000);
}
