// The change class: passes a number on only when it differs from the last
// one, and reports transitions between zero and non-zero on two outlets.
#include "internals/numbers/numbers.h"

#include "core/kernel/messages/outlet.h"
#include "core/kernel/objects/legacy.h"
#include "internals/builtin_internal.h"
#include "core/kernel/messages/atom_runtime.h"

namespace {

// Compares each incoming number with the last one kept and sends only when the two differ. The
// int, float and set handlers all end in change_atom, which updates the stored number and its zero
// state before any outlet fires. The transition outlets then go first and the left outlet last.
// The mode affects only the left outlet: it sends the number itself, or 1 for a rise, or -1 for a
// fall.
enum : long { CHANGE_VALUE = 0, CHANGE_FALLS = 1, CHANGE_RISES = 2 };

struct t_change {
    t_object c_ob;
    long c_mode;
    bool c_nonzero;       // the last value was not zero
    t_atom c_last;
    bool c_keepsfloat;
    t_outlet *c_right;    // 1 on a change from non-zero to zero
    t_outlet *c_middle;   // 1 on a change from zero to non-zero
    t_outlet *c_left;
};

t_messlist *s_change_class = nullptr;

// Two longs compare as longs, anything else as floats (a symbol by its
// identity word): -1, 0 or 1, or 2 when unordered.
int change_compare(const t_atom &a, const t_atom &b)
{
    // Two longs stay exact here; in a mixed pair the long passes through single precision, so
    // 16777217 equals the float 16777216.
    if (a.a_type == ATOMTYPE_LONG && b.a_type == ATOMTYPE_LONG)
        return (a.a_w.w_long > b.a_w.w_long) - (a.a_w.w_long < b.a_w.w_long);
    auto value = [](const t_atom &v) {
        return v.a_type == ATOMTYPE_FLOAT ? v.a_w.w_float : (float)v.a_w.w_long;
    };
    float l = value(a), r = value(b);
    if (l < r)
        return -1;
    if (l > r)
        return 1;
    // Only NaN is neither less, greater nor equal, and it gives 2.
    return l == r ? 0 : 2;
}

bool change_nonzero(const t_atom &a)
{
    return a.a_type == ATOMTYPE_FLOAT ? a.a_w.w_float != 0.0f : a.a_w.w_long != 0;
}

void change_atom(t_change *x, const t_atom &v, bool fromset)
{
    int order = change_compare(v, x->c_last);
    // An equal or unordered number leaves the state untouched, so a NaN never replaces the last
    // number.
    if (order == 0 || order == 2)
        return;
    bool was = x->c_nonzero;
    // The state is complete before the sends below, so a message that loops back into this object
    // is compared with the new number. From 0 to 5 the middle outlet sends 1 and then the left
    // sends 5; back to 0 the right outlet sends 1 and then the left sends 0.
    x->c_last = v;
    x->c_nonzero = change_nonzero(v);
    if (fromset)
        return;
    if (was && !x->c_nonzero)
        outlet_int(x->c_right, 1);
    if (!was && x->c_nonzero)
        outlet_int(x->c_middle, 1);
    switch (x->c_mode) {
    case CHANGE_RISES:
        // A fall is still stored though nothing is sent: 5, 3, 4 sends 1 for the 4, because it is
        // compared with the 3.
        if (order > 0)
            outlet_int(x->c_left, 1);
        return;
    case CHANGE_FALLS:
        if (order < 0)
            outlet_int(x->c_left, -1);
        return;
    default:
        if (v.a_type == ATOMTYPE_FLOAT)
            outlet_float(x->c_left, v.a_w.w_float);
        else if (v.a_type == ATOMTYPE_LONG)
            outlet_int(x->c_left, v.a_w.w_long);
        return;
    }
}

void change_int(t_change *x, t_atom_long n)
{
    t_atom a;
    atom_setlong(&a, n);
    change_atom(x, a, false);
}

void change_float(t_change *x, double f)
{
    t_atom a;
    // Without a float argument the conversion comes before the comparison, so two floats that give
    // the same long count as no change.
    if (x->c_keepsfloat)
        atom_setfloat(&a, f);
    else
        atom_setlong(&a, float_to_long(f));
    change_atom(x, a, false);
}

// Stores a number as it is, sending nothing.
void change_set(t_change *x, t_symbol *, long argc, t_atom *argv)
{
    // The zero state follows too: after "set 5", a 0 sends 1 from the right outlet.
    if (argc > 0 && builtin_isnumber(argv))
        change_atom(x, argv[0], true);
}

void change_mode(t_change *x, t_symbol *s)
{
    const char *t = s ? s->s_name : "";
    // Only the exact one-character symbols select a mode; anything else, or null, goes back to
    // sending the number.
    x->c_mode = t[0] == '+' && !t[1] ? CHANGE_RISES : t[0] == '-' && !t[1] ? CHANGE_FALLS : CHANGE_VALUE;
}

void change_assist(t_change *, void *, long kind, long index, char *s)
{
    static const char *const outlets[] = {" Number if it Changes", " 1 for Logical Transition from 0 to Non-Zero",
                                          " 1 for Logical Transition from Non-Zero to 0"};
    if (kind == ASSIST_KIND_INLET)
        builtin_assist(s, " Repeated to Output if Number Changes");
    else if (index >= 0 && index < 3)
        builtin_assist(s, "%s", outlets[index]);
}

} // namespace

void c_change(void *)
{
    c_new(gensym("change"), nullptr, sizeof(t_change), 0, 0);
    c_addmess((method)change_int, ps_int, ATOMTYPE_LONG, 0);
    c_addmess((method)change_float, ps_float, ATOMTYPE_FLOAT, 0);
    c_addmess((method)change_set, ps_set, ATOMTYPE_GIMME, 0);
    c_addmess((method)change_mode, gensym("mode"), ATOMTYPE_DEFSYM, 0);
    c_addmess((method)change_assist, ps_assist, ATOMTYPE_CANT, 0);
}

void *change_new(t_symbol *, long argc, t_atom *argv)
{
    auto *x = (t_change *)box_obj_new(&s_change_class, (method)c_change);
    if (!x)
        return nullptr;
    atom_setlong(&x->c_last, 0);
    // Index of the argument that may be the mode: 1 after an initial number, as in "5 +", and 0
    // for "+" alone.
    long next = 0;
    if (argc > 0 && builtin_isnumber(argv)) {
        x->c_last = argv[0];
        x->c_keepsfloat = argv[0].a_type == ATOMTYPE_FLOAT;
        next = 1;
    }
    x->c_nonzero = change_nonzero(x->c_last);
    if (argc > next && argv[next].a_type == ATOMTYPE_SYMBOL)
        change_mode(x, argv[next].a_w.w_sym);
    x->c_right = outlet_new(x, "int");
    x->c_middle = outlet_new(x, "int");
    // Left without a type, since it sends longs or floats.
    x->c_left = outlet_new(x, nullptr);
    return x;
}
