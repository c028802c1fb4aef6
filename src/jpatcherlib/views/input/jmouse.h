// The mouse pointer, the displays and the keyboard's modifiers for box
// classes and plug-ins, in the system's own coordinates and modifier bits
// (the toolkit's desktop, display list and modifier state underneath). Without
// a display there is no pointer and no display: the queries answer zeros.
// Main thread only.
#pragma once

#include "core/kernel/base/types.h"
#include "jpatcherlib/graphics/jgraphics_types.h"

// Cursor types: the toolkit's standard cursors of the same numbers.
typedef enum _jmouse_cursortype {
    JMOUSE_CURSOR_NONE,
    JMOUSE_CURSOR_ARROW,
    JMOUSE_CURSOR_WAIT,
    JMOUSE_CURSOR_IBEAM,
    JMOUSE_CURSOR_CROSSHAIR,
    JMOUSE_CURSOR_COPYING,
    JMOUSE_CURSOR_POINTINGHAND,
    JMOUSE_CURSOR_DRAGGINGHAND,
    JMOUSE_CURSOR_RESIZE_LEFTRIGHT,
    JMOUSE_CURSOR_RESIZE_UPDOWN,
    JMOUSE_CURSOR_RESIZE_FOURWAY,
    JMOUSE_CURSOR_RESIZE_TOPEDGE,
    JMOUSE_CURSOR_RESIZE_BOTTOMEDGE,
    JMOUSE_CURSOR_RESIZE_LEFTEDGE,
    JMOUSE_CURSOR_RESIZE_RIGHTEDGE,
    JMOUSE_CURSOR_RESIZE_TOPLEFTCORNER,
    JMOUSE_CURSOR_RESIZE_TOPRIGHTCORNER,
    JMOUSE_CURSOR_RESIZE_BOTTOMLEFTCORNER,
    JMOUSE_CURSOR_RESIZE_BOTTOMRIGHTCORNER
} t_jmouse_cursortype;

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

// Moves the pointer to a canvas point of the view; nothing for a null view.
ZUN_EXTERN void jmouse_setposition_view(t_object *patcherview, double cx, double cy);
// Moves the pointer to a point given from the box's top-left corner in the
// view; nothing for a null view.
ZUN_EXTERN void jmouse_setposition_box(t_object *patcherview, t_object *box, double bx, double by);
// Sets a standard cursor (a t_jmouse_cursortype; other values: the arrow) on
// the box's component in the view, on the view when box is null, or on the
// box's component in every view of its patcher when the view is null.
ZUN_EXTERN void jmouse_setcursor(t_object *patcherview, t_object *box, long type);
// The same with a cursor made from the surface's image, hot spot (x, y).
ZUN_EXTERN void jmouse_setcursor_surface(t_object *patcherview, t_object *box, t_jsurface *surface, int x, int y);
// The box under the pointer; else null (no display, or no box there).
ZUN_EXTERN t_object *jmouse_getobject(void);
