// Queue elements: one function of one argument that runs on the main thread
// at the next tick however often it was set in between. Objects collapse
// many requests (a redraw, an update) into one call this way; deferred calls
// ride on the same main-thread queue.
//
// Elements are set, unset and freed from any thread; their functions run on
// the main thread, with the queue lock released, and never after their owner
// (qelem_setowner) has been freed.
#pragma once

#include <stdint.h>

#include "core/kernel/base/types.h"

typedef void (*t_qelemfn)(void *arg);

// An element of the main-thread queue. Its links, queued mark and owner are
// guarded by the queue lock.
struct _qelem {
    struct _qelem *q_next;     // the following queued element
    void *q_arg;               // passed to the function
    t_qelemfn q_fn;            // called as fn(arg) on the main thread
    short q_queued;            // 1 while in the queue
    t_object *q_owner;         // freeing this object takes the element out of the queue
    uint64_t q_ownerserial;    // the owner's liveness serial when it was recorded
};
typedef struct _qelem t_qelem;

// A new unqueued element calling fn(arg); the caller frees it with
// qelem_free. Null when no memory.
ZUN_EXTERN t_qelem *qelem_new(void *arg, method fn);
// Appends at the back unless already queued.
ZUN_EXTERN void qelem_set(t_qelem *q);
// Puts at the front, moving a queued element out of its place first.
ZUN_EXTERN void qelem_front(t_qelem *q);
// Takes the element out of the queue; nothing when it is not queued.
ZUN_EXTERN void qelem_unset(t_qelem *q);
// Unsets and frees the element; null does nothing.
ZUN_EXTERN void qelem_free(t_qelem *q);
// Records the owner and marks its class, so that freeing it purges the element.
ZUN_EXTERN void qelem_setowner(t_qelem *q, t_object *owner);

// There is only one queue: the idle forms are the same operations.
ZUN_EXTERN void qelem_idleset(t_qelem *q);
ZUN_EXTERN void qelem_idlefront(t_qelem *q);
ZUN_EXTERN void qelem_idleunset(t_qelem *q);
ZUN_EXTERN void qelem_idleunset_nolock(t_qelem *q);
ZUN_EXTERN void qelem_idlefree(t_qelem *q);

// ---- The queue lock, for callers that edit several elements at once. It is
// not recursive: between the two calls use only the _nolock forms.
ZUN_EXTERN void qelem_critical_enter(void);
ZUN_EXTERN void qelem_critical_exit(void);
// qelem_unset for a caller that holds the queue lock.
ZUN_EXTERN void qelem_unset_nolock(t_qelem *q);

// ---- The main-thread tick.
// One pass of the main-thread queue, on the main thread: runs at most the
// queue throttle's count of elements, in queue order; elements appended
// meanwhile wait for the next pass.
ZUN_EXTERN void sched_dequeue(void);
// Posts the queued elements with their position and address (any thread).
ZUN_EXTERN void sched_printqueue(void);
