// Window objects: the kernel objects of class "jwind" (name space "nobox")
// that put a view or text editor into a native top-level window, and the
// window order behind the Window menu. The class is set up with the
// patchers' classes; without a display a window object holds no native
// window and its window requests answer 0 or -1. Main thread only.
#pragma once

#include "core/kernel/base/types.h"

// Registers the class "jwind" in "nobox". A second call does nothing.
ZUN_EXTERN void jwind_initclass(void);

// The window object of the toolkit's active top-level window, or null when
// that window is none of ours.
ZUN_EXTERN t_object *jwind_getactive(void);
// The number of the toolkit's top-level windows, every kind included.
ZUN_EXTERN long jwind_getcount(void);
// The window object of the top-level window at the index, or null when that
// window is none of ours or the index is out of range.
ZUN_EXTERN t_object *jwind_getat(long index);
// The window object whose native window handle is the one given, or null.
ZUN_EXTERN t_object *jwind_fromsyswind(void *handle);

// The window object behind this one, or null at the back.
ZUN_EXTERN t_object *jwind_getnext(t_object *w);
// The window object in front of this one, or null at the front.
ZUN_EXTERN t_object *jwind_getprev(t_object *w);
// The backmost and frontmost window objects, or null without any.
ZUN_EXTERN t_object *jwind_getbottomwindow(void);
ZUN_EXTERN t_object *jwind_gettopwindow(void);

// The next untitled window name, "Untitled1" first.
ZUN_EXTERN t_symbol *jwind_nextuntitled(void);
// Closes the toolkit's temporary windows (popup menus, tooltips).
ZUN_EXTERN void jwind_close_temporaries(void);
// Whether the window object's native window has a close button.
ZUN_EXTERN long jwind_canclose(t_object *w);
// With the lock on a click brings no window to the front; every owner is
// told to refresh its toolbar.
ZUN_EXTERN void jwind_setactivelock(long lock);
// Sets the toolkit's lock of the active window: while locked, windows
// brought to the front do not become active.
ZUN_EXTERN void jwind_setlockactivewindow(long lock);
// Forgets the window object as the zun object's "activewindow" when it is.
ZUN_EXTERN void jwind_checkactive(t_object *w);
