// Start-up folders and the version word: the start-up sequence loads every
// item of the folders "extensions" and then "init" (plug-in code, patchers,
// message files) and reads the program's version into g_zun_version. Main
// thread, at start-up.
#pragma once

#include "core/kernel/base/types.h"

// Set in single-application mode; the version word then carries 0x4000.
ZUN_EXTERN char g_zun_singleplay;

// Reads "CFBundleVersion" of the Info.plist in the program's folder into the
// version word; 1120 when there is none.
ZUN_EXTERN void get_zunversion(void);
// The version word of a text "major.minor.fix[bBUILD]" (missing parts 0):
// major * 256 + minor * 16 + fix, a fix of 10 or more counting 0, plus
// 0x4000 with singleplay; 1120 for a text without a number.
ZUN_EXTERN short zunversion_fromstring(const char *text, long singleplay);
// Loads the items of the named start-up folder (found in the program's
// folder, its support folders or on the search path) in listing order:
// plug-in code, then patchers and message files as start-up files (sent
// "front"); other items are passed over. Nothing when there is no such folder.
ZUN_EXTERN void startup_load(const char *name);
