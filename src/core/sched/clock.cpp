// Clocks: making, setting, unsetting and freeing them, the insertion into a
// scheduler's time-sorted list, and the purge of an object's clocks from
// the global list when the object is freed.
#include "core/sched/clock.h"

#include <atomic>
#include <mutex>
#include <vector>

#include "core/kernel/seams/builtins_seam.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/threads/critical.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/base/lockout.h"
#include "core/kernel/objects/object.h"
#include "core/sched/sched_internal.h"
#include "core/sched/schedule.h"
#include "core/sched/scheduler.h"
#include "core/kernel/objects/symbol.h"
#include "core/sched/timebase_internal.h"
#include "core/kernel/objects/liveness_runtime.h"

namespace {

std::once_flag s_class_once;
t_class *s_clock_class = nullptr;

void clock_makeclass()
{
    t_class *c = class_new("clock", nullptr, (method)clock_unset, sizeof(t_clock), nullptr, 0);
    if (!c)
        return;
    c->c_tiny = 1;
    s_clock_class = c;
    gensym("clock_setowner")->s_thing = (t_object *)(void *)clock_setowner;
}

t_class *clock_class()
{
    std::call_once(s_class_once, clock_makeclass);
    return s_clock_class;
}

// Sets the lockout flag and enters a region; undone in reverse order.
class EditGuard {
public:
    explicit EditGuard(t_critical region) : m_region(region), m_lockout(lockout_set(1))
    {
        critical_enter(m_region);
    }
    ~EditGuard()
    {
        critical_exit(m_region);
        lockout_set(m_lockout);
    }
    EditGuard(const EditGuard &) = delete;
    EditGuard &operator=(const EditGuard &) = delete;

private:
    t_critical m_region;
    long m_lockout;
};

// A clock outlives a scheduler that was freed before it: it keeps the
// address but must never use it again.
bool scheduler_gone(t_clock *c)
{
    return c->c_scheduler && !liveness_check(c->c_scheduler, c->c_schedserial);
}

t_clock **clock_list(t_clock *c)
{
    return c->c_scheduler ? &c->c_scheduler->s_clocks : &g_sched_clkset;
}

double clock_schedulertime(t_clock *c)
{
    if (!c->c_scheduler)
        return sched_time_get();
    double t = 0;
    scheduler_gettime(c->c_scheduler, &t);
    return t;
}

} // namespace

// ---- Making and freeing ----

t_clock *clock_new_withscheduler(void *owner, method fn, t_scheduler *s)
{
    t_class *cls = clock_class();
    if (!cls)
        return nullptr;
    auto *c = (t_clock *)object_alloc(cls);
    if (!c)
        return nullptr;
    c->c_next = nullptr;
    c->c_owner = owner;
    c->c_fun = (t_clockfn)fn;
    c->c_spare = 0;
    c->c_state = CLOCK_STATE_UNSET;
    c->c_sorttime = 0;
    c->c_logicaltime = 0;
    c->c_scheduler = s;
    c->c_purgeowner = nullptr;
    c->c_ownerserial = liveness_serial(owner);
    c->c_schedserial = s ? liveness_serial(s) : 0;
    return c;
}

t_clock *clock_new(void *owner, method fn)
{
    return clock_new_withscheduler(owner, fn, scheduler_fromobject((t_object *)owner));
}

void clock_free(t_clock *c)
{
    if (c)
        freeobject((t_object *)c);   // the class's free method unsets it first
}

// ---- Setting ----

t_critical clock_getcritical(t_clock *c)
{
    if (c && c->c_scheduler && !scheduler_gone(c) && c->c_scheduler->s_region)
        return c->c_scheduler->s_region;
    return g_clock_critical;
}

void clock_insert2(t_clock *c, double time, double offset)
{
    // A clock of a freed scheduler has no list to join.
    if (!c || scheduler_gone(c))
        return;
    double sort = time + offset;
    EditGuard guard(clock_getcritical(c));
    // A clock is never in two places, nor twice in one list.
    if (c->c_state != CLOCK_STATE_UNSET)
        clock_unset_nolock(c);
    // Past every clock due at or before this time: equal times keep the
    // order in which they were set.
    t_clock **link = clock_list(c);
    while (*link && (*link)->c_sorttime <= sort)
        link = &(*link)->c_next;
    c->c_next = *link;
    *link = c;
    c->c_state = CLOCK_STATE_SET;
    c->c_sorttime = sort;
    c->c_logicaltime = time;
    // First of the global list: the timer thread may have to wake sooner.
    if (link == &g_sched_clkset)
        systimer_wakefor(sort);
}

void clock_insert(t_clock *c, double time)
{
    clock_insert2(c, time, 0);
}

void clock_fdelay2(t_clock *c, double delay, double offset)
{
    if (!c || scheduler_gone(c))
        return;
    clock_insert2(c, clock_schedulertime(c) + delay, offset);
}

void clock_fdelay(t_clock *c, double ms)
{
    clock_fdelay2(c, ms, 0);
}

void clock_delay(t_clock *c, long ms)
{
    clock_fdelay(c, ms < 0 ? 0.0 : (double)ms);
}

void clock_set(t_clock *c, long time)
{
    clock_insert(c, (double)time);
}

void clock_fset(t_clock *c, double time)
{
    clock_insert2(c, time, 0);
}

void clock_fset2(t_clock *c, double time, double offset)
{
    clock_insert2(c, time, offset);
}

void clock_xdelay(t_clock *c, long ms)
{
    clock_delay(c, ms);
}

void clock_xset(t_clock *c, long time)
{
    clock_set(c, time);
}

long clock_getextfmt(void)
{
    return 0;
}

// ---- Unsetting ----

void clock_unset_nolock(t_clock *c)
{
    if (!c || c->c_state == CLOCK_STATE_UNSET)
        return;
    if (c->c_state != CLOCK_STATE_SET) {
        // Held by a setclock object, which keeps its own list.
        if (auto unset = builtins_seam().setclock_unset)
            unset((t_object *)c->c_state, c);
        else
            c->c_state = CLOCK_STATE_UNSET;
        return;
    }
    if (scheduler_gone(c)) {
        c->c_state = CLOCK_STATE_UNSET;
        return;
    }
    for (t_clock **link = clock_list(c); *link; link = &(*link)->c_next) {
        if (*link == c) {
            *link = c->c_next;
            break;
        }
    }
    c->c_next = nullptr;
    c->c_state = CLOCK_STATE_UNSET;
}

void clock_unset(t_clock *c)
{
    if (!c)
        return;
    EditGuard guard(clock_getcritical(c));
    clock_unset_nolock(c);
}

void clock_xunset(t_clock *c)
{
    clock_unset(c);
}

// ---- Time and running ----

namespace zun {
double clock_gettime(void)
{
    double t = 0;
    // scheduler_gettime gives the global time for a thread with none.
    scheduler_gettime(scheduler_get(), &t);
    return t;
}
} // namespace zun

void clock_getftime(double *time)
{
    if (time)
        *time = zun::clock_gettime();
}

void clock_execute(t_clock *c)
{
    if (c && c->c_fun)
        c->c_fun(c->c_owner);
}

void sched_fire(t_clockfn fn, void *owner, uint64_t ownerserial)
{
    if (!fn)
        return;
    if (ownerserial && !liveness_check(owner, ownerserial))
        return;
    fn(owner);
}

// ---- Purge owners ----

void clock_setowner(t_clock *c, t_object *owner)
{
    if (!c)
        return;
    {
        EditGuard guard(clock_getcritical(c));
        c->c_purgeowner = owner;
    }
    sched_purge_set(owner);
}

void sched_purgeclocks(t_object *owner)
{
    if (!owner || !sched_purge_get(owner))
        return;
    std::vector<t_schedule *> records;   // one-shot schedules to release after the walk
    {
        EditGuard guard(g_clock_critical);
        t_clock **link = &g_sched_clkset;
        while (t_clock *c = *link) {
            if (c->c_purgeowner != owner) {
                link = &c->c_next;
                continue;
            }
            *link = c->c_next;   // the walk goes on from the predecessor
            c->c_next = nullptr;
            c->c_state = CLOCK_STATE_UNSET;
            if (object_isalive(c->c_owner) && ob_class(c->c_owner)->c_freefun == (method)schedule_free)
                records.push_back((t_schedule *)c->c_owner);
        }
    }
    // Freeing takes the global timer region, which is never waited for
    // while the clock region is held.
    for (t_schedule *record : records)
        schedule_purgefree(record);
}
