// The attribute kit of time values: class_time_addattr declares a
// time-valued attribute (read and written through the owner's time value
// of the same name) with its "units" menu, and its companions "lookahead",
// "defer", "transport" and "eventlist", which name their time value in
// their own "timeobj" attribute. Classes call it at set-up.
#include "core/sched/itmlib/time.h"
#include "core/sched/itmlib/itm_internal.h"

#include <vector>

#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/attr.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/class_attr.h"
#include "core/kernel/containers/hashtab.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/notify.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/sched/itmlib/itm.h"

namespace {

t_symbol *sym(const char *s)
{
    return gensym(s);
}

// The time value a companion attribute names in its "timeobj".
t_time *companion_value(t_object *owner, t_attr *attr)
{
    // The companion's "timeobj" holds the name of the time-valued attribute it was declared with:
    // a "defer" added along with an attribute "interval" has "timeobj" set to "interval", and that
    // name finds the owner's time value.
    return time_getnamed(owner, object_attr_getsym(attr, sym("timeobj")));
}

// ---- the time-valued attribute

t_err value_get(t_object *owner, t_attr *attr, long *ac, t_atom **av)
{
    // The attribute's own name is the key, so the owner must have made a time value under exactly
    // this name; until then reading and writing both fail.
    t_time *x = time_getnamed(owner, attr->name);
    if (!x)
        return ERR_GENERIC;
    return itm_object_format(x, ac, av) == ERR_NONE ? ERR_NONE : ERR_GENERIC;
}

t_err value_set(t_object *owner, t_attr *attr, long ac, t_atom *av)
{
    t_time *x = time_getnamed(owner, attr->name);
    if (!x)
        return ERR_GENERIC;
    // A setter gets atoms only, hence the null selector.
    time_setvalue(x, nullptr, ac, av);
    return ERR_NONE;
}

// ---- companions

t_err lookahead_get(t_object *owner, t_attr *attr, long *ac, t_atom **av)
{
    t_time *x = companion_value(owner, attr);
    // The value is looked up first, so when there is none the caller's ac and av stay untouched.
    if (!x || itm_oneatom(ac, av) != ERR_NONE)
        return ERR_GENERIC;
    atom_setfloat(*av, -x->t_lookahead);
    return ERR_NONE;
}

t_err lookahead_set(t_object *owner, t_attr *attr, long ac, t_atom *av)
{
    t_time *x = companion_value(owner, attr);
    if (!x || ac < 1)
        return ERR_GENERIC;
    // Stored negated and negated again on reading: 5 is kept as -5 and reads back as 5.
    x->t_lookahead = -atom_getfloat(av);
    return ERR_NONE;
}

t_err defer_get(t_object *owner, t_attr *attr, long *ac, t_atom **av)
{
    t_time *x = companion_value(owner, attr);
    if (!x || itm_oneatom(ac, av) != ERR_NONE)
        return ERR_GENERIC;
    atom_setlong(*av, x->t_defer);
    return ERR_NONE;
}

t_err defer_set(t_object *owner, t_attr *attr, long ac, t_atom *av)
{
    t_time *x = companion_value(owner, attr);
    if (!x || ac < 1)
        return ERR_GENERIC;
    // Reduced to 0 or 1 because the field is a char: 256 stored directly would lose its upper bits
    // and turn into 0.
    x->t_defer = atom_getlong(av) ? 1 : 0;
    return ERR_NONE;
}

t_err eventlist_get(t_object *owner, t_attr *attr, long *ac, t_atom **av)
{
    t_time *x = companion_value(owner, attr);
    if (!x || itm_oneatom(ac, av) != ERR_NONE)
        return ERR_GENERIC;
    atom_setsym(*av, x->t_eventlist ? x->t_eventlist : sym(""));
    return ERR_NONE;
}

t_err eventlist_set(t_object *owner, t_attr *attr, long ac, t_atom *av)
{
    t_time *x = companion_value(owner, attr);
    if (!x || ac < 1)
        return ERR_GENERIC;
    t_symbol *name = atom_getsym(av);
    // A name with no characters is kept as null, which eventlist_get turns back into a symbol.
    x->t_eventlist = *name->s_name ? name : nullptr;
    return ERR_NONE;
}

// Takes no notice of "timeobj": the transport belongs to the owner's time interface, so all its
// time values share it.
t_err transport_get(t_object *owner, t_attr *, long *ac, t_atom **av)
{
    if (itm_oneatom(ac, av) != ERR_NONE)
        return ERR_GENERIC;
    t_itm_interface *iface = time_interface_of(owner);
    t_itm *itm = iface ? iface->i_itm : nullptr;
    // The global transport reads as "<default>", not under its own name.
    atom_setsym(*av, !itm ? sym("") : itm == itm_getglobal() ? sym("<default>") : itm_getname(itm));
    return ERR_NONE;
}

// Moves every time value of the owner to the named transport: each is
// unset there, follows the new one if it listened, and the owner is asked
// to "reschedule" it.
t_err transport_set(t_object *owner, t_attr *, long ac, t_atom *av)
{
    t_symbol *name = ac > 0 && av ? atom_getsym(av) : sym("");
    t_itm_interface *iface = time_interface_of(owner);
    // An owner with no interface has no time values to move, so making one with this transport is
    // enough.
    if (!iface)
        return time_interface_make(owner, name) ? ERR_NONE : ERR_GENERIC;
    t_itm *itm = itm_getfromarg(owner, name);
    t_itm *old = iface->i_itm;
    // Naming the transport already in use leaves its scheduled clocks alone; a name that yields no
    // transport changes nothing either, and both count as success.
    if (!itm || itm == old)
        return ERR_NONE;
    itm_reference(itm);
    // Switched before the loop, so that an owner asked to "reschedule" already finds the new
    // transport in its interface.
    iface->i_itm = itm;
    long count = 0;
    t_symbol **keys = nullptr;
    hashtab_getkeys(iface->i_values, &count, &keys);
    for (long i = 0; i < count; i++) {
        t_time *x = time_getnamed(owner, keys[i]);
        if (!x)
            continue;
        // Only the tick clock is unset, as it runs on the transport; the clock for fixed units is
        // left as it is.
        itmclock_unset(x->t_tickclock);
        if (x->t_listening) {
            object_detach_byptr(x, old);
            object_attach_byptr(x, itm);
        }
        object_method(owner, sym("reschedule"), x);
    }
    sysmem_freeptr(keys);
    // Released last, because the loop still detaches listeners from the old transport and this may
    // be its last reference.
    itm_dereference(old);
    return ERR_NONE;
}

void attr_label(t_class *c, const char *name, const char *label)
{
    t_atom a;
    atom_setsym(&a, sym(label));
    // Passed as one ready atom, so a label with a space, such as "Event List", stays a single
    // symbol.
    class_attr_addattr_atoms(c, name, "label", sym("symbol"), 0, 1, &a);
}

void companion(t_class *c, const char *name, const char *type, const char *label, const char *timeobj, method get,
               method set)
{
    // The offset 0 names no field of the owner: the accessors do all reading and writing.
    class_addattr(c, (t_object *)attr_offset_new(name, sym(type), 0, get, set, 0));
    attr_label(c, name, label);
    t_atom a;
    atom_setsym(&a, sym(timeobj));
    class_attr_addattr_atoms(c, name, "timeobj", sym("symbol"), 0, 1, &a);
}

} // namespace

void class_time_addattr(t_class *c, const char *name, const char *label, long flags)
{
    if (!c || !name)
        return;
    class_addattr(c, (t_object *)attr_offset_new(name, sym("atom"), 0, (method)value_get, (method)value_set, 0));
    class_attr_addattr_parse(c, name, "style", sym("symbol"), 0, "time");
    attr_label(c, name, label ? label : name);
    // With both flags given (0x6) the tick units win. The menu does not limit what the value
    // accepts; that depends on the flags given to time_new, where the same bits can differ: 0x20
    // is "defer" here but rate limiting there.
    const char *menu = (flags & TIME_ATTR_TICKSONLY)   ? "ticks bars.beats.units notevalues"
                       : (flags & TIME_ATTR_FIXEDONLY) ? "ms hh:mm:ss hz samples"
                                                       : "ms hh:mm:ss ticks bars.beats.units notevalues hz samples";
    class_attr_addattr_parse(c, name, "units", sym("symbol"), 0, menu);
    if (flags & TIME_ATTR_LOOKAHEAD) {
        companion(c, "lookahead", "float64", "Lookahead", name, (method)lookahead_get, (method)lookahead_set);
        class_attr_addattr_parse(c, "lookahead", "invisible", sym("long"), 0, "1");
    }
    if (flags & TIME_ATTR_DEFER) {
        companion(c, "defer", "long", "Defer", name, (method)defer_get, (method)defer_set);
        class_attr_addattr_parse(c, "defer", "style", sym("symbol"), 0, "onoff");
    }
    if (flags & TIME_ATTR_TRANSPORT)
        companion(c, "transport", "symbol", "Transport", name, (method)transport_get, (method)transport_set);
    if (flags & TIME_ATTR_EVENTLIST)
        companion(c, "eventlist", "symbol", "Event List", name, (method)eventlist_get, (method)eventlist_set);
}
