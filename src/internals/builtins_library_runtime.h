// The built-in objects' init and free pair and its steps: the built-in
// classes and the kernel's builtins seam, which they answer. Not offered to
// plug-ins; may change. C++ only.
#pragma once

#include "core/kernel/kernel_library_runtime.h"

// Brings the built-in objects up after the patcher library; answers the
// kernel's builtins seam. A second call does nothing. Main thread.
void zun_builtins_init(void);
// Runs the built-in objects' shutdown steps (none yet). Main thread, before
// the patcher library is freed.
void zun_builtins_free(void);
// The built-in objects' steps, for the program's start-up table.
t_zun_library &zun_builtins_library(void);
