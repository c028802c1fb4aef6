// Reading and changing the box colour table for the runtime's own layers
// (the shell's "boxcolor" and "getboxcolor", and later its preferences
// file). Not offered to plug-ins; C++ only.
#pragma once

#include "core/kernel/base/legacycolor.h"

// Copies entry index (0 to 15) into *color and returns 1; 0 for another
// index or a null colour.
long boxcolor_getentry(long index, RGBColor *color);
// Stores the colour as entry index for indexes 1 to 15 and returns 1;
// entry 0 and other indexes are never changed (0).
long boxcolor_setentry(long index, const RGBColor *color);
// Puts every entry back to its factory colour.
void boxcolor_reset(void);
