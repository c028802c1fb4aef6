// The mouse pointer, the displays and the keyboard's modifiers for box
// classes and plug-ins, in the system's own coordinates and modifier bits
// (the toolkit's desktop, display list and modifier state underneath). Without
// a display there is no pointer and no display: the queries answer zeros.
// Main thread only.
#pragma once

#include "core/kernel/base/types.h"

// Writes the pointer's position on the screen; a null pointer is skipped.
ZUN_EXTERN void jmouse_getposition_global(int *x, int *y);
// Moves the pointer to a screen position.
ZUN_EXTERN void jmouse_setposition_global(int x, int y);

// The number of displays.
ZUN_EXTERN long jmonitor_getnumdisplays(void);
// Writes the area of the display of that index (its usable area when
// workarea is not 0); zeros for an index out of range.
ZUN_EXTERN void jmonitor_getdisplayrect(long workarea, long displayindex, t_rect *rect);
// Writes the bounding rectangle of every display's area.
ZUN_EXTERN void jmonitor_getdisplayrect_foralldisplays(long workarea, t_rect *rect);
// Writes the area of the display holding the point (its coordinates cut to
// integers), after the display list is read again.
ZUN_EXTERN void jmonitor_getdisplayrect_forpoint(long workarea, t_pt pt, t_rect *rect);

// The modifier bits of the keys and buttons held as of the last event,
// without the repeat bit.
ZUN_EXTERN long jkeyboard_getcurrentmodifiers(void);
