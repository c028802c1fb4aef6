// Schedulers of their own for any thread: objects of class "scheduler" with
// a time-sorted clock list, a current time and a region. A thread runs one
// up to a target time; meanwhile it is that thread's current scheduler.
//
// A scheduler is run by one thread at a time; its time may be read and its
// clocks set from any thread. Null for a scheduler argument means the global
// scheduler where said.
#pragma once

#include "core/kernel/threads/critical.h"
#include "core/kernel/base/types.h"

struct _clock;

struct _scheduler {
    t_object s_ob;             // class "scheduler"
    struct _clock *s_clocks;   // set clocks, sorted by sort time
    double s_time;             // its current time; written by the thread that runs it
    t_critical s_region;       // guards the clock list
};
typedef struct _scheduler t_scheduler;

// Most clocks one run calls.
ZUN_CONSTANT(long, SCHEDULER_RUN_MAX, 20);

// Makes the class "scheduler" in "nobox" and the per-thread slot; later
// calls do nothing.
ZUN_EXTERN void scheduler_initclass(void);
// A new scheduler at time 0 with no clocks, freed with object_free; null when
// it cannot be made.
ZUN_EXTERN t_scheduler *scheduler_new(void);
// The class's free method: unsets its clocks (which stay allocated and never
// run again) and stops being the calling thread's current scheduler.
ZUN_EXTERN void scheduler_free(t_scheduler *x);
// The calling thread's current scheduler, or null.
ZUN_EXTERN t_scheduler *scheduler_get(void);
// Makes x (or null) the calling thread's current scheduler; returns the previous one.
ZUN_EXTERN t_scheduler *scheduler_set(t_scheduler *x);
// Sets / reads the scheduler's time; null means the global scheduler.
ZUN_EXTERN void scheduler_settime(t_scheduler *x, double time);
ZUN_EXTERN void scheduler_gettime(t_scheduler *x, double *time);
// Moves the scheduler's time and every set clock of it by delta.
ZUN_EXTERN void scheduler_shift(t_scheduler *x, double delta);
// On the calling thread, as its current scheduler meanwhile: runs the due
// clocks (by logical time) up to the target, at most SCHEDULER_RUN_MAX of
// them, then leaves the time at the target.
ZUN_EXTERN void scheduler_run(t_scheduler *x, double until);
// The main thread's tick: runs the main thread's scheduler (when made) up to
// the global scheduler time.
ZUN_EXTERN void scheduler_tickmainthread(void);
// 1: the main thread's scheduler, made on first request; else null.
ZUN_EXTERN t_scheduler *scheduler_getglobal(long which);
// The object's "#S" scheduler, its patcher's, or the thread's current one.
ZUN_EXTERN t_scheduler *scheduler_fromobject(t_object *o);
