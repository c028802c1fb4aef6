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
// 1 while a window's title is being set (the menus' update then does
// nothing, as the platform's menus see the title change), else 0.
ZUN_EXTERN long jwind_settingtitle(void);
// Forgets the window object as the zun object's "activewindow" when it is.
ZUN_EXTERN void jwind_checkactive(t_object *w);

// Closes the window, asking its owner and then the user about unsaved
// changes (dirty windows of its subpatchers close first, each with its own
// question): 0 when closed or only hidden (a referenced window), -1 when
// refused or cancelled. The message "close" and the close button.
ZUN_EXTERN long jwind_close(t_object *w);
// Closes the windows with a close button, then every other, each from the
// last to the first; -1 as soon as one close is refused, else 0.
ZUN_EXTERN long jwind_closeall(void);
// Saves the owner's document: by itself, to its file, else through the save
// dialog; the owner's result, 0 for success, -1 when cancelled.
ZUN_EXTERN long jwind_save(t_object *w);
ZUN_EXTERN long jwind_saveas(t_object *w);
