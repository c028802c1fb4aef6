// The gate class: what reaches the right inlet leaves the open outlet, or
// nowhere when the gate is closed. The inlet is redirected to the outlet
// itself, so gated messages run no code of the gate.
#include "internals/routing/routing.h"

#include "core/kernel/messages/inlet.h"
#include "core/kernel/messages/outlet.h"
#include "core/kernel/objects/legacy.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/memory/sysmem.h"
#include "internals/builtin_internal.h"
#include "core/kernel/messages/atom_runtime.h"

namespace {

constexpr long k_gate_max = 100;

struct t_gate {
    t_object g_ob;
    t_outlet **g_outs;     // entry j is outlet j from the left; owned
    t_inlet *g_in;         // the right inlet
    long g_count;
    long g_open;           // 1-based; 0 closed
};

t_messlist *gate_class = nullptr;

void gate_int(t_gate *x, t_atom_long k)
{
    if (k == 0) {
        inlet_to(x->g_in, nullptr);
    } else {
        k = k > x->g_count ? x->g_count : k < 0 ? 1 : k;
        inlet_to(x->g_in, x->g_outs[k - 1]);
    }
    x->g_open = k;
}

void gate_float(t_gate *x, double f)
{
    gate_int(x, float_to_long(f));
}

void gate_bang(t_gate *x)
{
    outlet_int(x->g_outs[0], x->g_open);
}

// The left inlet only sets the gate: it is the cold one.
void gate_inletinfo(t_gate *, void *, long index, char *flag)
{
    if (index == 0 && flag)
        *flag = 1;
}

void gate_assist(t_gate *x, void *, long kind, long index, char *s)
{
    if (kind == ASSIST_KIND_INLET)
        builtin_assist(s, index == 0 ? " 0 Closes gate, Non-zero Opens Gate Outlet" : " Incoming Gated Messages");
    else
        builtin_assist(s, "Gate Output %d (Currently %s)", (int)(index + 1), index + 1 == x->g_open ? "Open" : "Closed");
}

void gate_free(t_gate *x)
{
    sysmem_freeptr(x->g_outs);
}

} // namespace

void c_gate(void *)
{
    c_new(gensym("gate"), (method)gate_free, sizeof(t_gate), 0, 0);
    c_addmess((method)gate_int, ps_int, ATOMTYPE_LONG, 0);
    c_addmess((method)gate_float, ps_float, ATOMTYPE_FLOAT, 0);
    c_addmess((method)gate_bang, ps_bang, 0);
    c_addmess((method)gate_inletinfo, gensym("inletinfo"), ATOMTYPE_CANT, 0);
    c_addmess((method)gate_assist, ps_assist, ATOMTYPE_CANT, 0);
}

void *gate_new(t_atom_long outlets, t_atom_long state)
{
    auto *x = (t_gate *)box_obj_new(&gate_class, (method)c_gate);
    if (!x)
        return nullptr;
    long n = outlets <= 1 ? 1 : outlets > k_gate_max ? k_gate_max : outlets;
    x->g_outs = (t_outlet **)sysmem_newptrclear(n * (long)sizeof(t_outlet *));
    if (!x->g_outs) {
        object_free(x);
        return nullptr;
    }
    x->g_count = n;
    for (long j = n - 1; j >= 0; j--)
        x->g_outs[j] = outlet_new(x, nullptr);
    x->g_in = inlet_new(x, nullptr);
    inlet_to(x->g_in, nullptr);
    gate_int(x, state < 0 ? 0 : state > n ? n : state);
    return x;
}
