// Clock sources: the internal source that answers from a transport's own
// fields, sources made by name for outside drivers (reporting a stopped
// position 0 at 127 bpm in 4/4 until their owner replaces the functions),
// the table of sources and the default one for new transports.
#include "core/sched/itmlib/itm.h"
#include "core/sched/itmlib/itm_internal.h"

#include <cstddef>
#include <mutex>

#include "core/kernel/containers/hashtab.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/register.h"
#include "core/kernel/objects/symbol.h"

namespace {

// Each clock source is an object carrying four function pointers, through which a transport can be
// given its position, run state, tempo and time signature. The class set-up builds the internal
// source first and makes it the default. Later sources are created on demand, kept in one name
// table and given placeholder functions. Creation needs the class and the table, so the public
// lookup runs the library's start-up first, while the inner lookup assumes it has been done.
t_class *s_source_class = nullptr;
t_hashtab *s_sources = nullptr;
t_clocksource *s_internal = nullptr;
t_clocksource *s_default = nullptr;

// ---- the internal source

void internal_getticks(t_clocksource *, t_itm *x, double *ticks)
{
    // While stopped, the position is the one stored at the last synchronisation. While a tick
    // clock runs, it is that clock's exact time, so a late callback still computes from its due
    // tick. Otherwise it is extrapolated: at tempo 120 and resolution 480, 500 ms after the
    // synchronisation adds 500 * 57600 / 60000 = 480 ticks.
    if (!x->it_running)
        *ticks = x->it_syncticks;
    else if (x->it_inevent)
        *ticks = x->it_eventpos;
    else
        *ticks = x->it_syncticks + (itm_schedtime(x) - x->it_synctime) * (x->it_tempo * itm_getresolution()) / 60000.0;
}

long internal_getstate(t_clocksource *, t_itm *x)
{
    return x->it_running;
}

void internal_gettempo(t_clocksource *, t_itm *x, double *tempo)
{
    *tempo = x->it_tempo;
}

void internal_gettimesig(t_clocksource *, t_itm *x, long *numerator, long *denominator)
{
    *numerator = x->it_numerator;
    *denominator = x->it_denominator;
}

// ---- a source made by name, until its owner replaces the functions

void named_getticks(t_clocksource *, t_itm *, double *ticks)
{
    *ticks = 0;
}

long named_getstate(t_clocksource *, t_itm *)
{
    return 0;
}

void named_gettempo(t_clocksource *, t_itm *, double *tempo)
{
    *tempo = 127.0;
}

void named_gettimesig(t_clocksource *, t_itm *, long *numerator, long *denominator)
{
    *numerator = 4;
    *denominator = 4;
}

t_clocksource *source_new(t_symbol *name)
{
    if (!s_source_class)
        return nullptr;
    auto *x = (t_clocksource *)object_alloc(s_source_class);
    if (!x)
        return nullptr;
    x->cs_getticks = named_getticks;
    x->cs_getstate = named_getstate;
    x->cs_name = name;
    x->cs_spare = nullptr;
    x->cs_gettempo = named_gettempo;
    x->cs_gettimesig = named_gettimesig;
    object_register_unique(gensym("nobox"), name, x);
    hashtab_store(s_sources, name, (t_object *)x);
    return x;
}

} // namespace

void itm_clocksource_initclass(void)
{
    if (s_source_class)
        return;
    t_class *c = class_new("itm_clocksource", nullptr, nullptr, sizeof(t_clocksource), nullptr, 0);
    class_obexoffset_set(c, offsetof(t_clocksource, cs_obex));
    class_register(gensym("nobox"), c);
    // Must be set before source_new is called below, which returns null without a class and stores
    // into the table.
    s_source_class = c;
    s_sources = hashtab_new(0);
    hashtab_flags(s_sources, ITEMFLAG_KEEP);   // sources live as long as the process
    s_internal = source_new(gensym("internal"));
    if (s_internal) {
        s_internal->cs_getticks = internal_getticks;
        s_internal->cs_getstate = internal_getstate;
        s_internal->cs_gettempo = internal_gettempo;
        s_internal->cs_gettimesig = internal_gettimesig;
    }
    // A named source becomes the default only through itm_clocksource_setdefault; until then new
    // sources leave this pointer alone.
    s_default = s_internal;
}

t_clocksource *itm_clocksource_internal(void)
{
    return s_internal;
}

t_clocksource *itm_clocksource_default(void)
{
    return s_default;
}

t_clocksource *itm_clocksource_getnamed(t_symbol *name, long create)
{
    // The start-up must come first because it makes the table; code that is itself part of the
    // start-up calls itm_clocksource_find directly.
    itm_initclass();
    return itm_clocksource_find(name, create);
}

t_clocksource *itm_clocksource_find(t_symbol *name, long create)
{
    // A null name yields null even with create, so setting the default with a null name keeps the
    // old default.
    if (!name || !s_sources)
        return nullptr;
    t_object *found = nullptr;
    if (hashtab_lookup(s_sources, name, &found) == ERR_NONE && found)
        return (t_clocksource *)found;
    return create ? source_new(name) : nullptr;
}

void itm_clocksource_setdefault(t_symbol *name)
{
    if (t_clocksource *src = itm_clocksource_getnamed(name, 1))
        s_default = src;
}

void itm_getclocksources(long *count, t_symbol ***names)
{
    if (!count || !names)
        return;
    *count = 0;
    *names = nullptr;
    itm_initclass();
    hashtab_getkeys(s_sources, count, names);
}
