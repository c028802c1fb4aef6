// The program's version word: read once at start-up from the information
// dictionary of the program's own bundle (its contents folder's Info.plist)
// into g_zun_version, which plug-ins ask for through zunversion(). The
// start-up sequence calls it on the main thread, before the collectives are
// set up.
#pragma once

#include "core/kernel/base/types.h"

// Set in single-application mode; the version word then carries 0x4000.
ZUN_EXTERN char g_zun_singleplay;

// Reads "CFBundleVersion" of the Info.plist in the program's contents folder
// (the parent of the executable's folder) into the version word; 1120 when
// the file or the key is missing. Main thread.
ZUN_EXTERN void get_zunversion(void);
// The version word of a text "major.minor.fix[bBUILD]" (missing parts 0):
// major * 256 + minor * 16 + fix, a fix of 10 or more counting 0, plus
// 0x4000 with singleplay; 1120 for a text without a number. Any thread.
ZUN_EXTERN short zunversion_fromstring(const char *text, long singleplay);
// The string a key of a property list file (a native path name) holds, cut
// to size - 1 bytes; 0, or -1 when the file or the key is missing. Any thread.
ZUN_EXTERN long plist_getstring(const char *file, const char *key, char *out, long size);
