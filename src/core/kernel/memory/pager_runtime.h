// Memory made resident ahead of its use, on a thread of the kernel's own: a
// heap, or a reader about to fill a buffer, hands over a range of fresh
// pages, and they are faulted in while it goes on with the ones before
// them. Only ever a hint: a page not yet resident when it is used comes with
// its own fault, as it would have. For the runtime's own libraries, not
// offered to plug-ins; may change. C++ only.
#pragma once

#include <cstddef>

// Queues [start, start + bytes) to be made resident, as if each page were
// written but leaving its contents as they are. Returns at once. The range
// should stay the caller's memory for a while: a range unmapped before it
// is reached is skipped.
void pager_ahead(void *start, size_t bytes);

// Returns once every range queued so far has been dealt with.
void pager_wait(void);
