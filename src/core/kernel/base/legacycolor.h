// The old colour records and tables kept for old plug-ins and old documents:
// the QuickDraw records RGBColor (16-bit channels), Rect (16-bit corners)
// and Point, the fixed 48-entry colour palette and the 16-entry box colour
// table whose entries 1 to 15 the box colour preferences may change. Entry 0
// of the box colour table is fixed. Any thread may read; entries are changed
// on the main thread (the shell's "boxcolor").
#pragma once

#include "core/kernel/base/types.h"

// A colour of the old graphics layer: three channels 0 to 65535.
typedef struct RGBColor {
    unsigned short red;     // 0 to 65535
    unsigned short green;   // 0 to 65535
    unsigned short blue;    // 0 to 65535
} RGBColor;

// An old integer rectangle: its edges as signed 16-bit values.
typedef struct Rect {
    short top;      // upper edge
    short left;     // left edge
    short bottom;   // lower edge
    short right;    // right edge
} Rect;

// An old integer point: vertical, then horizontal. Passed by value it is one
// 32-bit word, v in the low half and h in the high half.
typedef struct Point {
    short v;        // vertical
    short h;        // horizontal
} Point;

// The number of entries of the old colour palette and of the box colour table.
ZUN_CONSTANT(long, PALETTE_NUMCOLORS, 48);
ZUN_CONSTANT(long, BOXCOLOR_NUMCOLORS, 16);

// Copies palette entry index (0 to 47) into *color; an index outside the
// palette gives black. The owner is not used.
ZUN_EXTERN void palette_getcolor(void *owner, long index, RGBColor *color);
// The same palette under its other name.
ZUN_EXTERN void patcher_getcolor(void *owner, long index, RGBColor *color);
// The first index 0 to 15 whose box colour equals the colour exactly, else -1.
ZUN_EXTERN long boxcolor_rgb2index(const RGBColor *color);
