// One-shot schedules: each variant makes a record with its own clock on the
// object's scheduler; the clock's function makes the call (or defers it) and
// frees the record. The clock purge frees records of a freed object.
#include "core/sched/schedule.h"

#include <algorithm>
#include <mutex>

#include "core/kernel/objects/class.h"
#include "core/sched/clock.h"
#include "core/kernel/threads/critical.h"
#include "core/sched/defer.h"
#include "core/sched/defer_internal.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/objects/object.h"
#include "core/sched/scheduler.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/objects/liveness_runtime.h"

namespace {

std::once_flag s_class_once;
t_class *s_schedule_class = nullptr;

t_class *schedule_class()
{
    std::call_once(s_class_once, [] {
        s_schedule_class =
            class_new("_schedule", nullptr, (method)schedule_free, sizeof(t_schedule), nullptr, 0);
    });
    return s_schedule_class;
}

// Makes the record and its clock; null when memory ran out.
t_schedule *schedule_setup(void *ob, method fn, t_symbol *s, short argc, t_atom *argv, method clockfn)
{
    t_class *c = schedule_class();
    auto *x = c ? (t_schedule *)object_alloc(c) : nullptr;
    if (!x)
        return nullptr;
    x->s_count = argc;
    if (!defer_copyatoms(&x->s_count, argv, &x->s_atoms)) {
        freeobject((t_object *)x);
        return nullptr;
    }
    x->s_object = ob;
    x->s_selector = s;
    x->s_fn = (void (*)(void *, t_symbol *, short, t_atom *))fn;
    x->s_serial = liveness_serial(ob);
    // The clock joins the scheduler of the receiver, not of the record.
    x->s_clock = clock_new_withscheduler(x, clockfn, scheduler_fromobject((t_object *)ob));
    if (!x->s_clock) {
        freeobject((t_object *)x);
        return nullptr;
    }
    clock_setowner(x->s_clock, (t_object *)ob);
    return x;
}

// Calls call(x) when the receiver is null or still the object it was;
// the kernel frees objects inside the global region, so holding it keeps
// the receiver alive on every thread until the call returns.
template <typename F> void when_alive(t_schedule *x, F call)
{
    if (!x->s_fn)
        return;
    if (!x->s_object) {
        call();
        return;
    }
    critical_enter(nullptr);
    if (liveness_check(x->s_object, x->s_serial))
        call();
    critical_exit(nullptr);
}

// Milliseconds from the caller's current time to an absolute time, at least 0.
double until(double when)
{
    double now = 0;
    clock_getftime(&now);
    return std::max(0.0, when - now);
}

// Makes the record and sets its clock after the delay (kept as it is).
void schedule_start(void *ob, method fn, double delay, t_symbol *s, short argc, t_atom *argv, method clockfn)
{
    if (t_schedule *x = schedule_setup(ob, fn, s, argc, argv, clockfn))
        clock_fdelay(x->s_clock, delay);
}

// Whole-millisecond delays count as 0 when negative.
double whole_delay(long delay)
{
    return delay < 0 ? 0.0 : (double)delay;
}

} // namespace

// ---- The variants ----

void schedule(void *ob, method fn, long when, t_symbol *s, short argc, t_atom *argv)
{
    schedule_start(ob, fn, until((double)when), s, argc, argv, (method)schedule_exec);
}

void schedulef(void *ob, method fn, double when, t_symbol *s, short argc, t_atom *argv)
{
    schedule_start(ob, fn, until(when), s, argc, argv, (method)schedule_exec);
}

void schedule_delay(void *ob, method fn, long delay, t_symbol *s, short argc, t_atom *argv)
{
    schedule_start(ob, fn, whole_delay(delay), s, argc, argv, (method)schedule_exec);
}

void schedule_fdelay(void *ob, method fn, double delay, t_symbol *s, short argc, t_atom *argv)
{
    schedule_start(ob, fn, delay, s, argc, argv, (method)schedule_exec);
}

void schedule_defer(void *ob, method fn, long delay, t_symbol *s, short argc, t_atom *argv)
{
    schedule_start(ob, fn, whole_delay(delay), s, argc, argv, (method)schedule_execdefer);
}

void schedule_fdefer(void *ob, method fn, double delay, t_symbol *s, short argc, t_atom *argv)
{
    schedule_start(ob, fn, delay, s, argc, argv, (method)schedule_execdefer);
}

// ---- Running and freeing records ----

void schedule_exec(t_schedule *x)
{
    if (!x)
        return;
    when_alive(x, [x] { x->s_fn(x->s_object, x->s_selector, x->s_count, x->s_atoms); });
    freeobject((t_object *)x);
}

void schedule_execdefer(t_schedule *x)
{
    if (!x)
        return;
    when_alive(x, [x] { defer(x->s_object, (method)x->s_fn, x->s_selector, x->s_count, x->s_atoms); });
    freeobject((t_object *)x);
}

void schedule_free(t_schedule *x)
{
    sysmem_freeptr(x->s_atoms);
    x->s_atoms = nullptr;
    t_clock *c = x->s_clock;
    x->s_clock = nullptr;
    clock_free(c);
}

void schedule_purgefree(t_schedule *x)
{
    if (!x)
        return;
    // The purge has taken the clock off its list already.
    t_clock *c = x->s_clock;
    x->s_clock = nullptr;
    clock_free(c);
    freeobject((t_object *)x);
}
