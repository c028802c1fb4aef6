// The scheduler's calls for the runtime's other libraries: its answers to
// the kernel's sched and purge seams, which the scheduler's init installs.
// Not offered to plug-ins; may change. C++ only.
#pragma once

#include "core/kernel/seams/sched_seam.h"
#include "core/kernel/seams/purge_seam.h"

// The scheduler's table for the kernel's sched seam: overdrive, console
// lines of other threads and calls for the main thread. Install it once
// deferred calls are made (defer_init). Static; any thread.
const t_sched_seam *sched_sched_answers(void);
// The scheduler's table for the kernel's purge seam: the clocks and queued
// calls of a freed object are cancelled. Install it once the scheduler is
// made (sched_init). Static; any thread.
const t_purge_seam *sched_purge_answers(void);
