// The setclock class: a named logical clock that runs the clocks scheduled on
// it when its own time reaches them. The first setclock of a name is its
// master; later ones of the name are shadows that pass every change to it.
// Timing objects, time values and plug-ins schedule on it by name.
#include "internals/timing/timing.h"
#include "internals/timing/timing_internal.h"

#include <atomic>
#include <cinttypes>
#include <cmath>

#include "core/kernel/base/post.h"
#include "core/kernel/messages/inlet.h"
#include "core/kernel/messages/outlet.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/legacy.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/objects/liveness_runtime.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/obex.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "internals/builtin_internal.h"

namespace {

enum t_setclock_mode : long {
    MODE_NONE = 0,
    MODE_PASS = 1,
    MODE_ADD = 2,
    MODE_EXT = 4,
    MODE_INTERP = 5,
    MODE_MUL = 6,
    MODE_SMPTE = 7,
};

constexpr double k_interval_min = 0.001;
constexpr double k_interval_max = 50000;

struct t_setclock {
    t_object s_ob;
    t_clock *s_clock;            // the own clock; masters only
    t_clock *s_list;             // clocks scheduled here, by time, through c_next
    t_symbol *s_name;
    long s_mode;
    double s_time;               // current time, ms
    double s_realtime;           // scheduler time of the last step or beat
    double s_factor;             // rate factor of mul
    double s_interval;           // tick interval, ms
    double s_whole;              // mul: whole ms per tick
    double s_step;               // mul: remainder step; interp: step in 1/1024 ms
    double s_acc;                // mul and interp accumulator
    double s_beatlen;            // interp: length of the last beat
    double s_beatstart;          // interp: time at which it began
    t_setclock *s_target;        // the setclock running the own clock, or null
    uint64_t s_targetserial;     // its liveness serial, so a freed target is not used
    t_setclock *s_next;          // the process-wide list, newest first
    t_setclock *s_master;        // null for a master, else the master of the name
    t_symbol *s_modesym;
    t_outlet *s_out;
};

t_messlist *setclock_class = nullptr;
t_setclock *s_setclocks = nullptr;   // every setclock with a name, newest first
std::atomic<double> s_exttime{0};
std::atomic<double> s_smptetime{0};

t_symbol *sym_setclock()
{
    static t_symbol *const s = gensym("setclock");
    return s;
}

t_setclock *master_of(t_setclock *x)
{
    return x->s_master ? x->s_master : x;
}

t_setclock *target_of(t_setclock *x)
{
    if (x->s_target && liveness_check(x->s_target, x->s_targetserial))
        return x->s_target;
    return nullptr;
}

// The own clock after delay ms of its target's time (or the scheduler's).
void own_schedule(t_setclock *x, double delay)
{
    if (t_setclock *t = target_of(x))
        setclock_fdelay(&t->s_ob, x->s_clock, delay);
    else
        clock_fdelay(x->s_clock, delay);
}

long mode_of(t_symbol *s)
{
    static const struct {
        const char *name;
        long mode;
    } k_modes[] = {{"", MODE_PASS}, {"pass", MODE_PASS}, {"add", MODE_ADD}, {"ext", MODE_EXT},
                   {"interp", MODE_INTERP}, {"mul", MODE_MUL}, {"smpte", MODE_SMPTE}};
    for (const auto &m : k_modes)
        if (s == gensym(m.name))
            return m.mode;
    zun::error("setclock: no mode %s", s->s_name);
    return MODE_NONE;
}

// Whole and remainder steps of mul. The divisor is the factor in thousandths,
// which a factor below 0.001 in size would make 0: such factors are refused.
void mul_steps(t_setclock *x)
{
    double num = std::trunc(x->s_interval * 1000);
    double den = std::trunc(x->s_factor * 1000);
    x->s_whole = std::trunc(num / den);
    x->s_step = std::fmod(num, den);
    x->s_acc = 0;
}

bool factor_usable(double f)
{
    return std::isfinite(f) && std::trunc(f * 1000) != 0;
}

// Unlinks the clock from the setclock's list; false when it is not there.
bool list_remove(t_setclock *x, t_clock *c)
{
    for (t_clock **link = &x->s_list; *link; link = &(*link)->c_next) {
        if (*link == c) {
            *link = c->c_next;
            c->c_next = nullptr;
            c->c_state = CLOCK_STATE_UNSET;
            return true;
        }
    }
    return false;
}

// A clock's function may free the setclock that runs it (its box deleted,
// its patcher closed): the setclock is kept until the pass that ran the
// clock is over, and freed then.
class Hold {
public:
    explicit Hold(t_setclock *x) : m_x(x), m_held(object_retain(x) == ERR_NONE) {}
    ~Hold()
    {
        if (m_held)
            object_release(m_x);
    }
    Hold(const Hold &) = delete;
    Hold &operator=(const Hold &) = delete;

private:
    t_setclock *m_x;
    bool m_held;
};

// Runs every listed clock due by the time, each seeing its own time, then
// leaves the time at the whole millisecond it started from.
void dequeue_to(t_setclock *x, double time)
{
    double whole = std::trunc(x->s_time);
    while (x->s_list && std::trunc(x->s_list->c_logicaltime) <= time) {
        t_clock *c = x->s_list;
        x->s_time = c->c_logicaltime;
        list_remove(x, c);
        clock_execute(c);
    }
    x->s_time = whole;
}

double step_time(t_setclock *x, double t)
{
    switch (x->s_mode) {
    case MODE_PASS:
        return t;
    case MODE_EXT:
    case MODE_SMPTE: {
        double d = t - x->s_time;
        if (d < -500 || d > 500)
            for (t_clock *c = x->s_list; c; c = c->c_next)
                c->c_logicaltime = c->c_sorttime = d;
        return t;
    }
    case MODE_MUL: {
        double extra = 0;
        x->s_acc += x->s_step;
        if (x->s_acc > 1000) {
            x->s_acc -= 1000;
            extra = 1;
        }
        x->s_realtime = t;
        return x->s_time + x->s_whole + extra;
    }
    case MODE_INTERP:
        x->s_acc += x->s_step;
        return std::fmin(x->s_beatstart + x->s_beatlen - 1, x->s_acc / 1024);
    default:
        return x->s_time;
    }
}

bool mode_ticks(long mode)
{
    return mode == MODE_EXT || mode == MODE_INTERP || mode == MODE_MUL || mode == MODE_SMPTE;
}

void setclock_tick(t_setclock *x)
{
    Hold hold(x);
    double t = setclock_fgettime(&x->s_ob);
    x->s_time = step_time(x, t);
    dequeue_to(x, x->s_time);
    if (mode_ticks(x->s_mode)) {
        double next = std::trunc(x->s_interval);
        own_schedule(x, next < 1 ? 0 : next);
    }
}

// Makes the object the master of its name (at creation or on taking it over).
void setup_master(t_setclock *x)
{
    x->s_master = nullptr;
    x->s_clock = clock_new(x, (method)setclock_tick);
    x->s_name->s_thing = &x->s_ob;
    x->s_mode = mode_of(x->s_modesym);
    if (x->s_mode == MODE_MUL) {
        x->s_time = x->s_realtime = zun::clock_gettime();
        mul_steps(x);
    } else if (x->s_mode == MODE_EXT || x->s_mode == MODE_SMPTE) {
        x->s_time = x->s_realtime = 0;
    }
    if (x->s_mode == MODE_MUL || x->s_mode == MODE_EXT || x->s_mode == MODE_SMPTE)
        clock_fdelay(x->s_clock, 0);
}

// ---- Messages ----

void setclock_float(t_setclock *r, double v)
{
    t_setclock *x = master_of(r);
    switch (x->s_mode) {
    case MODE_PASS:
        x->s_time = v;
        setclock_tick(x);
        break;
    case MODE_ADD:
        x->s_time += v;
        setclock_tick(x);
        break;
    case MODE_INTERP: {
        Hold hold(x);
        x->s_time = x->s_beatstart + x->s_beatlen - 1;
        dequeue_to(x, x->s_time);
        x->s_time += 1;
        x->s_beatlen = v;
        double now = zun::clock_gettime();
        double e = now - x->s_realtime;
        x->s_acc = 1024 * x->s_time;
        x->s_step = v * x->s_interval * 1024 / (e > 0 ? e : 1);
        x->s_realtime = now;
        x->s_beatstart = x->s_time;
        own_schedule(x, 0);
        break;
    }
    case MODE_MUL:
        if (v != 0 && factor_usable(v)) {
            x->s_factor = v;
            mul_steps(x);
        }
        own_schedule(x, 0);
        break;
    default:
        break;
    }
}

void setclock_int(t_setclock *x, t_atom_long n)
{
    setclock_float(x, (double)n);
}

void setclock_set(t_setclock *r, double v)
{
    t_setclock *x = master_of(r);
    if (x->s_mode == MODE_PASS || x->s_mode == MODE_ADD)
        x->s_time = v;
    else
        x->s_time += v;
    setclock_tick(x);
}

void setclock_ft1(t_setclock *r, double v)
{
    t_setclock *x = master_of(r);
    x->s_interval = v < k_interval_min ? k_interval_min : v > k_interval_max ? k_interval_max : v;
    if (x->s_mode == MODE_MUL)
        mul_steps(x);
}

void setclock_bang(t_setclock *x)
{
    if (master_of(x)->s_mode != MODE_NONE)
        outlet_float(x->s_out, setclock_fgettime(&x->s_ob));
}

void setclock_clock(t_setclock *r, t_symbol *name)
{
    t_setclock *x = master_of(r);
    if (x->s_mode == MODE_NONE)
        return;
    t_setclock *target = nullptr;
    if (name && name != gensym("")) {
        t_object *thing = name->s_thing;
        if (!thing || !object_isalive(thing) || !setclock_is(thing)) {
            object_error(&r->s_ob, "%s not a setclock", name->s_name);
            return;
        }
        target = (t_setclock *)thing;
    }
    x->s_target = target;
    x->s_targetserial = target ? liveness_serial(target) : 0;
    if (x->s_mode == MODE_PASS || x->s_mode == MODE_ADD)
        return;
    clock_unset(x->s_clock);
    if (target)
        setclock_fdelay(&target->s_ob, x->s_clock, 0);
}

void setclock_reset(t_setclock *r, double v)
{
    t_setclock *x = master_of(r);
    if (x->s_mode != MODE_INTERP)
        return;
    x->s_time = x->s_beatstart = x->s_realtime = v;
    x->s_acc = 1024 * v;
}

void setclock_dblclick(t_setclock *r)
{
    t_setclock *x = master_of(r);
    post("setclock %s at %.4f:", x->s_name->s_name, x->s_time);
    long i = 0;
    for (t_clock *c = x->s_list; c; c = c->c_next, i++) {
        auto *owner = (t_object *)c->c_owner;
        const char *cls = owner && object_isalive(owner) ? object_classname(owner)->s_name : "none";
        post(" %ld time %.4f fun %" PRIxPTR " owner %s", i, c->c_logicaltime, (uintptr_t)c->c_fun, cls);
    }
}

void setclock_assist(t_setclock *, void *, long kind, long index, char *s)
{
    if (kind == ASSIST_KIND_INLET)
        builtin_assist(s, index == 0 ? " Time Values or Adjustments" : " Time Update Interval");
    else
        builtin_assist(s, " Current Time of Clock (bang Message)");
}

// Hands the name to the oldest shadow, which every other shadow then follows.
void hand_over(t_setclock *x)
{
    t_setclock *heir = nullptr;
    for (t_setclock *s = s_setclocks; s; s = s->s_next) {
        if (s->s_master != x)
            continue;
        if (!heir)
            heir = s;
        s->s_master = heir;
    }
    if (heir)
        setup_master(heir);
    else if (x->s_name->s_thing == &x->s_ob)
        x->s_name->s_thing = nullptr;
}

void setclock_free(t_setclock *x)
{
    for (t_clock *c = x->s_list, *next; c; c = next) {
        next = c->c_next;
        c->c_next = nullptr;
        c->c_state = CLOCK_STATE_UNSET;
    }
    x->s_list = nullptr;
    if (x->s_clock)
        clock_free(x->s_clock);
    x->s_clock = nullptr;
    bool listed = false;
    for (t_setclock **link = &s_setclocks; *link; link = &(*link)->s_next) {
        if (*link == x) {
            *link = x->s_next;
            listed = true;
            break;
        }
    }
    if (listed && !x->s_master)
        hand_over(x);
}

// The methods plug-ins reach by name.
void setclock_fdelay_method(t_setclock *x, t_clock *c, double *ms)
{
    setclock_fdelay(&x->s_ob, c, ms ? *ms : 0);
}

void setclock_delay_method(t_setclock *x, t_clock *c, long ms)
{
    setclock_delay(&x->s_ob, c, ms);
}

void setclock_unset_method(t_setclock *x, t_clock *c)
{
    setclock_unset(&x->s_ob, c);
}

bool read_arguments(long argc, t_atom *argv, t_symbol **name, t_symbol **modesym, double *factor)
{
    if (argc < 1 || argv[0].a_type != ATOMTYPE_SYMBOL)
        return false;
    *name = argv[0].a_w.w_sym;
    *modesym = argc > 1 && argv[1].a_type == ATOMTYPE_SYMBOL ? argv[1].a_w.w_sym : gensym("");
    *factor = 1;
    if (argc > 2 && argv[2].a_type == ATOMTYPE_FLOAT && factor_usable(argv[2].a_w.w_float))
        *factor = argv[2].a_w.w_float;
    return true;
}

} // namespace

// ---- The class ----

void c_setclock(void *)
{
    c_new(sym_setclock(), (method)setclock_free, sizeof(t_setclock), 0, 0);
    c_addmess((method)setclock_int, gensym("int"), ATOMTYPE_LONG, 0);
    c_addmess((method)setclock_float, gensym("float"), ATOMTYPE_FLOAT, 0);
    c_addmess((method)setclock_set, gensym("set"), ATOMTYPE_FLOAT, 0);
    c_addmess((method)setclock_ft1, gensym("ft1"), ATOMTYPE_FLOAT, 0);
    c_addmess((method)setclock_bang, gensym("bang"), 0);
    c_addmess((method)setclock_clock, gensym("clock"), ATOMTYPE_DEFSYM, 0);
    c_addmess((method)setclock_reset, gensym("reset"), ATOMTYPE_DEFFLOAT, 0);
    c_addmess((method)setclock_dblclick, gensym("dblclick"), ATOMTYPE_CANT, 0);
    c_addmess((method)setclock_fdelay_method, gensym("fdelay"), ATOMTYPE_CANT, 0);
    c_addmess((method)setclock_delay_method, gensym("delay"), ATOMTYPE_CANT, 0);
    c_addmess((method)setclock_unset_method, gensym("unset"), ATOMTYPE_CANT, 0);
    c_addmess((method)setclock_assist, gensym("assist"), ATOMTYPE_CANT, 0);
}

void *setclock_new(t_symbol *, long argc, t_atom *argv)
{
    t_symbol *name, *modesym;
    double factor;
    if (!read_arguments(argc, argv, &name, &modesym, &factor)) {
        builtin_box_error("setclock: bad arguments");
        return nullptr;
    }
    auto *x = (t_setclock *)box_obj_new(&setclock_class, (method)c_setclock);
    if (!x)
        return nullptr;
    x->s_name = name;
    x->s_modesym = modesym;
    x->s_factor = factor;
    x->s_interval = 5.0;
    floatin(x, 1);
    x->s_out = outlet_new(x, nullptr);
    t_object *bound = name->s_thing;
    if (bound && !(object_isalive(bound) && setclock_is(bound))) {
        object_error(&x->s_ob, "%s in use", name->s_name);
        return x;   // inert: mode 0, not listed
    }
    x->s_next = s_setclocks;
    s_setclocks = x;
    if (bound) {
        x->s_master = master_of((t_setclock *)bound);
        x->s_mode = mode_of(modesym);
    } else {
        setup_master(x);
    }
    return x;
}

bool setclock_is(t_object *x)
{
    return x && object_classname(x) == sym_setclock() && zgetfn(x, gensym("fdelay")) == (method)setclock_fdelay_method;
}

void setclock_setexttimes(double ext, double smpte)
{
    s_exttime = ext;
    s_smptetime = smpte;
}

// ---- The scheduling calls ----

void setclock_fdelay(t_object *setclock, t_clock *c, double ms)
{
    if (!c)
        return;
    if (!setclock) {
        clock_fdelay(c, ms);
        return;
    }
    t_setclock *x = master_of((t_setclock *)setclock);
    clock_unset(c);
    double time = x->s_time + ms;
    t_clock **link = &x->s_list;
    while (*link && (*link)->c_logicaltime <= time)
        link = &(*link)->c_next;
    c->c_next = *link;
    *link = c;
    c->c_logicaltime = c->c_sorttime = time;
    c->c_state = (t_ptr_int)&x->s_ob;
}

void setclock_delay(t_object *setclock, t_clock *c, long ms)
{
    setclock_fdelay(setclock, c, (double)ms);
}

void setclock_unset(t_object *setclock, t_clock *c)
{
    if (!c)
        return;
    if (c->c_state == CLOCK_STATE_SET || c->c_state == CLOCK_STATE_UNSET) {
        clock_unset(c);
        return;
    }
    if (setclock && c->c_state == (t_ptr_int)&master_of((t_setclock *)setclock)->s_ob)
        list_remove(master_of((t_setclock *)setclock), c);
}

double setclock_fgettime(t_object *setclock)
{
    if (!setclock)
        return zun::clock_gettime();
    t_setclock *x = master_of((t_setclock *)setclock);
    switch (x->s_mode) {
    case MODE_EXT:
        return s_exttime;
    case MODE_SMPTE:
        return s_smptetime;
    case MODE_PASS:
    case MODE_ADD:
    case MODE_MUL:
        return x->s_time;
    default:
        return zun::clock_gettime();
    }
}

void setclock_getftime(t_object *setclock, double *time)
{
    if (time)
        *time = setclock_fgettime(setclock);
}

long setclock_gettime(t_object *setclock)
{
    return (long)std::trunc(setclock_fgettime(setclock));
}
