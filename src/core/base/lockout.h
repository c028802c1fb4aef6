// The lockout flag: set while the kernel must not be interrupted by
// scheduler work (freeing objects, evaluating messages).
#pragma once

#include "core/base/types.h"

// Sets the flag and returns its previous value, so that callers restore it.
ZUN_EXTERN long lockout_set(long value);
ZUN_EXTERN long lockout_get(void);
