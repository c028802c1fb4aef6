// Start-up folders: the start-up sequence loads every item of the folders
// "extensions" and then "init" (plug-in code, patchers, message files).
// Main thread, at start-up.
#pragma once

#include "core/kernel/base/types.h"

// Loads the items of the named start-up folder (found in the program's
// folder, its support folders or on the search path) in listing order:
// plug-in code, then patchers and message files as start-up files (sent
// "front"); other items are passed over. Nothing when there is no such folder.
ZUN_EXTERN void startup_load(const char *name);
