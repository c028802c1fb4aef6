// The remote-object layer's init and free pair and its steps: registering
// its classes. Not offered to plug-ins; may change. C++ only.
#pragma once

#include "core/kernel/kernel_library_runtime.h"

// Registers the remote-object layer's classes once. Main thread, after the
// file layer is up.
void zunremote_init(void);
// Brings the remote-object layer up (its classes). A second call does
// nothing. Main thread.
void zun_remote_init(void);
// Runs the remote-object layer's shutdown steps. Main thread.
void zun_remote_free(void);
// The remote-object layer's steps, for the program's start-up table.
t_zun_library &zun_remote_library(void);
