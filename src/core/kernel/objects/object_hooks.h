// Hooks through which the layers above the kernel take part in freeing an
// object. They are for the runtime's own layers, not offered to plug-ins,
// and may change.
#pragma once

#include "core/kernel/base/types.h"

// Calls that freeing an object of a class with the purge mark makes, after
// the class's free method and before the object's inlets and outlets go.
// Each may be null: the kernel then has nothing of that kind to cancel.
struct t_object_free_hooks {
    // Cancels the clocks the object owns (the scheduler installs it).
    void (*purge_clocks)(t_object *owner);
    // Cancels the queued calls the object owns (the scheduler installs it).
    void (*purge_qelems)(t_object *owner);
};

// Installs a full set of hooks; returns the set it replaces. Main thread,
// during start-up.
t_object_free_hooks object_free_hooks_set(const t_object_free_hooks &hooks);
