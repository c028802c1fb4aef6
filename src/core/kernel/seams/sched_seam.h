// The scheduler's services that the kernel asks for: whether it runs its
// clocks in the timer thread (overdrive), and the main-thread queue that
// carries the console lines of other threads and the kernel's own calls
// for the main thread. The scheduler answers; its init installs its table
// once deferred calls are made. For the runtime's own layers, not offered
// to plug-ins; may change. C++ only.
#pragma once

#include "core/kernel/seams/seam.h"
#include "core/kernel/base/types.h"

// A call carried to the main thread in the shape of deferred calls.
typedef void (*t_sched_deferfn)(t_object *x, t_symbol *s, short argc, t_atom *argv);

struct t_sched_seam {
    // Whether overdrive is on: the scheduler's clocks run in the timer
    // thread. Null: off.
    bool (*overdrive)(void);
    // Queues fn(x, s, argc, argv) for the main thread (the atoms are
    // copied); how error_sym and post_sym reach the console from other
    // threads. Null: they post at once from any thread.
    void (*defer)(t_object *x, t_sched_deferfn fn, t_symbol *s, short argc, t_atom *argv);
    // Queues fn(arg) for the main thread; queued calls run in order at the
    // next pass of the main-thread queue. Null: fn runs at once.
    void (*queue)(void (*fn)(void *), void *arg);
};
inline constexpr const char *k_sched_seam_slots[] = {"overdrive", "defer", "queue"};
ZUN_SEAM_DECLARE(sched, t_sched_seam)
