// The console: the window titled "Zun" that lists every line posted by the
// system and by objects, each with the name of its poster. Lines posted on
// any thread go into a bounded queue; the main thread is woken at most once
// every 200 ms and drains it into the rows of the console's table. The
// console object (class "jzunwindow" in "nobox", one per process) is made
// on the first show and lives until the process ends.
#pragma once

#include "core/kernel/base/types.h"

// Registers the console classes ("postrow", "zunviewer", "jzunwindow").
// Later calls do nothing. Main thread.
ZUN_EXTERN void jzunwindow_initclass(void);
// Makes the console on first use, opens its window and brings it forward;
// from the first call on the console receives every line posted. Main thread.
ZUN_EXTERN void jzunwindow_show(void);
// At the end of the process: writes the saved column widths to
// "zunwindow.zunpref" in the preferences folder and frees the console; lines
// posted afterwards wait again for a console. Main thread.
ZUN_EXTERN void jzunwindow_shutdown(void);
// Kept for plug-ins: sets both to 0.
ZUN_EXTERN void post_getpos(short *row, short *col);
