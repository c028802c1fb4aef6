// The web library's init and free pair and its steps: the browsing history's
// entry class. Not offered to plug-ins; may change. C++ only.
#pragma once

#include "core/kernel/kernel_library_runtime.h"

// Brings the web library up after the XML library ("jweb_history_init"). A
// second call does nothing. Main thread.
void zun_web_init(void);
// Runs the web library's shutdown steps (none). Main thread.
void zun_web_free(void);
// The web library's steps, for the program's start-up table.
t_zun_library &zun_web_library(void);
