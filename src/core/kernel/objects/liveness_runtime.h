// The liveness registry's calls for the runtime's own libraries: serials
// that tell a live object from a newer one at the same address, and the
// kernel's marks. Not offered to plug-ins; may change. C++ only.
#pragma once

#include <cstdint>

#include "core/kernel/base/types.h"

// Records a new object made outside the slot heap (objects in it are known
// from their slot); returns its serial, which no later object at the same
// address reuses.
uint64_t liveness_add(const void *x);
// Forgets an object made outside the slot heap that is being freed.
void liveness_remove(const void *x);
// The object's serial while it lives, else 0, for a caller that checks it
// later (perhaps on another thread, under the global timer region). The
// object is marked as watched: freeing it then takes the global timer
// region, so that a call that found it alive under the region has finished.
uint64_t liveness_serial(const void *x);
// True when the object at this address lives and is the one that had the serial
// (an address reused by a newer object does not count).
bool liveness_check(const void *x, uint64_t serial);

// Marks the kernel keeps with a live object, so that freeing it skips the
// look-ups that only marked objects need. Any thread; the marks of an object
// are set inside the global timer region.
enum : uint64_t {
    LIVENESS_MARK_CLIENT = 0x1,    // attached somewhere as a client
    LIVENESS_MARK_WATCHED = 0x2,   // its serial was handed out
};
// Adds marks to a live object.
void liveness_mark(const void *x, uint64_t marks);
// The marks of a live object. Objects outside the slot heap keep no marks
// and answer every mark, so that callers look up what they would have skipped.
uint64_t liveness_marks(const void *x);
