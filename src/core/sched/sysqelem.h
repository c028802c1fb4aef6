// The redraw queue: a second main-thread queue of "sysqelem" elements that
// runs at most once a refresh interval and at most a throttle of elements a
// pass, so that floods of display updates never stall the interface.
//
// Elements are set and unset from any thread; their functions run on the
// main thread, one pass at a time.
#pragma once

#include "core/kernel/base/types.h"

typedef void (*t_sysqelemfn)(void *arg, void *element);

struct _sysqelem {
    t_object s_ob;
    void *s_spare1;        // kept for the creator
    void *s_spare2;        // kept for the creator
    t_sysqelemfn s_fn;     // called as fn(arg, element) on the main thread
    void *s_arg;           // first argument of the function
    char s_queued;         // 1 while in the redraw queue; guarded by its region
};
typedef struct _sysqelem t_sysqelem;

// Least time in ms between two passes (the "refreshrate" preference).
ZUN_EXTERN double g_zun_flushrate;

// Makes the class "sysqelem" in "nobox". Later calls do nothing.
ZUN_EXTERN void sysqelem_initclass(void);
// A new unqueued element calling fn(arg, element), freed with object_free
// (which unsets it); null when it cannot be made.
ZUN_EXTERN t_sysqelem *sysqelem_new(void *arg, method fn, void *spare1, void *spare2);
// Appends the element unless it is queued already.
ZUN_EXTERN void sysqelem_set(t_sysqelem *x);
// Takes the element out of the queue; also the class's free method.
ZUN_EXTERN void sysqelem_unset(t_sysqelem *x);
// One pass, on the main thread: nothing until the refresh interval has
// passed since the last pass, then at most the throttle's count of elements
// in queue order (default 1,000); a function may set its element again or
// free it.
ZUN_EXTERN void sysqelem_dequeue(void);
// The old throttle comes back through the pointer; -1 only reads.
ZUN_EXTERN void sysqelem_setthrottle(long n, long *old);
