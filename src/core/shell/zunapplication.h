// The application object: the single "zunapplication" object that owns the
// main-thread timer driving zun_tick, offers nested run loops to the message
// debugger, and ends the toolkit application at the end of a quit. The
// program's ZunApplication makes it after start-up.
#pragma once

#include "core/kernel/base/types.h"

struct _zunapplication {
    t_object z_ob;
    int32_t runlevel;     // nesting depth of "run" loops; 0 when none runs
    void *eventtimer;     // the main-loop timer driving the tick; null when none is armed
};
typedef struct _zunapplication t_zunapplication;

// Makes the class and the single object, binds it to "zunapplication",
// attaches it to the zun object and arms its timer. Once, on the main thread,
// after zun_startup. Returns the object (the existing one on a second call).
ZUN_EXTERN t_zunapplication *zunapplication_init(void);
// Makes the class "zunapplication" in "nobox" with its code-only messages
// "run", "quit" and "notify". Later calls do nothing.
ZUN_EXTERN void zunapplication_initclass(void);
// The object bound to "zunapplication", or null before zunapplication_init.
ZUN_EXTERN t_zunapplication *zunapplication_get(void);

// "run": a nested loop of the main thread's events that goes on until a
// "quit" lowers the run level again (or the application quits); ticks go on
// inside it. Returns 0. Main thread.
ZUN_EXTERN long zunapplication_run(t_zunapplication *x);
// "quit" (a 16-bit flag): inside a run loop ends the innermost one (whatever
// the flag); with no run loop, a true flag quits the toolkit application and
// a false one does nothing. Returns 0. Main thread.
ZUN_EXTERN long zunapplication_quit(t_zunapplication *x, long flag);
// "notify": a change of the zun object's "eventinterval" re-arms the timer
// (on the main thread, also when the change came from another thread).
ZUN_EXTERN long zunapplication_notify(t_zunapplication *x, t_symbol *s, t_symbol *msg, void *sender,
                                      void *data);
// Replaces the timer: it fires 1 ms from now, then every "eventinterval" ms
// of the zun object (values of 0 or less count as 1). Main thread.
ZUN_EXTERN void zunapplication_setupeventtimer(t_zunapplication *x);
// Removes the timer; nothing for a null object or when none is armed.
ZUN_EXTERN void zunapplication_destroyeventtimer(t_zunapplication *x);
// The period the timer is armed with in ms, 0 when there is none.
ZUN_EXTERN long zunapplication_timerperiod(t_zunapplication *x);

// The nested event loop of the older generation of the system: app_run
// runs one until app_quit ends it; app_quit ends the innermost one when
// force is non-zero or more than one runs, else does nothing. Main thread.
ZUN_EXTERN void app_run(void);
ZUN_EXTERN void app_quit(short force);

// The message-trace switch. Turning tracing on takes the overdrive lock (and
// does nothing more when tracing is on already); turning it off while the
// debugger can step lets the debugger continue on its own; otherwise the state
// is stored, watched cords are redrawn, and turning off gives the lock back.
ZUN_EXTERN void trace_enable(long on);
