// What the clipboard object needs of the load-bang queue above the patcher
// model (the platform clipboard is its seam, clipboard_seam.h; text windows
// and untitled names are the window seam's). For the runtime's own layers,
// not offered to plug-ins. Main thread.
#pragma once

#include <string>

#include "core/kernel/base/types.h"

struct _jpatcher;

struct t_clipboard_hooks {
    // ---- Opening what the clipboard holds.
    // Empties the pending load-bang queue. Null: there is no queue.
    void (*loadbang_clear)(void);
    // Runs the load-bang pass over a patcher opened from the clipboard. Null:
    // no pass; the patcher's objects are not told that it loaded.
    void (*loadbang_patcher)(struct _jpatcher *p);
};

// Installs a set of hooks (null members allowed); returns the set it replaces.
t_clipboard_hooks clipboard_hooks_set(const t_clipboard_hooks &hooks);
// The current hooks.
const t_clipboard_hooks &clipboard_hooks();
