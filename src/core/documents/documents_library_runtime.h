// The documents library's init and free pair and its steps: its classes and
// the patcher's messages it adds, the file layer's patcherload seam, which
// it answers, and the start-up folders it loads. Not offered to plug-ins;
// may change. C++ only.
#pragma once

#include "core/kernel/kernel_library_runtime.h"

// Brings the documents library up after the built-in objects; answers the
// file layer's patcherload seam and loads the start-up folders
// ("extensions", then "init"). A second call does nothing. Main thread.
void zun_documents_init(void);
// Runs the documents library's shutdown steps (none yet). Main thread,
// before the built-in objects are freed.
void zun_documents_free(void);
// The documents library's steps, for the program's start-up table.
t_zun_library &zun_documents_library(void);
