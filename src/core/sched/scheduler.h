// Schedulers of their own for any thread: objects of class "scheduler" with
// a time-sorted clock list, a current time and a region. A thread runs one
// up to a target time; meanwhile it is that thread's current scheduler.
#pragma once

#include "core/base/critical.h"
#include "core/base/types.h"

struct _clock;

struct _scheduler {
    t_object s_ob;
    struct _clock *s_clocks;   // set clocks, sorted by sort time
    double s_time;             // its current time; written by the thread that runs it
    t_critical s_region;       // guards the clock list
};
typedef struct _scheduler t_scheduler;

// Most clocks one run calls.
constexpr long SCHEDULER_RUN_MAX = 20;

ZUN_EXTERN void scheduler_initclass(void);
ZUN_EXTERN t_scheduler *scheduler_new(void);
ZUN_EXTERN void scheduler_free(t_scheduler *x);
ZUN_EXTERN t_scheduler *scheduler_get(void);
// Makes x (or null) the calling thread's current scheduler; returns the previous one.
ZUN_EXTERN t_scheduler *scheduler_set(t_scheduler *x);
// Null means the global scheduler.
ZUN_EXTERN void scheduler_settime(t_scheduler *x, double time);
ZUN_EXTERN void scheduler_gettime(t_scheduler *x, double *time);
ZUN_EXTERN void scheduler_shift(t_scheduler *x, double delta);
// Runs the due clocks (by logical time) up to the target, at most
// SCHEDULER_RUN_MAX of them, then leaves the time at the target.
ZUN_EXTERN void scheduler_run(t_scheduler *x, double until);
ZUN_EXTERN void scheduler_tickmainthread(void);
// 1: the main thread's scheduler, made on first request; else null.
ZUN_EXTERN t_scheduler *scheduler_getglobal(long which);
// The object's "#S" scheduler, its patcher's, or the thread's current one.
ZUN_EXTERN t_scheduler *scheduler_fromobject(t_object *o);
