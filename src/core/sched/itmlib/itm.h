// Transports and tick clocks: named, tempo-driven position counters in
// ticks (480 to the quarter note unless the resolution is changed) with a
// tempo, a time signature and a run state taken from a clock source, and
// the tick clocks that objects set at tick positions on them. A transport
// turns its next due tick into a millisecond delay on an ordinary clock of
// its scheduler. All work on a transport happens on its scheduler's thread.
#pragma once

#include <stdint.h>

#include "core/kernel/base/types.h"

struct _clock;
struct _scheduler;
struct hashtab;
struct linklist;
struct _itm;

// A clock source: where a transport takes its position, run state, tempo
// and time signature from (class "itm_clocksource", "nobox", registered
// under a unique name so that transports attach to it as clients). The
// internal source answers from the transport's own fields; a source made
// by name reports position 0, stopped, tempo 127 and 4/4 until the code
// that owns it replaces the four functions. The owner tells its
// transports of changes with object_notify on the source:
//   "updatestate"    data: the new state as a pointer-sized integer
//   "tempo"          data: a pointer to the new tempo (double)
//   "seek"           data: a pointer to two doubles, old and new position
//   "timesigchanged" data: a pointer to a t_itm_timesig
struct _clocksource {
    t_object cs_ob;
    void *cs_obex;
    void (*cs_getticks)(struct _clocksource *x, struct _itm *itm, double *ticks);
    long (*cs_getstate)(struct _clocksource *x, struct _itm *itm);
    t_symbol *cs_name;
    void *cs_spare;
    void (*cs_gettempo)(struct _clocksource *x, struct _itm *itm, double *tempo);
    void (*cs_gettimesig)(struct _clocksource *x, struct _itm *itm, long *numerator, long *denominator);
};
typedef struct _clocksource t_clocksource;

// What a clock source's "timesigchanged" carries.
struct _itm_timesig {
    long ts_numerator;
    long ts_denominator;
    double ts_originticks;   // where the new signature starts
    long ts_originbar;       // the bar number there, from 1
};
typedef struct _itm_timesig t_itm_timesig;

// A tick clock (class "itmclock", "nobox"): calls fn(arg) when its
// transport reaches its tick time. Freeing it unsets it.
struct _itmclock {
    t_object c_ob;
    double c_time;               // its tick time
    method c_fn;                 // called as fn(arg)
    void *c_spare;
    void *c_arg;                 // usually the owner object
    long c_permanent;            // stays in its list after it fires
    long c_period;               // repeat period in ticks given to itmclock_delay; 0 none
    t_symbol *c_eventlist;       // the named event list it belongs to (permanent clocks)
    struct _itm *c_itm;          // where it is installed; null when unset
    t_object *c_client;          // the time value that made it, told of time-signature changes
    long c_wasrunning;           // its transport was running when it was installed
};
typedef struct _itmclock t_itmclock;

// The record that an outside host reads the master transport's state from
// (the thing of "##plugsync_host##"); its fill function refreshes it.
struct _itm_hostsync {
    int64_t h_reserved0;         // 0
    double h_cleared[2];         // cleared by each fill
    double h_ppqpos;             // the position in quarter notes
    int32_t h_numerator;
    int32_t h_denominator;
    float h_beatscale;           // 4 / denominator
    int32_t h_beat;              // from 1
    int32_t h_bar;               // from 1
    double h_units;              // the units as a fraction of a quarter note
    double h_samplesperbeat;     // at 44,100 Hz
    int32_t h_state;
    int32_t h_flags;             // 0x1E after a fill
    void (*h_fill)(struct _itm_hostsync *x);
    struct _itm *h_itm;
    int64_t h_reserved1;         // 0
};
typedef struct _itm_hostsync t_itm_hostsync;

// A transport (class "itm", "nobox"). Attributes: "sr" (long), "tempo"
// (float64), "clocksource" (symbol), "resetbarcount" (char), "externalsync"
// (char, read only: 1 with an outside clock source).
struct _itm {
    t_object it_ob;
    void *it_obex;
    t_symbol *it_name;
    struct linklist *it_regular;      // one-shot tick clocks by time, equal times in order set
    struct linklist *it_permanent;    // tick clocks that stay after they fire
    struct linklist *it_namesakes;    // the transports of this name, one per scheduler (shared)
    struct _scheduler *it_scheduler;  // null: the global scheduler
    double it_synctime;               // scheduler time of the last synchronisation
    double it_syncticks;              // the position then
    double it_eventpos;               // the time of the tick clock that runs now
    struct _clock *it_tickclock;      // runs the regular list
    struct _clock *it_permclock;      // runs the permanent list
    long it_running;                  // run state of the internal source
    long it_eventspertick;            // most regular clocks one pass runs: 300
    t_itmclock *it_lastperm;          // the permanent clock that ran last
    char it_trace;                    // posts each step of the permanent pass
    double it_tempo;                  // beats per minute of the internal source
    double it_ticksperms;
    double it_mspertick;
    long it_numerator;
    long it_denominator;
    struct hashtab *it_eventlists;    // named permanent lists
    struct linklist *it_curevents;    // the active named list, or null
    char it_eventlistseek;
    char it_seek;                     // set by a seek while running: the running pass stops
    t_itm_hostsync *it_hostsync;      // the master's record for an outside host
    long it_refcount;
    t_atom_long it_sr;                // attribute "sr": 44,100
    double it_regtarget;              // the tick time the tick clock was set for
    double it_permtarget;             // the tick time the permanent clock was set for; -1 at first
    t_symbol *it_sparename;
    t_clocksource *it_source;
    t_symbol *it_sourcename;          // attribute "clocksource"
    double it_originticks;            // where the current time signature starts
    long it_originbar;                // bar and beat there, from 1
    long it_originbeat;
    char it_resetbarcount;            // attribute "resetbarcount"
    double it_lastsettempo;           // the value last given to "tempo"
    char it_tspending;                // the next seek sets the time-signature origin
    double it_originunits;
    char it_inevent;                  // a tick clock of this transport runs now
};
typedef struct _itm t_itm;

// The master transport's name.
#define ITM_MASTER_NAME "__masterclock__"

// ---- Start-up: the classes, tables, the internal clock source, the master
// transport and its host sync record. Once; later calls do nothing. Main thread.
ZUN_EXTERN void itm_initclass(void);

// ---- Transports.
// Makes a transport of the name on the scheduler (null: global) with the
// named clock source (made when missing; null or "" the default); joins the
// other transports of its name. Freed by the last itm_dereference.
ZUN_EXTERN t_itm *itm_new(t_symbol *name, struct _scheduler *s, t_symbol *sourcename);
// The class's free method.
ZUN_EXTERN void itm_free(t_itm *x);
// Counts a user; the last itm_dereference frees the transport.
ZUN_EXTERN void itm_reference(t_itm *x);
ZUN_EXTERN void itm_dereference(t_itm *x);
// The master transport.
ZUN_EXTERN t_itm *itm_getglobal(void);
// The transport of the name ("" or "<default>": the master) on the
// scheduler (null: any); with create, made when missing; else null.
ZUN_EXTERN t_itm *itm_getnamed(t_symbol *name, struct _scheduler *s, t_symbol *sourcename, long create);
// The transport of the name for an object: on the object's scheduler, with
// the clock source its patcher names (a master request then goes to the
// transport named after that source).
ZUN_EXTERN t_itm *itm_getfromarg(t_object *o, t_symbol *name);
ZUN_EXTERN t_symbol *itm_getname(t_itm *x);
// Nonzero while running.
ZUN_EXTERN long itm_getstate(t_itm *x);
// The position in ticks (exactly the clock's time while a tick clock runs).
ZUN_EXTERN double itm_getticks(t_itm *x);
// The clock source's tempo; 120 when it reports 0 or less.
ZUN_EXTERN double itm_gettempo(t_itm *x);
ZUN_EXTERN void itm_gettimesignature(t_itm *x, long *numerator, long *denominator);
// The calling thread's scheduler time in ms.
ZUN_EXTERN double itm_gettime(void);
// Records the position now and the scheduler time now.
ZUN_EXTERN void itm_sync(t_itm *x);
// Stop and start the internal source; nothing for outside sources.
ZUN_EXTERN void itm_pause(t_itm *x);
ZUN_EXTERN void itm_resume(t_itm *x);
// Moves the position from oldticks to newticks, moving the pending one-shot
// clocks with it; returns the run state.
ZUN_EXTERN long itm_seek(t_itm *x, double oldticks, double newticks);
// Sets the time signature from the position now on (a denominator of 0
// becomes 1; values below 1 become 1).
ZUN_EXTERN void itm_settimesignature(t_itm *x, long numerator, long denominator);
// Ticks per quarter note, for every transport (480 unless set).
ZUN_EXTERN void itm_setresolution(double res);
ZUN_EXTERN double itm_getresolution(void);
// Posts the transport's clock lists.
ZUN_EXTERN void itm_dump(t_itm *x);
// Named event lists: the current one is switched, deleted and listed here.
ZUN_EXTERN void itm_eventlistseek(t_itm *x);
ZUN_EXTERN void itm_switcheventlist(t_itm *x, t_symbol *name);
ZUN_EXTERN void itm_deleteeventlist(t_itm *x, t_symbol *name);
// A new array of the names (sysmem_freeptr) and its count.
ZUN_EXTERN void itm_geteventlistnames(t_itm *x, long *count, t_symbol ***names);
// A new array of every clock source's name (sysmem_freeptr) and its count.
ZUN_EXTERN void itm_getclocksources(long *count, t_symbol ***names);
// The clock source of the name; with create, made and registered when missing.
ZUN_EXTERN t_clocksource *itm_clocksource_getnamed(t_symbol *name, long create);
// Gets or makes the named source and makes it the default of new transports.
ZUN_EXTERN void itm_clocksource_setdefault(t_symbol *name);
// The transport's "notify" method: the messages of its clock source.
ZUN_EXTERN void itm_notify(t_itm *x, t_symbol *s, t_symbol *msg, void *sender, void *data);

// ---- Tick clocks.
// An unset tick clock that calls fn(arg); client is told of time-signature
// changes; with permanent it stays in its list after it fires.
ZUN_EXTERN t_itmclock *itmclock_new(void *arg, t_object *client, method fn, void *spare, long permanent);
// Installs the clock at the tick time on the transport (a permanent clock
// into the named event list, or the permanent list without a name).
ZUN_EXTERN void itmclock_set(t_itmclock *x, t_itm *itm, t_symbol *eventlist, double ticks);
// Installs it the ticks after the transport's position now, with the repeat
// period (0: none) that a seek keeps it on.
ZUN_EXTERN void itmclock_delay(t_itmclock *x, t_itm *itm, t_symbol *eventlist, double ticks, long period);
// Takes it out of its list: it no longer fires.
ZUN_EXTERN void itmclock_unset(t_itmclock *x);
// The class's free method: unsets it.
ZUN_EXTERN void itmclock_free(t_itmclock *x);
