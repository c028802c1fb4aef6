// Named semaphores and named shared memory that a plug-in shares with a
// companion process (the host, a helper application). Names are plain
// words; the services add the leading "/" the platform wants. Everything is
// made for this user alone (mode 0600). Any thread.
#pragma once

#include "core/kernel/base/types.h"

// A named semaphore, handed out as an opaque pointer.
typedef void *t_syssem;
// A mapping of named shared memory: its size, address and descriptor.
typedef struct _sysshmem *t_sysshmem;

// Flag of sysshmem_alloc and sysshmem_open: map for reading only.
enum ZUN_ENUM_TYPE(long) {
    SYSSHMEM_FLAGS_READONLY = 1,
};

// Removes any semaphore of the name, then makes it with the initial value
// into *x (flags are ignored); 0, or -1.
ZUN_EXTERN t_err syssem_create(t_syssem *x, const char *name, long flags, long value);
// Opens the existing semaphore of the name into *x; 0, or -1.
ZUN_EXTERN t_err syssem_open(t_syssem *x, const char *name, long flags);
// Closes the handle (a null one counts as success); 0, or -1.
ZUN_EXTERN t_err syssem_close(t_syssem x);
// Waits until the value is above 0 and decrements it; 0, or -1.
ZUN_EXTERN t_err syssem_wait(t_syssem x);
// Decrements without waiting; 0, or -1 when the value is 0 or no handle.
ZUN_EXTERN t_err syssem_trywait(t_syssem x);
// Increments the value; 0, or -1.
ZUN_EXTERN t_err syssem_post(t_syssem x);

// With a size above 0: removes any segment of the name and makes a new one
// of that size; with size 0: opens the existing one. Maps it (read-only
// with SYSSHMEM_FLAGS_READONLY) into a new handle in *x, freed by
// sysshmem_close; 0, or -1 (no handle).
ZUN_EXTERN t_err sysshmem_alloc(t_sysshmem *x, const char *name, long size, long flags);
// sysshmem_alloc with size 0.
ZUN_EXTERN t_err sysshmem_open(t_sysshmem *x, const char *name, long flags);
// Unmaps, closes and frees the handle; 0, or -1 on a failure or no handle.
ZUN_EXTERN t_err sysshmem_close(t_sysshmem x);
// The mapped size in bytes, 0 without a handle.
ZUN_EXTERN long sysshmem_getsize(t_sysshmem x);
// The mapped address, null without a handle.
ZUN_EXTERN void *sysshmem_getptr(t_sysshmem x);
