// The start-up and shutdown sequences of the runtime, called once by the
// program (and by the test programs) before anything else runs.
#pragma once

#include "core/base/types.h"

// Brings the kernel up in its fixed order; always succeeds.
ZUN_EXTERN void zun_startup(void);
// Releases what start-up made, in the shutdown order.
ZUN_EXTERN void zun_shutdown(void);
