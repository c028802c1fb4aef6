// Transports: the "itm" class, the table of transports by name with their
// namesakes on other schedulers, the master transport, position, run state,
// tempo, time signature and its origin, seeking, clock sources as seen from
// a transport, event lists, the dump and the host sync record. Made at
// start-up (itm_initclass); used by time values and plug-ins.
#include "core/sched/itmlib/itm.h"
#include "core/sched/itmlib/itm_internal.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <mutex>
#include <vector>

#include "core/kernel/base/post.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/attr.h"
#include "core/kernel/containers/class_attr.h"
#include "core/kernel/containers/hashtab.h"
#include "core/kernel/containers/linklist.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/objects/notify.h"
#include "core/kernel/objects/obex.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/register.h"
#include "core/kernel/objects/symbol.h"
#include "core/sched/clock.h"
#include "core/kernel/seams/patcher_seam.h"
#include "core/sched/scheduler.h"
#include "core/sched/itmlib/itm_units.h"
#include "core/sched/itmlib/time.h"

namespace {

// Guards itm_startup, so the classes, the transport table and the master are set up once,
// whichever thread asks first.
std::once_flag s_once;
t_class *s_itm_class = nullptr;
// Ticks per beat, shared by all transports. At 480, tick 960 lies two beats from zero.
double s_resolution = 480.0;
t_hashtab *s_transports = nullptr;   // name -> the first transport of that name
t_itm *s_master = nullptr;
t_itm_hostsync s_hostsync = {};

constexpr long k_eventspertick = 300;

// Symbols are compared by pointer throughout, so they are interned together on the first call of
// names().
struct Names {
    t_symbol *nobox = gensym("nobox");
    t_symbol *master = gensym(ITM_MASTER_NAME);
    t_symbol *deflt = gensym("<default>");
    t_symbol *scheduler = gensym("#S");
    t_symbol *sourcename = gensym("##defaultclocksourcename##");
    t_symbol *updatestate = gensym("updatestate");
    t_symbol *tempo = gensym("tempo");
    t_symbol *seek = gensym("seek");
    t_symbol *timesigchanged = gensym("timesigchanged");
    t_symbol *attr_modified = gensym("attr_modified");
    t_symbol *defaultsource = gensym("default");
};

const Names &names()
{
    static const Names n;
    return n;
}

// Null, the empty name, "<default>" and the master's own name all mean the master. itm_make and
// itm_getnamed fold them into one key, so they share a table entry.
bool is_master_name(t_symbol *name)
{
    return !name || !*name->s_name || name == names().deflt || name == names().master;
}

bool internal_source(const t_itm *x)
{
    return x->it_source == itm_clocksource_internal();
}

// The tempo fields follow the clock source's tempo.
void recompute(t_itm *x)
{
    // Asks the source rather than reading it_tempo, which is written by itm_settempo under the
    // internal source alone. At 120 and 480 ticks this gives 120 * 480 / 60000 = 0.96 ticks per
    // ms, and about 1.04 ms per tick. itm_gettempo answers a positive tempo, so the division below
    // has no zero divisor.
    double tempo = itm_gettempo(x);
    x->it_ticksperms = tempo * s_resolution / 60000.0;
    x->it_mspertick = 60000.0 / (tempo * s_resolution);
}

t_linklist *clock_list()
{
    t_linklist *l = linklist_new();
    if (l) {
        linklist_flags(l, ITEMFLAG_KEEP);   // the lists reference tick clocks, never free them
        linklist_readonly(l, 1);            // one thread: the transport's scheduler's
    }
    return l;
}

// Takes a snapshot of the list, so a caller may reorder or empty the list while it walks the
// items.
template <typename T> std::vector<T *> items_of(t_linklist *l)
{
    std::vector<T *> out;
    for (long i = 0, n = linklist_getsize(l); i < n; i++)
        out.push_back((T *)linklist_getindex(l, i));
    return out;
}

std::vector<t_itmclock *> clocks_of(t_linklist *l)
{
    return items_of<t_itmclock>(l);
}

// The transport's named event lists.
std::vector<t_linklist *> eventlists_of(t_itm *x)
{
    std::vector<t_linklist *> out;
    long count = 0;
    t_symbol **keys = nullptr;
    hashtab_getkeys(x->it_eventlists, &count, &keys);
    for (long i = 0; i < count; i++) {
        t_object *l = nullptr;
        if (hashtab_lookup(x->it_eventlists, keys[i], &l) == ERR_NONE && l)
            out.push_back((t_linklist *)l);
    }
    // The key array belongs to the caller of hashtab_getkeys; the lists themselves stay with the
    // table.
    sysmem_freeptr(keys);
    return out;
}

// ---- attributes

t_err itm_tempo_get(t_itm *x, t_attr *, long *ac, t_atom **av)
{
    if (itm_oneatom(ac, av) != ERR_NONE)
        return ERR_OUT_OF_MEM;
    atom_setfloat(*av, itm_gettempo(x));
    return ERR_NONE;
}

t_err itm_tempo_set(t_itm *x, t_attr *, long ac, t_atom *av)
{
    if (ac > 0 && av)
        itm_settempo(x, atom_getfloat(av));
    return ERR_NONE;
}

void itm_setclocksource(t_itm *x, t_symbol *name);

t_err itm_clocksource_set(t_itm *x, t_attr *, long ac, t_atom *av)
{
    itm_setclocksource(x, ac > 0 && av ? atom_getsym(av) : nullptr);
    return ERR_NONE;
}

// Computed on each read: 0 under the internal source, 1 under another one.
t_err itm_externalsync_get(t_itm *x, t_attr *, long *ac, t_atom **av)
{
    if (itm_oneatom(ac, av) != ERR_NONE)
        return ERR_OUT_OF_MEM;
    atom_setlong(*av, internal_source(x) ? 0 : 1);
    return ERR_NONE;
}

// A tempo from elsewhere than the attribute: set as the attribute would be,
// with the same notification, at full precision.
void settempo_notify(t_itm *x, double tempo)
{
    // itm_settempo returns early for an unchanged tempo, but the notification below is still sent.
    // itm_setclocksource relies on that to announce a new source.
    itm_settempo(x, tempo);
    if (t_object *attr = object_attr_get((t_object *)x, names().tempo))
        object_notify(x, names().attr_modified, attr);
}

void add_attr(t_class *c, const char *name, const char *type, long flags, method get, method set, long offset)
{
    class_addattr(c, (t_object *)attr_offset_new(name, gensym(type), flags, get, set, offset));
}

void itm_makeclass()
{
    t_class *c = class_new("itm", nullptr, (method)itm_free, sizeof(t_itm), nullptr, 0);
    class_obexoffset_set(c, offsetof(t_itm, it_obex));
    class_addmethod(c, (method)itm_notify, "notify", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)itm_dump, "dump", 0);
    add_attr(c, "sr", "long", 0, nullptr, nullptr, offsetof(t_itm, it_sr));
    add_attr(c, "tempo", "float64", 0, (method)itm_tempo_get, (method)itm_tempo_set, offsetof(t_itm, it_tempo));
    add_attr(c, "clocksource", "symbol", 0, nullptr, (method)itm_clocksource_set, offsetof(t_itm, it_sourcename));
    add_attr(c, "resetbarcount", "char", 0, nullptr, nullptr, offsetof(t_itm, it_resetbarcount));
    // The getter works out the value from the clock source, so the offset named here does not
    // supply it.
    add_attr(c, "externalsync", "char", ATTRFLAG_NOSET, (method)itm_externalsync_get, nullptr,
             offsetof(t_itm, it_inevent));
    class_register(names().nobox, c);
    s_itm_class = c;
}

// The order matters: itm_make answers null until s_itm_class is set, looks up a clock source, and
// enters the transport in s_transports. The classes and the table therefore come before the
// master.
void itm_startup()
{
    itmclock_initclass();
    time_initclass();
    itm_makeclass();
    itm_clocksource_initclass();
    s_transports = hashtab_new(0);
    // The table refers to transports without owning them; they are freed through itm_dereference.
    hashtab_flags(s_transports, ITEMFLAG_KEEP);
    s_resolution = 480.0;
    // Calls itm_make and not itm_new: itm_new would enter call_once again on the flag that is
    // still running this function.
    s_master = itm_make(names().master, nullptr, nullptr);
    if (!s_master)
        return;
    // This reference belongs to the module. It keeps a balanced itm_reference and itm_dereference
    // elsewhere from bringing the count to zero and freeing the master.
    itm_reference(s_master);
    s_hostsync.h_fill = itm_syncproc;
    s_hostsync.h_itm = s_master;
    s_hostsync.h_beatscale = 1.0f;
    s_master->it_hostsync = &s_hostsync;
    // Publishes the record under a well-known symbol. The pointer is a t_itm_hostsync and not an
    // object, so a reader must cast it back and send it no messages.
    gensym("##plugsync_host##")->s_thing = (t_object *)(void *)&s_hostsync;
}

// Joins the namesakes of x's name (the first of a name starts the list and
// is entered in the table).
void join_namesakes(t_itm *x)
{
    t_object *first = nullptr;
    if (hashtab_lookup(s_transports, x->it_name, &first) == ERR_NONE && first) {
        // Namesakes share one list object, so x must not free it while others remain in it;
        // leave_namesakes sees to that.
        x->it_namesakes = ((t_itm *)first)->it_namesakes;
    } else {
        x->it_namesakes = linklist_new();
        linklist_flags(x->it_namesakes, ITEMFLAG_KEEP);
        hashtab_store(s_transports, x->it_name, (t_object *)x);
    }
    linklist_append(x->it_namesakes, x);
}

// When x is the table's entry for its name, the next namesake takes its place, or the key goes if
// none is left. The last one out frees the shared list. A transport that never joined has a null
// list and is left alone.
void leave_namesakes(t_itm *x)
{
    t_linklist *l = x->it_namesakes;
    if (!l)
        return;
    linklist_chuckobject(l, x);
    t_object *first = nullptr;
    if (hashtab_lookup(s_transports, x->it_name, &first) == ERR_NONE && first == (t_object *)x) {
        if (linklist_getsize(l) > 0)
            hashtab_store(s_transports, x->it_name, (t_object *)linklist_getindex(l, 0));
        else
            hashtab_chuckkey(s_transports, x->it_name);
    }
    if (linklist_getsize(l) == 0)
        object_free(l);
    x->it_namesakes = nullptr;
}

// Moves the one-shot clocks for a seek from o to n, keeping them in order.
void move_regular(t_itm *x, double o, double n)
{
    // Works on a copy, because the list is cleared and refilled at the end.
    std::vector<t_itmclock *> clocks = clocks_of(x->it_regular);
    for (t_itmclock *c : clocks) {
        if (c->c_period == 0) {
            // A one-shot keeps its distance from the position: in a seek from 1000 to 0, a clock
            // due at 1200 becomes due at 200. One that was not running and was already overdue at
            // the old position is due at the new position instead.
            c->c_time = (!c->c_wasrunning && c->c_time < o) ? n : c->c_time - o + n;
        } else if (c->c_time < n - 3 || c->c_time > n) {
            // A repeating clock moves to the first multiple of its period at or after n. With a
            // period of 480 and n = 1000, trunc gives 960, which is past, so it becomes 1440; with
            // n = 960 it stays 960. Times from n - 3 up to n are left as they are.
            double p = (double)c->c_period;
            double t = p * std::trunc(n / p);
            c->c_time = t < n ? t + p : t;
        }
    }
    // The sort is stable, so clocks due at the same tick keep their order of entry.
    std::stable_sort(clocks.begin(), clocks.end(),
                     [](const t_itmclock *a, const t_itmclock *b) { return a->c_time < b->c_time; });
    // Clearing drops references without freeing the clocks, since clock_list sets ITEMFLAG_KEEP.
    linklist_clear(x->it_regular);
    for (t_itmclock *c : clocks)
        linklist_append(x->it_regular, c);
}

void post_clocks(t_linklist *l)
{
    for (t_itmclock *c : clocks_of(l)) {
        void *owner = c->c_arg;
        // A time value fires for its owner.
        if (owner && object_isalive(owner) && time_isvalue(owner))
            owner = ((t_time *)owner)->t_owner;
        // The owner may just have been replaced by the time value's own owner, so null and
        // liveness are tested again before its class name is read.
        if (!owner)
            post("<no owner> %.2f", c->c_time);
        else if (!object_isalive(owner))
            post("BAD OWNER -- this is not good");
        else
            post("%s %.2f", object_classname(owner)->s_name, c->c_time);
    }
}

void itm_setclocksource(t_itm *x, t_symbol *name)
{
    // Null, the empty name and "default" choose the default source; other names are looked up. If
    // no source results, the transport keeps the one it has.
    t_clocksource *src = (!name || !*name->s_name || name == names().defaultsource)
                             ? itm_clocksource_default()
                             : itm_clocksource_find(name, 1);
    if (!src || src == x->it_source)
        return;
    // Read while the old source is still in place. The seek below moves from this position to the
    // new source's: from 2000 to 500, a one-shot due at 2100 becomes due at 600.
    double kept = itm_getticks(x);
    // The internal source is never attached, so it must not be detached either; attachment is what
    // brings another source's notifications to itm_notify.
    if (!internal_source(x))
        object_detach_byptr(x, x->it_source);
    if (src != itm_clocksource_internal())
        object_attach_byptr(x, src);
    x->it_source = src;
    x->it_sourcename = src->cs_name;
    settempo_notify(x, itm_gettempo(x));
    itm_seek(x, kept, itm_getticks(x));
    // Needed although the tempo was just set: itm_settempo returns before its own recompute when
    // the new source's tempo equals the last one set.
    recompute(x);
}

} // namespace

// ---- start-up and life

void itm_initclass(void)
{
    std::call_once(s_once, itm_startup);
}

t_itm *itm_new(t_symbol *name, t_scheduler *s, t_symbol *sourcename)
{
    itm_initclass();
    return itm_make(name, s, sourcename);
}

// Makes a transport without starting up the module, so that itm_startup can use it. It answers
// null before the class exists or when the object cannot be allocated.
t_itm *itm_make(t_symbol *name, t_scheduler *s, t_symbol *sourcename)
{
    if (!s_itm_class)
        return nullptr;
    auto *x = (t_itm *)object_alloc(s_itm_class);
    if (!x)
        return nullptr;
    x->it_name = is_master_name(name) ? names().master : name;
    x->it_scheduler = s;
    // Stored for lookup from the object; ITEMFLAG_KEEP leaves the scheduler's lifetime to others.
    if (s)
        object_obex_storeflags(x, names().scheduler, (t_object *)s, ITEMFLAG_KEEP);
    x->it_regular = clock_list();
    x->it_permanent = clock_list();
    x->it_eventlists = hashtab_new(0);
    x->it_tickclock = clock_new_withscheduler(x, (method)itm_tick, s);
    x->it_permclock = clock_new_withscheduler(x, (method)itm_permtick, s);
    x->it_eventspertick = k_eventspertick;
    // it_lastsettempo starts at the same value, so a first itm_settempo to 120 changes nothing.
    x->it_tempo = x->it_lastsettempo = 120.0;
    x->it_numerator = x->it_denominator = 4;
    x->it_sr = 44100;
    x->it_permtarget = -1.0;
    x->it_originbar = x->it_originbeat = 1;
    t_clocksource *src = (sourcename && *sourcename->s_name && sourcename != names().defaultsource)
                             ? itm_clocksource_find(sourcename, 1)
                             : itm_clocksource_default();
    // An unknown source name falls back to the internal source instead of failing.
    x->it_source = src ? src : itm_clocksource_internal();
    x->it_sourcename = x->it_source ? x->it_source->cs_name : gensym("internal");
    // Must follow the choice of source, because the rates come from that source's tempo.
    recompute(x);
    join_namesakes(x);
    object_register_unique(names().nobox, x->it_name, x);
    if (!internal_source(x))
        object_attach_byptr(x, x->it_source);
    itm_notevalues_make();
    return x;
}

void itm_free(t_itm *x)
{
    if (!x)
        return;
    // Leaving first means that itm_getnamed can no longer hand out this transport while it is
    // taken apart.
    leave_namesakes(x);
    if (x->it_source && !internal_source(x))
        object_detach_byptr(x, x->it_source);
    // Clocks left installed forget the transport, so that they never reach it.
    itmclock_unsetall(x->it_regular);
    itmclock_unsetall(x->it_permanent);
    // The event lists are emptied while the table can still find them; the table is freed further
    // down.
    for (t_linklist *l : eventlists_of(x))
        itmclock_unsetall(l);
    clock_free(x->it_tickclock);
    clock_free(x->it_permclock);
    object_free(x->it_eventlists);
    object_free(x->it_regular);
    object_free(x->it_permanent);
    // Start-up does not run again, so itm_getglobal answers null from here on.
    if (s_master == x)
        s_master = nullptr;
}

void itm_reference(t_itm *x)
{
    if (x)
        x->it_refcount++;
}

// Frees at zero or below, so a transport that was never referenced is freed by a single call.
void itm_dereference(t_itm *x)
{
    if (x && --x->it_refcount <= 0)
        object_free(x);
}

t_itm *itm_getglobal(void)
{
    itm_initclass();   // made at start-up; on first use when asked earlier
    return s_master;
}

t_itm *itm_getnamed(t_symbol *name, t_scheduler *s, t_symbol *sourcename, long create)
{
    itm_initclass();
    if (is_master_name(name))
        name = names().master;
    t_object *found = nullptr;
    // Finds the first transport of the name. With a null scheduler that one is the answer,
    // whichever scheduler it runs on.
    hashtab_lookup(s_transports, name, &found);
    auto *x = (t_itm *)found;
    if (x && s && x->it_scheduler != s) {
        x = nullptr;
        // The first one runs elsewhere, so its namesakes are searched for one on s. Without a
        // match x stays null, and with create set a new namesake is made for s.
        for (t_itm *namesake : items_of<t_itm>(((t_itm *)found)->it_namesakes))
            if (namesake->it_scheduler == s)
                x = namesake;
    }
    // The source name counts only here; a transport that already exists keeps its own source.
    if (!x && create)
        x = itm_make(name, s, sourcename);
    return x;
}

t_itm *itm_getfromarg(t_object *o, t_symbol *name)
{
    t_scheduler *s = scheduler_fromobject(o);
    t_symbol *sourcename = nullptr;
    if (t_object *patcher = patcher_of(o)) {
        t_object *v = nullptr;
        if (object_obex_lookup(patcher, names().sourcename, &v) == ERR_NONE && v)
            sourcename = (t_symbol *)v;
    }
    t_itm *x = itm_getnamed(name, s, sourcename, 1);
    // When the name led to the master but the patcher names a clock source, the transport called
    // after that source is used instead, and made with that source if needed. A name other than
    // the master's is kept.
    if (sourcename && *sourcename->s_name && x && x->it_name == names().master)
        x = itm_getnamed(sourcename, s, sourcename, 1);
    return x;
}

// ---- position, state, tempo

t_symbol *itm_getname(t_itm *x)
{
    return x ? x->it_name : nullptr;
}

long itm_getstate(t_itm *x)
{
    if (!x || !x->it_source)
        return 0;
    return x->it_source->cs_getstate(x->it_source, x);
}

double itm_getticks(t_itm *x)
{
    if (!x)
        return 0;
    // During an event the position stands still at it_eventpos, so everything the event calls
    // reads the same tick. A seek made meanwhile moves it, see itm_seek.
    if (x->it_inevent)
        return x->it_eventpos;
    double t = 0;
    if (x->it_source)
        x->it_source->cs_getticks(x->it_source, x, &t);
    return t;
}

double itm_gettempo(t_itm *x)
{
    double t = 0;
    if (x && x->it_source)
        x->it_source->cs_gettempo(x->it_source, x, &t);
    // A missing source, or one that answers zero or less, counts as 120, so callers can divide by
    // the result.
    return t > 0 ? t : 120.0;
}

void itm_gettimesignature(t_itm *x, long *numerator, long *denominator)
{
    // 4/4 stands when there is no source. Either output pointer may be null.
    long n = 4, d = 4;
    if (x && x->it_source)
        x->it_source->cs_gettimesig(x->it_source, x, &n, &d);
    if (numerator)
        *numerator = n;
    if (denominator)
        *denominator = d;
}

double itm_gettime(void)
{
    double t = 0;
    clock_getftime(&t);
    return t;
}

double itm_schedtime(t_itm *x)
{
    double t = 0;
    scheduler_gettime(x ? x->it_scheduler : nullptr, &t);
    return t;
}

void itm_sync(t_itm *x)
{
    if (!x)
        return;
    // The two fields form an anchor, a position and the scheduler time at which it held, and must
    // be set together.
    x->it_syncticks = itm_getticks(x);
    x->it_synctime = itm_schedtime(x);
}

void itm_pause(t_itm *x)
{
    if (!x || !internal_source(x))
        return;
    // Stores the position reached while it_running is still set; clearing the flag first would
    // change the state under which it is read.
    itm_sync(x);
    x->it_running = 0;
    clock_unset(x->it_tickclock);
}

void itm_resume(t_itm *x)
{
    if (!x || !internal_source(x))
        return;
    // Sets the anchor to the present, so scheduler time spent paused lies before it.
    itm_sync(x);
    x->it_running = 1;
    double now = itm_getticks(x);
    // A seek to the same place leaves the distances of one-shots alone, but brings repeating
    // clocks in line and, if the state is running, starts the handling of due clocks again.
    itm_seek(x, now, now);
}

void itm_updatestate(t_itm *x, long state)
{
    itm_sync(x);
    if (!state) {
        x->it_running = 0;
        clock_unset(x->it_tickclock);
        return;
    }
    // The source's tempo may have changed while the transport was stopped, so the rates are
    // refreshed before running.
    recompute(x);
    x->it_running = 1;
    double now = itm_getticks(x);
    itm_seek(x, now, now);
}

long itm_seek(t_itm *x, double oldticks, double newticks)
{
    if (!x)
        return 0;
    // The anchor moves first, so that what follows works from the new position.
    x->it_synctime = itm_schedtime(x);
    x->it_syncticks = newticks;
    if (x->it_inevent)
        x->it_eventpos = newticks;
    // Left by itm_changetimesignature. The origin is settled at the position sought before the
    // clocks move; time values are recomputed here for a backward seek.
    if (x->it_tspending) {
        itm_settimesigorigin(x, oldticks, newticks);
        if (oldticks > newticks)
            itm_updatepermtimesignature(x);
        x->it_tspending = 0;
    }
    move_regular(x, oldticks, newticks);
    long state = itm_getstate(x);
    if (state) {
        itm_pokefirst(x);
        itm_checkperm(x, newticks, nullptr);
        x->it_seek = 1;
    }
    return state;
}

void itm_settempo(t_itm *x, double tempo)
{
    if (!x)
        return;
    if (tempo <= 0) {
        zun::error("cannot set master clock tempo negative or zero");
        return;
    }
    // Compared with the last tempo set, not with the source's. The first call after a change by
    // another route is therefore not taken as a repeat.
    if (tempo == x->it_lastsettempo)
        return;
    // The position so far counts at the old rate; from now on at the new one.
    double now = itm_getticks(x);
    // With 480 ticks per beat, a change from 120 to 60 at tick 960 keeps 960 as the anchor; 1000
    // ms later the position is 960 + 480 = 1440, as the old rate no longer counts.
    x->it_synctime = itm_schedtime(x);
    x->it_syncticks = now;
    // Another source keeps its own tempo. recompute then reads that one, and the value passed in
    // is merely remembered.
    if (internal_source(x))
        x->it_tempo = tempo;
    recompute(x);
    if (itm_getstate(x)) {
        itm_pokefirst(x);
        itm_checkperm(x, now, nullptr);
    }
    x->it_lastsettempo = tempo;
}

// ---- time signatures

void itm_settimesignature(t_itm *x, long numerator, long denominator)
{
    itm_changetimesignature(x, numerator, denominator, nullptr);
}

void itm_changetimesignature(t_itm *x, long numerator, long denominator, const t_itm_timesig *origin)
{
    if (!x)
        return;
    // Both parts are raised to at least 1, as they serve as divisors and counts.
    if (denominator < 1)
        denominator = 1;
    if (numerator < 1)
        numerator = 1;
    if (!origin) {
        // Runs before the new signature is stored, so the bars so far are counted in the old one.
        // An old position of 0 picks the forward branch of itm_settimesigorigin.
        itm_settimesigorigin(x, 0, itm_getticks(x));
    } else {
        x->it_originticks = origin->ts_originticks;
        x->it_originbar = origin->ts_originbar;
        x->it_originbeat = 1;
        x->it_originunits = 0;
    }
    bool changed = numerator != x->it_numerator || denominator != x->it_denominator;
    x->it_numerator = numerator;
    x->it_denominator = denominator;
    // The origin has moved even if the signature is the same; listeners and time values hear of
    // real changes alone.
    if (!changed)
        return;
    object_notify(x, names().timesigchanged, nullptr);
    itm_updatepermtimesignature(x);
    itm_checkperm(x, itm_getticks(x), x->it_lastperm);
    // The next itm_seek sets the origin afresh at its target.
    x->it_tspending = 1;
}

void itm_settimesigorigin(t_itm *x, double oldticks, double newticks)
{
    // Under another source the origin comes with that source's message, through
    // itm_changetimesignature, and is not derived here.
    if (!x || !internal_source(x) || newticks < 0)
        return;
    long bars = 0, beats = 0;
    double units = 0;
    if (oldticks > newticks) {
        // Backward seek: the conversion is asked with 0 as last argument and one is added
        // afterwards, so bar 2, beat 1 becomes bar 3, beat 2. With it_resetbarcount set, the beat
        // is 1 and the units 0.
        itm_tickstobarbeatunits(x, newticks, &bars, &beats, &units, 0);
        bars += 1;
        if (x->it_resetbarcount) {
            beats = 1;
            units = 0;
        } else {
            beats += 1;
        }
    } else {
        itm_tickstobarbeatunits(x, newticks, &bars, &beats, &units, 1);
        if (x->it_resetbarcount) {
            // With it_resetbarcount set, the new origin is the start of a bar. Past beat 1, or
            // more than 240 units into it, the next bar is taken: bar 5, beat 3 becomes bar 6,
            // beat 1, while bar 5, beat 1, 100 units stays bar 5.
            if (beats > 1 || units > 240)
                bars++;
            beats = 1;
            units = 0;
        }
    }
    x->it_originbar = bars;
    x->it_originbeat = beats;
    x->it_originunits = units;
    x->it_originticks = newticks;
}

void itm_updatepermtimesignature(t_itm *x)
{
    // Clocks of the permanent list and of all event lists are gathered, then reduced to those
    // whose client is a living time value.
    std::vector<t_itmclock *> clocks = clocks_of(x->it_permanent);
    for (t_linklist *l : eventlists_of(x))
        for (t_itmclock *c : clocks_of(l))
            clocks.push_back(c);
    std::vector<t_time *> values;
    for (t_itmclock *c : clocks)
        if (c->c_client && object_isalive(c->c_client) && time_isvalue(c->c_client))
            values.push_back((t_time *)c->c_client);
    // Recomputing may reschedule, which reorders the lists: walk a copy.
    for (t_time *v : values)
        if (object_isalive(v))
            time_updatetimesignature(v);
}

// ---- resolution

void itm_setresolution(double res)
{
    // Zero and negative values are ignored. Transports keep their present rates until their next
    // recompute.
    if (res > 0)
        s_resolution = res;
}

double itm_getresolution(void)
{
    return s_resolution;
}

t_err itm_oneatom(long *ac, t_atom **av)
{
    char alloc = 0;
    if (atom_alloc(ac, av, &alloc) != ERR_NONE)
        return ERR_OUT_OF_MEM;
    *ac = 1;
    return ERR_NONE;
}

// ---- event lists

void itm_eventlistseek(t_itm *x)
{
    if (x)
        x->it_eventlistseek = 1;
}

void itm_switcheventlist(t_itm *x, t_symbol *name)
{
    if (!x)
        return;
    t_object *l = nullptr;
    // An unknown or null name leaves no current list. Choosing a list also asks for a seek within
    // it.
    if (name && hashtab_lookup(x->it_eventlists, name, &l) == ERR_NONE && l) {
        x->it_curevents = (t_linklist *)l;
        x->it_eventlistseek = 1;
    } else {
        x->it_curevents = nullptr;
    }
}

void itm_deleteeventlist(t_itm *x, t_symbol *name)
{
    t_object *l = nullptr;
    if (!x || !name || hashtab_lookup(x->it_eventlists, name, &l) != ERR_NONE || !l)
        return;
    // The current list is let go before it is deleted, so it_curevents never points to a deleted
    // list.
    if (x->it_curevents == (t_linklist *)l)
        itm_switcheventlist(x, nullptr);
    itmclock_unsetall((t_linklist *)l);
    hashtab_delete(x->it_eventlists, name);
}

void itm_geteventlistnames(t_itm *x, long *count, t_symbol ***names_out)
{
    if (!count || !names_out)
        return;
    *count = 0;
    *names_out = nullptr;
    if (x)
        hashtab_getkeys(x->it_eventlists, count, names_out);
}

// Answers the existing list when there is one, so repeated calls with a name share it;
// itm_eventlist_get looks up without making.
t_linklist *itm_eventlist_make(t_itm *x, t_symbol *name)
{
    t_object *l = nullptr;
    if (hashtab_lookup(x->it_eventlists, name, &l) == ERR_NONE && l)
        return (t_linklist *)l;
    t_linklist *made = clock_list();
    hashtab_store(x->it_eventlists, name, (t_object *)made);
    return made;
}

t_linklist *itm_eventlist_get(t_itm *x, t_symbol *name)
{
    t_object *l = nullptr;
    return hashtab_lookup(x->it_eventlists, name, &l) == ERR_NONE ? (t_linklist *)l : nullptr;
}

// ---- notifications, dump, host sync

void itm_notify(t_itm *x, t_symbol *, t_symbol *msg, void *, void *data)
{
    if (!x)
        return;
    // When a scheduler is current, a transport on a different one ignores the message. With none
    // current, the message is accepted.
    t_scheduler *current = scheduler_get();
    if (current && current != x->it_scheduler)
        return;
    const Names &k = names();
    if (msg == k.updatestate) {
        // The state travels in the pointer itself, so null is a valid value here and means stop;
        // the other messages need data to point to something.
        itm_updatestate(x, (long)(t_ptr_int)data);
    } else if (msg == k.tempo && data) {
        settempo_notify(x, *(const double *)data);
    } else if (msg == k.seek && data) {
        // Two doubles: the old position, then the new one.
        const double *d = (const double *)data;
        itm_seek(x, d[0], d[1]);
    } else if (msg == k.timesigchanged && data) {
        const auto *ts = (const t_itm_timesig *)data;
        itm_changetimesignature(x, ts->ts_numerator, ts->ts_denominator, ts);
    }
}

void itm_dump(t_itm *x)
{
    if (!x)
        return;
    const char *name = x->it_name->s_name;
    post("%s regular list:", name);
    post_clocks(x->it_regular);
    post("%s permanent list:", name);
    post_clocks(x->it_permanent);
    post("%s current eventlist:", name);
    if (x->it_curevents)
        post_clocks(x->it_curevents);
}

void itm_syncproc(t_itm_hostsync *r)
{
    if (!r || !r->h_itm)
        return;
    t_itm *x = r->h_itm;
    r->h_cleared[0] = r->h_cleared[1] = 0;
    r->h_ppqpos = 0;
    r->h_state = (int32_t)itm_getstate(x);
    long num = 4, den = 4;
    itm_gettimesignature(x, &num, &den);
    r->h_numerator = (int32_t)num;
    r->h_denominator = (int32_t)den;
    // Length of a beat in quarter notes: 4/4 gives 1.0 and 6/8 gives 0.5.
    r->h_beatscale = den > 0 ? 4.0f / (float)den : 4.0f;
    double now = itm_getticks(x);
    long bars = 0, beats = 0;
    double units = 0;
    itm_tickstobarbeatunits(x, now, &bars, &beats, &units, 1);
    r->h_beat = (int32_t)beats;
    r->h_bar = (int32_t)bars;
    // Units become a fraction of the resolution: 240 of 480 is 0.5.
    r->h_units = units / s_resolution;
    r->h_flags = 0x1E;
    r->h_ppqpos = now / s_resolution;
    r->h_samplesperbeat = 2646000.0 / itm_gettempo(x);
}
