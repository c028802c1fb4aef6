// For the runtime alone: what the kernel's heaps hold at this moment, for
// tests and diagnostics that look for memory an action repeated many times
// leaves behind.
#pragma once

// Counts taken together; other threads' allocations meanwhile may or may not
// count.
struct t_heapstats {
    long objects;      // live slots of the object slot heap (every kernel object but the largest)
    long smallbytes;   // bytes the two small-block heaps handed out and did not have back
    long symbols;      // symbols made so far, which live as long as the process
};

// The counts now. Any thread.
t_heapstats heapstats_get(void);
