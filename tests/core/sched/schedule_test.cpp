// One-shot schedules on the global scheduler: when each variant fires, the
// copied atoms, receivers freed before the time, and the deferring variants
// fired on another thread or on the main thread. Time is driven through the
// scheduler's settable time.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/sched/defer.h"
#include "core/kernel/objects/obex.h"
#include "core/kernel/objects/object.h"
#include "core/sched/qelem.h"
#include "core/sched/sched.h"
#include "core/sched/schedule.h"
#include "core/sched/scheduler.h"
#include "core/kernel/objects/symbol.h"
#include "core/sched/sysqelem.h"
#include "core/kernel/threads/systhread.h"
#include "core/sched/timebase.h"

namespace {

// Sets one-shot schedules at a known scheduler time, moves that time with poll_at and checks which
// calls arrive, when and on which thread. A function scheduled through record leaves a Call in
// g_calls, while note_receiver keeps only the receiver's address. Deferred calls may need a second
// step, since one fired away from the main thread waits in the queue until sched_dequeue runs it
// there. Both lists are shared by the tests and have to be emptied before a new check.
struct Call {
    std::string selector;
    std::vector<long> values;
    bool on_main;
    bool in_poll;
};
std::vector<Call> g_calls;

void record(void *, t_symbol *s, short argc, t_atom *argv)
{
    Call c{s->s_name, {}, systhread_ismainthread() != 0, sched_isinpoll() != 0};
    // The atoms are turned into plain numbers during the call, so a Call does not depend on argv
    // afterwards.
    for (short i = 0; i < argc; i++)
        c.values.push_back(atom_getlong(argv + i));
    g_calls.push_back(c);
}

struct Target {
    t_object ob;
};

std::vector<void *> g_receivers;

void note_receiver(void *ob, t_symbol *, short, t_atom *)
{
    // Stores the address without reading through it, so even a wrong call for a freed receiver
    // could be recorded and compared.
    g_receivers.push_back(ob);
}

Target *new_target()
{
    static t_class *c = class_new("scheduletest_target", nullptr, nullptr, sizeof(Target), nullptr, 0);
    return (Target *)object_alloc(c);
}

class ScheduleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        systimer_stop();
        g_zun_overdrive = 0;
        sched_init();
        defer_init();
        sched_restart();
        poll_at(0);
        // Cleared last, because the poll just before may fire something left over.
        g_calls.clear();
    }
    void TearDown() override
    {
        // This time lies beyond those the tests schedule for. The queue passes that follow run
        // whatever the fired clocks deferred.
        poll_at(1e9);   // nothing left set for later tests
        for (int i = 0; i < 10; i++)
            sched_dequeue();
    }
    static void poll_at(double now)
    {
        scheduler_settime(nullptr, now);
        sched_takepoll();
    }
};

} // namespace

TEST_F(ScheduleTest, Schedule_VariantsFireOnceAtTheirTime)
{
    struct Case {
        const char *name;
        void (*start)(t_symbol *s, short ac, t_atom *av);
        // A negative value skips the quiet poll, for cases that are due at once.
        double quiet;   // a poll before the time
        double due;     // the first poll at the time
    };
    // Set at scheduler time 100.
    const Case cases[] = {
        {"schedule", [](t_symbol *s, short ac, t_atom *av) { schedule(nullptr, (method)record, 130, s, ac, av); }, 129, 130},
        {"schedule past", [](t_symbol *s, short ac, t_atom *av) { schedule(nullptr, (method)record, 40, s, ac, av); }, -1, 100},
        {"schedulef", [](t_symbol *s, short ac, t_atom *av) { schedulef(nullptr, (method)record, 120.5, s, ac, av); }, 120, 120.5},
        {"delay", [](t_symbol *s, short ac, t_atom *av) { schedule_delay(nullptr, (method)record, 10, s, ac, av); }, 109, 110},
        {"delay negative", [](t_symbol *s, short ac, t_atom *av) { schedule_delay(nullptr, (method)record, -5, s, ac, av); }, -1, 100},
        {"fdelay", [](t_symbol *s, short ac, t_atom *av) { schedule_fdelay(nullptr, (method)record, 2.5, s, ac, av); }, 102, 102.5},
        {"fdelay negative", [](t_symbol *s, short ac, t_atom *av) { schedule_fdelay(nullptr, (method)record, -5, s, ac, av); }, -1, 95},
    };
    // Starting from 100, a delay of 10 is silent at 109 and fires at 110. The negative fdelay is
    // polled at 95, so its target of 100 - 5 has to be kept and not raised to the present.
    for (const Case &k : cases) {
        g_calls.clear();
        // The previous case left the time 1000 past its due time, so it is moved back to 100
        // before anything is set.
        poll_at(100);
        t_atom av[2];
        atom_setlong(av, 1);
        atom_setlong(av + 1, 2);
        k.start(gensym(k.name), 2, av);
        atom_setlong(av, 50);   // the record keeps its own copy
        if (k.quiet >= 0) {
            poll_at(k.quiet);
            EXPECT_TRUE(g_calls.empty()) << k.name;
        }
        poll_at(k.due);
        // A second, much later poll shows that the call does not repeat.
        poll_at(k.due + 1000);
        ASSERT_EQ(g_calls.size(), 1u) << k.name;
        EXPECT_EQ(g_calls[0].selector, k.name);
        EXPECT_EQ(g_calls[0].values, (std::vector<long>{1, 2})) << k.name;
    }
}

TEST_F(ScheduleTest, Schedule_ReceiverFreedBeforeTimeNeverCalled)
{
    poll_at(100);
    g_receivers.clear();
    Target *gone = new_target();
    Target *kept = new_target();
    t_scheduler *own = scheduler_new();   // clocks of other schedulers are not purged
    // With its own scheduler attached, the first schedule for this object lands there. Detaching
    // it below sends the following three to the global scheduler.
    object_obex_storeflags(gone, gensym("#S"), (t_object *)own, 2);   // plain data: not freed
    schedule_delay(gone, (method)note_receiver, 10, gensym("x"), 0, nullptr);
    object_obex_storeflags(gone, gensym("#S"), nullptr, 2);
    schedule_delay(gone, (method)note_receiver, 10, gensym("x"), 0, nullptr);
    schedule_delay(gone, (method)note_receiver, 10, gensym("x"), 0, nullptr);
    schedule_fdefer(gone, (method)note_receiver, 10, gensym("x"), 0, nullptr);
    // The control: same delay and same function, but its receiver lives, so an empty list cannot
    // pass.
    schedule_delay(kept, (method)note_receiver, 10, gensym("x"), 0, nullptr);
    object_free(gone);   // its records on the global scheduler go with their clocks
    poll_at(110);
    scheduler_run(own, 1000);   // the other scheduler's clock fires, the call is skipped
    // Runs the queue too, in case the deferring variant had passed its call on for the freed
    // receiver.
    sched_dequeue();
    EXPECT_EQ(g_receivers, (std::vector<void *>{kept}));
    object_free(kept);
    object_free(own);
}

TEST_F(ScheduleTest, ScheduleDefer_RunsInPollOnMainThreadElseQueuedForIt)
{
    poll_at(100);
    schedule_defer(nullptr, (method)record, 0, gensym("main"), 0, nullptr);
    // The poll runs on the main thread, so the call is made inside it with no queue pass needed.
    poll_at(100);
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_TRUE(g_calls[0].on_main);
    EXPECT_TRUE(g_calls[0].in_poll);

    g_calls.clear();
    t_atom av[1];
    atom_setlong(av, 3);
    schedule_fdefer(nullptr, (method)record, 1.5, gensym("worker"), 1, av);
    // Set at 100 with a delay of 1.5, the clock is due at 101.5, so the worker's poll at 102 fires
    // it.
    std::thread poller([] { poll_at(102); });   // the clock fires on another thread
    // The join comes before g_calls is read, so the two threads never use it at the same time.
    poller.join();
    EXPECT_TRUE(g_calls.empty());
    sched_dequeue();
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_TRUE(g_calls[0].on_main);
    // The call now comes from the queue pass, not from a poll, though still on the main thread.
    EXPECT_FALSE(g_calls[0].in_poll);
    EXPECT_EQ(g_calls[0].values, (std::vector<long>{3}));
}
