// Cancelling the clocks and queued calls an object owns, when it is freed.
#pragma once

#include "core/types.h"

ZUN_EXTERN void sched_purgeclocks(t_object *owner);
ZUN_EXTERN void sched_purgeqelems(t_object *owner);
