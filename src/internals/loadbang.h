// The "loadbang" and "closebang" box classes. The "loadbang" box bangs at
// the end of its patcher's load (not while Command and Shift are held,
// unless the "noloadbangdisable" option is on); "closebang" bangs when a view
// of its patcher is hidden. The load-bang queue and the passes that reach
// these boxes belong to the patcher library
// (jpatcherlib/patcher/loadbang_queue.h). Main thread.
#pragma once

#include "core/kernel/base/types.h"

// ---- The box classes (constructors of the creation table).
ZUN_EXTERN void *loadbang_new(void);
ZUN_EXTERN void *closebang_new(void);
