// Tick clocks: making, setting, delaying, unsetting and freeing them, and
// their installation into a transport's one-shot list, permanent list or a
// named event list. Objects and time values call these on the transport's
// scheduler's thread.
#include "core/sched/itmlib/itm.h"
#include "core/sched/itmlib/itm_internal.h"

#include <mutex>

#include "core/kernel/containers/linklist.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"

namespace {

std::once_flag s_once;
t_class *s_itmclock_class = nullptr;

long earlier(void *item, void *at)
{
    return ((t_itmclock *)item)->c_time < ((t_itmclock *)at)->c_time;
}

t_linklist *list_of(t_itmclock *c)
{
    t_itm *x = c->c_itm;
    if (!c->c_permanent)
        return x->it_regular;
    return c->c_eventlist ? itm_eventlist_get(x, c->c_eventlist) : x->it_permanent;
}

void itmclock_makeclass()
{
    t_class *c = class_new("itmclock", nullptr, (method)itmclock_free, sizeof(t_itmclock), nullptr, 0);
    if (!c)
        return;
    class_register(gensym("nobox"), c);
    s_itmclock_class = c;
}

} // namespace

void itmclock_initclass(void)
{
    std::call_once(s_once, itmclock_makeclass);
}

void itm_insertbytime(t_linklist *l, t_itmclock *c)
{
    linklist_insert_sorted(l, c, earlier);
}

void itmclock_unsetall(t_linklist *l)
{
    for (long i = 0, n = linklist_getsize(l); i < n; i++)
        ((t_itmclock *)linklist_getindex(l, i))->c_itm = nullptr;
    linklist_clear(l);
}

t_itmclock *itmclock_new(void *arg, t_object *client, method fn, void *spare, long permanent)
{
    itmclock_initclass();
    if (!s_itmclock_class)
        return nullptr;
    auto *c = (t_itmclock *)object_alloc(s_itmclock_class);
    if (!c)
        return nullptr;
    c->c_time = 0;
    c->c_fn = fn;
    c->c_spare = spare;
    c->c_arg = arg;
    c->c_permanent = permanent;
    c->c_period = 0;
    c->c_eventlist = nullptr;
    c->c_itm = nullptr;
    c->c_client = client;
    c->c_wasrunning = 0;
    return c;
}

void itmclock_install(t_itmclock *c, t_itm *x, t_symbol *eventlist)
{
    itmclock_unset(c);
    c->c_itm = x;
    if (!c->c_permanent) {
        c->c_eventlist = nullptr;
        c->c_wasrunning = itm_getstate(x) != 0;
        itm_insertbytime(x->it_regular, c);
        itm_pokefirst(x);
        return;
    }
    c->c_eventlist = eventlist;
    itm_insertbytime(eventlist ? itm_eventlist_make(x, eventlist) : x->it_permanent, c);
    // Only the permanent list is run: that is where the next clock is
    // looked for. Inside a clock's call the position is that clock's time,
    // and what lies there has run already.
    itm_checkperm(x, itm_getticks(x), nullptr, x->it_inevent != 0);
}

void itmclock_set(t_itmclock *x, t_itm *itm, t_symbol *eventlist, double ticks)
{
    if (!x || !itm)
        return;
    x->c_time = ticks;
    itmclock_install(x, itm, eventlist);
}

void itmclock_delay(t_itmclock *x, t_itm *itm, t_symbol *eventlist, double ticks, long period)
{
    if (!x || !itm)
        return;
    x->c_period = period;
    itmclock_set(x, itm, eventlist, itm_getticks(itm) + ticks);
}

void itmclock_unset(t_itmclock *x)
{
    if (!x || !x->c_itm)
        return;
    if (t_linklist *l = list_of(x))
        linklist_chuckobject(l, x);
    x->c_itm = nullptr;
}

void itmclock_free(t_itmclock *x)
{
    itmclock_unset(x);
}
