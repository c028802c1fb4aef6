// Clocks: a function of one argument called at a time in milliseconds.
// Objects make clocks, set them at an absolute time or after a delay, unset
// and free them; the scheduler whose list a clock joins runs it when due.
//
// Clocks may be set, unset and freed from any thread, also from a clock
// function (the regions that guard the lists are recursive). A clock of the
// global scheduler runs on the thread that polls it: the main thread, or the
// timer thread in overdrive; a clock of a per-thread scheduler runs on the
// thread that runs that scheduler. A clock whose owner was a live object when
// the clock was made never fires after that object is freed.
#pragma once

#include <stdint.h>

#include "core/kernel/base/types.h"

struct _scheduler;

typedef void (*t_clockfn)(void *owner);

// A clock: an old-style object with the short header.
struct _clock {
    struct messlist *c_messlist;   // header: method list and check word
    t_ptr_uint c_magic;            // OBJECT_MAGIC while the clock lives
    struct _clock *c_next;         // the following clock of the list that holds it
    void *c_owner;                 // argument of the function
    t_clockfn c_fun;               // called as fun(owner) when the clock fires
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

// Values of c_state other than a setclock object.
enum ZUN_ENUM_TYPE(t_ptr_int) {
    CLOCK_STATE_UNSET = -1,
    CLOCK_STATE_SET = 0,
};

// ---- Making and setting.
// A new unset clock calling fn(owner), for the scheduler scheduler_fromobject
// finds for the owner (null: the global one); the caller frees it with
// clock_free. Null when it cannot be made.
ZUN_EXTERN t_clock *clock_new(void *owner, method fn);
// As clock_new, bound to the given scheduler (null: the global scheduler).
ZUN_EXTERN t_clock *clock_new_withscheduler(void *owner, method fn, struct _scheduler *s);
// Sets the clock ms after its scheduler's current time; a negative delay counts as 0.
ZUN_EXTERN void clock_delay(t_clock *c, long ms);
// As clock_delay with a fractional delay, which is used even when negative.
ZUN_EXTERN void clock_fdelay(t_clock *c, double ms);
// Logical time = the clock's scheduler's time + delay; sorted by that plus offset.
ZUN_EXTERN void clock_fdelay2(t_clock *c, double delay, double offset);
// Sets the clock at an absolute time in whole ms.
ZUN_EXTERN void clock_set(t_clock *c, long time);
// Sets the clock at an absolute time.
ZUN_EXTERN void clock_fset(t_clock *c, double time);
// Sets the clock at an absolute time, sorted as time + offset; while it runs
// less than the slop late it sees time as the current time.
ZUN_EXTERN void clock_fset2(t_clock *c, double time, double offset);
// Takes the clock off its list (or its setclock object) so it cannot fire;
// the clock stays allocated. Nothing for an unset clock.
ZUN_EXTERN void clock_unset(t_clock *c);
// Unsets and frees the clock; null does nothing.
ZUN_EXTERN void clock_free(t_clock *c);
// Stores clock_gettime's time through the pointer.
ZUN_EXTERN void clock_getftime(double *time);
// Makes the object the clock's purge owner (freeing it takes the clock off
// the global list) and marks its class for purging.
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
// in the plug-in API table (C plug-ins reach it there). The current time of
// the calling thread's scheduler, or the global scheduler's time.
#ifdef __cplusplus
namespace zun {
__attribute__((visibility("default"))) double clock_gettime(void);
} // namespace zun
#endif

// ---- Used by the schedulers and setclock objects.
// Puts the clock in its scheduler's list at logical time (moving it when set
// already); clocks due at the same time keep the order in which they were set.
ZUN_EXTERN void clock_insert(t_clock *c, double time);
// As clock_insert, sorted as time + offset.
ZUN_EXTERN void clock_insert2(t_clock *c, double time, double offset);
// clock_unset for callers that hold the clock's region.
ZUN_EXTERN void clock_unset_nolock(t_clock *c);
// Calls the clock's function with its owner at once.
ZUN_EXTERN void clock_execute(t_clock *c);
// The region that guards the clock's list: its scheduler's, else the global
// clock region.
ZUN_EXTERN struct _systhread_mutex *clock_getcritical(t_clock *c);
