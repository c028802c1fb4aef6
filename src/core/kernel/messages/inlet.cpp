// Inlets: the entry points of an object beyond the object itself. Each is a
// small object of the kernel class "inlet" that turns a message arriving at
// it into a call of a method of its receiver, and keeps the list of cords
// that lead to it. Outlets, proxies and every object with inlets use these.
#include "core/kernel/messages/inlet.h"
#include "core/kernel/messages/atom.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "core/kernel/objects/class.h"
#include "core/kernel/objects/legacy.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/obex.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/messages/outlet.h"
#include "core/kernel/base/post.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/messages/atom_runtime.h"

namespace {

t_messlist *s_inlet_messlist = nullptr;   // the class variable of "inlet"

typedef void *(*fn_noarg)(void *);
typedef void *(*fn_long)(void *, t_atom_long);
typedef void *(*fn_double)(void *, double);
typedef void *(*fn_longlong)(void *, t_atom_long, t_atom_long);
typedef void *(*fn_gimme)(void *, t_symbol *, long, t_atom *);

const char *type_name(const t_inlet *x)
{
    return x->i_type ? x->i_type->s_name : "";
}

// ---- what an inlet does with each message ----

void inlet_bang(t_inlet *x)
{
    if (!x->i_who)
        return;
    if (!x->i_type)
        ((fn_noarg)getfn(x->i_who, ps_bang))(x->i_who);
    else if (x->i_type == ps_bang)
        ((fn_noarg)x->i_fn)(x->i_who);
    else
        object_error(x->i_owner, "inlet: bang: wrong message %s", type_name(x));
}

void inlet_int(t_inlet *x, t_atom_long n)
{
    if (!x->i_who)
        return;
    if (!x->i_type)
        ((fn_long)getfn(x->i_who, ps_int))(x->i_who, n);
    else if (x->i_type == ps_int)
        ((fn_long)x->i_fn)(x->i_who, n);
    else if (x->i_type == ps_float)
        ((fn_double)x->i_fn)(x->i_who, (double)n);
    else
        object_error(x->i_owner, "inlet: int: wrong message or type %s", type_name(x));
}

void inlet_float(t_inlet *x, double f)
{
    if (!x->i_who)
        return;
    if (!x->i_type)
        ((fn_double)getfn(x->i_who, ps_float))(x->i_who, f);
    else if (x->i_type == ps_float)
        ((fn_double)x->i_fn)(x->i_who, f);
    else if (x->i_type == ps_int)
        ((fn_long)x->i_fn)(x->i_who, float_to_long(f));
    else
        object_error(x->i_owner, "inlet: float: wrong message or type %s", type_name(x));
}

void inlet_fixfix(t_inlet *x, t_atom_long a, t_atom_long b)
{
    static t_symbol *fixfix = gensym("fixfix");
    if (!x->i_who)
        return;
    if (!x->i_type)
        ((fn_longlong)getfn(x->i_who, fixfix))(x->i_who, a, b);
    else if (x->i_type == fixfix)
        ((fn_longlong)x->i_fn)(x->i_who, a, b);
    else
        object_error(x->i_owner, "inlet: fixfix: wrong message or type %s", type_name(x));
}

void inlet_list(t_inlet *x, t_symbol *, long ac, t_atom *av)
{
    if (!x->i_who)
        return;
    if (!x->i_type)
        typedmess(x->i_who, ps_list, ac, av);
    else if (x->i_type == ps_list)
        ((fn_gimme)x->i_fn)(x->i_who, ps_list, ac, av);
    else
        object_error(x->i_owner, "inlet: list: wrong message or type");
}

void inlet_anything(t_inlet *x, t_symbol *s, long ac, t_atom *av)
{
    if (!x->i_who)
        return;
    if (!x->i_type)
        typedmess(x->i_who, s, ac, av);
    else if (x->i_type == s)
        ((fn_gimme)x->i_fn)(x->i_who, s, ac, av);
    else
        object_error(x->i_owner, "inlet: wrong message or type");
}

void inlet_classsetup(void *)
{
    c_new(gensym("inlet"), as_method(inlet_free), sizeof(t_inlet), 1, 0);
    addbang(as_method(inlet_bang));
    addint(as_method(inlet_int));
    addfloat(as_method(inlet_float));
    addmess(as_method(inlet_fixfix), "fixfix", ATOMTYPE_LONG, ATOMTYPE_LONG, 0);
    addlist(as_method(inlet_list));
    addanything(as_method(inlet_anything));
    addmess(as_method(inlet_checkin), "checkin", ATOMTYPE_SYMBOL, 0);
}

// ---- the owner's list ----

bool is_holder(const t_inlet *x)
{
    static t_symbol *holder = gensym("obex_container");
    return x && object_classname((void *)x) == holder;
}

bool has_inlet_list(const void *owner)
{
    return owner && !ob_class(owner)->c_tiny;
}

// The receiver's method for a typed inlet, or the null method.
method inlet_method(void *receiver, t_symbol *methodname)
{
    return (receiver && methodname) ? getfn((t_object *)receiver, methodname) : as_method(nullfn);
}

t_inlet *inlet_make(void *owner, void *receiver, t_symbol *type, t_symbol *methodname)
{
    if (owner && !has_inlet_list(owner)) {
        bug("inlet: %s has no inlet list", object_classname(owner)->s_name);
        return nullptr;
    }
    auto *x = (t_inlet *)obj_new(&s_inlet_messlist, as_method(inlet_classsetup));
    if (!x)
        return nullptr;
    x->i_who = (t_object *)receiver;
    x->i_owner = (t_object *)owner;
    x->i_type = type;
    x->i_fn = inlet_method(receiver, methodname);
    return x;
}

// The owner's extension holder becomes the inlet in its place, keeping the
// extension it carries. A holder is an inlet record that only its owner
// knows of (no cord can lead to it), so the record is taken over as a fresh
// inlet would be filled, rather than freed beside a new one: objects that
// store their extension before they make their inlets pay for one record.
t_inlet *holder_become_inlet(t_inlet *holder, void *receiver, t_symbol *type, t_symbol *methodname)
{
    holder->i_messlist = s_inlet_messlist + 1;
    holder->i_who = (t_object *)receiver;
    holder->i_type = type;
    holder->i_fn = inlet_method(receiver, methodname);
    holder->i_dll = nullptr;
    holder->i_xpos = 0;
    return holder;
}

// The owner's extension holder, first in its inlet list, when a new inlet
// can take it over; else null.
t_inlet *holder_to_take(void *owner)
{
    if (!owner || !has_inlet_list(owner) || !is_holder(((t_object *)owner)->o_inlet) || !inlet_getclass())
        return nullptr;
    return ((t_object *)owner)->o_inlet;
}

// Takes the holder out of the owner's list, keeping its extension for the
// caller; the holder itself is freed.
void *holder_release(t_object *owner)
{
    t_inlet *first = owner->o_inlet;
    void *ext = first->i_obex;
    first->i_obex = nullptr;
    freeobject((t_object *)first);
    if (owner->o_inlet == first)   // the holder did not unlink itself
        owner->o_inlet = first->i_next;
    return ext;
}

// Drops every cord that still leads to the inlet, so that no outlet keeps
// delivering to it once it is gone.
void incoming_disconnect(t_inlet *x)
{
    while (t_dll *node = x->i_dll) {
        auto *o = (t_outlet *)node->d_fn;
        if (o && object_isalive(o))
            outlet_rm(o, (t_object *)x);
        if (x->i_dll == node) {
            x->i_dll = node->d_next;
            object_free(node);
        }
    }
}

// An owner whose extension rode on this inlet keeps it: the next inlet
// takes it over, or a holder when no inlet is left.
void extension_handover(t_inlet *x, void *ext)
{
    t_object *owner = x->i_owner;
    if (!owner || !object_isalive(owner)) {
        obex_free((t_obex *)ext);
        return;
    }
    if (owner->o_inlet)
        owner->o_inlet->i_obex = ext;
    else if (object_obex_set(owner, (t_obex *)ext) != ERR_NONE)
        obex_free((t_obex *)ext);
}

bool unlink_from_owner(t_inlet *x)
{
    for (t_inlet **link = &x->i_owner->o_inlet; *link; link = &(*link)->i_next) {
        if (*link == x) {
            *link = x->i_next;
            return true;
        }
    }
    return false;
}

} // namespace

// ---- making and freeing ----

t_inlet *c_inlet_new(void *owner, void *receiver, t_symbol *type, t_symbol *methodname)
{
    if (t_inlet *holder = holder_to_take(owner))
        return holder_become_inlet(holder, receiver, type, methodname);
    t_inlet *x = inlet_make(owner, receiver, type, methodname);
    if (!x || !owner)
        return x;
    auto *o = (t_object *)owner;
    t_inlet *first = o->o_inlet;
    if (first && is_holder(first)) {
        x->i_obex = holder_release(o);
    } else if (first && first->i_obex) {
        x->i_obex = first->i_obex;
        first->i_obex = nullptr;
    }
    x->i_next = o->o_inlet;
    o->o_inlet = x;
    return x;
}

t_inlet *inlet_append(void *owner, void *receiver, t_symbol *type, t_symbol *methodname)
{
    // A holder alone is the whole list: the inlet takes its place.
    if (t_inlet *holder = holder_to_take(owner); holder && !holder->i_next)
        return holder_become_inlet(holder, receiver, type, methodname);
    t_inlet *x = inlet_make(owner, receiver, type, methodname);
    if (!x || !owner)
        return x;
    auto *o = (t_object *)owner;
    void *ext = nullptr;
    if (o->o_inlet && is_holder(o->o_inlet)) {
        if (o->o_inlet->i_next)
            zun::error("%s: inlet obex_container should be only inlet, but is not",
                       object_classname(o)->s_name);
        ext = holder_release(o);
    }
    t_inlet **link = &o->o_inlet;
    while (*link)
        link = &(*link)->i_next;
    *link = x;
    // The extension belongs in whatever inlet now comes first; inlets that
    // followed the holder stay in place, as cords may lead to them.
    if (ext)
        o->o_inlet->i_obex = ext;
    return x;
}

void inlet_free(t_inlet *x)
{
    if (!x)
        return;
    incoming_disconnect(x);
    void *ext = x->i_obex;
    x->i_obex = nullptr;
    if (!x->i_owner) {
        if (ext)
            obex_free((t_obex *)ext);
        return;
    }
    if (!unlink_from_owner(x))
        bug("inlet: %s: didn't find it", object_classname(x->i_owner)->s_name);
    if (ext)
        extension_handover(x, ext);
}

t_inlet *inlet_new(void *owner, const char *s)
{
    t_symbol *name = s ? gensym(s) : nullptr;
    return c_inlet_new(owner, owner, name, name);
}

t_inlet *inlet4(void *owner, void *receiver, const char *s, const char *s1)
{
    t_symbol *type = s ? gensym(s) : nullptr;
    t_symbol *name = s1 ? gensym(s1) : type;
    return c_inlet_new(owner, receiver, type, name);
}

// The "in1".."in9" (kind 0) or "ft1".."ft9" (kind 1) inlet of an int or
// float type.
static t_inlet *numbered_inlet(void *owner, short n, int kind, t_symbol *type)
{
    if (n < 1 || n > 9) {
        exterror("inlet %ld out of range", (long)n);
        return nullptr;
    }
    // Interned once each: objects make these inlets by the thousand.
    static t_symbol *const names[2][9] = {
        {gensym("in1"), gensym("in2"), gensym("in3"), gensym("in4"), gensym("in5"), gensym("in6"), gensym("in7"),
         gensym("in8"), gensym("in9")},
        {gensym("ft1"), gensym("ft2"), gensym("ft3"), gensym("ft4"), gensym("ft5"), gensym("ft6"), gensym("ft7"),
         gensym("ft8"), gensym("ft9")}};
    return c_inlet_new(owner, owner, type, names[kind][n - 1]);
}

t_inlet *intin(void *owner, short n)
{
    return numbered_inlet(owner, n, 0, ps_int);
}

t_inlet *floatin(void *owner, short n)
{
    return numbered_inlet(owner, n, 1, ps_float);
}

// ---- counting and numbering ----

long inlet_count(t_object *x)
{
    if (!x)
        return 0;
    long self = ob_class(x)->c_noinlet ? 0 : 1;
    if (!has_inlet_list(x))
        return self;
    if (is_holder(x->o_inlet))
        return 0;
    long n = self;
    for (t_inlet *i = x->o_inlet; i; i = i->i_next)
        n++;
    return n;
}

void *inlet_nth(t_object *x, long n)
{
    if (!x || n < 0)
        return nullptr;
    if (has_inlet_list(x) && is_holder(x->o_inlet))
        return nullptr;
    if (n == 0)
        return x;
    if (!has_inlet_list(x))
        return nullptr;
    t_inlet *i = x->o_inlet;
    while (i && --n > 0)
        i = i->i_next;
    return i;
}

long inlet_ordinal(void *x)
{
    if (!x || !object_isalive(x) || ob_class(x) != inlet_getclass())
        return 0;
    auto *in = (t_inlet *)x;
    if (!in->i_owner)
        return 0;
    long n = 0;
    for (t_inlet *i = in->i_owner->o_inlet; i && i != in; i = i->i_next)
        n++;
    return n;
}

void inlet_to(t_inlet *x, void *receiver)
{
    if (x)
        x->i_who = (t_object *)receiver;
}

void inlet_chain(t_inlet *x)
{
    if (!x)
        return;
    if (!x->i_who || !object_isalive(x->i_who) || ob_class(x->i_who) != outlet_getclass()) {
        bug("inlet_chain: receiver is not an outlet");
        return;
    }
    ((t_outlet *)x->i_who)->o_chain = x;
}

t_class *inlet_getclass(void)
{
    if (!s_inlet_messlist) {
        // Making one inlet installs the class.
        if (t_inlet *x = inlet_make(nullptr, nullptr, nullptr, nullptr))
            freeobject((t_object *)x);
    }
    return s_inlet_messlist ? (t_class *)s_inlet_messlist[0].m_sym : nullptr;
}

// ---- connections ----

long inlet_checkin(t_inlet *x, t_symbol *type)
{
    if (!x || !x->i_type || x->i_type == type)
        return 0;
    bool number_inlet = x->i_type == ps_int || x->i_type == ps_float;
    if ((type == ps_int && x->i_type == ps_float) || (type == ps_float && x->i_type == ps_int))
        return 0;
    if (type == ps_list && number_inlet)
        return 0;
    return 1;
}

void inlet_notify(t_inlet *x, t_outlet *o, t_dll *node)
{
    if (!x)
        return;
    if (!node) {
        for (t_dll *in = x->i_dll; in; in = in->d_next) {
            if (in->d_fn == (method)o) {
                if (x->i_dll == in)
                    x->i_dll = in->d_next;
                object_free(in);
                return;
            }
        }
        bug("disconnect: not in inlet");
        inlet_print(x);
        return;
    }
    if (!o || !object_isalive(o) || ob_class(o) != outlet_getclass()) {
        zun::error("inlet: can only be connected to outlets");
        return;
    }
    for (t_dll *in = x->i_dll; in; in = in->d_next) {
        if (in->d_fn == (method)o) {
            bug("inlet_notify: already in table");
            break;
        }
    }
    t_dll *in = dll_new(x->i_dll);
    if (!in)
        return;
    in->d_who = (t_object *)node;
    in->d_fn = (method)o;
    x->i_dll = in;
}

void inlet_print(t_inlet *x)
{
    if (!x)
        return;
    std::string line = "inlet:";
    for (t_dll *in = x->i_dll; in; in = in->d_next) {
        auto *o = (t_outlet *)in->d_fn;
        // The sender is named by the object the outlet belongs to.
        void *who = (o && o->o_owner) ? (void *)o->o_owner : (void *)o;
        line += ' ';
        line += object_classname(who)->s_name;
    }
    post("%s", line.c_str());
}
