// The value class ("value", "v"): every value object of one name shares the
// message stored in the name's hub; storing sends nothing, "bang" sends it.
#include "internals/hubs/hubs.h"

#include <algorithm>
#include <climits>

#include "core/kernel/messages/outlet.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/legacy.h"
#include "core/kernel/objects/object.h"
#include "internals/builtin_internal.h"

namespace {

// Turns each incoming message into atoms and keeps them in the hub, so the objects themselves hold
// no data and a store through one is seen by the others of that name. Storing replaces the whole
// value, and a later bang reads it back and picks the outlet call from the atom types. The output
// leaves only through the outlet of the object that was banged. Each object holds one use of the
// hub from its constructor until it is freed.
struct t_value {
    t_object v_ob;
    t_through *v_hub;
    t_outlet *v_out;
};

t_messlist *value_class = nullptr;

// Room for count atoms in the hub, reused when the count is unchanged; null
// when count is 0 or memory ran short (the value is then empty).
t_atom *value_room(t_value *x, long count)
{
    t_through *h = x->v_hub;
    // An equal count is overwritten in place; any other count, 0 included, goes to
    // through_newdata, which frees the old atoms first.
    if (count > 0 && count == h->t_count && h->t_atoms)
        return h->t_atoms;
    return through_newdata(h, count);
}

void value_store(t_value *x, const t_atom *head, long argc, const t_atom *argv)
{
    // The message "foo 1 2" arrives with head foo and argc 2, so n is 3: foo fills the first atom,
    // 1 and 2 follow.
    long n = argc + (head ? 1 : 0);
    t_atom *room = value_room(x, n);
    if (!room)
        return;
    if (head)
        *room++ = *head;
    std::copy_n(argv, argc, room);
}

void value_bang(t_value *x)
{
    const long n = x->v_hub->t_count;
    const t_atom *a = x->v_hub->t_atoms;
    if (n <= 0 || !a)
        return;
    // A lone atom goes out as its own kind of message, a symbol as a bare selector; an atom of
    // another type sends nothing.
    if (n == 1) {
        if (a->a_type == ATOMTYPE_LONG)
            outlet_int(x->v_out, a->a_w.w_long);
        else if (a->a_type == ATOMTYPE_FLOAT)
            outlet_float(x->v_out, a->a_w.w_float);
        else if (a->a_type == ATOMTYPE_SYMBOL)
            outlet_anything(x->v_out, a->a_w.w_sym, 0, nullptr);
        return;
    }
    // The outlet calls carry at most a short's worth of atoms.
    const short count = (short)std::min<long>(n, SHRT_MAX);
    // The leading symbol becomes the selector, so it is taken off the count: the atoms foo 1 2
    // leave as message foo with 2 arguments.
    if (a->a_type == ATOMTYPE_SYMBOL)
        outlet_anything(x->v_out, a->a_w.w_sym, (short)(count - 1), const_cast<t_atom *>(a + 1));
    else
        outlet_list(x->v_out, ps_list, count, const_cast<t_atom *>(a));
}

void value_int(t_value *x, t_atom_long n)
{
    t_atom a;
    atom_setlong(&a, n);
    value_store(x, nullptr, 1, &a);
}

void value_float(t_value *x, double f)
{
    t_atom a;
    atom_setfloat(&a, f);
    value_store(x, nullptr, 1, &a);
}

void value_symbol(t_value *x, t_symbol *s)
{
    t_atom a[2];
    // The word "symbol" is stored in front, so a bang gives back "symbol foo" rather than a
    // message named foo.
    atom_setsym(a, ps_symbol);
    atom_setsym(a + 1, s);
    value_store(x, nullptr, 2, a);
}

void value_list(t_value *x, t_symbol *, long argc, t_atom *argv)
{
    value_store(x, nullptr, argc, argv);
}

void value_anything(t_value *x, t_symbol *s, long argc, t_atom *argv)
{
    t_atom head;
    atom_setsym(&head, s);
    value_store(x, &head, argc, argv);
}

void value_dblclick(t_value *)
{
}

void value_assist(t_value *x, void *, long kind, long, char *s)
{
    if (kind == ASSIST_KIND_INLET)
        builtin_assist(s, "int or float Sets Value, bang Causes Output");
    else
        builtin_assist(s, "Value Shared by All value %s Objects", x->v_hub->t_name->s_name);
}

void value_free(t_value *x)
{
    // The stored value outlives this object while another user of the name keeps the hub.
    through_detach(x->v_hub);
}

} // namespace

void c_value(void *)
{
    c_new(gensym("value"), (method)value_free, sizeof(t_value), 0, 0);
    c_addmess((method)value_bang, ps_bang, 0);
    c_addmess((method)value_int, ps_int, ATOMTYPE_LONG, 0);
    c_addmess((method)value_float, ps_float, ATOMTYPE_FLOAT, 0);
    c_addmess((method)value_symbol, ps_symbol, ATOMTYPE_SYMBOL, 0);
    c_addmess((method)value_list, ps_list, ATOMTYPE_GIMME, 0);
    c_addmess((method)value_anything, ps_anything, ATOMTYPE_GIMME, 0);
    c_addmess((method)value_dblclick, ps_dblclick, ATOMTYPE_CANT, 0);
    c_addmess((method)value_assist, ps_assist, ATOMTYPE_CANT, 0);
}

void *value_new(t_symbol *, long argc, t_atom *argv)
{
    if (argc < 1 || argv[0].a_type != ATOMTYPE_SYMBOL) {
        builtin_box_error("value: new: missing or bad arguments");
        return nullptr;
    }
    t_through *hub = through_new(argv[0].a_w.w_sym);
    if (!hub)
        return nullptr;
    auto *x = (t_value *)box_obj_new(&value_class, (method)c_value);
    if (!x) {
        // Gives back the use that through_new counted; otherwise the hub would stay bound to the
        // name with no object to release it.
        through_detach(hub);
        return nullptr;
    }
    x->v_hub = hub;
    x->v_out = c_outlet_new(&x->v_ob, nullptr);
    // Initial arguments overwrite what the name already holds; without them the new object takes
    // up the existing value.
    if (argc > 1)
        value_store(x, nullptr, argc - 1, argv + 1);
    return x;
}
