// The drawing library's init and free pair and its steps (the sketch class,
// the fonts' configuration, the resampling kernels); the drawing library answers the patchers' drawing seam through the shell,
// which builds that table. Not offered to plug-ins; may change. C++ only.
#pragma once

#include "core/kernel/kernel_library_runtime.h"

// Brings the drawing library up after the file layer. A second call does
// nothing. Main thread.
void zun_graphics_init(void);
// Runs the drawing library's shutdown steps. Main thread, before the file
// layer is freed.
void zun_graphics_free(void);
// The drawing library's steps, for the program's start-up and shutdown tables.
t_zun_library &zun_graphics_library(void);
// A program that draws nothing on screen calls this before its first font:
// the toolkit's list of installed faces, for which it reads every font file,
// is then built when a font first needs a look-up by name, not with the
// first typeface (and the toolkit is given its fallback face then). Main
// thread, before the program starts its other threads (it sets the
// toolkit's font-path variable for a moment).
void jfont_defer_toolkit_font_list(void);
