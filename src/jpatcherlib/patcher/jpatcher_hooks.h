// The hooks through which patchers reach the load-bang queue of the built-in
// objects above them. The patchers' other seams are of the one shape
// (core/kernel/base/seam.h): drawing_seam.h, parameter_seam.h,
// document_seam.h, data/clipboard_seam.h here, and the kernel's patcher,
// window, shell, builtins and wiretap seams. The tick counter and showing a
// patcher in a window are kept here as views of the shell and window seams
// for the load-bang pass until it reads them there. For the runtime's own
// layers, not offered to plug-ins.
#pragma once

#include "core/kernel/base/sysmem.h"
#include "jpatcherlib/patcher/jpatcher.h"

// Each hook may be null; the model then does the least that keeps it sound,
// as noted per hook. Install them before the first patcher is made.
struct t_jpatcher_hooks {
    // ---- Showing a patcher in a window, kept here for the load-bang file
    // until it asks the window seam: null here calls the window seam's
    // patcher_vis (and is null when that is).
    void (*vis)(t_jpatcher *x);

    // ---- The main-thread tick, kept here for the load-bang pass until it
    // reads the shell seam: null here reads the shell seam's serialno.
    long (*serialno)(void);

    // ---- The load-bang queue.
    // Queues a finished patcher for its load-bang pass. Null: no queue.
    void (*loadbang_enqueue)(t_jpatcher *x);
    // Takes a freed patcher off the queue. Null: no queue.
    void (*loadbang_deleteobject)(t_jpatcher *x);
};

// Installs a full set of hooks; returns the set it replaces. Main thread.
t_jpatcher_hooks jpatcher_hooks_set(const t_jpatcher_hooks &hooks);
// The hooks in force, with the slots kept here for older readers filled
// from the seams that hold them now.
t_jpatcher_hooks jpatcher_hooks(void);
