// The registry of live objects. Queued and deferred calls, notifications and
// weak references ask it whether an object still lives instead of reading a
// check word through a pointer that may have been freed. Object allocation
// and freeing keep it; every call is safe from any thread.
#pragma once

#include "core/base/types.h"

// True while the object at this address lives.
ZUN_EXTERN bool object_isalive(const void *x);

#ifdef __cplusplus
// Records a new object; returns its serial, which no later object reuses.
uint64_t liveness_add(const void *x);
// Forgets an object that is being freed.
void liveness_remove(const void *x);
// The object's serial while it lives, else 0.
uint64_t liveness_serial(const void *x);
// True when the object at this address lives and is the one that had the serial
// (an address reused by a newer object does not count).
bool liveness_check(const void *x, uint64_t serial);
#endif
