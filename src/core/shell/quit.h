// The quit sequence: the one routine that decides whether the application
// quits, and the zun object's messages that lead into it or mark every
// window's patcher saved. Every way of quitting (the operating system's
// request, signals, the quit event, menus, messages) goes through wind_quit.
#pragma once

#include "core/kernel/base/types.h"

// 1 once wind_quit has handed the final quit to the application object; the
// quit event and the message debugger read it. Main thread.
ZUN_EXTERN char g_zun_quit;

// The quit sequence. Refused (with an alert) while the message debugger's
// trace loop holds a delivery; else marks the zun object "quitting", asks the
// window class to close every window ("closeall", which asks about unsaved
// patchers) and, unless that was cancelled, sets g_zun_quit and sends the
// application object "quit" 1. A call from inside a running quit sequence
// does nothing. Main thread.
ZUN_EXTERN void wind_quit(void);
// "quit" (any atoms): runs the quit sequence through defer (at once on the
// main thread, else at the front of its queue). Returns 0.
ZUN_EXTERN long zun_quit(t_object *x, t_symbol *s, long ac, t_atom *av);
// "quitnow" (any atoms): runs the quit sequence at once. Returns 0.
ZUN_EXTERN long zun_doquit(t_object *x, t_symbol *s, long ac, t_atom *av);
// The quit sequence queued at the back of the main thread's queue.
ZUN_EXTERN long zun_quitlow(t_object *x, t_symbol *s, long ac, t_atom *av);
// "clean": marks every window's patcher saved (wind_allclean). Returns 0.
ZUN_EXTERN long zun_clean(t_object *x);
// Marks the patcher of every window saved, last window first. Main thread.
ZUN_EXTERN void wind_allclean(void);
// Marks the patcher of the object a window shows saved (its "patcher"
// attribute's "dirty" to 0); nothing for null or an object without one.
// Answers 0 so that the walk over the windows goes on.
ZUN_EXTERN long wind_clean(t_object *shown, void *unused);
