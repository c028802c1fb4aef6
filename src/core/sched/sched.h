// The global scheduler: its time, its list of set clocks and the poll that
// runs them with the throttles and the slop rule; stopping and resuming,
// suspension, purging an object's clocks, the hand-over of the time to an
// outside driver ("__takeover"), and the dispatch of incoming MIDI packets.
//
// The global scheduler is polled by the main thread's tick, by the timer
// thread in overdrive, or by an outside driver that took the time over. Its
// settings and flags may be read and changed from any thread; the life-cycle
// calls belong to start-up and quit on the main thread.
#pragma once

#include "core/kernel/base/types.h"

struct _scheduler;
struct _clock;

// The record bound to "__takeover". An outside time driver sets the time
// field before each of its ticks and calls the action at each tick.
struct _takeover {
    void (*t_action)(void);          // systimer_takeaction: the driver calls it at each tick
    void (*t_settakeover)(long on);  // sched_set_takeover: nonzero takes the time over
    double t_time;            // the global scheduler time itself
    double t_rate;            // given to the driver, not read by the system (44.1)
    double t_raterecip;       // 1 / t_rate
    double t_rate2;           // a second rate, likewise (44.1)
    double t_rate2recip;      // 1 / t_rate2
    long *t_spare;            // a cell nothing in the system reads
    char *t_intimer;          // the timer task's in-timer flag
    char *t_overdrive;        // the overdrive setting
};
typedef struct _takeover t_takeover;

// The takeover record, filled by takeover_init.
ZUN_EXTERN t_takeover g_sched_over;
// The overdrive setting of the `zun` object: its setter calls sched_preempt
// with the old and new values before it stores the new one.
ZUN_EXTERN char g_zun_overdrive;
// The suspend/resume outlet cell: suspend sends 0 out of it, resume 1.
ZUN_EXTERN void *g_sched_suspendoutlet;

// ---- Life cycle.
// Once at start-up: makes the clock regions when missing, binds "__takeover",
// "sched_start" and the other entry points to their symbols, fills the
// takeover record, installs the kernel's purge hooks and makes the redraw
// queue's class.
ZUN_EXTERN void sched_init(void);
// Starts the timer task (systimer_start).
ZUN_EXTERN void sched_start(void);
// Starts the MIDI system through its service, when installed.
ZUN_EXTERN void sched_midiinit(void);
// At quit: stops the timer task and the MIDI system.
ZUN_EXTERN void sched_close(void);
// Fills the takeover record (time 0, rates 44.1) and binds its actions.
ZUN_EXTERN void takeover_init(void);

// ---- Time and polls.
// Counts an event and, with overdrive off, copies the timer's clock into the
// scheduler time.
ZUN_EXTERN void sched_settime(void);
// One poll from the tick or the timer: takes the timer's clock as the
// scheduler time, then sched_takepoll with the in-queue flag cleared.
ZUN_EXTERN void sched_poll(void);
// The poll proper, leaving the time as it is (an outside driver's): runs due
// clocks and takes MIDI packets, at most the poll throttle's count of each;
// while stopped it drops every set clock, and Command-period stops it.
ZUN_EXTERN void sched_takepoll(void);
// The global scheduler's time truncated to whole milliseconds (toward 0);
// any thread. gettime is its older name.
ZUN_EXTERN long getschedtime(void);
ZUN_EXTERN long gettime(void);
// The time an outside synchronisation source recorded, for setclock
// objects in that mode: 0, as no such source records one here.
ZUN_EXTERN long getexttime(void);

// ---- Throttles and slop: the old value comes back through the pointer;
// -1 only reads.
// Most clocks (and MIDI packets) one poll runs; default 20, 0 runs none.
ZUN_EXTERN void sched_setpollthrottle(long n, long *old);
// Most elements one pass of the main-thread queue runs; default 10.
ZUN_EXTERN void sched_setqueuethrottle(long n, long *old);
// Lateness in ms under which a clock sees its own logical time; default 25.
ZUN_EXTERN void sched_setslop(double ms, double *old);

// ---- Stopping, suspension.
// Stops the scheduler and drops the set clocks of the global list.
ZUN_EXTERN void sched_stop(void);
// Lets a stopped scheduler run again (the "resume" message).
ZUN_EXTERN void sched_restart(void);
// 1 while stopped (the "Resume" command's enabling reads it).
ZUN_EXTERN long sched_isstopped(void);
// Nonzero: Command-period stops nothing, at once; 0: it stops again 1,000 ms
// later. Returns the previous call's flag (0 at first). Dialogs call it.
ZUN_EXTERN short sched_ignorecancel(short flag);
// Lets Command-period stop the scheduler again.
ZUN_EXTERN void sched_resetcancel(void);
// The application went to the background: Command-period is not checked,
// and 0 goes out of the suspend/resume outlet on the main thread.
ZUN_EXTERN void sched_suspend(void);
// The application came back: the check resumes and 1 goes out of the outlet.
ZUN_EXTERN void sched_resume(void);

// ---- Where the caller runs.
// 1 while a poll runs (in overdrive: only when asked from the timer thread).
ZUN_EXTERN long sched_isinpoll(void);
// 1 while a queue pass runs (in overdrive: only when asked from the main thread).
ZUN_EXTERN long sched_isinqueue(void);
// Set by the main-thread queue's pass while it runs; returns the old value.
ZUN_EXTERN long sched_setinqueue(long on);
// 1 when overdrive is on, a poll runs and the caller is not the main thread.
ZUN_EXTERN long isr(void);

// ---- Takeover and overdrive.
// Nonzero: an outside driver takes the scheduler's time over (the timer task
// stops in overdrive); 0 gives it back to the timer at the current time.
ZUN_EXTERN void sched_set_takeover(long on);
// During a takeover, starts or stops the timer task as overdrive goes off or on.
ZUN_EXTERN void sched_preempt(short oldoverdrive, short newoverdrive);

// ---- Purging.
// Marks the object's class so that freeing its instances purges their clocks
// and queue elements; posts an error for a non-object.
ZUN_EXTERN void sched_purge_set(t_object *x);
// The purge mark of the object's class (CLASS_FLAG_PURGE or 0); 0, with an
// error posted, for a non-object.
ZUN_EXTERN long sched_purge_get(t_object *x);

// ---- MIDI input.
// sched_midipacket_scheduler for the global scheduler.
ZUN_EXTERN void sched_midipacket(void *port, unsigned char *data, double time, long length);
// Sets the scheduler's time (null: global) to the packet's and hands the
// packet to the chains of MIDI input objects by its status (running status
// kept per port); the data stays the caller's.
ZUN_EXTERN void sched_midipacket_scheduler(void *port, unsigned char *data, double time, long length,
                                           struct _scheduler *s);

// ---- Diagnostics and the rest.
// Posts the scheduler time and every clock of the global list.
ZUN_EXTERN void sched_takedump(void);
// Clears the lockout flag and queues the stack-overflow alert.
ZUN_EXTERN void sched_abort(void);
// Kept for older callers; they do nothing.
ZUN_EXTERN void sched_ouch(void);
ZUN_EXTERN void sched_printthreads(void);
ZUN_EXTERN void fsave_call(void);

// ---- MIDI packets, which the MIDI system above hands the scheduler through
// its seam (core/sched/midi_seam.h).

// The parse state a MIDI port keeps for the packet dispatch.
struct _sched_midiparse {
    short p_chanoffset;       // added to the channel of each status byte
    short p_kind;             // bits 4 to 6 of the last status byte
    long p_channel;           // channel from 0, offset included
    char p_sysex;             // a system-exclusive message is in progress
    long p_length;            // the current packet's length
    unsigned char *p_data;    // the current packet's bytes (the caller's)
};
typedef struct _sched_midiparse t_sched_midiparse;

// The chains of MIDI input objects.
enum e_sched_midichain {
    SCHED_MIDI_NOTEIN,
    SCHED_MIDI_POLYIN,
    SCHED_MIDI_CTLIN,
    SCHED_MIDI_PGMIN,
    SCHED_MIDI_TOUCHIN,
    SCHED_MIDI_BENDIN,
    SCHED_MIDI_MIDIIN,
    SCHED_MIDI_RTIN,
    SCHED_MIDI_SYSEXIN,
};

