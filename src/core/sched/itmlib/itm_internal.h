// Shared inside the timing library only: not offered to plug-ins, and may
// change. The passes over a transport's clock lists, the pokes of its two
// ordinary clocks, the installation of tick clocks, and the tables that
// the transports, tick clocks and time values share.
#pragma once

#include "core/sched/itmlib/itm.h"

struct _quickmap;
struct linklist;
struct _time;

// ---- Classes, made by itm_initclass.
void itmclock_initclass(void);
void itm_clocksource_initclass(void);
// itm_new and itm_clocksource_getnamed without making the classes first
// (for the start-up that makes them).
t_itm *itm_make(t_symbol *name, struct _scheduler *s, t_symbol *sourcename);
t_clocksource *itm_clocksource_find(t_symbol *name, long create);
// The internal source and the source new transports use.
t_clocksource *itm_clocksource_internal(void);
t_clocksource *itm_clocksource_default(void);
// The note-value names and their ticks at resolution 480; made by the first transport.
struct _quickmap *itm_notevalues(void);
void itm_notevalues_make(void);

// ---- Scheduling on the transport's ordinary clocks.
// Milliseconds from now until the transport reaches the tick time.
double itm_getfuturems(t_itm *x, double ticks);
// Set the tick (permanent) clock for the tick time and record it as target.
void itm_poke(t_itm *x, double ticks);
void itm_pokeperm(t_itm *x, double ticks);
// Pokes the tick clock for the first one-shot clock, when there is one.
void itm_pokefirst(t_itm *x);
// Pokes the permanent clock for the first permanent clock at or after the
// ticks (strictly after with after), unless it is skip; false when there is none.
bool itm_checkperm(t_itm *x, double ticks, t_itmclock *skip, bool after = false);
// The passes the two clocks run.
void itm_tick(t_itm *x);
void itm_permtick(t_itm *x);
// Runs one tick clock with the transport's position at its time.
void itm_runclock(t_itm *x, t_itmclock *c);

// One atom for an attribute getter to answer in (caller storage or a new block).
t_err itm_oneatom(long *ac, t_atom **av);

// The transport's scheduler's time now.
double itm_schedtime(t_itm *x);

// ---- Tick-clock lists.
// The named event list, made when missing; or null when it does not exist.
struct linklist *itm_eventlist_make(t_itm *x, t_symbol *name);
struct linklist *itm_eventlist_get(t_itm *x, t_symbol *name);
// Inserts by time, after clocks of equal time.
void itm_insertbytime(struct linklist *l, t_itmclock *c);
// Puts the clock into its list on the transport and pokes as needed.
void itmclock_install(t_itmclock *c, t_itm *x, t_symbol *eventlist);
// Takes every clock of the list off this transport (they become unset).
void itmclock_unsetall(struct linklist *l);

// ---- State changes.
void itm_updatestate(t_itm *x, long state);
// Sets the tempo as the "tempo" attribute does (refusing 0 or less).
void itm_settempo(t_itm *x, double tempo);
// A time-signature change; with an origin its ticks and bar are taken from it.
void itm_changetimesignature(t_itm *x, long numerator, long denominator, const t_itm_timesig *origin);
// The origin of the time signature after a seek from oldticks to newticks.
void itm_settimesigorigin(t_itm *x, double oldticks, double newticks);
// Every permanent clock's time value recomputes its ticks.
void itm_updatepermtimesignature(t_itm *x);
// Fills the host sync record from its transport.
void itm_syncproc(t_itm_hostsync *r);

// ---- Time values (time.cpp), for the transports and the attribute kit.
bool time_isvalue(void *x);
struct _itm_interface;
// Parses atoms into the value with its own flags.
void itm_object_setparse(struct _time *x, long ac, const t_atom *av);
// Formats the value in its own unit (caller-storage convention).
long itm_object_format(struct _time *x, long *ac, t_atom **av);
// The owner's time interface; made (with the named transport) when missing.
struct _itm_interface *time_interface_make(t_object *owner, t_symbol *transport);
struct _itm_interface *time_interface_of(t_object *owner);
