// One-shot schedules: a message (object, selector, atoms) called once at a
// time on the object's scheduler, with the atoms copied; the record frees
// itself after it ran, or when the object is freed first.
//
// Any thread may schedule a call; it runs on the thread that runs the
// object's scheduler (scheduler_fromobject), once, and never after the object
// (when one is given) was freed. The caller keeps its atoms.
#pragma once

#include <stdint.h>

#include "core/kernel/base/types.h"

struct _clock;

struct _schedule {
    t_object s_ob;
    void *s_object;          // receiver and first argument; may be null
    t_symbol *s_selector;    // passed to the function
    void (*s_fn)(void *ob, t_symbol *s, short argc, t_atom *argv);   // the call to make
    short s_count;           // atoms in s_atoms
    t_atom *s_atoms;         // owned copy, or null
    struct _clock *s_clock;  // the record's own clock
    uint64_t s_serial;       // the receiver's liveness serial when it was scheduled
};
typedef struct _schedule t_schedule;

// At an absolute time of the caller's scheduler; a time already past fires
// at the next poll. Nothing happens when memory runs out.
ZUN_EXTERN void schedule(void *ob, method fn, long when, t_symbol *s, short argc, t_atom *argv);
ZUN_EXTERN void schedulef(void *ob, method fn, double when, t_symbol *s, short argc, t_atom *argv);
// After a delay; a negative whole delay counts as 0, a float one is kept.
ZUN_EXTERN void schedule_delay(void *ob, method fn, long delay, t_symbol *s, short argc, t_atom *argv);
ZUN_EXTERN void schedule_fdelay(void *ob, method fn, double delay, t_symbol *s, short argc, t_atom *argv);
// After a delay, then through defer: on the main thread at once, from any
// other thread at the front of the main-thread queue.
ZUN_EXTERN void schedule_defer(void *ob, method fn, long delay, t_symbol *s, short argc, t_atom *argv);
ZUN_EXTERN void schedule_fdefer(void *ob, method fn, double delay, t_symbol *s, short argc, t_atom *argv);

// The clock functions of the records: make the call (or defer it) when the
// receiver still lives, then free the record.
ZUN_EXTERN void schedule_exec(t_schedule *x);
ZUN_EXTERN void schedule_execdefer(t_schedule *x);
// The records' free method: frees the atom copy and the clock.
ZUN_EXTERN void schedule_free(t_schedule *x);
// Frees a record whose clock the clock purge has just taken off its list.
ZUN_EXTERN void schedule_purgefree(t_schedule *x);
