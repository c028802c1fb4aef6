// Stand-ins for services not built yet: each does the least the shell needs
// until its subsystem replaces the call. The shell's other files call them.
#include "core/shell/shell_seams.h"

#include "core/kernel/base/legacycolor_runtime.h"

// ---- the legacy layer ----

// The table is the kernel's; saving it to the preferences file comes with
// that file, so the flag is not used yet.
void seam_boxcolor_setcolor(long index, long red, long green, long blue, long)
{
    RGBColor c{(unsigned short)red, (unsigned short)green, (unsigned short)blue};
    boxcolor_setentry(index, &c);
}

long seam_boxcolor_getcolor(long index, long rgb[3])
{
    RGBColor c;
    if (!rgb || !boxcolor_getentry(index, &c))
        return 0;
    rgb[0] = c.red;
    rgb[1] = c.green;
    rgb[2] = c.blue;
    return 1;
}

