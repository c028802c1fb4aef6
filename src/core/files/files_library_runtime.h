// The file layer's init and free pair and its steps: file types, the path
// table and search path, collectives, remembered dialog folders, the
// file-name cache, the single application's collective and the default
// path, and the kernel's files seam, which the file layer answers. Not
// offered to plug-ins; may change. C++ only.
#pragma once

#include "core/kernel/kernel_library_runtime.h"

// Brings the file layer up after the scheduler; answers the kernel's files
// seam. A second call does nothing. Main thread.
void zun_files_init(void);
// Writes the remembered dialog folders and the search path, deletes the
// temporary files and closes collectives. Main thread, before the scheduler
// is freed.
void zun_files_free(void);
// The file layer's steps, for the program's start-up and shutdown tables.
t_zun_library &zun_files_library(void);
