// The kernel's test class "obex_tester": one method of every argument type,
// and attributes of every kind, for checking dispatch and attributes by hand
// or from a patcher. Main thread, at start-up.
#pragma once

#include "core/kernel/base/types.h"

// Makes and registers the class in "nobox"; later calls do nothing.
ZUN_EXTERN void obex_tester_init(void);
