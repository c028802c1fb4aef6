// Spawned calls: a function run on the main thread again and again, after
// the delay it returns, until it asks to stop, its owner is freed or the
// spawn is killed. Plug-ins start them through the API table.
#include "internals/timing/timing.h"

#include <cstring>

#include "core/kernel/memory/sysmem.h"
#include "core/kernel/objects/legacy.h"
#include "core/kernel/objects/liveness_runtime.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/sched/qelem.h"

namespace {

struct t_spawn {
    t_object sp_ob;
    t_object *sp_owner;          // may be null
    uint64_t sp_ownerserial;     // the owner's liveness serial, so a freed owner is seen
    void *sp_data;
    t_spawnfn sp_fn;
    t_spawnfreefn sp_freefn;
    long sp_argc;
    t_atom *sp_argv;             // owned copy
    t_qelem *sp_qelem;
    short sp_front;
    short sp_killed;
    long sp_result;
    t_clock *sp_clock;
};

t_messlist *spawn_class = nullptr;

void spawn_queue(t_spawn *x)
{
    if (x->sp_front)
        qelem_front(x->sp_qelem);
    else
        qelem_set(x->sp_qelem);
}

void spawn_free(t_spawn *x)
{
    qelem_free(x->sp_qelem);
    clock_free(x->sp_clock);
    if (x->sp_freefn)
        x->sp_freefn(x, x->sp_data, x->sp_argc, x->sp_argv);
    sysmem_freeptr(x->sp_argv);
}

bool owner_lives(const t_spawn *x)
{
    return !x->sp_owner || liveness_check(x->sp_owner, x->sp_ownerserial);
}

void spawn_exec(t_spawn *x)
{
    if (x->sp_killed || !owner_lives(x) || !x->sp_fn) {
        object_free(x);
        return;
    }
    x->sp_result = x->sp_fn(x->sp_owner, x->sp_data, x->sp_argc, x->sp_argv);
    if (x->sp_result > 0)
        clock_delay(x->sp_clock, x->sp_result);
    else if (x->sp_result == 0)
        spawn_queue(x);
    else
        object_free(x);
}

void c_spawn(void *)
{
    c_new(gensym("spawn"), (method)spawn_free, sizeof(t_spawn), 0, 0);
}

} // namespace

void *spawn_new(t_object *owner, t_spawnfn fn, t_spawnfreefn freefn, void *data, long argc, t_atom *argv,
                short front)
{
    auto *x = (t_spawn *)obj_new(&spawn_class, (method)c_spawn);
    if (!x)
        return nullptr;
    x->sp_owner = owner;
    x->sp_ownerserial = owner ? liveness_serial(owner) : 0;
    x->sp_data = data;
    x->sp_fn = fn;
    x->sp_freefn = freefn;
    x->sp_front = front;
    if (argc > 0 && argv) {
        x->sp_argv = (t_atom *)sysmem_newptr(argc * (long)sizeof(t_atom));
        if (x->sp_argv) {
            memcpy(x->sp_argv, argv, (size_t)argc * sizeof(t_atom));
            x->sp_argc = argc;
        }
    }
    x->sp_qelem = qelem_new(x, (method)spawn_exec);
    x->sp_clock = clock_new(x, (method)spawn_queue);
    if (!x->sp_qelem || !x->sp_clock) {
        x->sp_freefn = nullptr;
        object_free(x);
        return nullptr;
    }
    spawn_queue(x);
    return x;
}

void spawn_kill(void *spawn)
{
    if (spawn)
        ((t_spawn *)spawn)->sp_killed = 1;
}
