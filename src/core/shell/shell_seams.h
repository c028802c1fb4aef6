// Stand-ins for services of subsystems that are not part of the program yet
// (windows, menus, graphics, built-in objects, legacy layer). Each does the
// least the shell needs, says so, and is replaced by a call to the real
// service when its subsystem arrives. Not offered to plug-ins; C++ only.
#pragma once

#include "core/kernel/base/types.h"

// ---- kernel and built-in objects ----

// The built-in menu-bar classes: none yet.
void seam_menubar_initclass(void);
// The object the message dispatcher last blamed for a stack overflow: not
// reported by the kernel yet, so none.
t_object *seam_overflow_owner(void);

// ---- windows, menus and interface ----

// Sends "refresh" to every window, last first: no windows yet.
void seam_refreshall(void);
// Every window active or not: no windows yet.
void seam_jwind_setactivelock(long on);
// Closes temporary windows such as open popup menus: none yet.
void seam_jwind_close_temporaries(void);
// Hands a menu or toolbar command to the interface: none yet, so -1 (not
// handled).
long seam_interface_process(long command, t_object *window);
// Shows a menu command's clue text: no clue window yet.
void seam_jmenu_showcmdclue(long command);
// Hides or shows the menu bar: no menu bar yet.
void seam_menubar_show(long on);

// ---- graphics and the legacy layer ----

// Hides (0) or shows (1) the mouse pointer; moves it to a screen position:
// no cursor service yet.
void seam_cursor_show(long on);
void seam_cursor_move(long h, long v);
// The patcher library's default grid of new patchers (15 by 15): kept here
// until the patcher library owns it; the setter ignores values not above 1.
void seam_gridsize_get(double *width, double *height);
void seam_gridsize_set(double width, double height);
// The legacy box colour table (indexes 1 to 15, channels 0 to 65535): not
// built yet; the getter answers 0 (no colour).
void seam_boxcolor_setcolor(long index, long red, long green, long blue, long flag);
long seam_boxcolor_getcolor(long index, long rgb[3]);
// Adds a font to the font panel's favourites: no font panel yet.
void seam_fontpanel_addfavorite(t_symbol *font);
