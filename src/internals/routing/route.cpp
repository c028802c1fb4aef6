// The route class: a message whose first element matches an argument leaves
// that argument's outlet without it (a bang when nothing is left); every
// matching argument sends, leftmost first; no match passes the message
// unchanged to the rightmost outlet.
#include "internals/routing/routing.h"
#include "internals/routing/routing_internal.h"

#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/outlet.h"
#include "core/kernel/objects/legacy.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/memory/sysmem.h"
#include "internals/builtin_internal.h"

namespace {

// Compares an incoming message with a fixed array of entries, each pairing one creation argument
// with its outlet, and falls back to a reject outlet. Ints and floats are tested in their own
// handlers, lists by their first atom, and bangs and other messages by their selector. Each
// handler walks the whole array without stopping at a hit and keeps a local flag that decides
// whether the reject outlet is used. The array is built in route_new, is only read while messages
// run, and is released in route_free.
struct t_routeentry {
    t_atom r_match;        // a long, a float or a symbol
    t_outlet *r_out;
};

struct t_route {
    t_object r_ob;
    t_outlet *r_reject;
    // Entries actually kept, which can be fewer than the array has room for, since route_new skips
    // atoms that are neither numbers nor symbols.
    long r_count;
    t_routeentry *r_entries;   // owned
};

t_messlist *route_class = nullptr;

// The type is tested first because the value field is only meaningful as a symbol when the atom
// holds one. Symbols are unique per name, so comparing pointers is enough.
bool is_symbol(const t_atom &a, t_symbol *s)
{
    return a.a_type == ATOMTYPE_SYMBOL && a.a_w.w_sym == s;
}

void route_int(t_route *x, t_atom_long n)
{
    bool matched = false;
    // No early exit: with arguments 5, int and 5, an incoming 5 gives a bang, then the int 5, then
    // another bang. A float argument 5.0 is not matched here, though a list starting with 5 does
    // match it.
    for (long i = 0; i < x->r_count; i++) {
        const t_routeentry &e = x->r_entries[i];
        if (e.r_match.a_type == ATOMTYPE_LONG && e.r_match.a_w.w_long == n) {
            outlet_bang(e.r_out);
            matched = true;
        } else if (is_symbol(e.r_match, ps_int)) {
            outlet_int(e.r_out, n);
            matched = true;
        }
    }
    if (!matched)
        outlet_int(x->r_reject, n);
}

// A float matches a float argument only when the argument, widened, equals it exactly.
void route_float(t_route *x, double f)
{
    bool matched = false;
    for (long i = 0; i < x->r_count; i++) {
        const t_routeentry &e = x->r_entries[i];
        // An argument 0.5 is exact in 32 bits and matches 0.5, but 0.1 widens to about
        // 0.1000000015 and does not equal an incoming double 0.1.
        if (e.r_match.a_type == ATOMTYPE_FLOAT && (double)e.r_match.a_w.w_float == f) {
            outlet_bang(e.r_out);
            matched = true;
        } else if (is_symbol(e.r_match, ps_float)) {
            outlet_float(e.r_out, f);
            matched = true;
        }
    }
    if (!matched)
        outlet_float(x->r_reject, f);
}

// A list's first atom against an argument: numbers compare as 32-bit
// floats across long and float; a number also matches the argument "list".
bool route_listmatch(const t_atom &match, const t_atom &first)
{
    switch (match.a_type) {
    case ATOMTYPE_LONG:
        if (first.a_type == ATOMTYPE_LONG)
            return first.a_w.w_long == match.a_w.w_long;
        // The long is rounded to 32 bits for this test, so an argument 16777217 matches a float
        // 16777216. Two longs are compared exactly above.
        return first.a_type == ATOMTYPE_FLOAT && first.a_w.w_float == (float)match.a_w.w_long;
    case ATOMTYPE_FLOAT:
        if (first.a_type == ATOMTYPE_FLOAT)
            return first.a_w.w_float == match.a_w.w_float;
        return first.a_type == ATOMTYPE_LONG && (float)first.a_w.w_long == match.a_w.w_float;
    case ATOMTYPE_SYMBOL:
        if (first.a_type == ATOMTYPE_SYMBOL)
            return first.a_w.w_sym == match.a_w.w_sym;
        return match.a_w.w_sym == ps_list && builtin_isnumber(&first);
    default:
        return false;
    }
}

// What a matched list sends: the atoms after the first.
void route_listrest(t_outlet *out, long argc, t_atom *argv)
{
    if (argc == 1) {
        outlet_bang(out);
        return;
    }
    const t_atom &second = argv[1];
    // A leading symbol becomes the selector of what is sent. After matching 1, the list "1 foo 2"
    // leaves as foo with argument 2, "1 2 3" as the list 2 3, and "1 2" as the plain int 2.
    if (second.a_type == ATOMTYPE_SYMBOL)
        outlet_anything(out, second.a_w.w_sym, (short)(argc - 2), argv + 2);
    else if (!builtin_isnumber(&second))
        return;
    else if (argc > 2)
        outlet_list(out, ps_list, (short)(argc - 1), argv + 1);
    else if (second.a_type == ATOMTYPE_LONG)
        outlet_int(out, second.a_w.w_long);
    else
        outlet_float(out, second.a_w.w_float);
}

void route_list(t_route *x, t_symbol *, long argc, t_atom *argv)
{
    // The matching below reads argv[0], so an empty list must stop here; it sends nothing, not
    // even to the reject outlet.
    if (argc <= 0)
        return;
    bool matched = false;
    for (long i = 0; i < x->r_count; i++) {
        const t_routeentry &e = x->r_entries[i];
        if (!route_listmatch(e.r_match, argv[0]))
            continue;
        matched = true;
        // The argument "list" matched the kind of message, not its first atom, so the whole list
        // goes out with nothing removed.
        if (is_symbol(e.r_match, ps_list))
            outlet_list(e.r_out, ps_list, (short)argc, argv);
        else
            route_listrest(e.r_out, argc, argv);
    }
    if (!matched)
        outlet_list(x->r_reject, ps_list, (short)argc, argv);
}

void route_anything(t_route *x, t_symbol *s, long argc, t_atom *argv)
{
    bool matched = false;
    for (long i = 0; i < x->r_count; i++) {
        const t_routeentry &e = x->r_entries[i];
        if (is_symbol(e.r_match, s)) {
            // The selector is the matched element and is not part of argv, so the arguments are
            // passed on from index 0.
            route_arguments(e.r_out, argc, argv);
            matched = true;
        }
    }
    if (!matched)
        outlet_anything(x->r_reject, s, (short)argc, argv);
}

void route_bang(t_route *x)
{
    // With an argument "bang" this ends in route_arguments with no atoms, which sends a bang.
    route_anything(x, ps_bang, 0, nullptr);
}

void route_assist(t_route *x, void *, long kind, long index, char *s)
{
    if (kind == ASSIST_KIND_INLET)
        builtin_assist(s, "Number or list to be Routed");
    else if (index >= 0 && index < x->r_count)
        builtin_assist(s, "Outputs if Input Matches %s", atom_string(&x->r_entries[index].r_match));
    else
        builtin_assist(s, "Input if Input Doesn't Match");
}

void route_free(t_route *x)
{
    sysmem_freeptr(x->r_entries);
}

} // namespace

// Applies the rule of route_listrest to atoms that start at argv[0]: after a matched selector, no
// atoms give a bang, "3" gives an int, "bar 1" gives the message bar with 1, and "1 2" gives a
// list.
void route_arguments(t_outlet *out, long argc, t_atom *argv)
{
    if (argc == 0) {
        outlet_bang(out);
        return;
    }
    const t_atom &first = argv[0];
    if (first.a_type == ATOMTYPE_SYMBOL)
        outlet_anything(out, first.a_w.w_sym, (short)(argc - 1), argv + 1);
    else if (!builtin_isnumber(&first))
        return;
    else if (argc > 1)
        outlet_list(out, ps_list, (short)argc, argv);
    else if (first.a_type == ATOMTYPE_LONG)
        outlet_int(out, first.a_w.w_long);
    else
        outlet_float(out, first.a_w.w_float);
}

void c_route(void *)
{
    c_new(gensym("route"), (method)route_free, sizeof(t_route), 0, 0);
    c_addmess((method)route_int, ps_int, ATOMTYPE_LONG, 0);
    c_addmess((method)route_float, ps_float, ATOMTYPE_FLOAT, 0);
    c_addmess((method)route_bang, ps_bang, 0);
    c_addmess((method)route_list, ps_list, ATOMTYPE_GIMME, 0);
    c_addmess((method)route_anything, ps_anything, ATOMTYPE_GIMME, 0);
    c_addmess((method)route_assist, ps_assist, ATOMTYPE_CANT, 0);
}

void *route_new(t_symbol *, long argc, t_atom *argv)
{
    auto *x = (t_route *)box_obj_new(&route_class, (method)c_route);
    if (!x)
        return nullptr;
    t_atom zero;
    atom_setlong(&zero, 0);
    if (argc <= 0) {
        argc = 1;
        // The local atom only has to last until the loop below copies it into the entry.
        argv = &zero;
    }
    x->r_entries = (t_routeentry *)sysmem_newptrclear(argc * (long)sizeof(t_routeentry));
    if (!x->r_entries) {
        object_free(x);
        return nullptr;
    }
    x->r_reject = outlet_new(x, nullptr);
    // Kept atoms are packed together, so a skipped one leaves no gap and gets no outlet. Room for
    // argc entries is therefore always enough.
    for (long i = 0; i < argc; i++)
        if (builtin_isnumber(argv + i) || argv[i].a_type == ATOMTYPE_SYMBOL)
            x->r_entries[x->r_count++].r_match = argv[i];
    // Outlets are added from right to left. The reject outlet was made first and is rightmost;
    // with three entries, 2, 1 and 0 follow, leaving entry 0 leftmost, which is the numbering
    // route_assist relies on.
    for (long i = x->r_count - 1; i >= 0; i--)
        x->r_entries[i].r_out = outlet_new(x, nullptr);
    return x;
}
