// The plain geometry and colour records that patchers, boxes and cords keep:
// rectangles, points, sizes and colours of four doubles. They are part of
// the plug-in interface (box headers and accessors hand them out).
#pragma once

#include "core/base/types.h"

// A rectangle in canvas units: origin and extent.
struct _rect {
    double x;        // left edge
    double y;        // top edge
    double width;    // extent to the right
    double height;   // extent downward
};
typedef struct _rect t_rect;

// A point in canvas units.
struct _pt {
    double x;
    double y;
};
typedef struct _pt t_pt;

// An extent in canvas units.
struct _size {
    double width;
    double height;
};
typedef struct _size t_size;

// A colour: each component from 0 to 1.
struct _jrgba {
    double red;
    double green;
    double blue;
    double alpha;    // 1 opaque, 0 transparent
};
typedef struct _jrgba t_jrgba;
