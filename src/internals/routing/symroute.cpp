// The messfilt class (filed as "route", made by symroute_new): a message
// whose name matches an argument leaves that argument's outlet without its
// name; every match sends, rightmost argument first; no match passes the
// message unchanged to the rightmost outlet.
#include "internals/routing/routing.h"
#include "internals/routing/routing_internal.h"

#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/outlet.h"
#include "core/kernel/objects/legacy.h"
#include "internals/builtin_internal.h"

namespace {

constexpr long k_symroute_max = 10;

struct t_symroute {
    t_object s_ob;
    long s_count;
    t_outlet *s_reject;
    t_outlet *s_outs[k_symroute_max];
    t_symbol *s_names[k_symroute_max];   // null for a number argument, which matches nothing
    t_atom s_args[k_symroute_max];       // the arguments, for the hint texts
};

t_messlist *symroute_class = nullptr;

// Calls send(outlet) for every entry named s, rightmost first; false when none is.
template <typename Send>
bool symroute_each(t_symroute *x, t_symbol *s, Send send)
{
    bool matched = false;
    for (long i = x->s_count - 1; i >= 0; i--) {
        if (x->s_names[i] == s) {
            send(x->s_outs[i]);
            matched = true;
        }
    }
    return matched;
}

void symroute_int(t_symroute *x, t_atom_long n)
{
    if (!symroute_each(x, ps_int, [n](t_outlet *o) { outlet_int(o, n); }))
        outlet_int(x->s_reject, n);
}

void symroute_float(t_symroute *x, double f)
{
    if (!symroute_each(x, ps_float, [f](t_outlet *o) { outlet_float(o, f); }))
        outlet_float(x->s_reject, f);
}

void symroute_bang(t_symroute *x)
{
    if (!symroute_each(x, ps_bang, [](t_outlet *o) { outlet_bang(o); }))
        outlet_bang(x->s_reject);
}

void symroute_list(t_symroute *x, t_symbol *, long argc, t_atom *argv)
{
    auto send = [=](t_outlet *o) { outlet_list(o, ps_list, (short)argc, argv); };
    if (!symroute_each(x, ps_list, send))
        send(x->s_reject);
}

void symroute_anything(t_symroute *x, t_symbol *s, long argc, t_atom *argv)
{
    if (!symroute_each(x, s, [=](t_outlet *o) { route_arguments(o, argc, argv); }))
        outlet_anything(x->s_reject, s, (short)argc, argv);
}

void symroute_assist(t_symroute *x, void *, long kind, long index, char *s)
{
    if (kind == ASSIST_KIND_INLET)
        builtin_assist(s, "Message to be Routed");
    else if (index >= 0 && index < x->s_count)
        builtin_assist(s, "Message Arguments if Message is %s", atom_string(x->s_args + index));
    else
        builtin_assist(s, "Input Message if Message Doesn\u2019t Match");
}

} // namespace

void c_symroute(void *)
{
    c_new(gensym("route"), nullptr, sizeof(t_symroute), 0, 0);
    c_addmess((method)symroute_int, ps_int, ATOMTYPE_LONG, 0);
    c_addmess((method)symroute_float, ps_float, ATOMTYPE_FLOAT, 0);
    c_addmess((method)symroute_bang, ps_bang, 0);
    c_addmess((method)symroute_list, ps_list, ATOMTYPE_GIMME, 0);
    c_addmess((method)symroute_anything, ps_anything, ATOMTYPE_GIMME, 0);
    c_addmess((method)symroute_assist, ps_assist, ATOMTYPE_CANT, 0);
}

void *symroute_new(t_symbol *, long argc, t_atom *argv)
{
    auto *x = (t_symroute *)box_obj_new(&symroute_class, (method)c_symroute);
    if (!x)
        return nullptr;
    x->s_count = argc < k_symroute_max ? argc : k_symroute_max;
    for (long i = 0; i < x->s_count; i++) {
        x->s_args[i] = argv[i];
        x->s_names[i] = argv[i].a_type == ATOMTYPE_SYMBOL ? argv[i].a_w.w_sym : nullptr;
    }
    x->s_reject = outlet_new(x, nullptr);
    for (long i = x->s_count - 1; i >= 0; i--)
        x->s_outs[i] = outlet_new(x, nullptr);
    return x;
}
