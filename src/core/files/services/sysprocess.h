// Launching, finding and watching other programs, for plug-ins that work
// with a companion application. An application is an executable file or a
// bundle folder whose program is Contents/Linux/NAME; process ids are the
// system's. Launched programs get no shell, inherit only the standard
// streams and run in a session of their own. Any thread.
#pragma once

#include "core/kernel/base/types.h"

// The watcher's callback, called once with its argument on the watcher's thread.
typedef void (*t_sysprocesswatcher_fn)(void *arg);

// Launches the application with the text (when not null or empty) as its one
// argument; the new process's id, or 0.
ZUN_EXTERN long sysprocess_launch(const char *path, const char *arguments);
// 1 while the process runs (an ended child of this program is reaped, never
// running), else 0.
ZUN_EXTERN long sysprocess_isrunning(long pid);
// Brings the process's window to the front; 0, or -1 when there is no such
// process. Without a display a live process answers 0.
ZUN_EXTERN long sysprocess_activate(long pid);
// The id of this program's process.
ZUN_EXTERN long sysprocess_getcurrentid(void);
// The path of the process's application (a bundle's path, cut before
// "/Contents") in new memory that the caller frees with sysmem_freeptr;
// 0, or -1 when it cannot be found or path is null.
ZUN_EXTERN long sysprocess_getpath(long pid, char **path);
// The id of a running process of the application at the path, or 0.
ZUN_EXTERN long sysprocess_getid(const char *path);
// A "sysprocesswatcher" that calls fn(arg) once, on its own thread, when the
// process has ended (at once when it already has); object_free stops it
// without calling. Null on failure.
ZUN_EXTERN t_object *sysprocesswatcher_new(long pid, t_sysprocesswatcher_fn fn, void *arg);
