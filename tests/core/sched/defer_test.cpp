// Deferred calls: synchronous on the main thread, queued from other threads
// in their order (front or back), atoms copied, the redraw-queue variant,
// the posting family's deferred lines, and calls whose receiver is freed
// before they run, on the main thread and on other threads.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "console_capture.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/sched/defer.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/base/post.h"
#include "core/sched/qelem.h"
#include "core/sched/sched.h"
#include "core/kernel/objects/symbol.h"
#include "core/sched/sysqelem.h"
#include "core/kernel/threads/systhread.h"

namespace {

struct Call {
    void *ob;
    std::string selector;
    std::vector<long> values;
    bool on_main;
};
std::vector<Call> g_calls;   // written only by the main thread

void record(void *ob, t_symbol *s, short argc, t_atom *argv)
{
    Call c{ob, s ? s->s_name : "", {}, systhread_ismainthread() != 0};
    for (short i = 0; i < argc; i++)
        c.values.push_back(atom_getlong(argv + i));
    g_calls.push_back(c);
}

std::vector<std::string> selectors()
{
    std::vector<std::string> out;
    for (auto &c : g_calls)
        out.push_back(c.selector);
    return out;
}

struct Counter {
    t_object ob;
    long calls;
};

t_class *counter_class()
{
    static t_class *c = class_new("defertest_counter", nullptr, nullptr, sizeof(Counter), nullptr, 0);
    return c;
}

Counter *new_counter()
{
    return (Counter *)object_alloc(counter_class());
}

class DeferTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sched_init();
        defer_init();
        sched_setqueuethrottle(10, nullptr);
        m_flushrate = g_zun_flushrate;
        g_zun_flushrate = -1;   // every redraw pass runs
        drain();
        g_calls.clear();
    }
    void TearDown() override { g_zun_flushrate = m_flushrate; }
    static void drain()
    {
        for (int i = 0; i < 100; i++) {
            sched_dequeue();
            sysqelem_dequeue();
        }
    }
    double m_flushrate = 0;
};

void on_worker(const std::function<void()> &fn)
{
    std::thread t(fn);
    t.join();
}

} // namespace

TEST_F(DeferTest, Defer_OnMainThreadRunsAtOnceAndReturnsNull)
{
    t_atom av[2];
    atom_setlong(av, 1);
    atom_setlong(av + 1, 2);
    EXPECT_EQ(defer(nullptr, (method)record, gensym("now"), 2, av), nullptr);
    EXPECT_EQ(defer_medium(nullptr, (method)record, gensym("medium"), 0, nullptr), nullptr);
    ASSERT_EQ(selectors(), (std::vector<std::string>{"now", "medium"}));
    EXPECT_EQ(g_calls[0].values, (std::vector<long>{1, 2}));
    // Queued variants never run inside the caller, even on the main thread.
    EXPECT_NE(defer_low(nullptr, (method)record, gensym("low"), 0, nullptr), nullptr);
    EXPECT_NE(defer_front(nullptr, (method)record, gensym("front"), 0, nullptr), nullptr);
    EXPECT_EQ(g_calls.size(), 2u);
    sched_dequeue();
    EXPECT_EQ(selectors(), (std::vector<std::string>{"now", "medium", "front", "low"}));
}

TEST_F(DeferTest, Defer_FromWorkerQueuesInSpecifiedOrderWithCopiedAtoms)
{
    int tag = 0;
    t_qelem *earlier = qelem_new(&tag, (method) + [](void *) { g_calls.push_back({nullptr, "qelem", {}, true}); });
    qelem_set(earlier);
    std::vector<void *> records;
    on_worker([&] {
        t_atom av[1];
        const char *names[] = {"a", "b", "c"};
        for (long i = 0; i < 3; i++) {
            atom_setlong(av, i);
            // defer puts each call at the front: the last one runs first
            records.push_back(defer(nullptr, (method)record, gensym(names[i]), 1, av));
            atom_setlong(av, 99);   // the caller's atoms may change once queued
            records.push_back(defer_medium(nullptr, (method)record, gensym("m"), 1, av));
        }
    });
    for (void *r : records)
        EXPECT_NE(r, nullptr);
    EXPECT_TRUE(g_calls.empty());
    sched_setqueuethrottle(20, nullptr);
    sched_dequeue();
    EXPECT_EQ(selectors(), (std::vector<std::string>{"c", "b", "a", "qelem", "m", "m", "m"}));
    for (auto &c : g_calls)
        EXPECT_TRUE(c.on_main);
    EXPECT_EQ(g_calls[0].values, (std::vector<long>{2}));
    EXPECT_EQ(g_calls[4].values, (std::vector<long>{99}));
    qelem_free(earlier);
}

TEST_F(DeferTest, DeferSysLow_RunsOnRedrawPassOnly)
{
    t_atom av[1];
    atom_setlong(av, 7);
    EXPECT_NE(defer_sys_low(nullptr, (method)record, gensym("redraw"), 1, av), nullptr);
    sched_dequeue();
    EXPECT_TRUE(g_calls.empty());
    sysqelem_dequeue();
    ASSERT_EQ(selectors(), (std::vector<std::string>{"redraw"}));
    EXPECT_EQ(g_calls[0].values, (std::vector<long>{7}));
}

std::vector<void *> g_receivers;

void note_receiver(void *ob, t_symbol *, short, t_atom *)
{
    g_receivers.push_back(ob);
}

TEST_F(DeferTest, Defer_QueuedCallSkippedWhenReceiverFreedFirst)
{
    struct Case {
        const char *name;
        void *(*variant)(void *, method, t_symbol *, short, t_atom *);
        const char *selector;
    };
    // Purged by the owner's free, or skipped by the check when no owner was registered.
    const Case cases[] = {
        {"low", defer_low, "x"},
        {"front", defer_front, "x"},
        {"front idle", defer_front, "idlepriority"},
        {"low idle", defer_low, "idlepriority"},
        {"redraw", defer_sys_low, "x"},
    };
    t_atom av[3];
    for (auto &a : av)
        atom_setlong(&a, 1);
    for (const Case &k : cases) {
        g_receivers.clear();
        Counter *x = new_counter();
        Counter *keep = new_counter();
        void *dropped = k.variant(x, (method)note_receiver, gensym(k.selector), 3, av);
        void *kept = k.variant(keep, (method)note_receiver, gensym(k.selector), 3, av);
        object_free(x);
        drain();
        EXPECT_EQ(g_receivers, (std::vector<void *>{keep})) << k.name;
        // Both records are gone: run and freed, or freed with the receiver.
        EXPECT_FALSE(object_isalive(dropped)) << k.name;
        EXPECT_FALSE(object_isalive(kept)) << k.name;
        object_free(keep);
    }
}

std::atomic<bool> g_freed{false};
std::atomic<long> g_late{0};
std::atomic<long> g_until_free{0};   // calls to run before the free starts
std::atomic<bool> g_free_now{false};

// At the chosen call, lets the other thread free the receiver and waits a
// while for the free to finish before it writes the receiver: a free that
// does not wait for the running call is caught here.
void count_unless_freed(Counter *x, t_symbol *, short, t_atom *)
{
    long calls = x->calls;
    if (g_until_free.fetch_sub(1) == 0) {
        g_free_now.store(true);
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(2);
        while (!g_freed.load() && std::chrono::steady_clock::now() < until) {
        }
    }
    if (g_freed.load())
        g_late++;
    x->calls = calls + 1;
}

TEST_F(DeferTest, Defer_NeverRunsAfterReceiverFreedOnOtherThread)
{
    // A worker queues calls to the receiver; another thread frees it in the
    // middle of one of them while the main thread runs passes. No call may
    // run once the free has returned, nor touch the freed receiver.
    sched_setqueuethrottle(3, nullptr);
    for (int round = 0; round < 30; round++) {
        Counter *x = new_counter();
        g_freed.store(false);
        g_free_now.store(false);
        g_until_free.store(round);
        on_worker([x] {
            for (int i = 0; i < 100; i++) {
                defer_low(x, (method)count_unless_freed, gensym("x"), 0, nullptr);
                defer(x, (method)count_unless_freed, gensym("x"), 0, nullptr);
            }
        });
        std::thread freer([x] {
            while (!g_free_now.load())
                std::this_thread::yield();
            object_free(x);
            g_freed.store(true);
        });
        while (!g_freed.load())
            sched_dequeue();
        freer.join();
        drain();
        EXPECT_EQ(g_late.load(), 0) << "round " << round;
    }
}

TEST_F(DeferTest, Defer_PostSymFromWorkerReachesConsoleAtNextPass)
{
    ConsoleCapture cap;
    on_worker([] { post_sym(nullptr, gensym("from the worker")); });
    EXPECT_FALSE(cap.contains(0, "from the worker"));
    sched_dequeue();
    EXPECT_TRUE(cap.contains(0, "from the worker"));
}
