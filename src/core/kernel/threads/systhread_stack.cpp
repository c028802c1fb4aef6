// The stack extents of the main thread and of the threads that poll a
// scheduler, kept for the stack guard of message sending, and each thread's
// guard line: the lowest stack address from which work may go deeper.
#include <atomic>
#include <mutex>
#include <sys/resource.h>

#include "core/kernel/base/post.h"
#include "core/kernel/threads/systhread_internal.h"

namespace {

// A slot is free while its thread is 0. The fields are read without the
// table's mutex by the fast check, so each is atomic.
struct StackSlot {
    std::atomic<uintptr_t> thread{0};
    std::atomic<uintptr_t> top{0};
    std::atomic<uintptr_t> limit{0};
};

std::mutex s_table_lock;                 // serializes writers of the table
StackSlot s_table[SYSTHREAD_STACK_SLOTS];
std::atomic<long> s_highwater{0};        // the highest slot in use
std::atomic<uintptr_t> s_main_limit{0};  // the main thread's guard line

// The guard line of a registered timer thread (nonzero once it has polled).
thread_local void *t_timer_line = nullptr;

struct StackBounds {
    int err = -1;   // -1: not asked yet
    void *low = nullptr;
    void *high = nullptr;
};
// The platform answers from /proc for the main thread, so ask once per thread.
thread_local StackBounds t_bounds;

uintptr_t current_position(void)
{
    return reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
}

// The stack size to assume when the platform cannot tell a thread's extent.
uintptr_t fallback_stack_size(void)
{
    struct rlimit rl;
    if (getrlimit(RLIMIT_STACK, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY)
        return rl.rlim_cur;
    return 8u << 20;
}

// The guard line for a stack position: the reserve above the real end of the
// stack. Counting the stack size down from the current position instead
// would put the line below the real end by as much stack as is already in use.
uintptr_t guard_line_for(uintptr_t top)
{
    void *low = nullptr;
    void *high = nullptr;
    if (systhread_getstackbounds(&low, &high) == 0)
        return reinterpret_cast<uintptr_t>(low) + SYSTHREAD_STACK_RESERVE;
    return top - fallback_stack_size() + SYSTHREAD_STACK_RESERVE;
}

void slot_fill(long slot, uintptr_t thread, uintptr_t top, uintptr_t limit)
{
    s_table[slot].top.store(top, std::memory_order_relaxed);
    s_table[slot].limit.store(limit, std::memory_order_relaxed);
    s_table[slot].thread.store(thread, std::memory_order_release);
}

uintptr_t self_id(void)
{
    return static_cast<uintptr_t>(pthread_self());
}

} // namespace

long systhread_getstackbounds(void **low, void **high)
{
    if (t_bounds.err < 0) {
        pthread_attr_t attr;
        t_bounds.err = pthread_getattr_np(pthread_self(), &attr);
        if (!t_bounds.err) {
            size_t size = 0;
            t_bounds.err = pthread_attr_getstack(&attr, &t_bounds.low, &size);
            t_bounds.high = static_cast<char *>(t_bounds.low) + size;
            pthread_attr_destroy(&attr);
        }
    }
    if (t_bounds.err)
        return t_bounds.err;
    if (low)
        *low = t_bounds.low;
    if (high)
        *high = t_bounds.high;
    return 0;
}

void systhread_getstackinfo(void **top, void **limit)
{
    uintptr_t here = current_position();
    if (top)
        *top = reinterpret_cast<void *>(here);
    if (limit)
        *limit = reinterpret_cast<void *>(guard_line_for(here));
}

void *systhread_getstackbase(void)
{
    return reinterpret_cast<void *>(guard_line_for(current_position()));
}

void systhread_mainstacksetup(void)
{
    // The main thread returns above start-up's frames once start-up is done,
    // so its extent reaches the real top of its stack where that is known.
    uintptr_t top = current_position();
    uintptr_t limit = guard_line_for(top);
    void *high = nullptr;
    if (systhread_getstackbounds(nullptr, &high) == 0)
        top = reinterpret_cast<uintptr_t>(high);
    std::lock_guard<std::mutex> guard(s_table_lock);
    for (StackSlot &slot : s_table)
        slot_fill(&slot - s_table, 0, 0, 0);
    slot_fill(0, self_id(), top, limit);
    s_main_limit.store(limit, std::memory_order_release);
    s_highwater.store(0, std::memory_order_release);
}

long systhread_timerstacksetup(void)
{
    uintptr_t top = current_position();
    uintptr_t limit = guard_line_for(top);
    t_timer_line = reinterpret_cast<void *>(limit);
    std::unique_lock<std::mutex> guard(s_table_lock);
    for (long i = 1; i < SYSTHREAD_STACK_SLOTS; i++) {
        if (s_table[i].thread.load(std::memory_order_relaxed))
            continue;
        slot_fill(i, self_id(), top, limit);
        if (s_highwater.load(std::memory_order_relaxed) < i)
            s_highwater.store(i, std::memory_order_release);
        return i;
    }
    guard.unlock();
    cpost("systhread_timerstacksetup: no slot available!\n");
    return -1;
}

void systhread_timerstackcleanup(long slot)
{
    if (slot < 1 || slot >= SYSTHREAD_STACK_SLOTS)
        return;
    std::lock_guard<std::mutex> guard(s_table_lock);
    slot_fill(slot, 0, 0, 0);
    if (s_highwater.load(std::memory_order_relaxed) == slot)
        s_highwater.store(slot - 1, std::memory_order_release);
}

short systhread_istimerthread(void)
{
    return t_timer_line ? 1 : 0;
}

short systhread_stackcheck(void)
{
    uintptr_t here = current_position();
    uintptr_t line;
    if (t_timer_line)
        line = reinterpret_cast<uintptr_t>(t_timer_line);
    else if (systhread_ismainthread())
        line = s_main_limit.load(std::memory_order_acquire);
    else
        line = guard_line_for(here);   // a thread of its own: its own line
    return here < line ? 1 : 0;
}

short systhread_stackcheckfast(void)
{
    uintptr_t here = current_position();
    long highwater = s_highwater.load(std::memory_order_acquire);
    for (long i = 0; i <= highwater && i < SYSTHREAD_STACK_SLOTS; i++) {
        const StackSlot &slot = s_table[i];
        if (!slot.thread.load(std::memory_order_acquire))
            continue;
        uintptr_t limit = slot.limit.load(std::memory_order_relaxed);
        uintptr_t top = slot.top.load(std::memory_order_relaxed);
        if (here >= limit && here <= top)
            return 0;
    }
    return 1;
}
