// Stand-ins for calls of the libraries below the shell whose service is not
// built yet (the mouse pointer of the drawing library, the shell's own
// legacy box colours), and the drop of a file on the application, which the
// loading layer installs. Each does the least the shell needs, says so, and
// is replaced by a call to the real service when it arrives. What the layers
// above will answer (windows, menus, the interface) goes through the window
// seam (core/kernel/base/window_seam.h). Not offered to plug-ins; C++ only.
#pragma once

#include "core/kernel/base/types.h"

// ---- files and loading ----

// Opens a file as if dropped on the application (collective, external,
// patcher or text); non-zero on success. Calls the installed loader; until
// the loading layer installs one, posts that the file cannot be opened and
// returns 0.
long seam_dropload(const char *name, short path);
typedef long (*t_dropload)(const char *name, short path);
// Installs the loader (null: none) and returns the previous one. Main thread.
t_dropload seam_dropload_set(t_dropload fn);

// ---- graphics and the legacy layer ----

// Hides (0) or shows (1) the mouse pointer; moves it to a screen position:
// no cursor service yet.
void seam_cursor_show(long on);
void seam_cursor_move(long h, long v);
// The legacy box colour table (indexes 1 to 15, channels 0 to 65535): not
// built yet; the getter answers 0 (no colour).
void seam_boxcolor_setcolor(long index, long red, long green, long blue, long flag);
long seam_boxcolor_getcolor(long index, long rgb[3]);
