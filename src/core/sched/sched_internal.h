// What the clock, global-scheduler and per-thread-scheduler files share.
#pragma once

#include "core/sched/clock.h"
#include "core/sched/sched.h"

// Head of the global clock list; guarded by g_clock_critical.
extern t_clock *g_sched_clkset;

// The global scheduler time (the takeover record's time field), read and
// written from any thread.
double sched_time_get(void);
void sched_time_set(double ms);

// One poll of the global scheduler (as sched_poll) with its time set to
// the given one first: the timer thread's polls between its periods.
void sched_poll_at(double ms);

// Calls the function of a clock just taken off its list, unless its owner
// was an object that has been freed since the clock was made.
void sched_fire(t_clockfn fn, void *owner, uint64_t ownerserial);

// Cancel the clocks and the queued calls of an object being freed; the
// kernel reaches them through its purge seam.
void sched_purgeclocks(t_object *owner);
void sched_purgeqelems(t_object *owner);
