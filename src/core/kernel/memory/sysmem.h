// Plain memory for the kernel and plug-ins: pointer blocks with a 16-byte
// header (so their size can be asked and bad frees caught) and handles,
// movable blocks reached through a master pointer, for growable buffers.
// Any thread may allocate and free; a given handle is used by one thread
// at a time.
#pragma once

#include "core/kernel/base/types.h"

// A handle: the address of a master pointer to the bytes. Resizing may move
// the bytes (never while locked), so read *h afresh after each resize.
typedef char **t_handle;

// ---- pointer blocks ----
// A new block of size bytes (uninitialized, or zeroed), freed with
// sysmem_freeptr; null for size 0 or when memory runs out.
ZUN_EXTERN char *sysmem_newptr(long size);
ZUN_EXTERN char *sysmem_newptrclear(long size);
// The size the block was asked with; 0 for null.
ZUN_EXTERN long sysmem_ptrsize(const void *ptr);
// Frees a block of sysmem_newptr; null does nothing, and a pointer that is
// not a live block is refused with a note on standard output, untouched.
ZUN_EXTERN void sysmem_freeptr(void *ptr);
// Moves the block to a new one of the size and returns it. When the new
// block cannot be had the result is null and the old block stays as it was;
// a size of 0 releases the old block and returns null.
ZUN_EXTERN char *sysmem_resizeptr(void *ptr, long size);
// The same, zeroing the bytes added.
ZUN_EXTERN char *sysmem_resizeptrclear(void *ptr, long size);
// Copies bytes between areas that may overlap; a length of 0 or less does nothing.
ZUN_EXTERN void sysmem_copyptr(const void *src, void *dst, long bytes);
ZUN_EXTERN void BlockMoveData(const void *src, void *dst, long bytes);

// ---- handles ----
// Bit of sysmem_lockhandle's result (and of a handle's state) while locked.
ZUN_CONSTANT(long, SYSMEM_HANDLE_LOCKED, 0x80);

// A new handle of size bytes (uninitialized, or zeroed), freed with
// sysmem_freehandle; null for a negative size or when memory runs out.
ZUN_EXTERN t_handle sysmem_newhandle(long size);
ZUN_EXTERN t_handle sysmem_newhandleclear(long size);
// Returns 0, or a non-zero code when the size cannot be had (the handle is
// then unchanged). A locked handle keeps its bytes where they are, so it
// cannot grow beyond the room it already has.
ZUN_EXTERN long sysmem_resizehandle(t_handle h, long size);
// The handle's size in bytes; 0 for null.
ZUN_EXTERN long sysmem_handlesize(t_handle h);
// Frees the handle and its bytes; null does nothing.
ZUN_EXTERN void sysmem_freehandle(t_handle h);
// Lock or unlock the bytes in place: 0, or -2 for null.
ZUN_EXTERN long sysmem_hlock(t_handle h);
ZUN_EXTERN long sysmem_hunlock(t_handle h);
// Locks (non-zero flag) or unlocks; returns 128 when it was locked before, else 0.
ZUN_EXTERN long sysmem_lockhandle(t_handle h, long lock);
// Append (or insert in front) size bytes from p: 0, -1 for a null argument
// or a size of 0 or less, or the resize's code.
ZUN_EXTERN long sysmem_ptrandhand(const void *p, t_handle h, long size);
ZUN_EXTERN long sysmem_ptrbeforehand(const void *p, t_handle h, long size);
// Appends a zero-terminated text, replacing a terminating zero already
// there, and keeps the zero: 0, -1 for a null argument, or the resize's code.
ZUN_EXTERN long sysmem_appendtextptrtohand(const char *text, t_handle h);
// Adds a zero byte unless the last byte already is one: 0, or -1 for null.
ZUN_EXTERN long sysmem_nullterminatehandle(t_handle h);

// Older names kept for plug-ins: sysmem_newhandle, sysmem_freehandle.
ZUN_EXTERN t_handle newhandle(long size);
ZUN_EXTERN void disposhandle(t_handle h);
// sysmem_resizehandle with 0 on success, 1 on any failure.
ZUN_EXTERN short growhandle(t_handle h, long size);
