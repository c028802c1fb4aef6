// Hubs of named messages (class "through"): one per name in use, bound to
// the name's symbol, with peers for receivers under other schedulers. send,
// receive, value and grab reach each other through these calls.
#include "internals/hubs/hubs.h"

#include <climits>
#include <optional>

#include "core/kernel/base/post.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/threads/critical.h"
#include "core/kernel/threads/systhread.h"
#include "core/kernel/containers/linklist.h"
#include "core/kernel/messages/outlet.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/legacy.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/obex.h"
#include "core/kernel/objects/object.h"
#include "core/sched/scheduler.h"
#include "internals/builtin_internal.h"
#include "core/sched/schedule.h"

namespace {

t_messlist *through_class = nullptr;
t_symbol *const s_through = gensym("through");

// The global timer region, left on every return. A hub's receivers and
// peers change only inside it (outlet_add and outlet_rm take it too), and a
// send from another thread than the main one walks them inside it, so that
// no receiver goes while a message is on its way to it. The scheduler's
// threads already hold it while their clocks run; the main thread, which
// alone changes the lists, walks them without it.
struct TimerRegion {
    TimerRegion() { critical_enter(nullptr); }
    ~TimerRegion() { critical_exit(nullptr); }
    TimerRegion(const TimerRegion &) = delete;
    TimerRegion &operator=(const TimerRegion &) = delete;
};

// Sends a message from the hub's own outlet, by kind.
void through_sendnow(t_through *x, t_symbol *s, short argc, t_atom *argv)
{
    if (s == ps_bang)
        outlet_bang(x->t_out);
    else if (s == ps_int)
        outlet_int(x->t_out, argc > 0 ? builtin_atomlong(argv) : 0);
    else if (s == ps_float)
        outlet_float(x->t_out, argc > 0 ? builtin_atomfloat(argv) : 0.0f);
    else if (s == ps_list)
        outlet_list(x->t_out, ps_list, argc, argv);
    else
        outlet_anything(x->t_out, s, argc, argv);
}

// One message on its way through a hub and its peers.
struct t_delivery {
    t_scheduler *sender;   // null when sent from the main thread
    long flags;
    t_symbol *s;
    short argc;
    t_atom *argv;
};

// A hub under another scheduler than the sender's gets the message through a
// zero-delay one-shot on its own scheduler (or not at all when the sender
// asked so); every other hub sends it at once.
void through_handle(t_through *x, const t_delivery &d)
{
    if (d.sender && x->t_sched && d.sender != x->t_sched) {
        if (!(d.flags & THROUGH_FLAG_SAMESCHEDULER))
            schedule_delay(x, (method)through_sendnow, 0, d.s, d.argc, d.argv);
        return;
    }
    through_sendnow(x, d.s, d.argc, d.argv);
}

void through_handlepeer(void *peer, void *arg)
{
    through_handle((t_through *)peer, *(const t_delivery *)arg);
}

long through_peerfor(void *peer, void *sched)
{
    return ((t_through *)peer)->t_sched == (t_scheduler *)sched;
}

void through_bang(t_through *x)
{
    through_scheduler_bang(x, scheduler_get(), nullptr, 0);
}

void through_int(t_through *x, t_atom_long n)
{
    through_scheduler_int(x, scheduler_get(), nullptr, 0, n);
}

void through_float(t_through *x, double f)
{
    through_scheduler_float(x, scheduler_get(), nullptr, 0, f);
}

void through_list(t_through *x, t_symbol *, long argc, t_atom *argv)
{
    through_scheduler_list(x, scheduler_get(), nullptr, 0, argc, argv);
}

void through_anything(t_through *x, t_symbol *s, long argc, t_atom *argv)
{
    through_scheduler_anything(x, scheduler_get(), nullptr, 0, s, argc, argv);
}

void through_free(t_through *x)
{
    sysmem_freeptr(x->t_atoms);
    x->t_atoms = nullptr;
    x->t_count = 0;
    if (x->t_name && x->t_name->s_thing == &x->t_ob)
        x->t_name->s_thing = nullptr;
    if (x->t_peers)
        object_free(x->t_peers);
}

// A hub without users; a peer remembers its scheduler so that its one-shots
// run there.
t_through *through_make(t_symbol *name, t_scheduler *sched)
{
    auto *x = (t_through *)box_obj_new(&through_class, (method)c_through);
    if (!x)
        return nullptr;
    x->t_out = c_outlet_new(&x->t_ob, nullptr);
    x->t_name = name;
    x->t_sched = sched;
    if (sched)
        object_obex_storeflags(x, gensym("#S"), &sched->s_ob, ITEMFLAG_KEEP);
    return x;
}

} // namespace

void c_through(void *)
{
    c_new(s_through, (method)through_free, sizeof(t_through), 0, 0);
    c_addmess((method)through_bang, ps_bang, 0);
    c_addmess((method)through_int, ps_int, ATOMTYPE_LONG, 0);
    c_addmess((method)through_float, ps_float, ATOMTYPE_FLOAT, 0);
    c_addmess((method)through_list, ps_list, ATOMTYPE_GIMME, 0);
    c_addmess((method)through_anything, ps_anything, ATOMTYPE_GIMME, 0);
}

long through_is(t_object *x)
{
    return x && object_isalive(x) && object_classname(x) == s_through;
}

t_through *through_new(t_symbol *name)
{
    t_object *bound = name->s_thing;
    t_through *x;
    if (bound && object_isalive(bound)) {
        if (!through_is(bound)) {
            object_error(builtin_newbox(), "%s: already exists", name->s_name);
            return nullptr;
        }
        x = (t_through *)bound;
    } else {
        if (!(x = through_make(name, nullptr)))
            return nullptr;
        name->s_thing = &x->t_ob;
    }
    x->t_usecount++;
    return x;
}

void through_detach(t_through *x)
{
    if (x && --x->t_usecount <= 0)
        object_free(x);
}

t_through *through_findpeer(t_through *x, t_scheduler *sched)
{
    if (!x || !x->t_peers)
        return nullptr;
    void *found = nullptr;
    linklist_findfirst(x->t_peers, &found, through_peerfor, sched);
    return (t_through *)found;
}

void through_add(t_through *x, t_scheduler *sched, t_object *receiver)
{
    TimerRegion region;
    if (!sched) {
        outlet_add(x->t_out, receiver);
        return;
    }
    t_through *peer = through_findpeer(x, sched);
    if (!peer) {
        if (!x->t_peers)
            x->t_peers = linklist_new();
        peer = x->t_peers ? through_make(x->t_name, sched) : nullptr;
        if (peer && linklist_append(x->t_peers, peer) < 0) {
            object_free(peer);
            peer = nullptr;
        }
    }
    if (!peer) {
        bug("through_add: peer is NULL!");
        return;
    }
    peer->t_usecount++;
    outlet_add(peer->t_out, receiver);
}

void through_rm(t_through *x, t_scheduler *sched, t_object *receiver)
{
    TimerRegion region;
    if (!sched) {
        outlet_rm(x->t_out, receiver);
        return;
    }
    t_through *peer = through_findpeer(x, sched);
    if (!peer)
        return;
    outlet_rm(peer->t_out, receiver);
    if (--peer->t_usecount <= 0)
        linklist_deleteindex(x->t_peers, linklist_objptr2index(x->t_peers, peer));
}

t_atom *through_newdata(t_through *x, long count)
{
    sysmem_freeptr(x->t_atoms);
    x->t_atoms = nullptr;
    x->t_count = 0;
    // The size is computed in full width; a count whose size overflows is refused.
    if (count <= 0 || (unsigned long)count > LONG_MAX / sizeof(t_atom))
        return nullptr;
    x->t_atoms = (t_atom *)sysmem_newptr(count * (long)sizeof(t_atom));
    if (x->t_atoms)
        x->t_count = count;
    return x->t_atoms;
}

void through_scheduler_sendit(t_through *x, t_scheduler *sched, t_object *watcher, long flags, t_symbol *s,
                              long argc, t_atom *argv)
{
    if (!x)
        return;
    if (argc > SHRT_MAX)
        argc = SHRT_MAX;   // the outlet calls carry at most this many atoms
    bool main = systhread_ismainthread();
    const t_delivery d{main ? nullptr : sched, flags, s, (short)argc, argv};
    std::optional<TimerRegion> region;
    if (!main)
        region.emplace();
    through_handle(x, d);
    if (x->t_peers)
        linklist_funall(x->t_peers, through_handlepeer, (void *)&d);
    if (watcher)
        object_method(watcher, gensym("handlesend"), x->t_name, s, argc, argv);
}

void through_scheduler_bang(t_through *x, t_scheduler *sched, t_object *watcher, long flags)
{
    through_scheduler_sendit(x, sched, watcher, flags, ps_bang, 0, nullptr);
}

void through_scheduler_int(t_through *x, t_scheduler *sched, t_object *watcher, long flags, t_atom_long n)
{
    t_atom a;
    atom_setlong(&a, n);
    through_scheduler_sendit(x, sched, watcher, flags, ps_int, 1, &a);
}

void through_scheduler_float(t_through *x, t_scheduler *sched, t_object *watcher, long flags, double f)
{
    t_atom a;
    atom_setfloat(&a, f);
    through_scheduler_sendit(x, sched, watcher, flags, ps_float, 1, &a);
}

void through_scheduler_list(t_through *x, t_scheduler *sched, t_object *watcher, long flags, long argc,
                            t_atom *argv)
{
    through_scheduler_sendit(x, sched, watcher, flags, ps_list, argc, argv);
}

void through_scheduler_anything(t_through *x, t_scheduler *sched, t_object *watcher, long flags, t_symbol *s,
                                long argc, t_atom *argv)
{
    through_scheduler_sendit(x, sched, watcher, flags, s, argc, argv);
}
