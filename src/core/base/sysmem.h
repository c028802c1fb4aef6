// Plain memory for the kernel and plug-ins: pointer blocks with a 16-byte
// header (so their size can be asked and bad frees caught) and handles,
// movable blocks reached through a master pointer, for growable buffers.
#pragma once

#include "core/base/types.h"

typedef char **t_handle;

// ---- pointer blocks ----
ZUN_EXTERN char *sysmem_newptr(long size);
ZUN_EXTERN char *sysmem_newptrclear(long size);
ZUN_EXTERN long sysmem_ptrsize(const void *ptr);
ZUN_EXTERN void sysmem_freeptr(void *ptr);
// Moves the block to a new one of the size and returns it. When the new
// block cannot be had the result is null and the old block stays as it was;
// a size of 0 releases the old block and returns null.
ZUN_EXTERN char *sysmem_resizeptr(void *ptr, long size);
ZUN_EXTERN char *sysmem_resizeptrclear(void *ptr, long size);
// Copies bytes between areas that may overlap; a length of 0 or less does nothing.
ZUN_EXTERN void sysmem_copyptr(const void *src, void *dst, long bytes);
ZUN_EXTERN void BlockMoveData(const void *src, void *dst, long bytes);

// ---- handles ----
// Bit of sysmem_lockhandle's result (and of a handle's state) while locked.
constexpr long SYSMEM_HANDLE_LOCKED = 0x80;

ZUN_EXTERN t_handle sysmem_newhandle(long size);
ZUN_EXTERN t_handle sysmem_newhandleclear(long size);
// Returns 0, or a non-zero code when the size cannot be had (the handle is
// then unchanged). A locked handle keeps its bytes where they are, so it
// cannot grow beyond the room it already has.
ZUN_EXTERN long sysmem_resizehandle(t_handle h, long size);
ZUN_EXTERN long sysmem_handlesize(t_handle h);
ZUN_EXTERN void sysmem_freehandle(t_handle h);
ZUN_EXTERN long sysmem_hlock(t_handle h);
ZUN_EXTERN long sysmem_hunlock(t_handle h);
// Locks (non-zero flag) or unlocks; returns 128 when it was locked before, else 0.
ZUN_EXTERN long sysmem_lockhandle(t_handle h, long lock);
ZUN_EXTERN long sysmem_ptrandhand(const void *p, t_handle h, long size);
ZUN_EXTERN long sysmem_ptrbeforehand(const void *p, t_handle h, long size);
ZUN_EXTERN long sysmem_appendtextptrtohand(const char *text, t_handle h);
ZUN_EXTERN long sysmem_nullterminatehandle(t_handle h);

// Older names kept for plug-ins.
ZUN_EXTERN t_handle newhandle(long size);
ZUN_EXTERN void disposhandle(t_handle h);
// 0 on success, 1 on any failure.
ZUN_EXTERN short growhandle(t_handle h, long size);
