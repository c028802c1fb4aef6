// Per-thread schedulers: objects of class "scheduler" that a thread runs up
// to a target time, the thread's current scheduler, the main thread's own
// scheduler object, and the look-up of an object's scheduler ("#S").
#include "core/sched/scheduler.h"
#include "core/kernel/memory/kernutils.h"

#include <atomic>
#include <mutex>

#include "core/kernel/objects/class.h"
#include "core/sched/clock.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/obex.h"
#include "core/kernel/objects/liveness.h"
#include "core/sched/sched_internal.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/threads/systhread.h"

namespace {

std::once_flag s_class_once;
t_class *s_scheduler_class = nullptr;
t_systhread_key s_current_key;
std::atomic<bool> s_key_made{false};

std::once_flag s_main_once;
std::atomic<t_scheduler *> s_main_scheduler{nullptr};

// The time field may be read by other threads (clock_gettime, settime)
// while the running thread writes it.
std::atomic_ref<double> time_of(t_scheduler *x)
{
    return std::atomic_ref<double>(x->s_time);
}

void scheduler_makeclass()
{
    t_class *c = class_new("scheduler", nullptr, (method)scheduler_free, sizeof(t_scheduler), nullptr, 0);
    if (!c)
        return;
    class_register(gensym("nobox"), c);
    s_scheduler_class = c;
    if (systhread_key_create(&s_current_key, nullptr) == 0)
        s_key_made.store(true);
}

bool is_scheduler(t_object *o)
{
    return o && s_scheduler_class && object_isalive(o) && ob_class(o) == s_scheduler_class;
}

// The scheduler stored under "#S" in the object's extension, or null.
t_scheduler *stored_scheduler(t_object *o)
{
    t_object *s = nullptr;
    if (object_obex_lookup(o, gensym("#S"), &s) != ERR_NONE || !is_scheduler(s))
        return nullptr;
    return (t_scheduler *)s;
}

// Takes the head clock when it is due by its logical time and calls it with
// the scheduler's time at that logical time; false when none was due.
bool run_head(t_scheduler *x, double until)
{
    // As in the global poll, the call runs inside the global timer region so
    // that its owner cannot be freed between the unlink and the call.
    critical_enter(nullptr);
    critical_enter(x->s_region);
    t_clock *c = x->s_clocks;
    if (!c || c->c_logicaltime > until) {
        critical_exit(x->s_region);
        critical_exit(nullptr);
        return false;
    }
    time_of(x).store(c->c_logicaltime, std::memory_order_relaxed);
    x->s_clocks = c->c_next;
    c->c_next = nullptr;
    c->c_state = CLOCK_STATE_UNSET;
    t_clockfn fn = c->c_fun;
    void *owner = c->c_owner;
    uint64_t serial = c->c_ownerserial;
    critical_exit(x->s_region);
    sched_fire(fn, owner, serial);
    critical_exit(nullptr);
    return true;
}

} // namespace

void scheduler_initclass(void)
{
    std::call_once(s_class_once, scheduler_makeclass);
}

t_scheduler *scheduler_new(void)
{
    scheduler_initclass();
    if (!s_scheduler_class)
        return nullptr;
    auto *x = (t_scheduler *)object_alloc(s_scheduler_class);
    if (!x)
        return nullptr;
    x->s_clocks = nullptr;
    x->s_time = 0;
    x->s_region = nullptr;
    critical_new(&x->s_region);
    return x;
}

void scheduler_free(t_scheduler *x)
{
    if (!x)
        return;
    if (scheduler_get() == x)
        scheduler_set(nullptr);
    critical_enter(x->s_region);
    while (x->s_clocks)
        clock_unset(x->s_clocks);
    critical_exit(x->s_region);
    critical_free(x->s_region);
    x->s_region = nullptr;
}

t_scheduler *scheduler_get(void)
{
    if (!s_key_made.load())
        return nullptr;
    return (t_scheduler *)systhread_getspecific(s_current_key);
}

t_scheduler *scheduler_set(t_scheduler *x)
{
    scheduler_initclass();
    if (!s_key_made.load())
        return nullptr;
    t_scheduler *previous = scheduler_get();
    systhread_setspecific(s_current_key, x);
    return previous;
}

void scheduler_settime(t_scheduler *x, double time)
{
    if (x)
        time_of(x).store(time, std::memory_order_relaxed);
    else
        sched_time_set(time);
}

void scheduler_gettime(t_scheduler *x, double *time)
{
    if (!time)
        return;
    *time = x ? time_of(x).load(std::memory_order_relaxed) : sched_time_get();
}

void scheduler_shift(t_scheduler *x, double delta)
{
    if (!x)
        return;
    critical_enter(x->s_region);
    time_of(x).store(time_of(x).load(std::memory_order_relaxed) + delta, std::memory_order_relaxed);
    for (t_clock *c = x->s_clocks; c; c = c->c_next) {
        c->c_sorttime += delta;
        c->c_logicaltime += delta;
    }
    critical_exit(x->s_region);
}

void scheduler_run(t_scheduler *x, double until)
{
    if (!x)
        return;
    long slot = systhread_ismainthread() ? -1 : systhread_timerstacksetup();
    evnum_incr();
    t_scheduler *previous = scheduler_set(x);
    for (long n = 0; n < SCHEDULER_RUN_MAX; n++)
        if (!run_head(x, until))
            break;
    time_of(x).store(until, std::memory_order_relaxed);
    scheduler_set(previous);
    if (slot >= 0)
        systhread_timerstackcleanup(slot);
}

void scheduler_tickmainthread(void)
{
    t_scheduler *x = s_main_scheduler.load();
    if (!x)
        return;
    double now = sched_time_get();
    critical_enter(x->s_region);
    bool has_clocks = x->s_clocks != nullptr;
    critical_exit(x->s_region);
    if (has_clocks)
        scheduler_run(x, now);
    else
        scheduler_settime(x, now);
}

t_scheduler *scheduler_getglobal(long which)
{
    if (which != 1)
        return nullptr;
    std::call_once(s_main_once, [] { s_main_scheduler.store(scheduler_new()); });
    return s_main_scheduler.load();
}

t_scheduler *scheduler_fromobject(t_object *o)
{
    if (!o || !object_isalive(o))
        return scheduler_get();
    if (t_scheduler *s = stored_scheduler(o))
        return s;
    t_object *patcher = nullptr;
    if (object_obex_lookup(o, gensym("#P"), &patcher) == ERR_NONE && patcher && object_isalive(patcher))
        if (t_scheduler *s = stored_scheduler(patcher))
            return s;
    return scheduler_get();
}
