// The "freebang" box class: it sends a bang when its patcher is freed. The
// patcher's free-bang pass (jpatcherlib/patcher/access/jpatcher_traverse.h) calls
// every object's "freebang" once, subpatchers first. Main thread.
#pragma once

#include "core/kernel/base/types.h"

// A new "freebang" box with one bang outlet, installing the class first
// (a constructor of the creation table).
ZUN_EXTERN void *freebang_new(void);
// The class, or null before the first box is made.
ZUN_EXTERN t_class *freebang_getclass(void);
