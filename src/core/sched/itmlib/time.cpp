// Time values: the "time" and "itm_interface" classes, parsing a value into
// ticks and ms, firing the owner's action after it on the owner's transport
// or on an ordinary clock (through a setclock object when one is named),
// quantizing, rate limiting, and following the transport's tempo and time
// signature. Objects with durations or positions own them; setclock
// objects are reached through the builtins seam.
#include "core/sched/itmlib/time.h"
#include "core/sched/itmlib/itm_internal.h"
#include "core/kernel/seams/builtins_seam.h"

#include <cmath>
#include <cstddef>
#include <mutex>
#include <vector>

#include "core/kernel/containers/attr.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/class_attr.h"
#include "core/kernel/containers/hashtab.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/notify.h"
#include "core/kernel/objects/obex.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/sched/clock.h"
#include "core/sched/scheduler.h"
#include "core/sched/itmlib/itm.h"
#include "core/sched/itmlib/itm_units.h"

namespace {

std::once_flag s_once;
t_class *s_time_class = nullptr;
t_class *s_interface_class = nullptr;

// Symbols looked up once and then compared by pointer, which works because gensym returns the same
// pointer for the same text.
struct Names {
    t_symbol *time = gensym("time");
    t_symbol *ticks = gensym("ticks");
    t_symbol *ms = gensym("ms");
    t_symbol *list = gensym("list");
    t_symbol *empty = gensym("");
    t_symbol *scheduler = gensym("#S");
    t_symbol *canschedule = gensym("canschedule");
    t_symbol *attr_modified = gensym("attr_modified");
    t_symbol *timesigchanged = gensym("timesigchanged");
    t_symbol *tempo = gensym("tempo");
    t_symbol *quantize = gensym("quantize");
    t_symbol *transport = gensym("transport");
};

const Names &names()
{
    // Built on the first call, not while static objects are initialised, so no gensym runs before
    // somebody needs a name.
    static const Names n;
    return n;
}

void interface_free(t_itm_interface *x)
{
    // The table was flagged ITEMFLAG_KEEP in interface_make, so freeing it leaves the time values
    // themselves alone.
    if (x->i_values)
        object_free(x->i_values);
    x->i_values = nullptr;
    // Gives back the reference taken in interface_make. This also runs when storing the new
    // interface in the owner fails, so both paths stay balanced.
    itm_dereference(x->i_itm);
    x->i_itm = nullptr;
}

void time_makeclasses()
{
    t_class *c = class_new("time", nullptr, (method)time_free, sizeof(t_time), nullptr, 0);
    // Gives time values an extension of their own, which time_new needs for storing the scheduler
    // under "#S".
    class_obexoffset_set(c, offsetof(t_time, t_obex));
    class_addmethod(c, (method)time_notify, "notify", ATOMTYPE_CANT, 0);
    class_register(gensym("nobox"), c);
    s_time_class = c;
    c = class_new("itm_interface", nullptr, (method)interface_free, sizeof(t_itm_interface), nullptr, 0);
    class_register(gensym("nobox"), c);
    s_interface_class = c;
}

t_itm_interface *interface_of(t_object *owner)
{
    t_object *v = nullptr;
    // The class is compared last, after the liveness test, because the entry under "time" is only
    // known to be some object. Callers can therefore cast the result without checking again.
    if (!owner || object_obex_lookup(owner, names().time, &v) != ERR_NONE || !v || !object_isalive(v) ||
        ob_class(v) != s_interface_class)
        return nullptr;
    return (t_itm_interface *)v;
}

// The owner's interface, made on first use with the named transport; the
// owner's extension is made then too when it has none yet. Null for an
// owner that cannot hold an extension.
t_itm_interface *interface_make(t_object *owner, t_symbol *transport)
{
    // An interface that exists already is returned as it is: the transport argument counts only on
    // the call that creates it.
    if (t_itm_interface *x = interface_of(owner))
        return x;
    if (!s_interface_class || !object_obex_enforce(owner))
        return nullptr;
    auto *x = (t_itm_interface *)object_alloc(s_interface_class);
    if (!x)
        return nullptr;
    x->i_values = hashtab_new(0);
    hashtab_flags(x->i_values, ITEMFLAG_KEEP);   // the owner frees its values
    x->i_itm = itm_getfromarg(owner, transport);
    itm_reference(x->i_itm);
    // The owner's extension holds the interface from here on. If the store fails, object_free goes
    // through interface_free, which drops the table and the transport reference.
    if (object_obex_store(owner, names().time, (t_object *)x) != ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    return x;
}

bool fixed(const t_time *x)
{
    return x->t_flags & TIME_FLAGS_FIXED;
}

// The action with the value's defer setting: what the clocks of a value
// that is not rate limited call.
void time_fire(t_time *x)
{
    if (x->t_action)
        x->t_action(x->t_owner, x->t_defer);
}

// Resolves the name afresh on each use instead of keeping a pointer, so a setclock that has gone
// or lost its name gives null and the callers fall back to the ordinary clock.
t_object *setclock_of(t_symbol *name)
{
    t_object *thing = name ? name->s_thing : nullptr;
    auto is_setclock = builtins_seam().is_setclock;
    if (!thing || !is_setclock || !object_isalive(thing) || !is_setclock(thing))
        return nullptr;
    return thing;
}

void ms_delay(t_time *x, double delay)
{
    // A value made without TIME_FLAGS_USECLOCK has no clocks, so scheduling it does nothing.
    if (!x->t_msclock)
        return;
    t_object *setclock = setclock_of(x->t_setclockname);
    auto fdelay = builtins_seam().setclock_fdelay;
    if (setclock && fdelay)
        fdelay(setclock, x->t_msclock, delay);
    else
        clock_fdelay(x->t_msclock, delay);
}

// The setclock is passed in and not looked up here, because time_setclock has to release the clock
// from the previous one.
void ms_unset(t_time *x, t_object *setclock)
{
    if (!x->t_msclock)
        return;
    auto unset = builtins_seam().setclock_unset;
    if (setclock && unset)
        unset(setclock, x->t_msclock);
    else
        clock_unset(x->t_msclock);
}

// The delay in ticks from position p that lands value v on the grid of q.
double quantize_delay(double v, double q, double p)
{
    // A zero grid means no quantizing, and returning here also avoids the division below.
    if (q == 0)
        return v;
    // n is the unquantized target measured in grid steps. With p 100, v 480 and q 480 the target
    // is 580, n is about 1.21 and k is 1, so a is -100 and the delay is 380, landing on tick 480.
    double n = (p + v) / q;
    double k = std::trunc(n), frac = n - k;
    // Rounds up past about half a step, and also for any remainder when the delay is shorter than
    // the grid, since rounding down could then land before p. With p 100, v 0 and q 480, k goes
    // from 0 to 1 and the delay is 380.
    if (frac > 0.49 || (frac > 0 && q > v))
        k += 1;
    double a = k * q - (p + v);
    return v + a < 0 ? v - a : v + a;
}

// Compares the value's stored bars, beats and units with the position now.
long time_comparecounter(t_time *x, t_itm *itm)
{
    long bars = 0, beats = 0;
    double units = 0;
    itm_tickstobarbeatunits(itm, itm_getticks(itm), &bars, &beats, &units, 1);
    // The units are cut to whole ticks because the stored ones are whole too; a fraction would
    // otherwise have no counterpart to compare with.
    long now[3] = {bars, beats, (long)units};
    long mine[3] = {x->t_bars, x->t_beats, x->t_units};
    // The first difference decides, from bars down to units: a stored 3 1 0 against a current 2 4
    // 240 gives 1, although its beats and units are smaller.
    for (int i = 0; i < 3; i++)
        if (mine[i] != now[i])
            return mine[i] > now[i] ? 1 : -1;
    return 0;
}

void time_mayschedule(t_time *x)
{
    // With this flag the owner is asked first, by the value's name. A zero answer returns before
    // any clock is touched, so one that is already set stays set.
    if ((x->t_flags & TIME_FLAGS_CHECKSCHEDULE) &&
        !(t_ptr_int)object_method(x->t_owner, names().canschedule, x->t_name))
        return;
    time_schedule(x, nullptr);
}

void time_updatemsattr(t_time *x)
{
    // Does nothing until time_listen has supplied an attribute name.
    if (x->t_msattr)
        object_attr_setfloat(x->t_owner, x->t_msattr, (t_atom_float)time_getms(x));
}

} // namespace

// ---- classes and life

void time_initclass(void)
{
    std::call_once(s_once, time_makeclasses);
}

bool time_isvalue(void *x)
{
    // Also false while the class has not been made, so the null class pointer is never compared.
    return x && s_time_class && ob_class(x) == s_time_class;
}

t_time *time_new(t_object *owner, t_symbol *name, t_time_action action, long flags)
{
    itm_initclass();
    if (!owner || !name || !s_time_class)
        return nullptr;
    // An empty transport name is used only if the owner has no interface yet; one made earlier
    // through time_interface_make keeps its transport.
    t_itm_interface *iface = interface_make(owner, names().empty);
    if (!iface)
        return nullptr;
    auto *x = (t_time *)object_alloc(s_time_class);
    if (!x)
        return nullptr;
    x->t_flags = flags;
    // The starting unit and the fixed flag must agree, because scheduling picks the clock by the
    // flag alone. itm_object_setparse keeps them in step afterwards.
    x->t_unit = (flags & TIME_FLAGS_TICKSONLY) ? names().ticks : names().ms;
    if (!(flags & TIME_FLAGS_TICKSONLY))
        x->t_flags |= TIME_FLAGS_FIXED;   // "ms" is a fixed unit
    x->t_name = name;
    x->t_owner = owner;
    x->t_action = action;
    x->t_setclockname = names().empty;
    hashtab_store(iface->i_values, name, (t_object *)x);
    // ITEMFLAG_KEEP, because the scheduler is merely referred to: freeing the value must not free
    // it.
    if (t_scheduler *s = scheduler_fromobject(owner))
        object_obex_storeflags(x, names().scheduler, (t_object *)s, ITEMFLAG_KEEP);
    if (flags & TIME_FLAGS_USECLOCK) {
        // Both clocks get the same function, so the action runs the same way whichever unit is in
        // force. Rate-limited values go through time_tick, which clears the pending mark; without
        // that time_schedule_limit would refuse every later request.
        method fn = (flags & TIME_FLAGS_RATELIMIT) ? (method)time_tick : (method)time_fire;
        x->t_msclock = clock_new(x, fn);
        x->t_tickclock = itmclock_new(x, (t_object *)x, fn, nullptr, (flags & TIME_FLAGS_PERMANENT) ? 1 : 0);
    }
    return x;
}

void time_free(t_time *x)
{
    if (!x)
        return;
    // The owner may be gone already, and its extension must not be read then. The clocks below are
    // freed in either case.
    t_itm_interface *iface = object_isalive(x->t_owner) ? interface_of(x->t_owner) : nullptr;
    if (iface) {
        t_object *filed = nullptr;
        // The entry is removed only if it is this very value, so another one stored later under
        // the same name stays in the table.
        if (hashtab_lookup(iface->i_values, x->t_name, &filed) == ERR_NONE && filed == (t_object *)x)
            hashtab_chuckkey(iface->i_values, x->t_name);
        if (x->t_listening && iface->i_itm)
            object_detach_byptr(x, iface->i_itm);
    }
    if (x->t_msclock)
        clock_free(x->t_msclock);
    // Runs itmclock_free, which takes the clock out of the transport's list before its memory
    // goes.
    if (x->t_tickclock)
        object_free(x->t_tickclock);
    x->t_msclock = nullptr;
    x->t_tickclock = nullptr;
}

t_time *time_getnamed(t_object *owner, t_symbol *name)
{
    t_itm_interface *iface = interface_of(owner);
    t_object *v = nullptr;
    if (!iface || hashtab_lookup(iface->i_values, name, &v) != ERR_NONE)
        return nullptr;
    return (t_time *)v;
}

t_itm *time_getitm(t_time *x)
{
    // The transport is reached through the owner's interface on each call, so all values of one
    // owner share it. Null when there is no interface.
    t_itm_interface *iface = x ? interface_of(x->t_owner) : nullptr;
    return iface ? iface->i_itm : nullptr;
}

double time_getticks(t_time *x)
{
    return x ? x->t_ticks : 0;
}

double time_getms(t_time *x)
{
    if (!x)
        return 0;
    // Tempo-relative values are converted at the current tempo on each call, so a tempo change
    // shows without parsing again. Fixed ones return the stored milliseconds.
    return fixed(x) ? x->t_ms : itm_tickstoms(time_getitm(x), x->t_ticks);
}

long time_isfixedunit(t_time *x)
{
    return x && fixed(x) ? 1 : 0;
}

// ---- values

void itm_object_setparse(t_time *x, long ac, const t_atom *av)
{
    // Only the bits that concern parsing are passed on; TIME_FLAGS_POSITIVE is handled below,
    // because it can reject a value outright.
    long flags = x->t_flags & (TIME_FLAGS_POSITION | TIME_FLAGS_TICKSONLY | TIME_FLAGS_FIXEDONLY);
    double ticks = 0, ms = 0;
    t_symbol *unit = nullptr;
    long bbu[3] = {0, 0, 0}, isbbu = 0;
    // An empty message fails here and leaves the previous value, unit and flags in place.
    if (itm_parse(time_getitm(x), ac, av, flags, &ticks, &ms, &unit, bbu, &isbbu) != 0)
        return;
    // When both results are negative the input is dropped and the old value stays. When just one
    // is negative, that one becomes 0 and the rest is accepted.
    if (x->t_flags & TIME_FLAGS_POSITIVE) {
        if (ticks < 0 && ms < 0)
            return;
        ticks = ticks < 0 ? 0 : ticks;
        ms = ms < 0 ? 0 : ms;
    }
    x->t_ticks = ticks;
    x->t_ms = ms;
    x->t_unit = unit;
    x->t_flags = itm_isunitfixed(unit) ? x->t_flags | TIME_FLAGS_FIXED : x->t_flags & ~TIME_FLAGS_FIXED;
    // Marks whether bars, beats and units were typed in, so that time_updatetimesignature
    // recomputes only those values. The three fields keep old contents while the flag is off.
    x->t_flags = isbbu ? x->t_flags | TIME_FLAGS_BBUSOURCE : x->t_flags & ~TIME_FLAGS_BBUSOURCE;
    if (isbbu) {
        x->t_bars = bbu[0];
        x->t_beats = bbu[1];
        x->t_units = bbu[2];
    }
}

long itm_object_format(t_time *x, long *ac, t_atom **av)
{
    long flags = x->t_flags & (TIME_FLAGS_POSITION | TIME_FLAGS_NOUNITS);
    return itm_format(time_getitm(x), x->t_ms, x->t_ticks, flags, x->t_unit, ac, av);
}

void time_setvalue(t_time *x, t_symbol *s, long ac, t_atom *av)
{
    if (!x)
        return;
    std::vector<t_atom> atoms;
    // A selector other than "list" is itself the first atom: a lone symbol arrives with ac 0 and
    // must still be parsed as one atom.
    if (s && s != names().list) {
        t_atom a;
        atom_setsym(&a, s);
        atoms.push_back(a);
    }
    for (long i = 0; i < ac && av; i++)
        atoms.push_back(av[i]);
    itm_object_setparse(x, (long)atoms.size(), atoms.data());
    // A permanent clock stays installed at its old time, so it has to be set again to follow the
    // new value. Other values wait for an explicit time_schedule.
    if (x->t_flags & TIME_FLAGS_PERMANENT)
        time_mayschedule(x);
    time_updatemsattr(x);
}

// ---- scheduling

void time_schedule(t_time *x, t_time *quantize)
{
    if (!x)
        return;
    // Fixed units run on the ms clock, where neither the transport nor the quantize value plays a
    // part.
    if (fixed(x)) {
        ms_delay(x, x->t_ms);
        return;
    }
    t_itm *itm = time_getitm(x);
    if (!x->t_tickclock || !itm)
        return;
    // A permanent position is set at its absolute tick; everything else is a delay from the
    // current tick. With quantize, the delay is bent to the grid and the grid's length is handed
    // over as the clock's period.
    if ((x->t_flags & TIME_FLAGS_PERMANENT) && (x->t_flags & TIME_FLAGS_POSITION))
        itmclock_set(x->t_tickclock, itm, x->t_eventlist, x->t_ticks);
    else if (quantize)
        itmclock_delay(x->t_tickclock, itm, x->t_eventlist, time_calcquantize(x, itm, quantize),
                       (long)quantize->t_ticks);
    else
        itmclock_delay(x->t_tickclock, itm, x->t_eventlist, x->t_ticks, 0);
}

void time_now(t_time *x, t_time *quantize)
{
    if (!x)
        return;
    if (fixed(x)) {
        ms_delay(x, 0);
        return;
    }
    t_itm *itm = time_getitm(x);
    if (!x->t_tickclock || !itm)
        return;
    // Same choice as in time_schedule with a delay of 0. Quantized, that means the next grid line:
    // at tick 100 on a grid of 480 the delay is 380, and exactly on a line, such as tick 960, it
    // is 0.
    if ((x->t_flags & TIME_FLAGS_PERMANENT) && (x->t_flags & TIME_FLAGS_POSITION))
        itmclock_set(x->t_tickclock, itm, x->t_eventlist, 0);
    else if (quantize)
        itmclock_delay(x->t_tickclock, itm, x->t_eventlist,
                       quantize_delay(0, quantize->t_ticks, itm_getticks(itm)), (long)quantize->t_ticks);
    else
        itmclock_delay(x->t_tickclock, itm, x->t_eventlist, 0, 0);
}

double time_calcquantize(t_time *x, t_itm *itm, t_time *quantize)
{
    if (!x)
        return 0;
    // Without a quantize value the grid is 0, so the plain delay comes back.
    return quantize_delay(x->t_ticks, quantize ? quantize->t_ticks : 0, itm_getticks(itm));
}

void time_schedule_limit(t_time *x, t_time *quantize)
{
    // One waiting run stands for all requests made in the meantime; they are dropped, not queued.
    if (!x || x->t_pending)
        return;
    if (fixed(x)) {
        double now = itm_gettime();
        // With a limit of 100 ms, a request at 1000 fires at once and allows the next at 1100. One
        // at 1040 waits 60 ms, and time_tick fires it.
        if (now >= x->t_nextallowed) {
            x->t_nextallowed = now + x->t_ms;
            time_fire(x);
        } else {
            ms_delay(x, x->t_nextallowed - now);
            x->t_pending = 1;
        }
        return;
    }
    t_itm *itm = time_getitm(x);
    if (!itm)
        return;
    double now = itm_getticks(itm);
    double step = x->t_ticks;
    if (quantize) {
        step = time_calcquantize(x, itm, quantize);
        // Remembered for time_tick, which needs the grid again to work out the next allowed tick.
        x->t_quantize = quantize;
    }
    // Tick positions can jump back, which would leave the allowed time far ahead. With a step of
    // 480, an allowed tick of 960 and a position now at 0, the wait would exceed one step, so it
    // is reset and the request fires at once.
    if (x->t_nextallowed - now > step)
        x->t_nextallowed = now;
    if (now >= x->t_nextallowed) {
        x->t_nextallowed = now + step;
        time_fire(x);
    } else if (x->t_tickclock) {
        itmclock_delay(x->t_tickclock, itm, x->t_eventlist, x->t_nextallowed - now,
                       quantize ? (long)quantize->t_ticks : 0);
        x->t_pending = 1;
    }
}

void time_tick(t_time *x)
{
    if (!x)
        return;
    // The clock may also have been set by time_schedule, with no limited run waiting; then the
    // next allowed time is left as it was.
    bool was_pending = x->t_pending;
    x->t_pending = 0;
    // The next allowed time is set before the action, which may ask again.
    if (was_pending) {
        if (fixed(x)) {
            x->t_nextallowed = itm_gettime() + x->t_ms;
        } else if (t_itm *itm = time_getitm(x)) {
            double step = x->t_quantize ? time_calcquantize(x, itm, x->t_quantize) : x->t_ticks;
            x->t_nextallowed = itm_getticks(itm) + step;
        }
    }
    time_fire(x);
}

void time_stop(t_time *x)
{
    if (!x)
        return;
    // Both clocks are unset whatever the current unit, since the unit may have changed after one
    // of them was set.
    ms_unset(x, setclock_of(x->t_setclockname));
    itmclock_unset(x->t_tickclock);
    // A rate-limited run that was waiting will not come: later requests may run.
    x->t_pending = 0;
}

void time_setclock(t_time *x, t_symbol *name)
{
    if (!x)
        return;
    // Must come before the name changes: afterwards the setclock that holds the clock could no
    // longer be found. With no previous setclock, a running clock is left to finish.
    if (t_object *previous = setclock_of(x->t_setclockname))
        ms_unset(x, previous);
    x->t_setclockname = name ? name : names().empty;
}

// ---- following the transport

void time_listen(t_time *x, t_symbol *msattr, long flags)
{
    if (!x)
        return;
    x->t_msattr = msattr;
    t_itm *itm = time_getitm(x);
    // Attaches at most once, however often this is called. The mark also tells time_free to
    // detach.
    if (!((flags & TIME_LISTEN_NOTFIXED) && fixed(x)) && !x->t_listening && itm) {
        object_attach_byptr(x, itm);
        x->t_listening = 1;
    }
    time_updatemsattr(x);
}

void time_getphase(t_time *x, double *phase, double *slope, double *ticks)
{
    if (!x)
        return;
    // A fixed value has no place in the transport's cycle: just the phase is written, and slope
    // and ticks keep what the caller put there.
    if (fixed(x)) {
        if (phase)
            *phase = 0;
        return;
    }
    t_itm *itm = time_getitm(x);
    double now = itm_getticks(itm), v = x->t_ticks;
    if (ticks)
        *ticks = now;
    // floor rather than truncation keeps the phase from 0 up to 1 for positions before zero too.
    // With a length of 480, tick 600 gives 0.25 and tick -120 gives 0.75.
    if (phase)
        *phase = v != 0 ? (now - v * std::floor(now / v)) / v : 0;
    // Phase gained per sample, so a length of 22050 samples gives 1/22050. It is 0 while the
    // transport is stopped, and also when the length truncates to 0 samples, which would otherwise
    // divide by zero.
    if (slope) {
        long samples = v != 0 && itm_getstate(itm) ? itm_tickstosamps(itm, v) : 0;
        *slope = samples != 0 ? 1.0 / (double)samples : 0;
    }
}

void time_enable_attributes(t_time *x)
{
    if (!x)
        return;
    // Scheduling in a fixed unit ignores quantize and transport, so the owner's two attributes are
    // disabled to match, and enabled again for tempo-relative units.
    long disable = fixed(x) ? 1 : 0;
    object_attr_setdisabled(x->t_owner, names().quantize, disable);
    object_attr_setdisabled(x->t_owner, names().transport, disable);
}

void time_updatetimesignature(t_time *x)
{
    if (!x || !(x->t_flags & TIME_FLAGS_BBUSOURCE))
        return;
    t_itm *itm = time_getitm(x);
    long position = x->t_flags & TIME_FLAGS_POSITION;
    // A position that has already gone by keeps its old ticks. Durations, and positions at or
    // after the current one, are recomputed from the bars, beats and units as entered.
    if (position && time_comparecounter(x, itm) < 0)
        return;
    itm_barbeatunitstoticks(itm, x->t_bars, x->t_beats, (double)x->t_units, &x->t_ticks, position);
    x->t_ms = itm_tickstoms(itm, x->t_ticks);
    if (x->t_flags & TIME_FLAGS_PERMANENT)
        time_mayschedule(x);
}

void time_notify(t_time *x, t_symbol *, t_symbol *msg, void *, void *data)
{
    if (!x)
        return;
    // data is read as an attribute only for this message, and just a tempo change matters, since
    // it alters the milliseconds of a tempo-relative value but not its ticks.
    if (msg == names().attr_modified && data && ((t_attr *)data)->name == names().tempo)
        time_updatemsattr(x);
    else if (msg == names().timesigchanged)
        time_updatetimesignature(x);
}

// ---- for the attribute kit

t_itm_interface *time_interface_make(t_object *owner, t_symbol *transport)
{
    return interface_make(owner, transport);
}

t_itm_interface *time_interface_of(t_object *owner)
{
    return interface_of(owner);
}
