// Threads, priorities, keys, mutexes, conditions and the stack-extent table.
#include <gtest/gtest.h>

#include <alloca.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <sched.h>
#include <string>
#include <vector>

#include "console_capture.h"
#include "core/kernel/base/console.h"
#include "core/kernel/threads/systhread.h"
#include "core/kernel/threads/systhread_internal.h"

namespace {

// Runs fn on a thread of the layer and returns its result.
long run_on_thread(t_systhread_fn fn, void *arg, long priority = 0)
{
    t_systhread t = nullptr;
    EXPECT_EQ(systhread_create(fn, arg, 0, priority, 0, &t), 0);
    // A value that the bodies here don't return, so a join that left the result unwritten would
    // not pass for a 0.
    long result = -12345;
    EXPECT_EQ(systhread_join(t, &result), 0);
    return result;
}

} // namespace

TEST(Systhread, PriorityMapsLinearlyOntoThePolicyRange)
{
    struct Case {
        long scale;
        int lo, hi;
        long platform;
    };
    // The scale -30..30 is spread over lo..hi, as lo + (scale + 30) * (hi - lo) / 60. For scale 0
    // that gives 15 + 30 * 32 / 60 = 31 on 15..47 and 1 + 30 * 98 / 60 = 50 on 1..99. The loop
    // checks each row in both directions.
    const Case cases[] = {
        {-30, 15, 47, 15}, {0, 15, 47, 31}, {30, 15, 47, 47},
        {-30, 1, 99, 1},   {0, 1, 99, 50},  {30, 1, 99, 99},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(systhread_priority_toplatform(c.scale, c.lo, c.hi), c.platform) << c.scale;
        EXPECT_EQ(systhread_priority_fromplatform(int(c.platform), c.lo, c.hi), c.scale) << c.platform;
    }
    // Out of scale values extrapolate rather than clamp.
    EXPECT_EQ(systhread_priority_toplatform(90, 15, 47), 79);
    // A policy without a range (time sharing: 0..0) reads as 0, never divides.
    EXPECT_EQ(systhread_priority_fromplatform(0, 0, 0), 0);
    EXPECT_EQ(systhread_priority_toplatform(30, 0, 0), 0);
}

TEST(Systhread, CreateJoinAndExitCarryTheResult)
{
    // The returned pointer is the thread's result, and the join reads it back as a long.
    EXPECT_EQ(run_on_thread([](void *a) -> void * { return a; }, reinterpret_cast<void *>(77)), 77);
    EXPECT_EQ(run_on_thread([](void *) -> void * {
                  // The exit ends the thread here with -5 as its result; the return below it is
                  // there for the lambda's return type.
                  systhread_exit(-5);
                  return nullptr;
              }, nullptr),
              -5);
    EXPECT_EQ(systhread_join(nullptr, nullptr), -1);
    EXPECT_EQ(systhread_detach(nullptr), -1);
    // Terminating oneself reports 0 and returns to the caller, so the thread carries on.
    EXPECT_EQ(systhread_terminate(systhread_self()), 0);
}

TEST(Systhread, HighPriorityThreadRunsWhetherOrNotRealTimeIsAllowed)
{
    // Inside: the policy the thread got, and how the scale round-trips on it.
    auto body = [](void *) -> void * {
        // The outcome is 0 for a failed check, 1 when the thread stayed time sharing and 2 when it
        // got real time. Which of the last two occurs depends on the privileges of the process, so
        // both are accepted.
        int policy;
        sched_param param;
        pthread_getschedparam(pthread_self(), &policy, &param);
        if (policy == SCHED_OTHER) {
            // Refused: still running, still time sharing, and the refusal is reported.
            long err = systhread_setpriority(systhread_self(), 30);
            return reinterpret_cast<void *>(err != 0 && systhread_getpriority(systhread_self()) == 0 ? 1L : 0L);
        }
        if (policy != SCHED_RR || systhread_getpriority(systhread_self()) != 30)
            return nullptr;
        // Ends on 30 on purpose: the check after the loop expects the thread to sit at the top of
        // the platform range, where scale 30 maps to 99.
        for (long p : {-30L, 0L, 30L}) {
            if (systhread_setpriority(systhread_self(), p) != 0 || systhread_getpriority(systhread_self()) != p)
                return nullptr;
        }
        pthread_getschedparam(pthread_self(), &policy, &param);
        return reinterpret_cast<void *>(policy == SCHED_RR && param.sched_priority == 99 ? 2L : 0L);
    };
    long outcome = run_on_thread(body, nullptr, 30);
    EXPECT_TRUE(outcome == 1 || outcome == 2) << outcome;
}

TEST(Systhread, NonPositivePriorityLeavesATimeSharingThreadAlone)
{
    auto body = [](void *) -> void * {
        // The thread was created with priority 0 and so runs under time sharing. Asking for -30
        // must report success yet leave the policy as it was, unlike the request for 30 in the
        // test above.
        long r = systhread_setpriority(systhread_self(), -30);
        int policy;
        sched_param param;
        pthread_getschedparam(pthread_self(), &policy, &param);
        return reinterpret_cast<void *>(r == 0 && policy == SCHED_OTHER ? 1L : 0L);
    };
    EXPECT_EQ(run_on_thread(body, nullptr), 1);
    EXPECT_EQ(systhread_setpriority(nullptr, 0), -1);
}

TEST(Systhread, SleepTakesMillisecondsOrNegativeMicroseconds)
{
    using clk = std::chrono::steady_clock;
    struct Case {
        long n;
        std::chrono::microseconds at_least;
    };
    // Positive counts are milliseconds, so 5 means at least 5000 microseconds; negative ones are
    // microseconds, so -250 means at least 250. Only a lower bound is checked, since the scheduler
    // may wake a sleeper late.
    const Case cases[] = {{5, std::chrono::microseconds(5000)}, {-250, std::chrono::microseconds(250)}};
    for (const Case &c : cases) {
        auto start = clk::now();
        systhread_sleep(c.n);
        EXPECT_GE(clk::now() - start, c.at_least) << c.n;
    }
    auto start = clk::now();
    systhread_sleep(0);
    // Zero must not turn into a real wait; 20 ms leaves room for a busy machine.
    EXPECT_LT(clk::now() - start, std::chrono::milliseconds(20));
}

TEST(Systhread, MainThreadIsTheOneThatRanInitAndStaysSo)
{
    EXPECT_EQ(systhread_ismainthread(), 1);
    systhread_init();   // a second call changes nothing
    EXPECT_EQ(systhread_ismainthread(), 1);
    auto body = [](void *) -> void * {
        // Calling init from a second thread must not move the main-thread role to it: the thread
        // still answers 0, and the original one still answers 1 after the join.
        systhread_init();
        return reinterpret_cast<void *>(long(systhread_ismainthread()));
    };
    EXPECT_EQ(run_on_thread(body, nullptr), 0);
    EXPECT_EQ(systhread_ismainthread(), 1);
}

TEST(Systhread, KeysHoldOneValuePerThreadAndRefuseDestructors)
{
    // Has to exist before the refused call, because the message is posted during that call.
    ConsoleCapture capture;
    t_systhread_key refused;
    EXPECT_EQ(systhread_key_create(&refused, [](void *) {}), -1);
    ASSERT_EQ(capture.count(), 1u);
    EXPECT_TRUE(capture.mentions(ConsoleCapture::k_any_kind, "systhread_key_create: destructor must be NULL!"));
    EXPECT_EQ(systhread_key_create(nullptr, nullptr), -1);

    // Static so that the lambda can use the key without a capture; a capturing lambda would not
    // convert to a thread function. The int below serves only as a distinct address.
    static t_systhread_key key;
    ASSERT_EQ(systhread_key_create(&key, nullptr), 0);
    static int mine;
    EXPECT_EQ(systhread_getspecific(key), nullptr);
    systhread_setspecific(key, &mine);
    EXPECT_EQ(systhread_getspecific(key), &mine);
    auto other = [](void *) -> void * { return systhread_getspecific(key); };
    // The other thread reads null, seen here as 0, although this thread has already stored a value
    // under the same key.
    EXPECT_EQ(run_on_thread(other, nullptr), 0);
    EXPECT_EQ(systhread_key_delete(key), 0);
}

TEST(Systhread, MutexKindsBehaveOnRelock)
{
    struct Case {
        long flags;
        long relock;   // result of a second trylock by the owner
    };
    // On a mutex its owner already holds, trylock gives EBUSY for the normal and error-checking
    // kinds, while the recursive kind lets the owner in again.
    const Case cases[] = {{SYSTHREAD_MUTEX_NORMAL, EBUSY}, {SYSTHREAD_MUTEX_ERRORCHECK, EBUSY}, {SYSTHREAD_MUTEX_RECURSIVE, 0}};
    for (const Case &c : cases) {
        t_systhread_mutex m = nullptr;
        ASSERT_EQ(systhread_mutex_new(&m, c.flags), 0);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(systhread_mutex_lock(m), 0);
        EXPECT_EQ(systhread_mutex_trylock(m), c.relock) << c.flags;
        // The successful relock added a level, which needs its own unlock; without it the mutex
        // would still be held when it is freed.
        if (c.relock == 0) {
            EXPECT_EQ(systhread_mutex_unlock(m), 0);
        }
        EXPECT_EQ(systhread_mutex_unlock(m), 0);
        EXPECT_EQ(systhread_mutex_free(m), 0);
    }
    // The error-checking kind reports a relock instead of deadlocking.
    t_systhread_mutex m = nullptr;
    ASSERT_EQ(systhread_mutex_new(&m, SYSTHREAD_MUTEX_ERRORCHECK), 0);
    EXPECT_EQ(systhread_mutex_lock(m), 0);
    // A blocking lock by the owner gives EDEADLK, where trylock on the same kind gave EBUSY above.
    EXPECT_EQ(systhread_mutex_lock(m), EDEADLK);
    EXPECT_EQ(systhread_mutex_unlock(m), 0);
    systhread_mutex_free(m);
    EXPECT_EQ(systhread_mutex_lock(nullptr), EINVAL);
    EXPECT_EQ(systhread_mutex_new(nullptr, 0), EINVAL);
}

TEST(Systhread, NewlockRaceMakesExactlyOneMutex)
{
    // Many threads lock one null handle at once; all must get the same mutex,
    // and it must exclude them from each other.
    struct Shared {
        std::atomic<int> ready{0};
        t_systhread_mutex handle = nullptr;
        long counter = 0;
        // One entry per thread, holding the handle it saw last, to be compared with the final one
        // after the joins.
        std::atomic<t_systhread_mutex> seen[8];
    } shared;
    constexpr int N = 8;
    struct Arg {
        Shared *s;
        int i;
    } args[N];
    t_systhread threads[N];
    for (int i = 0; i < N; i++) {
        args[i] = {&shared, i};
        auto body = [](void *p) -> void * {
            Arg *a = static_cast<Arg *>(p);
            a->s->ready.fetch_add(1);
            // Spins until all 8 threads have arrived, so that their first newlock calls fall close
            // together while the handle is still null. Without this the first thread could create
            // the mutex before the others start.
            while (a->s->ready.load() < N) {
            }
            for (int k = 0; k < 1000; k++) {
                // Returns with the mutex locked, creating it first if the handle is null. The
                // counter and the handle are then used under that lock.
                if (systhread_mutex_newlock(&a->s->handle, 0) != 0)
                    return nullptr;
                a->s->counter++;
                a->s->seen[a->i].store(a->s->handle);
                systhread_mutex_unlock(a->s->handle);
            }
            // The argument is never null, so it serves as the success result; a failed newlock
            // returns null and shows up as 0 at the join.
            return p;
        };
        ASSERT_EQ(systhread_create(body, &args[i], 0, 0, 0, &threads[i]), 0);
    }
    for (int i = 0; i < N; i++) {
        long r = 0;
        systhread_join(threads[i], &r);
        EXPECT_NE(r, 0);
    }
    // 8 threads times 1000 rounds make 8000. If two threads had locked different mutexes, updates
    // could be lost and the total could fall short.
    EXPECT_EQ(shared.counter, N * 1000);
    for (int i = 0; i < N; i++)
        EXPECT_EQ(shared.seen[i].load(), shared.handle);
    systhread_mutex_free(shared.handle);
}

TEST(Systhread, ConditionWakesOneOrAllWaiters)
{
    struct Shared {
        t_systhread_mutex m = nullptr;
        t_systhread_cond c = nullptr;
        int tickets = 0;
        int waiting = 0;
        int served = 0;
    } s;
    ASSERT_EQ(systhread_mutex_new(&s.m, 0), 0);
    ASSERT_EQ(systhread_cond_new(&s.c, 0), 0);
    auto waiter = [](void *p) -> void * {
        Shared *s = static_cast<Shared *>(p);
        systhread_mutex_lock(s->m);
        // Counted under the mutex, which stays held until the wait releases it. Once the main
        // thread reads 3 here, all the waiters are inside the wait, so a later signal cannot come
        // too early for them.
        s->waiting++;
        // The condition is tested again after each wakeup, since a wait may return without a
        // signal or after another waiter took the ticket.
        while (s->tickets == 0)
            systhread_cond_wait(s->c, s->m);
        s->tickets--;
        s->served++;
        systhread_mutex_unlock(s->m);
        return nullptr;
    };
    constexpr int N = 3;
    t_systhread threads[N];
    for (t_systhread &t : threads)
        ASSERT_EQ(systhread_create(waiter, &s, 0, 0, 0, &t), 0);
    // Reads one field, picked by member pointer, under the mutex, as the waiters change these
    // fields while the main thread polls.
    auto count = [&](int Shared::*field) {
        systhread_mutex_lock(s.m);
        int v = s.*field;
        systhread_mutex_unlock(s.m);
        return v;
    };
    while (count(&Shared::waiting) < N)
        systhread_sleep(-100);
    // One ticket and a signal serve exactly one waiter.
    systhread_mutex_lock(s.m);
    // The ticket is set under the same mutex that guards the waiters' test, so none of them can
    // miss it between testing and sleeping.
    s.tickets = 1;
    systhread_cond_signal(s.c);
    systhread_mutex_unlock(s.m);
    while (count(&Shared::served) < 1)
        systhread_sleep(-100);
    // Gives a wrongly woken second waiter time to be served and show up in the count, which must
    // still be 1.
    systhread_sleep(5);
    EXPECT_EQ(count(&Shared::served), 1);
    // A broadcast serves the rest.
    systhread_mutex_lock(s.m);
    // One of the 3 waiters is already served, so two tickets are enough for the broadcast to let
    // the rest finish.
    s.tickets = N - 1;
    systhread_cond_broadcast(s.c);
    systhread_mutex_unlock(s.m);
    for (t_systhread t : threads)
        systhread_join(t, nullptr);
    // Read without the mutex because the waiters have been joined; that also leaves nobody using
    // the condition and the mutex when they are freed.
    EXPECT_EQ(s.served, N);
    EXPECT_EQ(systhread_cond_free(s.c), 0);
    EXPECT_EQ(systhread_mutex_free(s.m), 0);
}

namespace {

// Checks a thread's guard line against its real stack: the line is the
// reserve above the real low end, wherever the stack position is.
long guard_line_is_sound(void)
{
    void *low = nullptr, *high = nullptr;
    if (systhread_getstackbounds(&low, &high) != 0)
        return 0;
    void *top = nullptr, *limit = nullptr;
    systhread_getstackinfo(&top, &limit);
    char *expected = static_cast<char *>(low) + SYSTHREAD_STACK_RESERVE;
    // The limit must be the real low end plus the reserve, and the stack base call must agree with
    // it. The reported top must lie between the limit and the high end, and the current frame must
    // lie inside the real bounds, which shows that they belong to this thread.
    bool ok = limit == expected && systhread_getstackbase() == expected && top > limit && top < high &&
              __builtin_frame_address(0) > low && __builtin_frame_address(0) < high;
    return ok ? 1 : 0;
}

void *deep_in_small_stack(void *)
{
    // Use a good part of a small stack before asking for the line: counting
    // the stack size down from here would put the line below the stack's end.
    volatile char *used = static_cast<char *>(alloca(96 * 1024));
    // The volatile write keeps the 96 KiB block from being optimized away, so the stack really is
    // that deep at the check.
    used[0] = 1;
    return reinterpret_cast<void *>(guard_line_is_sound() && systhread_stackcheck() == 0 ? 1L : 0L);
}

} // namespace

TEST(Systhread, GuardLineSitsTheReserveAboveTheRealStackEnd)
{
    EXPECT_EQ(guard_line_is_sound(), 1);   // main thread
    // The same check on a thread made by the layer; the one below comes straight from
    // pthread_create.
    EXPECT_EQ(run_on_thread([](void *) -> void * { return reinterpret_cast<void *>(guard_line_is_sound()); }, nullptr), 1);

    pthread_attr_t attr;
    pthread_attr_init(&attr);
    // With 256 KiB in all, the 96 KiB block takes more than a third of the stack, yet the stack
    // check must still report room.
    pthread_attr_setstacksize(&attr, 256 * 1024);
    pthread_t t;
    ASSERT_EQ(pthread_create(&t, &attr, deep_in_small_stack, nullptr), 0);
    // The attributes are needed only during creation, so they can go while the thread is still
    // running.
    pthread_attr_destroy(&attr);
    void *r = nullptr;
    pthread_join(t, &r);
    EXPECT_EQ(r, reinterpret_cast<void *>(1));
}

namespace {

// Each level keeps a frame alive across the call, so the optimizer cannot
// turn the recursion into a loop.
__attribute__((noinline)) int recurse_until_guard(int depth)
{
    // Makes each level cost at least 512 bytes of stack, so the recursion reaches the guard line
    // after a bounded number of calls: at most 1024 on a 512 KiB stack.
    char pad[512];
    // Passes the buffer's address to the compiler as used, so it has to stay in the frame. The
    // same statement after the call keeps it alive until the deeper levels have returned.
    asm volatile("" : : "r"(pad) : "memory");
    // The deepest level returns its own depth, and the levels above pass that number up unchanged.
    if (systhread_stackcheck())
        return depth;
    int reached = recurse_until_guard(depth + 1);
    asm volatile("" : : "r"(pad) : "memory");
    return reached;
}

} // namespace

TEST(Systhread, StackcheckTripsBeforeTheStackEndsOnAnyThread)
{
    EXPECT_EQ(systhread_stackcheck(), 0);
    auto body = [](void *) -> void * {
        // An ordinary thread is measured against its own stack, not the main thread's.
        if (systhread_stackcheck() != 0)
            return nullptr;
        return reinterpret_cast<void *>(long(recurse_until_guard(0)));
    };
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, 512 * 1024);
    pthread_t t;
    ASSERT_EQ(pthread_create(&t, &attr, body, nullptr), 0);
    pthread_attr_destroy(&attr);
    void *depth = nullptr;
    pthread_join(t, &depth);
    // If the check tripped too late, the recursion would overrun the stack. This bound covers the
    // other side: 100 levels of padding are about 50 KiB of the 512 KiB, so a lower depth means
    // that the check tripped far too early. A null from the first check in the body also fails
    // here.
    EXPECT_GT(reinterpret_cast<long>(depth), 100);
}

TEST(Systhread, TimerThreadsRegisterTheirStacksAndStayTimerThreads)
{
    EXPECT_EQ(systhread_istimerthread(), 0);
    EXPECT_EQ(systhread_stackcheckfast(), 0);   // the main thread's extent is slot 0
    auto body = [](void *) -> void * {
        // The fast check looks at registered extents, so it gives 1 on a thread that has none.
        // After setup it gives 0, and after cleanup 1 again, while the timer-thread mark outlasts
        // the cleanup.
        long before = systhread_stackcheckfast();
        long slot = systhread_timerstacksetup();
        bool ok = before == 1 && slot >= 1 && slot < SYSTHREAD_STACK_SLOTS && systhread_istimerthread() == 1 &&
                  systhread_stackcheckfast() == 0 && systhread_stackcheck() == 0;
        systhread_timerstackcleanup(slot);
        ok = ok && systhread_stackcheckfast() == 1 && systhread_istimerthread() == 1;
        return reinterpret_cast<void *>(ok ? 1L : 0L);
    };
    EXPECT_EQ(run_on_thread(body, nullptr), 1);
    systhread_timerstackcleanup(0);   // slot 0 and out-of-range slots are left alone
    systhread_timerstackcleanup(64);
    // Still 0, so the main thread's extent survived the cleanup call for slot 0.
    EXPECT_EQ(systhread_stackcheckfast(), 0);
}

TEST(Systhread, SixtyFourthTimerThreadGetsNoSlot)
{
    // Slot 0 belongs to the main thread, so this many timer threads fill the table.
    constexpr int N = SYSTHREAD_STACK_SLOTS - 1;
    struct Shared {
        std::atomic<int> registered{0};
        // Keeps the threads alive in their slots until the extra thread has been turned away.
        std::atomic<bool> release{false};
        std::atomic<long> slots[N];
    } s;
    struct Arg {
        Shared *s;
        int i;
    } args[N];
    t_systhread threads[N];
    for (int i = 0; i < N; i++) {
        args[i] = {&s, i};
        auto body = [](void *p) -> void * {
            Arg *a = static_cast<Arg *>(p);
            long slot = systhread_timerstacksetup();
            // Stored before the count goes up: once the main thread sees the full count, it can
            // read valid slots from all the threads.
            a->s->slots[a->i].store(slot);
            a->s->registered.fetch_add(1);
            while (!a->s->release.load())
                systhread_sleep(-200);
            systhread_timerstackcleanup(slot);
            return nullptr;
        };
        ASSERT_EQ(systhread_create(body, &args[i], 0, 0, 0, &threads[i]), 0);
    }
    while (s.registered.load() < N)
        systhread_sleep(-200);
    std::vector<bool> taken(SYSTHREAD_STACK_SLOTS, false);
    for (int i = 0; i < N; i++) {
        long slot = s.slots[i].load();
        // The range is asserted before the slot is used as an index below.
        ASSERT_GE(slot, 1);
        ASSERT_LT(slot, SYSTHREAD_STACK_SLOTS);
        // A slot seen before would mean that two live threads share one entry.
        EXPECT_FALSE(taken[slot]) << slot;
        taken[slot] = true;
    }
    auto extra = [](void *) -> void * {
        long slot = systhread_timerstacksetup();
        // Without a free slot, setup returns -1 but still marks the caller as a timer thread.
        return reinterpret_cast<void *>(slot == -1 && systhread_istimerthread() ? 1L : 0L);
    };
    long outcome = 0;
    // The thread is run and joined inside the capture, so the message it prints is collected; its
    // result comes out through the reference.
    std::string out = stdout_of([&] { outcome = run_on_thread(extra, nullptr); });
    EXPECT_EQ(outcome, 1);
    EXPECT_NE(out.find("systhread_timerstacksetup: no slot available!\n"), std::string::npos);
    // Must come after the extra thread has finished, or a slot could become free in time for it.
    s.release.store(true);
    for (t_systhread t : threads)
        systhread_join(t, nullptr);
    // Every slot is free again.
    EXPECT_EQ(run_on_thread([](void *) -> void * {
                  // Slot 1 is the lowest one open to timer threads, and getting it back shows that
                  // cleanup made it available again.
                  long slot = systhread_timerstacksetup();
                  systhread_timerstackcleanup(slot);
                  return reinterpret_cast<void *>(slot);
              }, nullptr),
              1);
}
