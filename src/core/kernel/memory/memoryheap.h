// Small-block heaps: blocks carved from large arenas and recycled through one
// free list per size class, so that small allocations are cheap from any
// thread (the timer thread included); each thread also keeps a few free
// blocks of the smaller sizes for itself, handed back when it ends. getbytes
// and getbytes16 serve old-style code from the two heaps the kernel makes at
// start-up. Every call is safe from any thread.
#pragma once

#include "core/kernel/base/types.h"

// A heap: opaque, made by memoryheap_new and given back by memoryheap_dispose.
typedef struct _memoryheap t_memoryheap;

// A heap of arenas of arenasize bytes serving block sizes padded to multiples
// of granularity (2 to the power shift, at least 8) below granularity x
// classes; larger sizes go to the process heap. Null when the arguments do
// not describe such a heap or memory is short.
ZUN_EXTERN t_memoryheap *memoryheap_new(long arenasize, long granularity, long classes, long shift);
// Gives every arena and every large block of the heap back to the system;
// its blocks must not be used afterwards, by any thread. A heap already
// disposed of is ignored.
ZUN_EXTERN void memoryheap_dispose(t_memoryheap *x);
// Makes sure the heap has a spare arena ready and returns it (null when none
// could be had), so that the next arena switch does not ask the system.
ZUN_EXTERN char *memoryheap_poll(t_memoryheap *x);
// A block of at least size bytes, or null (size 0 or less, or no memory).
ZUN_EXTERN char *memoryheap_getbytes(t_memoryheap *x, short size);
// Returns a block with the size it was asked with. A block the heap did not
// hand out is refused with a note on standard output.
ZUN_EXTERN void memoryheap_freebytes(t_memoryheap *x, void *block, short size);
// Bytes waiting in the heap's free lists, those threads keep included.
ZUN_EXTERN long memoryheap_total(t_memoryheap *x);
// Bytes waiting in the free lists of both kernel heaps.
ZUN_EXTERN long freelist_total(void);

// ---- Old-style small blocks.
// A block of size bytes with a 16-byte header in front (the header of
// sysmem_newptr blocks), or null for 0 and negative sizes (the latter with
// an error). Sizes above 32,751 and requests made while the kernel heaps do
// not exist come from the process heap.
ZUN_EXTERN char *getbytes(short size);
// Frees a block of getbytes (the size is not used; the header tells it).
// Unknown pointers and second frees are refused with a note, untouched.
ZUN_EXTERN void freebytes(void *block, short size);
// Frees a small block of getbytes; anything else is refused with a note.
ZUN_EXTERN void dofreebytes(void *block, short size);
// Blocks without a header, aligned to 16 bytes; freebytes16 must be given
// the size the block was asked with.
ZUN_EXTERN char *getbytes16(short size);
ZUN_EXTERN void freebytes16(void *block, short size);
