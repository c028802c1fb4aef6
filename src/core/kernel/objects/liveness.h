// The registry of live objects. Queued and deferred calls, notifications and
// weak references ask it whether an object still lives instead of reading a
// check word through a pointer that may have been freed. Object allocation
// and freeing keep it; every call is safe from any thread.
#pragma once

#include "core/kernel/base/types.h"

// True while the object at this address lives.
ZUN_EXTERN bool object_isalive(const void *x);
