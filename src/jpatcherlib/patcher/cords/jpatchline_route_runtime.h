// The time budget of cord routing, for the runtime and its tests (a test
// shortens it to see a route fail). Not offered to plug-ins; may change.
#pragma once

#include "core/kernel/base/types.h"

// The budget in milliseconds that routing gives its search (1500 unless
// changed; a negative budget fails before the first step). Returns the
// budget it replaced. Main thread.
ZUN_EXTERN long jpatchline_route_setbudget(long ms);
