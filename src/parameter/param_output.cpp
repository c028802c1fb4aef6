// Ramped output and the value path of a parameter box: the automation and
// modulation ramps advanced and combined, the speed limit that postpones an
// output to the end of the limit, deferral to the main thread, and the value
// setter chain that writes the box's "valueof" from the parameter side, with
// the "valueof" setter that takes a value from outside. The host may step the
// ramps from its own threads; each write of a box's value from the
// parameter side runs inside the layer's critical region.
#include "parameter/param_object_internal.h"

#include <algorithm>
#include <atomic>

#include "core/kernel/containers/attr.h"
#include "core/kernel/containers/class_attr.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/notify.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/threads/critical.h"
#include "core/kernel/threads/systhread.h"
#include "core/sched/clock.h"
#include "core/sched/qelem.h"
#include "parameter/param_syms_internal.h"

namespace {

t_critical s_pcrit = nullptr;

// How deep this thread is in the layer's critical region: the value path
// enters it at several levels, and only the outermost takes the lock.
thread_local int t_depth = 0;

// Holds the layer's critical region for a scope. The global timer region
// is taken first: clocks run under it and then enter the layer's region,
// while a value set inside the layer's region notifies, which takes the
// global region; one order for both keeps the two threads from waiting on
// each other.
class Region {
public:
    Region()
    {
        if (t_depth++ == 0) {
            critical_enter(nullptr);
            parameter_critical_enter();
        }
    }
    ~Region()
    {
        if (--t_depth == 0) {
            parameter_critical_exit();
            critical_exit(nullptr);
        }
    }
    Region(const Region &) = delete;
    Region &operator=(const Region &) = delete;
};

// Advances one ramp to time t; true when it moved. A ramp of no duration
// holds its whole change in its rate and reaches its target in one step.
bool advance(double &value, double &rate, double &time, double &remaining, double t)
{
    if (rate == 0)
        return false;
    double elapsed = t - time;
    double step = elapsed > 0 ? std::min(elapsed, remaining) : 0;
    value += step != 0 ? rate * step : rate;
    remaining -= step;
    time = t;
    if (remaining <= 0)
        rate = 0;
    return true;
}

double clip(double v, double lo, double hi)
{
    if (!(v > lo))
        return lo;
    if (!(v < hi))
        return hi;
    return v;
}

// The automation value offset by the modulation as the mode says.
double modulated(const t_param_object *x)
{
    double v = x->p_automation_value, m = x->p_modulation_value;
    double lo = x->p_lmin, hi = x->p_lmax;
    switch (x->p_modmode) {
    case PARAM_MOD_UNIPOLAR: return v * (0.5 * m + 0.5) + lo * (0.5 - 0.5 * m);
    case PARAM_MOD_BIPOLAR: {
        double d = v <= (lo + hi) / 2 ? v - lo : hi - v;
        return clip(v + d * m, lo, hi);
    }
    case PARAM_MOD_ADDITIVE: return clip(v + (hi - lo) * 0.5 * m, lo, hi);
    case PARAM_MOD_ABSOLUTE: return clip(v + m, lo, hi);
    default: return v;
    }
}

bool stored_only(const t_param_object *x)
{
    return x->p_type == PARAM_TYPE_BLOB || x->p_type == PARAM_TYPE_FILE;
}

void notify_value(t_param_object *x)
{
    t_class *c = param_object_class();
    object_notify(x, psym_attr_modified, class_attr_get(c, psym_parameter_lval));
    object_notify(x, psym_attr_modified, class_attr_get(c, psym_parameter_mval));
}

// The box's own value setter ("setvalueof_ext", told which parameter sets
// it, else "setvalueof"), called straight: the box hears of the change as
// its "valueof" changes.
t_err set_box_value(t_param_object *x, t_object *box, long ac, t_atom *av)
{
    if (method ext = zgetfn(box, psym_setvalueof_ext))
        return ((t_err(*)(t_object *, long, t_atom *, void *))ext)(box, ac, av, x);
    if (method own = zgetfn(box, psym_setvalueof))
        return ((t_err(*)(t_object *, long, t_atom *))own)(box, ac, av);
    return ERR_NONE;
}

} // namespace

// ---- the critical region ----

void parameter_critical_new(void)
{
    if (!s_pcrit)
        critical_new(&s_pcrit);
}

void parameter_critical_free(void)
{
    if (s_pcrit)
        critical_free(s_pcrit);
    s_pcrit = nullptr;
}

void parameter_critical_enter(void)
{
    if (s_pcrit)
        critical_enter(s_pcrit);
}

void parameter_critical_exit(void)
{
    if (s_pcrit)
        critical_exit(s_pcrit);
}

long param_valueof_setting(t_object *valueof_attr)
{
    t_param_object *x = object_parameter_getparameter(valueof_attr);
    return x ? (long)x->p_valueof_setting : 0;
}

// ---- the setter chain ----

long param_object_parameter_lval_setter(t_param_object *x, double v)
{
    if (!x || stored_only(x) || !x->p_owner || !x->p_valueof_attr)
        return 0;
    if (x->p_valueof_setting > 1)
        return 0;
    double lval = param_object_parameter_do_lval_set(x, v);
    Region region;
    x->p_valueof_setting = 2;
    object_attr_setfloat(x->p_owner, psym_valueof, (float)param_object_linear2real(x, lval));
    return 0;
}

void param_object_parameter_setlval(t_param_object *x, double v)
{
    if (!x || !x->p_owner || !x->p_initialized)
        return;
    param_object_parameter_lval_setter(x, v);
    notify_value(x);
}

// ---- ramped output ----

void param_object_tick(t_param_object *x, double t, long force)
{
    if (!x)
        return;
    clock_unset(x->p_speedlim_clock);
    bool changed = advance(x->p_automation_value, x->p_automation_rate, x->p_automation_time,
                           x->p_automation_remaining, t);
    changed |= advance(x->p_modulation_value, x->p_modulation_rate, x->p_modulation_time,
                       x->p_modulation_remaining, t);
    if (!changed && !force)
        return;
    if (!x->p_direct_set) {
        // An output inside the limit is postponed, not dropped: the last
        // value of a fast ramp always arrives.
        if (x->p_speedlim > t - x->p_output_time) {
            clock_fdelay(x->p_speedlim_clock, x->p_speedlim - (t - x->p_output_time));
            return;
        }
        if (x->p_defer && !systhread_ismainthread()) {
            qelem_set(x->p_defer_qelem);
            return;
        }
    }
    x->p_output_time = t;
    double v = modulated(x);
    std::atomic_ref<t_atom_long> depth(x->p_tick_depth);
    depth.fetch_add(1);
    param_object_parameter_setlval(x, v);
    depth.fetch_sub(1);
}

void param_object_deferq(t_param_object *x)
{
    double now = 0;
    clock_getftime(&now);
    param_object_tick(x, now, 1);
}

void param_object_slclock(t_param_object *x)
{
    if (x->p_defer)
        qelem_set(x->p_defer_qelem);
    else
        param_object_deferq(x);
}

// ---- values from the box ----

long param_object_set_automation_value(t_param_object *x, double value)
{
    if (!x || !x->p_owner || !object_parameter_get_hub(x->p_owner))
        return 0;
    // Parameters the hub has indexed take the host's automation path, which
    // the hub's value exchange with the host carries.
    if (x->p_index >= 0)
        return 0;
    double v = param_object_clip_and_step(x, value);
    double now = 0;
    clock_getftime(&now);
    x->p_automation_value = v;
    x->p_automation_rate = 0;
    x->p_automation_remaining = 0;
    param_object_tick(x, now, 1);
    return 0;
}

t_err object_valueof_set(t_object *box, t_object *attr, long ac, t_atom *av)
{
    if (ac <= 0 || !av)
        return ERR_NONE;
    Region region;
    t_param_object *x = object_parameter_of(box);
    if (!x || x->p_valueof_attr != attr)
        x = object_parameter_getparameter(attr);
    if (!x || x->p_valueof_setting == 3)
        return ERR_NONE;
    long setting = (long)x->p_valueof_setting;
    if (!stored_only(x)) {
        t_atom one;
        atom_setfloat(&one, atom_getfloat(av));
        if (setting == 2) {
            x->p_direct_value = atom_getfloat(av);
            if (!x->p_direct_set) {
                x->p_valueof_setting = 3;
                set_box_value(x, box, 1, &one);
            }
            x->p_valueof_setting = 0;
            param_object_parameter_setblobval(x, ac, av);
        } else if (setting == 0) {
            x->p_valueof_setting = 1;
            param_object_set_automation_value(x, param_object_real2linear(x, atom_getfloat(av)));
            x->p_valueof_setting = 0;
            param_object_parameter_setblobval(x, ac, av);
        }
        return ERR_NONE;
    }
    if (!x->p_initialized)
        return ERR_NONE;
    if (x->p_type == PARAM_TYPE_FILE) {
        if (atom_gettype(av) != ATOMTYPE_SYMBOL)
            return ERR_NONE;
        ac = 1;
    }
    param_object_parameter_setblobval(x, ac, av);
    t_err result = ERR_NONE;
    if (!x->p_direct_set)
        result = set_box_value(x, box, ac, av);
    object_notify(x, psym_attr_modified, attr);
    return result;
}
