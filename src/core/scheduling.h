// The scheduler's face: clocks, schedulers, queue elements, deferred calls
// and the time base, for the layers above it and for plug-ins.
#pragma once

#include "core/kernel.h"
#include "timing/timebase.h"
#include "core/sched/clock.h"
#include "core/sched/sched.h"
#include "core/sched/scheduler.h"
#include "core/sched/qelem.h"
#include "internals/defer.h"
#include "internals/schedule.h"
#include "core/sched/sysqelem.h"
