// The web library's init and free pair and its steps: the web view box and
// its history entry's class, the documentation window's classes, and the
// web view helper ended at quit. Not offered to plug-ins; may change. C++ only.
#pragma once

#include "core/kernel/kernel_library_runtime.h"

// Brings the web library up after the views ("jweb_initclass"). A second
// call does nothing. Main thread.
void zun_web_init(void);
// Runs the web library's shutdown steps ("webhelper_quit"). Main thread.
void zun_web_free(void);
// The web library's steps, for the program's start-up table.
t_zun_library &zun_web_library(void);
