// The passes over a transport's tick clocks: turning the next due tick
// time into a delay on the transport's ordinary clocks, the pass over the
// one-shot clocks and the pass over the permanent clocks. Run by those
// clocks on the transport's scheduler.
#include "core/sched/itmlib/itm.h"
#include "core/sched/itmlib/itm_internal.h"

#include <vector>

#include "core/kernel/base/post.h"
#include "core/kernel/containers/linklist.h"
#include "core/kernel/objects/liveness.h"
#include "core/sched/clock.h"
#include "core/kernel/objects/liveness_runtime.h"

namespace {

// A one-shot clock runs when it is at most this many ticks ahead.
constexpr double k_early = 3;
// A permanent clock runs within this many ticks of the pass's target.
constexpr double k_window = 1;
// A target this far behind the position is given up for the position.
constexpr double k_behind = 5;

t_itmclock *first_of(t_linklist *l)
{
    return linklist_getsize(l) > 0 ? (t_itmclock *)linklist_getindex(l, 0) : nullptr;
}

// A clock as seen when the pass began: its serial tells it from a newer
// object that took its address after a callback freed it.
struct ClockRef {
    t_itmclock *clock;
    uint64_t serial;
};

std::vector<ClockRef> snapshot(t_linklist *l)
{
    std::vector<ClockRef> out;
    for (long i = 0, n = linklist_getsize(l); i < n; i++) {
        auto *c = (t_itmclock *)linklist_getindex(l, i);
        out.push_back({c, liveness_serial(c)});
    }
    return out;
}

} // namespace

double itm_getfuturems(t_itm *x, double ticks)
{
    // Divided by ticks per minute rather than multiplied by ms per tick, so
    // that whole beats come out as whole milliseconds.
    double perminute = itm_gettempo(x) * itm_getresolution();
    if (x->it_source == itm_clocksource_internal())
        return (ticks - x->it_syncticks) * 60000.0 / perminute + x->it_synctime - itm_schedtime(x);
    return (ticks - itm_getticks(x)) * 60000.0 / perminute;
}

void itm_poke(t_itm *x, double ticks)
{
    double ms = itm_getfuturems(x, ticks);
    clock_fdelay(x->it_tickclock, ms < 0 ? 0 : ms);
    x->it_regtarget = ticks;
}

void itm_pokeperm(t_itm *x, double ticks)
{
    double ms = itm_getfuturems(x, ticks);
    clock_fdelay(x->it_permclock, ms < 0 ? 0 : ms);
    x->it_permtarget = ticks;
}

void itm_pokefirst(t_itm *x)
{
    if (t_itmclock *c = first_of(x->it_regular))
        itm_poke(x, c->c_time);
}

bool itm_checkperm(t_itm *x, double ticks, t_itmclock *skip, bool after)
{
    for (long i = 0, n = linklist_getsize(x->it_permanent); i < n; i++) {
        auto *c = (t_itmclock *)linklist_getindex(x->it_permanent, i);
        if (after ? c->c_time > ticks : c->c_time >= ticks) {
            if (c != skip)
                itm_pokeperm(x, c->c_time);
            return true;
        }
    }
    return false;
}

void itm_runclock(t_itm *x, t_itmclock *c)
{
    method fn = c->c_fn;
    void *arg = c->c_arg;
    x->it_inevent = 1;
    x->it_eventpos = c->c_time;
    uint64_t serial = liveness_serial(x);
    if (fn)
        ((void (*)(void *))fn)(arg);
    // The callback may have freed the transport.
    if (!liveness_check(x, serial))
        return;
    x->it_eventpos = 0;
    x->it_inevent = 0;
}

void itm_tick(t_itm *x)
{
    if (!itm_getstate(x))
        return;
    x->it_seek = 0;
    double now = itm_getticks(x);
    uint64_t serial = liveness_serial(x);
    for (long n = 0; n < x->it_eventspertick; n++) {
        t_itmclock *c = first_of(x->it_regular);
        if (!c)
            return;
        if (c->c_time > now + k_early) {
            itm_poke(x, c->c_time);
            return;
        }
        linklist_chuckindex(x->it_regular, 0);
        c->c_itm = nullptr;
        itm_runclock(x, c);
        if (!liveness_check(x, serial) || x->it_seek)
            return;
    }
    // More clocks were due than one pass runs: the rest run in the next pass.
    itm_pokefirst(x);
}

void itm_permtick(t_itm *x)
{
    if (!itm_getstate(x))
        return;
    x->it_lastperm = nullptr;
    double now = itm_getticks(x);
    double target = x->it_permtarget;
    if (target < 0 || target > now || target < now - k_behind)
        target = now;
    if (x->it_trace)
        post("%s: permanent pass at %.2f (position %.2f)", x->it_name->s_name, target, now);
    uint64_t serial = liveness_serial(x);
    t_itmclock *next = nullptr;
    bool sought = false;
    for (const ClockRef &ref : snapshot(x->it_permanent)) {
        t_itmclock *c = ref.clock;
        // A callback may have freed or moved a clock of the copy.
        if (!liveness_check(c, ref.serial) || c->c_itm != x || !c->c_permanent || c->c_eventlist)
            continue;
        if (c->c_time < target - k_window)
            continue;
        if (c->c_time > target + k_window) {
            next = c;
            break;
        }
        if (x->it_trace)
            post("%s: runs the clock at %.2f", x->it_name->s_name, c->c_time);
        x->it_seek = 0;
        itm_runclock(x, c);
        if (!liveness_check(x, serial))
            return;
        x->it_lastperm = c;
        if (x->it_seek) {
            sought = true;
            break;
        }
    }
    if (!itm_getstate(x))
        return;
    if (next)
        itm_pokeperm(x, next->c_time);
    else if (sought)
        itm_checkperm(x, itm_getticks(x), nullptr);
}
