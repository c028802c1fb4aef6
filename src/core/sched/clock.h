// Clocks: a function of one argument called at a time in milliseconds.
// Objects make clocks, set them at an absolute time or after a delay, unset
// and free them; the scheduler whose list a clock joins runs it when due.
#pragma once

#include <cstdint>

#include "core/base/types.h"

struct _scheduler;

typedef void (*t_clockfn)(void *owner);

// A clock: an old-style object with the short header.
struct _clock {
    struct messlist *c_messlist;   // header: method list and check word
    t_ptr_uint c_magic;
    struct _clock *c_next;         // the following clock of the list that holds it
    void *c_owner;                 // argument of the function
    t_clockfn c_fun;
    int32_t c_spare;               // always 0
    t_ptr_int c_state;             // -1 not set, 0 in its scheduler's list, else the setclock holding it
    double c_sorttime;             // logical time plus offset: the key of the list order
    double c_logicaltime;          // the time it was meant to fire
    struct _scheduler *c_scheduler;   // null: the global scheduler
    t_object *c_purgeowner;        // freeing this object takes the clock off the global list
    uint64_t c_ownerserial;        // the owner's liveness serial when it was an object, else 0
    uint64_t c_schedserial;        // the scheduler's liveness serial, so a freed one is never used
};
typedef struct _clock t_clock;

enum : t_ptr_int {
    CLOCK_STATE_UNSET = -1,
    CLOCK_STATE_SET = 0,
};

ZUN_EXTERN t_clock *clock_new(void *owner, method fn);
ZUN_EXTERN t_clock *clock_new_withscheduler(void *owner, method fn, struct _scheduler *s);
// A negative delay counts as 0.
ZUN_EXTERN void clock_delay(t_clock *c, long ms);
ZUN_EXTERN void clock_fdelay(t_clock *c, double ms);
// Logical time = the clock's scheduler's time + delay; sorted by that plus offset.
ZUN_EXTERN void clock_fdelay2(t_clock *c, double delay, double offset);
ZUN_EXTERN void clock_set(t_clock *c, long time);
ZUN_EXTERN void clock_fset(t_clock *c, double time);
ZUN_EXTERN void clock_fset2(t_clock *c, double time, double offset);
ZUN_EXTERN void clock_unset(t_clock *c);
ZUN_EXTERN void clock_free(t_clock *c);
ZUN_EXTERN void clock_getftime(double *time);
// Makes the object the clock's purge owner and marks its class for purging.
ZUN_EXTERN void clock_setowner(t_clock *c, t_object *owner);

// Older names of clock_delay, clock_set and clock_unset, kept for plug-ins;
// they do exactly the same.
ZUN_EXTERN void clock_xdelay(t_clock *c, long ms);
ZUN_EXTERN void clock_xset(t_clock *c, long time);
ZUN_EXTERN void clock_xunset(t_clock *c);
// The mode of the outside synchronisation source that getexttime reads: 0,
// as no such source records one here.
ZUN_EXTERN long clock_getextfmt(void);

// The C library has its own clock_gettime: ours is bound to that name only
// in the plug-in API table. The current time of the calling thread's
// scheduler, or the global scheduler's time.
namespace zun {
__attribute__((visibility("default"))) double clock_gettime(void);
} // namespace zun

// ---- Used by the schedulers and setclock objects.
ZUN_EXTERN void clock_insert(t_clock *c, double time);
ZUN_EXTERN void clock_insert2(t_clock *c, double time, double offset);
// clock_unset for callers that hold the clock's region.
ZUN_EXTERN void clock_unset_nolock(t_clock *c);
ZUN_EXTERN void clock_execute(t_clock *c);
// The region that guards the clock's list.
ZUN_EXTERN struct _systhread_mutex *clock_getcritical(t_clock *c);
