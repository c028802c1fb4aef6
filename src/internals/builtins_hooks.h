// The seams through which the built-in objects read what the application
// shell keeps: the keyboard's state and the shell's options. For the
// runtime's own layers, not offered to plug-ins; may change.
#pragma once

#include "core/kernel/base/types.h"

struct t_builtins_hooks {
    // Whether the Command and Shift keys are both down right now. Null: no
    // keyboard, never.
    long (*commandshift_down)(void);
    // The "noloadbangdisable" option. Null: off.
    long (*noloadbangdisable)(void);
};

// Installs a full set of hooks (null members allowed) and returns the set it
// replaces. Main thread, at start-up.
ZUN_EXTERN struct t_builtins_hooks builtins_hooks_set(const struct t_builtins_hooks *hooks);
