// The select classes ("select", "sel"; both filed as "select"): a value
// that matches an argument bangs that argument's outlet, anything else
// leaves the rightmost outlet unchanged. With one long argument (or none) a
// single select whose value the right inlet changes, else a multiple select
// that stops at its first match.
#include "internals/routing/routing.h"

#include "core/kernel/messages/assist.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/binbuf_eval.h"
#include "core/kernel/messages/inlet.h"
#include "core/kernel/messages/outlet.h"
#include "core/kernel/objects/legacy.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/memory/sysmem.h"
#include "internals/builtin_internal.h"
#include "core/kernel/messages/atom_runtime.h"

namespace {

// Allocates nothing of its own, which is why c_select registers no free function.
struct t_select {
    t_object s_ob;
    t_outlet *s_reject;
    // The type must stay long: select_int and select_float read w_long without looking at a_type,
    // and select_in1 overwrites only the number.
    t_atom s_value;        // a long
    t_outlet *s_match;
};

struct t_mselect {
    t_object m_ob;
    // Made first in mselect_new, so it sits to the right of the match outlets, at index m_count.
    t_outlet *m_reject;
    long m_count;
    // Entry i belongs to m_outs[i]; both arrays hold m_count entries.
    t_atom *m_values;      // owned
    t_outlet **m_outs;     // owned
};

// Two class pointers because the two kinds differ in struct size, handlers and free function,
// though both are filed under one name.
t_messlist *select_class = nullptr;
t_messlist *mselect_class = nullptr;

// ---- single select ----

void select_int(t_select *x, t_atom_long n)
{
    if (n == x->s_value.a_w.w_long)
        outlet_bang(x->s_match);
    else
        outlet_int(x->s_reject, n);
}

void select_in1(t_select *x, t_atom_long n)
{
    // Sends nothing; the new value counts from the next number tested.
    x->s_value.a_w.w_long = n;
}

void select_float(t_select *x, double f)
{
    // The comparison uses the converted number, but a float that fails it leaves as the original
    // f, fraction included.
    if (float_to_long(f) == x->s_value.a_w.w_long)
        outlet_bang(x->s_match);
    else
        outlet_float(x->s_reject, f);
}

void select_bang(t_select *x)
{
    // The value is a number, so a bang can't match it.
    outlet_bang(x->s_reject);
}

void select_anything(t_select *x, t_symbol *s, long argc, t_atom *argv)
{
    // A list keeps its own outlet call; s is the only thing telling the two registrations of this
    // handler apart.
    if (s == ps_list)
        outlet_list(x->s_reject, s, (short)argc, argv);
    else
        outlet_anything(x->s_reject, s, (short)argc, argv);
}

void select_assist(t_select *x, void *, long kind, long index, char *s)
{
    char value[256];
    if (kind == ASSIST_KIND_INLET) {
        builtin_assist(s, index == 0 ? "Number to be Tested" : "Set Number to Match");
    } else if (index == 0) {
        // Printed from the current value, so the hint follows changes made through the right
        // inlet.
        atomprint(&x->s_value, value);
        builtin_assist(s, "bang if Input Matches %s", value);
    } else {
        builtin_assist(s, "Input if Input Doesn't Match");
    }
}

// ---- multiple select ----

// The first value the test accepts bangs its outlet: true, else false.
template <typename Test>
bool mselect_first(t_mselect *x, Test test)
{
    // Lowest index wins and the search ends there. With arguments 5 7 5, an input of 5 bangs
    // m_outs[0], and m_outs[2] can never bang.
    for (long i = 0; i < x->m_count; i++) {
        if (test(x->m_values[i])) {
            outlet_bang(x->m_outs[i]);
            return true;
        }
    }
    return false;
}

void mselect_int(t_mselect *x, t_atom_long n)
{
    // The type is tested first because a_w is a union. An int matches long arguments only: 2 does
    // not match an argument of 2.0.
    if (!mselect_first(x, [n](const t_atom &v) { return v.a_type == ATOMTYPE_LONG && v.a_w.w_long == n; }))
        outlet_int(x->m_reject, n);
}

void mselect_float(t_mselect *x, double f)
{
    t_atom_long n = float_to_long(f);
    // Wider than the int test: a float argument needs exact equality, a long argument equality
    // with the converted input. With arguments 2 and 2.0, an input of 2.0 bangs the first outlet.
    auto test = [f, n](const t_atom &v) {
        return (v.a_type == ATOMTYPE_FLOAT && (double)v.a_w.w_float == f) ||
               (v.a_type == ATOMTYPE_LONG && v.a_w.w_long == n);
    };
    if (!mselect_first(x, test))
        outlet_float(x->m_reject, f);
}

bool mselect_symbol_match(t_mselect *x, t_symbol *s)
{
    // Comparing pointers is enough, since gensym keeps one symbol for each name.
    return mselect_first(x, [s](const t_atom &v) { return v.a_type == ATOMTYPE_SYMBOL && v.a_w.w_sym == s; });
}

// "symbol" and "bang" match symbol values; unmatched, both leave as the
// message "symbol" with their symbol.
void mselect_symbol(t_mselect *x, t_symbol *s)
{
    if (mselect_symbol_match(x, s))
        return;
    t_atom a;
    atom_setsym(&a, s);
    outlet_anything(x->m_reject, ps_symbol, 1, &a);
}

void mselect_bang(t_mselect *x)
{
    mselect_symbol(x, ps_bang);
}

// Any other message (a list too) matches by its name alone.
void mselect_anything(t_mselect *x, t_symbol *s, long argc, t_atom *argv)
{
    if (mselect_symbol_match(x, s))
        return;
    if (s == ps_list)
        outlet_list(x->m_reject, s, (short)argc, argv);
    else
        outlet_anything(x->m_reject, s, (short)argc, argv);
}

void mselect_assist(t_mselect *x, void *, long kind, long index, char *s)
{
    char value[256];
    // Outlet indexes count from the left, so 0 to m_count - 1 are the match outlets and m_count is
    // the one for unmatched input.
    if (kind == ASSIST_KIND_INLET) {
        builtin_assist(s, "Number to be Tested");
    } else if (index >= 0 && index < x->m_count) {
        const t_atom &v = x->m_values[index];
        if (v.a_type == ATOMTYPE_SYMBOL)
            builtin_assist(s, "bang if Input Matches %s", v.a_w.w_sym->s_name);
        else {
            atomprint(&v, value);
            builtin_assist(s, "bang if Input Matches %s", value);
        }
    } else {
        builtin_assist(s, "Input if Input Doesn\u2019t Match");
    }
}

void mselect_free(t_mselect *x)
{
    // Only the arrays are freed here, not the outlets that m_outs points to.
    sysmem_freeptr(x->m_values);
    sysmem_freeptr(x->m_outs);
}

void *mselect_new(long argc, t_atom *argv)
{
    // argc is at least 1 here, because select_new makes a single select when there are no
    // arguments.
    auto *x = (t_mselect *)box_obj_new(&mselect_class, (method)c_mselect);
    if (!x)
        return nullptr;
    x->m_values = (t_atom *)sysmem_newptrclear(argc * (long)sizeof(t_atom));
    x->m_outs = (t_outlet **)sysmem_newptrclear(argc * (long)sizeof(t_outlet *));
    if (!x->m_values || !x->m_outs) {
        object_free(x);
        return nullptr;
    }
    // Set only once both arrays exist, since the search and the hints index them up to this count.
    x->m_count = argc;
    // The atoms are copied so that the object does not depend on the caller's argv.
    for (long i = 0; i < argc; i++)
        x->m_values[i] = argv[i];
    // Outlets are made from right to left. With three arguments the order is m_reject, m_outs[2],
    // m_outs[1], m_outs[0], which puts the first argument's outlet leftmost.
    x->m_reject = outlet_new(x, nullptr);
    for (long i = argc - 1; i >= 0; i--)
        x->m_outs[i] = outlet_new(x, "bang");
    return x;
}

} // namespace

void c_select(void *)
{
    c_new(gensym("select"), nullptr, sizeof(t_select), 0, 0);
    c_addmess((method)select_int, ps_int, ATOMTYPE_LONG, 0);
    // "in1" is what the inlet made by intin(x, 1) sends; the multiple select has no such inlet and
    // no such handler.
    c_addmess((method)select_in1, ps_in1, ATOMTYPE_LONG, 0);
    c_addmess((method)select_float, ps_float, ATOMTYPE_FLOAT, 0);
    c_addmess((method)select_bang, ps_bang, 0);
    c_addmess((method)select_anything, ps_list, ATOMTYPE_GIMME, 0);
    c_addmess((method)select_anything, ps_anything, ATOMTYPE_GIMME, 0);
    c_addmess((method)select_assist, ps_assist, ATOMTYPE_CANT, 0);
    c_addmess((method)stdinletinfo, gensym("inletinfo"), ATOMTYPE_CANT, 0);
}

void c_mselect(void *)
{
    c_new(gensym("select"), (method)mselect_free, sizeof(t_mselect), 0, 0);
    c_addmess((method)mselect_int, ps_int, ATOMTYPE_LONG, 0);
    c_addmess((method)mselect_float, ps_float, ATOMTYPE_FLOAT, 0);
    c_addmess((method)mselect_symbol, ps_symbol, ATOMTYPE_SYMBOL, 0);
    c_addmess((method)mselect_bang, ps_bang, 0);
    c_addmess((method)mselect_anything, ps_list, ATOMTYPE_GIMME, 0);
    c_addmess((method)mselect_anything, ps_anything, ATOMTYPE_GIMME, 0);
    c_addmess((method)mselect_assist, ps_assist, ATOMTYPE_CANT, 0);
    c_addmess((method)stdinletinfo, gensym("inletinfo"), ATOMTYPE_CANT, 0);
}

void *select_new(t_symbol *, long argc, t_atom *argv)
{
    // "select" and "select 5" are single; "select 2.5", "select foo" and "select 1 2" are
    // multiple. A lone argument that ispound accepts also counts as single.
    bool single = argc == 0 || (argc == 1 && (argv[0].a_type == ATOMTYPE_LONG || ispound(argv)));
    if (!single)
        return mselect_new(argc, argv);
    auto *x = (t_select *)box_obj_new(&select_class, (method)c_select);
    if (!x)
        return nullptr;
    // With no argument, or one that is not a long, the value starts at 0.
    atom_setlong(&x->s_value, argc == 1 && argv[0].a_type == ATOMTYPE_LONG ? argv[0].a_w.w_long : 0);
    // Made before s_match so that it ends up on the right, as select_assist expects with index 0
    // for the match outlet.
    x->s_reject = outlet_new(x, nullptr);
    intin(x, 1);
    x->s_match = outlet_new(x, "bang");
    return x;
}
