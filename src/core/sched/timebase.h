// The scheduler's time base and the timer task: milliseconds since the time
// base was first read (from the monotonic host clock), the periodic timer
// thread that keeps the timer's clock and polls the scheduler in overdrive,
// the takeover action of an outside time driver, and calendar time.
//
// Every call may be made from any thread. The globals are the plain storage
// plug-ins see; the timer thread writes them, so read and write them through
// the calls below.
//
// The timer thread wakes once a period. In overdrive it also wakes between
// periods: at the due time of the first clock of the global list when that
// comes sooner (a clock set earlier wakes it again), and shortly after a
// poll that found the global timer region held, to try again. Such a poll
// runs with the scheduler's time at the time base, never past the next
// period's value; the timer's clock itself still moves once a period.
#pragma once

#include <stdint.h>

#include "core/kernel/base/types.h"

// The timer's millisecond clock: what the scheduler copies as its time.
// Written by the timer thread; read it through systimer_gettimerclock.
ZUN_EXTERN double g_timer_current_time;
// The timer's interval in ms; 0 until the first start makes it 1.0.
ZUN_EXTERN double g_timer_increment;
// The smallest interval accepted.
ZUN_EXTERN double g_timer_minincrement;
// Set while the timer's poll or the takeover action runs.
ZUN_EXTERN char g_timer_in_isr;
// The interrupt-level flag, set only through inisr_set.
ZUN_EXTERN char inISR;

// ---- The timer task.
// Starts the timer thread with its clock at 0; nothing when it runs.
ZUN_EXTERN void systimer_start(void);
// Stops the timer thread (waiting for its period to end, unless called from
// it); nothing when it does not run.
ZUN_EXTERN void systimer_stop(void);
// 1 between systimer_start and systimer_stop.
ZUN_EXTERN char systimer_started(void);
// Sets the timer's clock; any thread.
ZUN_EXTERN void systimer_settime(double ms);
// Sets the timer's clock to 0.
ZUN_EXTERN void systimer_reset(void);
// Sets the timer's interval in ms; values below g_timer_minincrement (1 ms)
// become it. Takes effect at the next period.
ZUN_EXTERN void systimer_setinterval(double ms);
// The time base now, in ms.
ZUN_EXTERN double systimer_gettime(void);
// The timer's clock (g_timer_current_time), read safely from any thread.
ZUN_EXTERN double systimer_gettimerclock(void);
// One poll of the scheduler at the timer's clock, from the timer thread
// (skipped when the global timer region is held elsewhere; never waits).
ZUN_EXTERN void systimer_pollaction(void);
// Called by an outside time driver at each of its ticks: in overdrive, polls
// the scheduler with the clock region held; a call made while one runs makes
// the running one poll again.
ZUN_EXTERN void systimer_takeaction(void);
// Set the in-timer / interrupt-level flag; return the old value.
ZUN_EXTERN short isr_set(short value);
ZUN_EXTERN short inisr_set(short value);

// ---- The time base and the periodic task beneath the timer.
// Takes the time base's origin once; any thread.
ZUN_EXTERN void mactimer_init(void);
// Milliseconds since the origin (taken first when there is none).
ZUN_EXTERN double mactimer_gettime(void);
// Starts the timer thread, its first period at once; nothing when it runs.
ZUN_EXTERN void mactimer_start(void);
// Ends the timer thread and waits for it (lets it go when called on it);
// never waits for the global timer region.
ZUN_EXTERN void mactimer_stop(void);
// One period: resynchronise the timer's clock to the time base when it is
// more than an interval off, poll in overdrive, advance by the interval.
ZUN_EXTERN void mactimer_isr(void);
// Do nothing; substack2 returns 0.
ZUN_EXTERN void mactimer_statsclear(void);
ZUN_EXTERN void mactimer_statsprint(void);
ZUN_EXTERN long substack2(void);

// ---- Calendar time. Seconds count from 1 January 1904 in local time and
// are 64-bit, so that they do not wrap in 2040.
struct _datetime {
    int32_t year;    // e.g. 2024
    int32_t month;   // 1 to 12
    int32_t day;     // 1 to 31
    int32_t hour;    // 0 to 23
    int32_t minute;  // 0 to 59
    int32_t second;  // 0 to 59
    int32_t spare;   // always 0
};
typedef struct _datetime t_datetime;

// Sixtieths of a second since the system started (wraps at 32 bits).
ZUN_EXTERN uint32_t systime_ticks(void);
// The ticks in milliseconds, as a 32-bit count that wraps.
ZUN_EXTERN int32_t systime_ms(void);
// The local date and time now, in seconds.
ZUN_EXTERN uint64_t systime_seconds(void);
// The local date and time now, into *d.
ZUN_EXTERN void systime_datetime(t_datetime *d);
// The date of a count of seconds, into *d.
ZUN_EXTERN void systime_secondstodate(uint64_t secs, t_datetime *d);
// The seconds of a date (no range check); 0 for null.
ZUN_EXTERN uint64_t systime_datetoseconds(t_datetime *d);
