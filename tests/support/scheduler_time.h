// Drives the global scheduler's time by hand, for tests of what clocks do
// at given times without real sleeps:
//
//     scheduler_time_reset();     // timer thread stopped, scheduler running, time 0
//     itmclock_delay(c, itm, nullptr, 480, 0);
//     run_scheduler(0, 499);      // polls at every millisecond
//     poll_scheduler_at(500);
#pragma once

#include "core/sched/sched.h"
#include "core/sched/scheduler.h"
#include "core/sched/timebase.h"

// Sets the global scheduler's time and runs one poll.
inline void poll_scheduler_at(double ms)
{
    scheduler_settime(nullptr, ms);
    sched_takepoll();
}

// Polls at every millisecond from one time to the other, both included.
inline void run_scheduler(double from, double to)
{
    for (double t = from; t <= to; t += 1)
        poll_scheduler_at(t);
}

// Stops the timer thread and overdrive, lets the scheduler run and sets its
// time to 0 with nothing left due.
inline void scheduler_time_reset()
{
    systimer_stop();
    g_zun_overdrive = 0;
    sched_init();
    sched_restart();
    poll_scheduler_at(0);
}
