// The scheduler's face: clocks, schedulers, queue elements, deferred calls,
// the time base, parallel tasks, patcher-scoped defaults and the timing
// library, for the layers above it and for plug-ins.
#pragma once

#include "core/kernel/kernel.h"
#include "core/sched/timebase.h"
#include "core/sched/sysdateformat.h"
#include "core/sched/clock.h"
#include "core/sched/sched.h"
#include "core/sched/scheduler.h"
#include "core/sched/qelem.h"
#include "core/sched/defer.h"
#include "core/sched/schedule.h"
#include "core/sched/sysqelem.h"
#include "core/sched/sysparallel.h"
#include "core/sched/patcher_default.h"
#include "core/sched/zundebug.h"
#include "core/sched/itmlib/itm.h"
#include "core/sched/itmlib/itm_units.h"
#include "core/sched/itmlib/time.h"
