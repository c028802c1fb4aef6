// Clocks on time bases of their own: "setclock" objects keep a named logical
// time (set by messages, following an outside synchronisation time, between
// beats, or at a multiple of real time) and run the clocks scheduled on them;
// spawned calls repeat a function on the main thread until it asks to stop.
//
// A setclock argument of these calls may be null, meaning the scheduler.
// The setclock calls run on the thread of the setclock's own clock (the
// scheduler that runs it); spawned functions run on the main thread.
#pragma once

#include "core/kernel/base/types.h"
#include "core/sched/clock.h"

// A setclock box from "setclock NAME [MODE] [FACTOR]"; null when the
// arguments are bad (the error goes to the box being made).
ZUN_EXTERN void *setclock_new(t_symbol *s, long argc, t_atom *argv);
// The set-up of the setclock class, run by the first constructor call.
ZUN_EXTERN void c_setclock(void *ignored);

// Sets the clock at the setclock's time plus ms, after every clock listed
// there that is due no later; a null setclock is clock_fdelay.
ZUN_EXTERN void setclock_fdelay(t_object *setclock, t_clock *c, double ms);
// setclock_fdelay with whole milliseconds.
ZUN_EXTERN void setclock_delay(t_object *setclock, t_clock *c, long ms);
// Takes the clock off this setclock's list, or off the scheduler (clock_unset)
// when no setclock holds it; nothing when another setclock holds it.
ZUN_EXTERN void setclock_unset(t_object *setclock, t_clock *c);
// The setclock's time in ms: the scheduler's for null, a bad mode or interp,
// the outside synchronisation time for ext, the outside SMPTE time for smpte,
// else its own.
ZUN_EXTERN double setclock_fgettime(t_object *setclock);
// Stores setclock_fgettime's value through the pointer.
ZUN_EXTERN void setclock_getftime(t_object *setclock, double *time);
// setclock_fgettime truncated to whole milliseconds.
ZUN_EXTERN long setclock_gettime(t_object *setclock);

// A spawned function: its result is the delay in ms before the next call
// (0: the next pass of the main-thread queue; below 0: stop).
typedef long (*t_spawnfn)(t_object *owner, void *data, long argc, t_atom *argv);
// Called once when a spawn ends, with the record and what the function had.
typedef void (*t_spawnfreefn)(void *spawn, void *data, long argc, t_atom *argv);

// Starts calling fn(owner, data, argc, argv) on the main thread (at the
// front of the queue when front is set) until it returns below 0, the owner
// (may be null) is freed or the spawn is killed; the atoms are copied.
// Returns the spawn record, which frees itself; null when none can be made.
ZUN_EXTERN void *spawn_new(t_object *owner, t_spawnfn fn, t_spawnfreefn freefn, void *data, long argc,
                           t_atom *argv, short front);
// Ends the spawn at its next run, without calling its function; null does nothing.
ZUN_EXTERN void spawn_kill(void *spawn);
