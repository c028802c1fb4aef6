// The global scheduler: its time, its list of set clocks and the poll that
// runs them with the throttles and the slop rule; stopping and resuming,
// suspension, purging an object's clocks, the hand-over of the time to an
// outside driver ("__takeover"), and the dispatch of incoming MIDI packets.
#pragma once

#include "core/base/types.h"

struct _scheduler;
struct _clock;

// The record bound to "__takeover". An outside time driver sets the time
// field before each of its ticks and calls the action at each tick.
struct _takeover {
    void (*t_action)(void);
    void (*t_settakeover)(long on);
    double t_time;            // the global scheduler time itself
    double t_rate;            // given to the driver, not read by the system
    double t_raterecip;
    double t_rate2;
    double t_rate2recip;
    long *t_spare;
    char *t_intimer;          // the timer task's in-timer flag
    char *t_overdrive;        // the overdrive setting
};
typedef struct _takeover t_takeover;

ZUN_EXTERN t_takeover g_sched_over;
// The overdrive setting of the `zun` object: its setter calls sched_preempt
// with the old and new values before it stores the new one.
ZUN_EXTERN char g_zun_overdrive;
// The suspend/resume outlet cell: suspend sends 0 out of it, resume 1.
ZUN_EXTERN void *g_sched_suspendoutlet;

// ---- Life cycle.
ZUN_EXTERN void sched_init(void);
ZUN_EXTERN void sched_start(void);
ZUN_EXTERN void sched_midiinit(void);
ZUN_EXTERN void sched_close(void);
ZUN_EXTERN void takeover_init(void);

// ---- Time and polls.
ZUN_EXTERN void sched_settime(void);
ZUN_EXTERN void sched_poll(void);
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
ZUN_EXTERN void sched_setpollthrottle(long n, long *old);
ZUN_EXTERN void sched_setqueuethrottle(long n, long *old);
ZUN_EXTERN void sched_setslop(double ms, double *old);

// ---- Stopping, suspension.
ZUN_EXTERN void sched_stop(void);
ZUN_EXTERN void sched_restart(void);
// 1 while stopped (the "Resume" command's enabling reads it).
ZUN_EXTERN long sched_isstopped(void);
ZUN_EXTERN short sched_ignorecancel(short flag);
ZUN_EXTERN void sched_resetcancel(void);
ZUN_EXTERN void sched_suspend(void);
ZUN_EXTERN void sched_resume(void);

// ---- Where the caller runs.
ZUN_EXTERN long sched_isinpoll(void);
ZUN_EXTERN long sched_isinqueue(void);
// Set by the main-thread queue's pass while it runs; returns the old value.
ZUN_EXTERN long sched_setinqueue(long on);
ZUN_EXTERN long isr(void);

// ---- Takeover and overdrive.
ZUN_EXTERN void sched_set_takeover(long on);
ZUN_EXTERN void sched_preempt(short oldoverdrive, short newoverdrive);

// ---- Purging.
ZUN_EXTERN void sched_purge_set(t_object *x);
ZUN_EXTERN long sched_purge_get(t_object *x);

// ---- MIDI input.
ZUN_EXTERN void sched_midipacket(void *port, unsigned char *data, double time, long length);
ZUN_EXTERN void sched_midipacket_scheduler(void *port, unsigned char *data, double time, long length,
                                           struct _scheduler *s);

// ---- Diagnostics and the rest.
ZUN_EXTERN void sched_takedump(void);
ZUN_EXTERN void sched_abort(void);
ZUN_EXTERN void sched_ouch(void);
ZUN_EXTERN void sched_printthreads(void);
ZUN_EXTERN void fsave_call(void);

// ---- Services of other subsystems that the scheduler calls. Until a
// subsystem provides its entry, the scheduler does without it: no MIDI
// packet, no Command-period, deferred notifications run at once.

// The parse state a MIDI port keeps for the packet dispatch.
struct _sched_midiparse {
    short p_chanoffset;       // added to the channel of each status byte
    short p_kind;             // bits 4 to 6 of the last status byte
    long p_channel;
    char p_sysex;             // a system-exclusive message is in progress
    long p_length;
    unsigned char *p_data;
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

struct _sched_services {
    // Kernel support: counts an event.
    void (*evnum_incr)(void);
    // Queue: the redraw queue's class; a deferred call at the back of the
    // main-thread queue; the free method of one-shot schedule records and
    // their release while clocks are purged.
    void (*sysqelem_initclass)(void);
    void *(*defer_low)(void *ob, method fn, t_symbol *s, short ac, t_atom *av);
    method schedule_free;
    void (*schedule_purgefree)(void *record);
    // Application: the Command-period keys, the "disableschedstop"
    // preference, alerts.
    long (*cmdperioddown)(void);
    long (*disableschedstop)(void);
    void (*ouchstring)(const char *text);
    void (*stackouch)(void);
    // Built-in objects: a setclock object takes back a clock it holds.
    void (*setclock_unset)(void *setclock, struct _clock *c);
    // MIDI: start-up and quit, drivers, the packet ring, ports and chains.
    void (*sysmidi_init)(void);
    void (*sysmidi_stop)(void);
    long (*sysmidi_usingdriver)(void);
    // 0 with a packet, -1 when there is none.
    long (*sysmidi_rcvpacket)(void **port, unsigned char **data, double *time, long *length);
    t_sched_midiparse *(*midiport_parse)(void *port);
    long (*midichain_exists)(long chain);
    // Raw bytes to a chain (real-time, raw and system-exclusive input).
    void (*midiin_iterate)(long chain, void *port, unsigned char *data, long length);
    // Channel messages: one or two data bytes and the channel from 1.
    void (*stdin_iterate)(long chain, void *port, long nbytes, long b1, long b2, long channel);
};
typedef struct _sched_services t_sched_services;

// Installs the services (copied); null entries are done without.
ZUN_EXTERN void sched_setservices(const t_sched_services *s);
