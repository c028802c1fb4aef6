// Threads over POSIX threads: starting, joining and sleeping, the priority
// scale of -30..30 mapped onto the platform's scheduling policies,
// thread-specific keys and the record of which thread is the main thread.
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <mutex>
#include <sched.h>

#include "core/kernel/base/post.h"
#include "core/kernel/threads/systhread_internal.h"

// A handle is the pthread_t value itself, cast through an integer, so nothing is allocated or
// freed for it. A wider identifier would lose bits on the way through handle_from and back through
// thread_from.
static_assert(sizeof(pthread_t) <= sizeof(t_systhread), "a thread identifier must fit a handle");

namespace {

std::once_flag s_init_once;
std::atomic<bool> s_have_main{false};
// Not atomic: the release store to s_have_main and the acquire load in systhread_ismainthread put
// this write before every read made there.
pthread_t s_main_thread;   // written once, before s_have_main is published

t_systhread handle_from(pthread_t t)
{
    return reinterpret_cast<t_systhread>(static_cast<uintptr_t>(t));
}

pthread_t thread_from(t_systhread h)
{
    return static_cast<pthread_t>(reinterpret_cast<uintptr_t>(h));
}

// What a new thread needs before it runs the caller's function.
struct StartBlock {
    t_systhread_fn fn;
    void *arg;
    long priority;
};

void *thread_start(void *p)
{
    // Copied to this thread's stack so that the heap block can go before fn runs; fn may end the
    // thread through systhread_exit and never come back here.
    StartBlock start = *static_cast<StartBlock *>(p);
    std::free(p);
    // A refused priority leaves the thread at its default one; it still runs.
    if (start.priority)
        systhread_setpriority(systhread_self(), start.priority);
    return start.fn(start.arg);
}

bool policy_has_range(int policy)
{
    return sched_get_priority_max(policy) > sched_get_priority_min(policy);
}

} // namespace

long systhread_priority_toplatform(long p, int lo, int hi)
{
    // With lo 1 and hi 99, p = 0 gives x = 0.5 and the result 50; -30 gives 1 and 30 gives 99.
    double x = (p + 30) / 60.0;
    return static_cast<long>(hi * x + lo * (1.0 - x));
}

long systhread_priority_fromplatform(int prio, int lo, int hi)
{
    if (hi == lo)
        return 0;
    // Both mappings truncate, so a round trip can lose a step: within 1..99, priority 10 becomes
    // 66, which reads back as 9.
    double x = double(prio - lo) / double(hi - lo);
    return static_cast<long>(30.0 * x - 30.0 * (1.0 - x));
}

void systhread_init(void)
{
    // A later call from another thread does not change which thread is the main one; a call racing
    // with the first waits until it has finished.
    std::call_once(s_init_once, [] {
        s_main_thread = pthread_self();
        s_have_main.store(true, std::memory_order_release);
        systhread_mainstacksetup();
    });
}

long systhread_create(t_systhread_fn fn, void *arg, unsigned long stacksize, long priority, long flags,
                      t_systhread *thread)
{
    if (!fn)
        return EINVAL;
    auto *start = static_cast<StartBlock *>(std::malloc(sizeof(StartBlock)));
    if (!start)
        return -1;
    *start = StartBlock{fn, arg, priority};
    pthread_t t;
    if (int err = pthread_create(&t, nullptr, thread_start, start)) {
        // On success thread_start owns the block and frees it; here it never ran, so the block is
        // still this function's.
        std::free(start);
        return err;
    }
    // The new thread may already be running, so fn can't count on this store; it gets its own
    // handle from systhread_self.
    if (thread)
        *thread = handle_from(t);
    return 0;
}

long systhread_terminate(t_systhread thread)
{
    return 0;
}

long systhread_join(t_systhread thread, long *retval)
{
    if (!thread)
        return -1;
    void *result = nullptr;
    int err = pthread_join(thread_from(thread), &result);
    // The result travels as an integer inside the pointer, the reverse of the cast in
    // systhread_exit. A failed join leaves *retval untouched.
    if (!err && retval)
        *retval = static_cast<long>(reinterpret_cast<intptr_t>(result));
    return err;
}

long systhread_detach(t_systhread thread)
{
    if (!thread)
        return -1;
    return pthread_detach(thread_from(thread));
}

void systhread_exit(long result)
{
    pthread_exit(reinterpret_cast<void *>(static_cast<intptr_t>(result)));
}

t_systhread systhread_self(void)
{
    return handle_from(pthread_self());
}

void systhread_sleep(long n)
{
    struct timespec ts;
    // 1500 becomes 1 s and 500,000,000 ns; -2500 becomes 0 s and 2,500,000 ns.
    if (n > 0) {
        ts.tv_sec = n / 1000;
        ts.tv_nsec = (n % 1000) * 1000000L;
    } else {
        long us = -n;
        ts.tv_sec = us / 1000000;
        ts.tv_nsec = (us % 1000000) * 1000L;
    }
    if (ts.tv_sec == 0 && ts.tv_nsec == 0)
        return;
    // A signal must not cut the sleep short.
    while (nanosleep(&ts, &ts) == -1 && errno == EINTR) {
    }
}

long systhread_setpriority(t_systhread thread, long priority)
{
    if (!thread)
        return -1;
    pthread_t t = thread_from(thread);
    int policy;
    struct sched_param param;
    // The thread's present policy is the starting point, so one that has a range is kept and only
    // the priority within it changes.
    if (int err = pthread_getschedparam(t, &policy, &param))
        return err;
    if (!policy_has_range(policy)) {
        // Time-sharing policies have no priority range: only a raised
        // priority means anything, and it takes the round-robin policy.
        if (priority <= 0)
            return 0;
        // Later calls find a policy with a range, so a priority of 0 or less then maps into that
        // range and does not bring time-sharing back.
        policy = SCHED_RR;
    }
    int lo = sched_get_priority_min(policy);
    int hi = sched_get_priority_max(policy);
    // Nothing is clamped: within 1..99, a priority of 40 gives 115, which the platform refuses
    // with an error.
    param.sched_priority = static_cast<int>(systhread_priority_toplatform(priority, lo, hi));
    return pthread_setschedparam(t, policy, &param);
}

long systhread_getpriority(t_systhread thread)
{
    if (!thread)
        return 0;
    int policy;
    struct sched_param param;
    if (pthread_getschedparam(thread_from(thread), &policy, &param))
        return 0;
    return systhread_priority_fromplatform(param.sched_priority, sched_get_priority_min(policy),
                                           sched_get_priority_max(policy));
}

short systhread_ismainthread(void)
{
    if (!s_have_main.load(std::memory_order_acquire))
        return 0;
    return pthread_equal(pthread_self(), s_main_thread) ? 1 : 0;
}

long systhread_key_create(t_systhread_key *key, void (*destructor)(void *))
{
    if (destructor) {
        zun::error("systhread_key_create: destructor must be NULL!");
        return -1;
    }
    if (!key)
        return -1;
    // With no destructor, whatever a thread still stores under the key when it ends is left for
    // its owner to release.
    return pthread_key_create(key, nullptr);
}

long systhread_key_delete(t_systhread_key key)
{
    return pthread_key_delete(key);
}

void *systhread_getspecific(t_systhread_key key)
{
    return pthread_getspecific(key);
}

long systhread_setspecific(t_systhread_key key, const void *value)
{
    return pthread_setspecific(key, value);
}
