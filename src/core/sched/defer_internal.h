// What deferred calls share with one-shot schedules (both keep their own
// copy of the caller's atoms until the call has run) and with the
// scheduler's answers to the kernel.
#pragma once

#include "core/kernel/seams/sched_seam.h"
#include "core/kernel/base/types.h"

// Copies argc atoms into a new block stored at *out (null for none, also
// when argv is null: the count then becomes 0). False when out of memory.
bool defer_copyatoms(short *argc, const t_atom *argv, t_atom **out);

// The kernel's ways to the main thread (its sched seam): a console line of
// another thread, deferred as defer_medium does, and a plain call queued in
// order for the next pass of the main-thread queue (after defer_init). Any
// thread.
void defer_post(t_object *x, t_sched_deferfn fn, t_symbol *s, short argc, t_atom *argv);
void defer_mainqueue(void (*fn)(void *), void *arg);
