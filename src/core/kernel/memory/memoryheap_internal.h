// What the getbytes layer and the kernel utilities need from the small-block
// heaps beyond their public calls.
#pragma once

#include "core/kernel/memory/memoryheap.h"

// A heap whose blocks carry the 16-byte pointer-block header ('SMAL'), as the
// getbytes heap does: such blocks can be found and checked from their address.
t_memoryheap *memoryheap_new_headered(long arenasize, long granularity, long classes, long shift);

enum class t_headered_free {
    freed,     // the block went back to its heap
    bad,       // a heap's memory, but no live block starts there
    foreign,   // not memory of a headered heap
};
// Frees a block with a header, found by its address alone, checking and
// clearing its 'GOOD' mark under the heap lock.
t_headered_free memoryheap_free_headered(void *block);
// True when the block's header lies in memory of a live headered heap.
bool memoryheap_owns_headered(const void *block);

// Lets the heap go at shutdown: disposed of at once when none of its blocks
// is out, else when the last one comes back (until then frees still work).
// Blocks other threads keep count as out until those threads end.
void memoryheap_retire(t_memoryheap *x);

// The running totals of padded sizes handed out and given back, by every thread.
void memoryheap_counts(t_memoryheap *x, long *handedout, long *givenback);
void memoryheap_resetcount(t_memoryheap *x);

// The kernel's two heaps, made and installed by getbytes_init (a second call
// does nothing), uninstalled and retired by getbytes_free.
void getbytes_init(void);
void getbytes_free(void);
t_memoryheap *getbytes_heap(void);     // 8-byte granularity, with headers
t_memoryheap *getbytes16_heap(void);   // 16-byte granularity, no headers

// The note written to standard output when a block is refused.
void getbytes_badptr(const void *block);
