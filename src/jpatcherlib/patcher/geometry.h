// The plain geometry records that patchers, boxes and cords keep. Rectangles,
// points and colours (t_rect, t_pt, t_jrgba) are the kernel's shared records
// (core/kernel/base/types.h); sizes are the patcher model's own. They are part of
// the plug-in interface (box headers and accessors hand them out).
#pragma once

#include "core/kernel/base/types.h"

// An extent in canvas units.
struct _size {
    double width;
    double height;
};
typedef struct _size t_size;
