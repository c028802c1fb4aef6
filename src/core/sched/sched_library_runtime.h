// The scheduler's init and free pair and its steps: the scheduler and its
// redraw queue, the timing library's classes, the timer thread and deferred
// calls, and the seams of the kernel that the scheduler answers. Not
// offered to plug-ins; may change. C++ only.
#pragma once

#include "core/kernel/kernel_library_runtime.h"

// Brings the scheduler up after the kernel; answers the kernel's purge and
// sched seams. A second call does nothing. Main thread.
void zun_sched_init(void);
// Stops the timer thread (and, through the midi seam, the MIDI system).
// Main thread, before the kernel is freed.
void zun_sched_free(void);
// The scheduler's steps, for the program's start-up and shutdown tables.
t_zun_library &zun_sched_library(void);

// With 0, the scheduler's step "sched_start" leaves the timer thread
// unstarted, so that a test program drives the scheduler's time by hand;
// the default is 1. Call before the scheduler starts. Main thread.
void zun_sched_starttimer(long on);
