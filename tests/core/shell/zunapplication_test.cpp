// The application object under the toolkit's message loop: its timer follows
// "eventinterval" (also when changed on another thread), ticks run inside its
// "run" loops, "quit" ends a run loop or the application, and the message
// debugger's trace loop holds deferred calls and clocks while redraws go on
// and a quit is refused.
#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/kernel/containers/attr_args.h"
#include "core/kernel/messages/msg_debug.h"
#include "core/kernel/messages/outlet.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/sched/clock.h"
#include "core/sched/qelem.h"
#include "core/sched/sched.h"
#include "core/sched/sysqelem.h"
#include "core/shell/dialogs/dialog.h"
#include "core/shell/toolkit/mainloop_internal.h"
#include "core/shell/quit.h"
#include "core/shell/tick.h"
#include "core/shell/zun/zun.h"
#include "core/shell/zunapplication.h"
#include "core/sched/defer.h"
#include "core/sched/timebase.h"
#include "console_capture.h"
#include "fresh_process.h"

namespace {

std::vector<std::string> g_log;

struct Receiver {
    t_object ob;
};

void receiver_bang(Receiver *)
{
    g_log.push_back("received");
}

t_class *receiver_class()
{
    static t_class *c = [] {
        t_class *k = class_new("apptest_receiver", nullptr, nullptr, sizeof(Receiver), nullptr, 0);
        class_addmethod(k, (method)receiver_bang, "bang", 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

class AppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The toolkit's loop lives on this (the main) thread for the whole program.
        static juce::MessageManager *mm = juce::MessageManager::getInstance();
        (void)mm;
        app_ = zunapplication_init();
        ASSERT_NE(app_, nullptr);
        zun_ = zun_object();
        object_attr_setlong(zun_, gensym("eventinterval"), 2);
        sysqelem_initclass();
        flushrate_ = g_zun_flushrate;
        g_zun_flushrate = -1;
        sched_start();   // the scheduler's time moves, so clocks come due
        g_log.clear();
    }
    void TearDown() override
    {
        systimer_stop();
        g_zun_flushrate = flushrate_;
        msg_debug_settracing(0);
        for (t_object *o : objects_)
            object_free(o);
    }
    // Runs the application object's loop until fn's clock, due in ms, ends it.
    void run_for(long ms)
    {
        t_clock *c = clock_new(app_, (method) + [](t_zunapplication *x) { zunapplication_quit(x, 0); });
        objects_.push_back((t_object *)c);
        clock_delay(c, ms);
        zunapplication_run(app_);
    }
    t_zunapplication *app_ = nullptr;
    t_object *zun_ = nullptr;
    double flushrate_ = 0;
    std::vector<t_object *> objects_;
};

TEST_F(AppTest, TimerFollowsTheEventIntervalWithOneMillisecondAtLeast)
{
    struct Case {
        t_atom_long interval;
        long period;
    };
    for (Case c : {Case{10, 10}, Case{0, 1}, Case{-5, 1}, Case{3, 3}}) {
        object_attr_setlong(zun_, gensym("eventinterval"), c.interval);
        EXPECT_EQ(zunapplication_timerperiod(app_), c.period) << c.interval;
    }
}

TEST_F(AppTest, TheTimerReadsAsRunningAtEveryMomentOfItsPeriod)
{
    // Read across many expiries, also at the moments the system has not yet
    // handled one (a stopped timer reads 0).
    object_attr_setlong(zun_, gensym("eventinterval"), 1);
    long stopped = 0, reads = 0;
    for (auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
         std::chrono::steady_clock::now() < end; reads++)
        stopped += zunapplication_timerperiod(app_) != 1;
    EXPECT_EQ(stopped, 0) << "of " << reads << " reads";
}

TEST_F(AppTest, AnIntervalSetOnAnotherThreadRearmsTheTimerOnTheMainThread)
{
    std::thread([this] { object_attr_setlong(zun_, gensym("eventinterval"), 7); }).join();
    EXPECT_EQ(zunapplication_timerperiod(app_), 2);   // the re-arm waits for the main thread
    sched_dequeue();
    EXPECT_EQ(zunapplication_timerperiod(app_), 7);
}

// A clock that sets itself again every millisecond until three ticks have
// passed, then ends the run loop: it only fires when ticks run.
long g_first_tick = 0;

void count_ticks(t_zunapplication *app)
{
    if (serialno() - g_first_tick >= 3)
        zunapplication_quit(app, 0);
    else
        clock_delay((t_clock *)gensym("apptest_clock")->s_thing, 1);
}

TEST_F(AppTest, TicksRunInsideARunLoopUntilQuitEndsIt)
{
    t_clock *c = clock_new(app_, (method)count_ticks);
    objects_.push_back((t_object *)c);
    gensym("apptest_clock")->s_thing = (t_object *)c;
    g_first_tick = serialno();
    clock_delay(c, 1);
    zunapplication_run(app_);   // without ticks it would never end (the test's time limit fails it)
    EXPECT_EQ(app_->runlevel, 0);
    EXPECT_GE(serialno() - g_first_tick, 3);
}

// The trace loop: a delivery is held in the application object's run loop
// while the user steps. Deferred calls and clocks wait; redraws go on.
struct TraceCase {
    t_outlet *out = nullptr;
    std::function<void()> in_loop;
};

TraceCase *g_trace = nullptr;

void redraw_in_trace_loop(void *, void *)
{
    g_log.push_back(msg_debug_intraceloop() ? "redraw in trace loop" : "redraw");
    if (g_trace && g_trace->in_loop) {
        g_trace->in_loop();
        g_trace->in_loop = nullptr;
    }
    msg_debug_continue();
}

TEST_F(AppTest, TheTraceLoopHoldsDeferredCallsAndClocksButDrawsAndRefusesToQuit)
{
    auto *sender = (t_object *)object_alloc(receiver_class());
    auto *receiver = (t_object *)object_alloc(receiver_class());
    objects_.insert(objects_.end(), {sender, receiver});
    TraceCase trace;
    trace.out = outlet_new(sender, nullptr);
    ASSERT_EQ(outlet_add(trace.out, receiver), 0);
    trace.in_loop = [] {
        g_log.push_back(object_attr_getlong(zun_object(), gensym("quitting")) ? "quitting" : "not quitting");
        wind_quit();
        g_log.push_back(g_zun_quit ? "quit" : "quit refused");
    };
    g_trace = &trace;

    defer_low(nullptr, (method) + [](void *, t_symbol *, short, t_atom *) { g_log.push_back("defer"); },
              nullptr, 0, nullptr);
    t_clock *c = clock_new(nullptr, (method) + [](void *) { g_log.push_back("clock"); });
    objects_.push_back((t_object *)c);
    clock_delay(c, 0);
    t_sysqelem *redraw = sysqelem_new(nullptr, (method)redraw_in_trace_loop, nullptr, nullptr);
    objects_.push_back((t_object *)redraw);
    sysqelem_set(redraw);

    ConsoleCapture console;
    msg_debug_settracing(1);
    ASSERT_EQ(msg_debug_pause(), 1);
    outlet_bang(trace.out);   // held in the trace loop until the redraw continues
    g_trace = nullptr;
    msg_debug_settracing(0);
    EXPECT_EQ(g_log, (std::vector<std::string>{"redraw in trace loop", "not quitting", "quit refused", "received"}));
    EXPECT_TRUE(console.mentions(ConsoleCapture::k_any_kind, "Quitting is not possible now"));

    g_log.clear();
    run_for(20);   // out of the trace loop, what waited runs
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "defer"), 1);
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "clock"), 1);
}

TEST_F(AppTest, TheOlderNestedLoopEndsOnlyWhenForcedOrNested)
{
    std::vector<std::string> seen;
    juce::MessageManager::callAsync([&] {
        app_quit(0);   // the only loop: not forced, so it goes on
        seen.push_back("after unforced quit");
        juce::MessageManager::callAsync([&] { app_quit(1); });
    });
    app_run();
    EXPECT_EQ(seen, std::vector<std::string>{"after unforced quit"});
    app_quit(1);   // no loop: nothing
}

TEST_F(AppTest, TracingTakesTheOverdriveLockAndGivesItBack)
{
    auto overdrive = [] { return std::atomic_ref<char>(g_zun_overdrive).load(); };
    zun_overdrive(1);
    trace_enable(1);
    EXPECT_EQ(msg_debug_gettracing(), 1);
    EXPECT_EQ(overdrive(), 0);   // clocks stay on the main thread while tracing
    trace_enable(0);
    EXPECT_EQ(msg_debug_gettracing(), 0);
    EXPECT_EQ(overdrive(), 1);
    zun_overdrive(0);
}

// The quit of the application ends the toolkit's loop for good: it is
// asked for in a process of its own.
TEST_F(AppTest, QuitEndsTheInnermostRunLoopOrTheApplication)
{
    expect_in_fresh_process([this] {
        long quits = mainloop_quitcount();
        zunapplication_quit(app_, 0);   // no loop, no flag: nothing
        EXPECT_EQ(mainloop_quitcount(), quits);
        juce::MessageManager::callAsync([this] { zunapplication_quit(app_, 1); });
        zunapplication_run(app_);       // a flag inside a loop only ends the loop
        EXPECT_EQ(app_->runlevel, 0);
        EXPECT_EQ(mainloop_quitcount(), quits);
        zunapplication_quit(app_, 1);
        EXPECT_EQ(mainloop_quitcount(), quits + 1);
    });
}

} // namespace
