// The lockout flag: set while the kernel must not be interrupted by
// scheduler work (freeing objects, evaluating messages). The flag is atomic:
// any thread may set or read it.
#pragma once

#include "core/kernel/base/types.h"

// Sets the flag (any nonzero value sets it to 1) and returns its previous
// value, so that callers restore it.
ZUN_EXTERN long lockout_set(long value);
// The flag: 1 while set, else 0.
ZUN_EXTERN long lockout_get(void);
