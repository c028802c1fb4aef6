// Functions to run once when the application quits, newest first. Installed
// and run on the main thread; the list is locked, so a plug-in thread may
// install or remove a task too.
#pragma once

#include "core/kernel/base/types.h"

// The function is called as fn(arg) by quittask_exec; a null fn is ignored.
ZUN_EXTERN void quittask_install(method fn, void *arg);
// Removes the newest task with this function.
ZUN_EXTERN void quittask_remove(method fn);
// Removes the newest task with this function and argument.
ZUN_EXTERN void quittask_remove2(method fn, void *arg);
// Runs the tasks newest first, each once, until none is left (tasks
// installed by a running task run too). Called by the shutdown sequence.
ZUN_EXTERN void quittask_exec(void);
