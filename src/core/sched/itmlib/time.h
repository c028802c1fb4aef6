// Time values: objects of class "time" that belong to an owner object, hold
// one value with its unit and can fire the owner's action after it (on the
// owner's transport for tempo-relative units, on an ordinary clock for
// fixed ones), quantized or rate limited; and the kit that declares a
// time-valued attribute with its "units" menu. Owner's thread.
#pragma once

#include "core/kernel/base/types.h"

struct _clock;
struct _itm;
struct _itmclock;
struct hashtab;

// Flags of a time value (given to time_new; 0x40 and 0x2000 are marks the
// value keeps itself).
enum ZUN_ENUM_TYPE(long) {
    TIME_FLAGS_POSITION = 0x1,      // a position: bars and beats from 1 and from the origin
    TIME_FLAGS_TICKSONLY = 0x2,     // tick units only; default unit "ticks"
    TIME_FLAGS_FIXEDONLY = 0x4,     // fixed units only: parsing gives milliseconds
    TIME_FLAGS_USECLOCK = 0x10,     // make the clocks that fire the action
    TIME_FLAGS_RATELIMIT = 0x20,    // the clocks run time_tick (rate limiting)
    TIME_FLAGS_FIXED = 0x40,        // mark: the value is in a fixed unit
    TIME_FLAGS_PERMANENT = 0x80,    // the tick clock stays in its list; changes reschedule
    TIME_FLAGS_CHECKSCHEDULE = 0x400, // ask the owner "canschedule" before scheduling
    TIME_FLAGS_NOUNITS = 0x1000,    // formatting leaves out the unit
    TIME_FLAGS_BBUSOURCE = 0x2000,  // mark: entered in bars.beats.units
    TIME_FLAGS_POSITIVE = 0x4000,   // parsing clamps negative results to 0
};
// Flag of time_listen: a value in a fixed unit does not listen.
ZUN_CONSTANT(long, TIME_LISTEN_NOTFIXED, 0x800);

// Flags of class_time_addattr.
enum ZUN_ENUM_TYPE(long) {
    TIME_ATTR_TICKSONLY = 0x2,      // units menu of the tick units
    TIME_ATTR_FIXEDONLY = 0x4,      // units menu of the fixed units
    TIME_ATTR_LOOKAHEAD = 0x8,      // adds "lookahead"
    TIME_ATTR_DEFER = 0x20,         // adds "defer"
    TIME_ATTR_TRANSPORT = 0x100,    // adds "transport"
    TIME_ATTR_EVENTLIST = 0x200,    // adds "eventlist"
};

// What a time value calls when it fires: the owner and its defer setting.
typedef void (*t_time_action)(t_object *owner, long defer);

struct _time {
    t_object t_ob;
    void *t_obex;
    double t_ticks;
    double t_ms;
    double t_lookahead;            // attribute "lookahead", stored negated
    t_symbol *t_unit;              // the unit it was entered in
    t_symbol *t_name;              // its name in the owner's time interface
    long t_flags;
    t_object *t_owner;
    struct _clock *t_msclock;      // for fixed units
    struct _itmclock *t_tickclock; // for tick units
    t_time_action t_action;
    t_symbol *t_eventlist;         // attribute "eventlist"
    t_symbol *t_msattr;            // an attribute of the owner that mirrors the value in ms
    double t_nextallowed;          // rate limiting: earliest time (ms or ticks) of the next run
    struct _time *t_quantize;      // rate limiting: the quantize value in force
    char t_defer;                  // attribute "defer": the action's second argument
    char t_listening;              // attached to the transport
    char t_pending;                // a rate-limited run is scheduled
    long t_bars;                   // the value as last given in bars.beats.units
    long t_beats;
    long t_units;
    t_symbol *t_setclockname;      // the setclock object whose time base the ms clock uses
};
typedef struct _time t_time;

// The owner's time interface (class "itm_interface"), under "time" in its
// extension: its time values by name and its transport (referenced).
struct _itm_interface {
    t_object i_ob;
    struct hashtab *i_values;
    struct _itm *i_itm;
};
typedef struct _itm_interface t_itm_interface;

// Makes the classes "time" and "itm_interface"; called by itm_initclass.
ZUN_EXTERN void time_initclass(void);
// A time value of the owner, filed under the name in the owner's time
// interface, which is made on first use (with the owner's extension when it
// has none yet); null when it cannot be made, as for an owner that cannot
// hold an extension. The owner frees it (object_free).
ZUN_EXTERN t_time *time_new(t_object *owner, t_symbol *name, t_time_action action, long flags);
// The class's free method.
ZUN_EXTERN void time_free(t_time *x);
ZUN_EXTERN t_time *time_getnamed(t_object *owner, t_symbol *name);
// Its owner's transport.
ZUN_EXTERN struct _itm *time_getitm(t_time *x);
ZUN_EXTERN double time_getticks(t_time *x);
// In ms: fixed units as entered, tick units at the transport's tempo now.
ZUN_EXTERN double time_getms(t_time *x);
ZUN_EXTERN long time_isfixedunit(t_time *x);
// Parses the selector (unless null or "list") and atoms into the value;
// reschedules a permanent value and updates the ms attribute.
ZUN_EXTERN void time_setvalue(t_time *x, t_symbol *s, long ac, t_atom *av);
// Fires after the value (a position: at it), or at the quantized delay.
ZUN_EXTERN void time_schedule(t_time *x, t_time *quantize);
// Fires as soon as possible (on the next quantize boundary with one).
ZUN_EXTERN void time_now(t_time *x, t_time *quantize);
// Runs the action at once unless one ran less than the value ago; then
// schedules one run for when that time is up.
ZUN_EXTERN void time_schedule_limit(t_time *x, t_time *quantize);
// The clock function of rate-limited values.
ZUN_EXTERN void time_tick(t_time *x);
// Unsets whichever clock the value is set on; a pending rate-limited run is dropped.
ZUN_EXTERN void time_stop(t_time *x);
// The delay in ticks that lands the value on the quantize grid from the position now.
ZUN_EXTERN double time_calcquantize(t_time *x, struct _itm *itm, t_time *quantize);
// Uses the setclock object bound to the name for the ms clock.
ZUN_EXTERN void time_setclock(t_time *x, t_symbol *name);
// Keeps the owner's attribute msattr (null: none) at the value in ms and
// listens to the transport (not for a fixed value with TIME_LISTEN_NOTFIXED).
ZUN_EXTERN void time_listen(t_time *x, t_symbol *msattr, long flags);
// Position-relative phase: fixed units give phase 0 and write nothing else.
ZUN_EXTERN void time_getphase(t_time *x, double *phase, double *slope, double *ticks);
// Disables the owner's "quantize" and "transport" attributes for fixed units.
ZUN_EXTERN void time_enable_attributes(t_time *x);
// Recomputes a value entered in bars.beats.units after a time-signature change.
ZUN_EXTERN void time_updatetimesignature(t_time *x);
// The "notify" method: follows the transport's tempo and time signature.
ZUN_EXTERN void time_notify(t_time *x, t_symbol *s, t_symbol *msg, void *sender, void *data);
// Declares a time-valued attribute with its "units" menu and, by the
// TIME_ATTR_* flags, its companion attributes.
ZUN_EXTERN void class_time_addattr(t_class *c, const char *name, const char *label, long flags);
