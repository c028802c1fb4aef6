// Deferred calls: a whole message (object, selector, atoms) carried from any
// thread to the main thread through the main-thread queue or the redraw
// queue, with the atoms copied. Plug-ins and the posting family use them.
//
// Any thread may defer a call. A queued call runs once on the main thread
// and is dropped when its receiver (a non-null ob) is freed first; the record
// frees itself after the call. The queuing forms answer the record (the
// queue's, not the caller's), or null when memory ran out.
#pragma once

#include <stdint.h>

#include "core/kernel/base/types.h"

struct _qelem;

// The call a deferred or scheduled record makes.
typedef void (*t_deferfn)(void *ob, t_symbol *s, short argc, t_atom *argv);

// A deferred call waiting for the main thread.
struct _defer {
    t_object d_ob;
    void *d_object;          // receiver and first argument; may be null
    t_symbol *d_selector;    // "idlepriority" also marks a call queued without an owner
    t_deferfn d_fn;          // called as fn(object, selector, count, atoms)
    short d_count;           // atoms in d_atoms
    t_atom *d_atoms;         // owned copy, or null
    void *d_element;         // the qelem that carries it, or its redraw-queue element
    short d_idle;            // 1 when put at the front with "idlepriority"
    char d_onredraw;         // the element is a redraw-queue element
    uint64_t d_serial;       // the receiver's liveness serial when the call was queued
};
typedef struct _defer t_defer;

// On the main thread: calls at once and returns null; elsewhere defer_front.
ZUN_EXTERN void *defer(void *ob, method fn, t_symbol *s, short argc, t_atom *argv);
// On the main thread: calls at once and returns null; elsewhere defer_low.
ZUN_EXTERN void *defer_medium(void *ob, method fn, t_symbol *s, short argc, t_atom *argv);
// Queued at the front of the main-thread queue from any thread.
ZUN_EXTERN void *defer_front(void *ob, method fn, t_symbol *s, short argc, t_atom *argv);
// Queued at the back of the main-thread queue from any thread.
ZUN_EXTERN void *defer_low(void *ob, method fn, t_symbol *s, short argc, t_atom *argv);
// Queued at the back of the redraw queue from any thread.
ZUN_EXTERN void *defer_sys_low(void *ob, method fn, t_symbol *s, short argc, t_atom *argv);

// Runs a record's call when its receiver is null or still lives, then frees it.
ZUN_EXTERN void defer_exec(t_defer *x);
// The records' free method: frees the atom copy and the element.
ZUN_EXTERN void defer_free(t_defer *x);

// Start-up: makes the record class and "idlepriority", and hands the posting
// family its way to the main thread. Later calls do nothing.
ZUN_EXTERN void defer_init(void);
