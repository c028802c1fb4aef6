// The plug-in API binding's init and free pair. Its steps, binding the stub
// library's entries and unloading it, are the shell's steps "machoglue_init"
// and "machoglue_close", which reach it through the shell's binding seam:
// the binding stands above the shell, whose start-up table cannot name it.
// Not offered to plug-ins; may change. C++ only.
#pragma once

#include "core/kernel/kernel_library_runtime.h"

// Joins the binding to the program's start-up and shutdown by answering the
// shell's binding seam. Call it before zun_startup (the program's entry does,
// before main). A second call does nothing. Main thread.
void zun_system_init(void);
// Runs the binding's shutdown steps (none of its own: the shell's shutdown
// unloads the stub library through the seam). Main thread.
void zun_system_free(void);
// The binding's steps.
t_zun_library &zun_system_library(void);
