// The grab class: sends each message to other objects (those on its send
// outlet, or the object or receivers of a name) and catches what they send
// back on its own result outlets instead of theirs.
#include "internals/routing/routing.h"

#include "core/kernel/messages/outlet.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/legacy.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/objects/object.h"
#include "core/sched/scheduler.h"
#include "internals/builtin_internal.h"
#include "internals/hubs/hubs.h"

namespace {

struct t_grab {
    t_object g_ob;
    t_symbol *g_name;        // null: the send outlet's objects
    t_outlet *g_sendout;     // only when made without a name
    long g_count;            // result outlets
    t_scheduler *g_sched;    // found when the object was made
};

t_messlist *grab_class = nullptr;

// The hub (or its peer for grab's scheduler) is looked up for every message
// rather than remembered, so that a hub freed meanwhile is never reached.
void grab_send(t_grab *x, t_symbol *s, long argc, t_atom *argv)
{
    t_outlet *results = x->g_count > 0 ? x->g_ob.o_outlet : nullptr;
    if (x->g_sendout) {
        outlet_substmess(x->g_sendout, results, s, argc, argv);
        return;
    }
    if (!x->g_name)
        return;
    t_object *bound = x->g_name->s_thing;
    if (!bound || !object_isalive(bound))
        return;
    if (!through_is(bound)) {
        substmess(bound, nullptr, results, s, argc, argv);
        return;
    }
    auto *hub = (t_through *)bound;
    t_through *target = x->g_sched ? through_findpeer(hub, x->g_sched) : nullptr;
    if (!target)
        target = hub;
    outlet_fanmess(target->t_out, results, s, argc, argv);
}

void grab_bang(t_grab *x)
{
    grab_send(x, ps_bang, 0, nullptr);
}

void grab_int(t_grab *x, t_atom_long n)
{
    t_atom a;
    atom_setlong(&a, n);
    grab_send(x, ps_int, 1, &a);
}

void grab_float(t_grab *x, double f)
{
    t_atom a;
    atom_setfloat(&a, f);
    grab_send(x, ps_float, 1, &a);
}

void grab_set(t_grab *x, t_symbol *s)
{
    x->g_name = s && s != ps_nothing ? s : nullptr;
}

void grab_assist(t_grab *x, void *, long kind, long index, char *s)
{
    if (kind == ASSIST_KIND_INLET)
        builtin_assist(s, "Message to Send to Object");
    else if (index < x->g_count)
        builtin_assist(s, "Result of Remote Message");
    else
        builtin_assist(s, "Connect to Object That Will Receive Message");
}

} // namespace

void c_grab(void *)
{
    c_new(gensym("grab"), nullptr, sizeof(t_grab), 0, 0);
    c_addmess((method)grab_bang, ps_bang, 0);
    c_addmess((method)grab_int, ps_int, ATOMTYPE_LONG, 0);
    c_addmess((method)grab_float, ps_float, ATOMTYPE_FLOAT, 0);
    c_addmess((method)grab_send, ps_list, ATOMTYPE_GIMME, 0);
    c_addmess((method)grab_set, ps_set, ATOMTYPE_SYMBOL, 0);
    c_addmess((method)grab_send, ps_anything, ATOMTYPE_GIMME, 0);
    c_addmess((method)grab_assist, ps_assist, ATOMTYPE_CANT, 0);
}

void *grab_new(t_atom_long outlets, t_symbol *name)
{
    auto *x = (t_grab *)box_obj_new(&grab_class, (method)c_grab);
    if (!x)
        return nullptr;
    x->g_count = outlets == 0 ? 1 : outlets < 0 ? 0 : outlets;
    if (name && name != ps_nothing)
        x->g_name = name;
    else
        x->g_sendout = c_outlet_new(&x->g_ob, nullptr);
    for (long i = 0; i < x->g_count; i++)
        c_outlet_new(&x->g_ob, nullptr);
    x->g_sched = scheduler_fromobject(&x->g_ob);
    return x;
}
