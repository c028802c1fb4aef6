// The command line of the program: saving it for the remote-object server
// and opening the file it names. ZunApplication calls these at start-up and
// on a second launch.
#pragma once

#include "core/kernel/base/types.h"

// Keeps a copy of the command line in g_zunapp_commandline (when it is not
// empty) and writes "cmd line %s" to standard output. Main thread.
ZUN_EXTERN void zun_savecommandline(const char *utf8);
// Treats the whole text (surrounding blanks and one pair of enclosing quotes
// removed) as the full path of an existing file and opens it like a dropped
// file; a relative name counts from the working folder. Otherwise writes
// "Zun: unable to open [%s]" with the text to standard output. Returns 1 when
// the file was handed to the loader, else 0. Main thread.
ZUN_EXTERN long zun_opencommandline(const char *utf8);
// Has the file the command line names read and parsed ahead, on a thread of
// its own, for zun_opencommandline to open later (see jpatcher_preparse.h).
// Main thread, once, as the program starts.
ZUN_EXTERN void zun_preparsecommandline(const char *utf8);
