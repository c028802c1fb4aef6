// The seam through which the patcher layer (a higher library) tells the
// scheduler's services which patcher holds an object and which patcher
// holds a patcher. Patcher-scoped defaults and the transports' clock-source
// choice walk patchers through it. For the runtime's own layers, not
// offered to plug-ins.
#pragma once

#include "core/kernel/base/types.h"

struct t_patcher_seams {
    // The patcher that holds the object. Null: no object is in a patcher.
    t_object *(*getpatcher)(t_object *x);
    // The patcher that holds the patcher (its "parentpatcher"), or null at
    // the top. Null: every patcher is a top-level patcher.
    t_object *(*getparent)(t_object *patcher);
};

// Installs a full set of hooks; returns the set it replaces. Main thread, at start-up.
t_patcher_seams patcher_seams_set(const t_patcher_seams &seams);
const t_patcher_seams &patcher_seams(void);

// The patcher holding the object, or null (through the seam).
t_object *patcher_of(t_object *x);
// The parent of the patcher, or null (through the seam).
t_object *patcher_parent(t_object *patcher);
