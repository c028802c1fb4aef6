// Where the date formatter learns today's date, for tests that need a fixed
// today. Not offered to plug-ins; may change. C++ only.
#pragma once

#include "core/sched/timebase.h"

// Today's local date and time into *d.
typedef void (*t_sysdateformat_today)(t_datetime *d);

// Makes fn the source of today's date (null: the clock, systime_datetime);
// returns the source it replaces. Main thread.
t_sysdateformat_today sysdateformat_today_set(t_sysdateformat_today fn);
