// The shell's init and free pair and its steps: the plug-in API's binding
// through its seam, the zun object and the kernel's shell seam, the
// patchers' drawing seam built on the drawing library, preferences, the
// platform's events and the end of the process. The program's start-up and
// shutdown (startup.h) run these steps between those of every library
// below. Not offered to plug-ins; may change. C++ only.
#pragma once

#include "core/kernel/kernel_library_runtime.h"

// Runs the shell's own start-up steps, once, after every library below has
// started. The program starts by zun_startup instead, which runs them in
// their places among the other libraries' steps. Main thread.
void zun_shell_init(void);
// Runs the shell's own shutdown steps: the preferences are written, the
// plug-in API is unloaded and the process ends (it does not return). Main
// thread.
void zun_shell_free(void);
// The shell's steps, for the program's start-up and shutdown tables.
t_zun_library &zun_shell_library(void);
