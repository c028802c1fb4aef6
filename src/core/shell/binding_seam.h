// What the shell's start-up and shutdown ask of the plug-in API binding
// above it: binding the stub library's entries before the first step and
// unloading it after the last. The program's entry installs the binding's
// table before the start-up runs (the start-up table cannot name a library
// above the shell); a program without the binding (a test program) runs
// without plug-in entries. For the runtime's own layers, not offered to
// plug-ins; may change. C++ only.
#pragma once

#include "core/kernel/seams/seam.h"

struct t_binding_seam {
    // The start-up step "machoglue_init": binds the plug-in API. Null: the
    // program has no binding; nothing is bound.
    void (*machoglue_init)(void);
    // The shutdown's step before the end of the process: unloads the stub
    // library. Null: nothing to unload.
    void (*machoglue_close)(void);
};
inline constexpr const char *k_binding_seam_slots[] = {"machoglue_init", "machoglue_close"};
ZUN_SEAM_DECLARE(binding, t_binding_seam)
