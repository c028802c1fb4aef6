// Registration internals shared with attachment and notification: the guard
// that holds the global timer region, which serialises every change to
// registrations and client tables with freeing.
#pragma once

#include "core/kernel/threads/critical.h"

// Holds the global timer region (recursive) for a scope.
struct TimerRegion {
    TimerRegion() { critical_enter(0); }
    ~TimerRegion() { critical_exit(0); }
    TimerRegion(const TimerRegion &) = delete;
    TimerRegion &operator=(const TimerRegion &) = delete;
};

// The unregistration step of freeing: like object_unregister, but the free
// has already released its reference and says whether the object may go.
t_err object_unregister_freeing(void *x, long may_go);

// Makes the table of registered-object name spaces and the classes
// reg_object, reg_object_pmap and obex_container. Called once by the
// kernel's start-up; 0, or -1 when a table cannot be made.
long reg_object_init(void);
