// The box views' library's init and free pair and its steps: box components,
// views and windows, above the patchers and the drawing library. Its
// start-up files the box layers' class and answers the windows' seam for
// popup menus; its shutdown closes open popup menus. Not offered to
// plug-ins; may change. C++ only.
#pragma once

#include "core/kernel/kernel_library_runtime.h"

// Brings the views' library up after the patchers. A second call does
// nothing. Main thread.
void zun_views_init(void);
// Runs the views' library's shutdown steps. Main thread, before the patchers
// are freed.
void zun_views_free(void);
// The views' library's steps, for the program's start-up and shutdown tables.
t_zun_library &zun_views_library(void);
