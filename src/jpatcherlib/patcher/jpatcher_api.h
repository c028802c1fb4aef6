// The patcher library's start-up: its symbols, its classes in dependency
// order, the hooks of the kernel that the library fills, and the file
// formats it registers. The shell's start-up sequence calls
// jpatcher_api_init once, after the XML tree and before the preferences.
#pragma once

#include "core/kernel/base/types.h"

// Runs the library's start-up once; later calls return at once. Main thread.
ZUN_EXTERN void jpatcher_api_init(void);
// Registers ".json" as a 'JSON' file with the file layer.
ZUN_EXTERN void jpatcher_registerfileformats(void);
