// The receive class ("receive", "r"): its outlet is fed by the hub of its
// name (or by the hub's peer for its scheduler), so it sends on whatever
// reaches the name; "set" changes the name on the main thread.
#include "internals/hubs/hubs.h"

#include "core/kernel/messages/inlet.h"
#include "core/kernel/messages/outlet.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/legacy.h"
#include "core/kernel/objects/object.h"
#include "core/sched/scheduler.h"
#include "internals/builtin_internal.h"
#include "core/sched/defer.h"

namespace {

struct t_receive {
    t_object r_ob;
    t_through *r_hub;        // null while it receives nothing
    t_scheduler *r_sched;    // found when it was made with a name
    long r_unnamed;          // made without a name
    t_outlet *r_out;
};

t_messlist *receive_class = nullptr;

void receive_leave(t_receive *x)
{
    if (!x->r_hub)
        return;
    through_rm(x->r_hub, x->r_sched, (t_object *)x->r_out);
    through_detach(x->r_hub);
    x->r_hub = nullptr;
}

// Receives from the hub; false (and nothing changed) when the name is taken.
bool receive_join(t_receive *x, t_symbol *name)
{
    t_through *hub = through_new(name);
    if (!hub)
        return false;
    receive_leave(x);
    x->r_hub = hub;
    through_add(hub, x->r_sched, (t_object *)x->r_out);
    return true;
}

void receive_doset(t_receive *x, t_symbol *, short argc, t_atom *argv)
{
    t_symbol *name = argc > 0 && argv[0].a_type == ATOMTYPE_SYMBOL ? argv[0].a_w.w_sym : ps_nothing;
    if (x->r_hub && x->r_hub->t_name == name)
        return;
    if (name == ps_nothing) {
        receive_leave(x);
        return;
    }
    receive_join(x, name);
}

void receive_set(t_receive *x, t_symbol *s, long argc, t_atom *argv)
{
    defer(x, (method)receive_doset, s, (short)(argc > 1 ? 1 : argc), argv);
}

void receive_dblclick(t_receive *)
{
}

void receive_assist(t_receive *x, void *, long kind, long, char *s)
{
    const char *name = x->r_hub ? x->r_hub->t_name->s_name : nullptr;
    if (kind == ASSIST_KIND_INLET)
        builtin_assist(s, "set Changes Receive Source (currently %s)", name ? name : "not assigned");
    else
        builtin_assist(s, "Message Received from send %s", name ? name : "");
}

void receive_free(t_receive *x)
{
    receive_leave(x);
}

} // namespace

void c_receive(void *)
{
    // Only a receive made without a name gets an inlet, made by its constructor.
    c_new(gensym("receive"), (method)receive_free, sizeof(t_receive), 0, 1);
    c_addmess((method)receive_set, ps_set, ATOMTYPE_GIMME, 0);
    c_addmess((method)receive_dblclick, ps_dblclick, ATOMTYPE_CANT, 0);
    c_addmess((method)receive_assist, ps_assist, ATOMTYPE_CANT, 0);
}

void *receive_new(t_symbol *name)
{
    auto *x = (t_receive *)box_obj_new(&receive_class, (method)c_receive);
    if (!x)
        return nullptr;
    x->r_out = c_outlet_new(&x->r_ob, nullptr);
    if (!name || name == ps_nothing) {
        x->r_unnamed = 1;
        inlet_new(x, nullptr);
        return x;
    }
    x->r_sched = scheduler_fromobject(&x->r_ob);
    if (!receive_join(x, name)) {
        object_free(x);
        return nullptr;
    }
    return x;
}
