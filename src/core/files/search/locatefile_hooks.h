// Hooks through which the look-ups ask the open collectives, which are not
// part of the file layer yet: until they install these, no collective is
// open and every look-up there answers "not found". For the runtime's own
// layers, not offered to plug-ins; may change.
#pragma once

#include "core/files/paths/path.h"
#include "core/kernel/base/types.h"

typedef struct _collective_search_hooks {
    // Looks the name up in the open collectives among the types (a count of
    // 0 or less: any): 0 found, with the collective's volume number in
    // *path, the entry's type, the name as the entry has it, and *lowpriority
    // set when the entry gives way to files on disk; nonzero not found.
    // Null: not found.
    long (*filesearch)(char *name, short *path, t_fourcc *type, const t_fourcc *types, long count,
                       long *lowpriority);
} t_collective_search_hooks;

// Installs a full set of hooks (null members allowed); returns the set it
// replaces. Main thread, at start-up.
t_collective_search_hooks collective_search_hooks_set(const t_collective_search_hooks *hooks);
