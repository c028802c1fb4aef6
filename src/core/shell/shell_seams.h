// Stand-ins for calls of the libraries below the shell whose service is not
// built yet (the shell's own legacy box colours). Each does the least the shell needs, says so, and is
// replaced by a call to the real service when it arrives. What the layers
// above will answer (windows, menus, the interface) goes through the window
// seam (core/kernel/seams/window_seam.h). Not offered to plug-ins; C++ only.
#pragma once

#include "core/kernel/base/types.h"

// ---- the legacy layer ----

// The legacy box colour table (indexes 1 to 15 set, 0 to 15 read, channels
// 0 to 65535), kept by the kernel; the setter's save flag waits for the box
// colour preferences file. The getter answers 1 with the colour, else 0.
void seam_boxcolor_setcolor(long index, long red, long green, long blue, long flag);
long seam_boxcolor_getcolor(long index, long rgb[3]);
