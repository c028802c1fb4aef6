// Stand-ins for services not built yet: each does the least the shell needs
// until its subsystem replaces the call. The shell's other files call them.
#include "core/shell/shell_seams.h"

// ---- graphics and the legacy layer ----

void seam_cursor_show(long) {}
void seam_cursor_move(long, long) {}
void seam_boxcolor_setcolor(long, long, long, long, long) {}

long seam_boxcolor_getcolor(long, long *)
{
    return 0;
}

