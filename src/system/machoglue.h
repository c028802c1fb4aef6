// The plug-in API binding. Plug-ins link against the stub library
// libZunAPI.so, never against the program, which exports nothing: at start-up
// the program loads the stub library from its private Frameworks folder
// (beside the folder of its executable), or else from the installation's
// lib/zun/Frameworks, and hands it, through one setter per entry, the address
// of each runtime function of the API table; at shutdown it unloads it. A
// missing stub library or setter is skipped silently. Main thread.
#pragma once

#include "core/kernel/base/types.h"

// The stub library's file name.
#define MACHOGLUE_STUB_NAME "libZunAPI.so"

// Finds and loads the stub library and binds every entry whose runtime
// function exists. Runs before the runtime's own start-up steps and needs
// none of them; before the first plug-in loads.
ZUN_EXTERN void machoglue_init(void);
// Unloads the stub library found at start-up (loaded or not); the last step
// of shutdown. Nothing when none was found.
ZUN_EXTERN void machoglue_close(void);
// The two folders searched for the stub library, in place of the program's
// own (null: the default one); for programs whose executable is not beside
// a Frameworks folder, such as tests that load plug-ins. Call before
// machoglue_init.
ZUN_EXTERN void machoglue_setfolders(const char *private_folder, const char *system_folder);
