// The switch class: what reaches the open data inlet leaves the outlet;
// the other data inlets deliver nowhere. The open inlet is redirected to
// the outlet itself, so switched messages run no code of the switch.
#include "internals/routing/routing.h"

#include <cstdint>

#include "core/kernel/messages/inlet.h"
#include "core/kernel/messages/outlet.h"
#include "core/kernel/objects/legacy.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/memory/sysmem.h"
#include "internals/builtin_internal.h"
#include "core/kernel/messages/atom_runtime.h"

namespace {

constexpr long k_switch_max = 100;

struct t_switch {
    t_object s_ob;
    t_inlet **s_ins;       // entry j is inlet j + 1; owned
    long s_open;           // 1-based; 0 off
    long s_count;
    t_outlet *s_out;
};

t_messlist *switch_class = nullptr;

void switch_int(t_switch *x, t_atom_long k)
{
    // The magnitude as unsigned, so that the most negative long selects the last inlet too.
    uint32_t magnitude = k < 0 ? 0u - (uint32_t)k : (uint32_t)k;
    long chosen = magnitude > (uint32_t)x->s_count ? x->s_count : (long)magnitude;
    if (chosen == x->s_open)
        return;
    if (x->s_open)
        inlet_to(x->s_ins[x->s_open - 1], nullptr);
    if (chosen)
        inlet_to(x->s_ins[chosen - 1], x->s_out);
    x->s_open = chosen;
}

void switch_float(t_switch *x, double f)
{
    switch_int(x, float_to_long(f));
}

void switch_bang(t_switch *x)
{
    outlet_int(x->s_out, x->s_open);
}

// Inlet 0 only chooses: it is the cold one.
void switch_inletinfo(t_switch *, void *, long index, char *flag)
{
    if (index == 0 && flag)
        *flag = 1;
}

void switch_assist(t_switch *x, void *, long kind, long index, char *s)
{
    if (kind != ASSIST_KIND_INLET)
        builtin_assist(s, "Output if Open Input Receives Anything");
    else if (index == 0)
        builtin_assist(s, "0 Turns switch Off, Non-zero Selects Input");
    else
        builtin_assist(s, "Switch Input %d (Currently %s)", (int)index, index == x->s_open ? "Open" : "Closed");
}

void switch_free(t_switch *x)
{
    sysmem_freeptr(x->s_ins);
}

} // namespace

void c_switch(void *)
{
    c_new(gensym("switch"), (method)switch_free, sizeof(t_switch), 0, 0);
    c_addmess((method)switch_int, ps_int, ATOMTYPE_LONG, 0);
    c_addmess((method)switch_float, ps_float, ATOMTYPE_FLOAT, 0);
    c_addmess((method)switch_bang, ps_bang, 0);
    c_addmess((method)switch_inletinfo, gensym("inletinfo"), ATOMTYPE_CANT, 0);
    c_addmess((method)switch_assist, ps_assist, ATOMTYPE_CANT, 0);
}

void *switch_new(t_atom_long inlets, t_atom_long state)
{
    auto *x = (t_switch *)box_obj_new(&switch_class, (method)c_switch);
    if (!x)
        return nullptr;
    long n = inlets < 3 ? 2 : inlets > k_switch_max ? k_switch_max : inlets;
    x->s_ins = (t_inlet **)sysmem_newptrclear(n * (long)sizeof(t_inlet *));
    if (!x->s_ins) {
        object_free(x);
        return nullptr;
    }
    x->s_count = n;
    for (long j = n - 1; j >= 0; j--) {
        x->s_ins[j] = inlet_new(x, nullptr);
        inlet_to(x->s_ins[j], nullptr);
    }
    x->s_out = outlet_new(x, nullptr);
    switch_int(x, state < 0 ? 0 : state > n ? n : state);
    return x;
}
