// The patcher library's init and free pair and its steps: the patcher and
// box classes and the kernel's patcher seam, which the patcher library
// answers. Not offered to plug-ins; may change. C++ only.
#pragma once

#include "core/kernel/kernel_library_runtime.h"

// Brings the patcher library up after the file layer; answers the kernel's
// patcher seam. A second call does nothing. Main thread.
void zun_patcher_init(void);
// Runs the patcher library's shutdown steps. Main thread, before the file
// layer is freed.
void zun_patcher_free(void);
// The patcher library's steps, for the program's start-up and shutdown tables.
t_zun_library &zun_patcher_library(void);
