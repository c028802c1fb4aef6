// The system information gathered once at start-up (the operating system's
// version, the application's file name and name) and the application's
// string lists, from which numbered strings are copied (the inlet and outlet
// assistance texts read them). The globals are written once, before other
// threads exist, and read-only afterwards.
#pragma once

#include "core/kernel/base/types.h"

// The operating system's version: the kernel's release ("6.1.0-18-amd64").
ZUN_EXTERN char g_system_version[65];
// The application's file name, precomposed (NFC) UTF-8 of at most 511 bytes.
ZUN_EXTERN char g_zun_appfilename[512];
// The name the program's information dictionary gives its executable
// ("CFBundleExecutable"), precomposed, at most 255 bytes; "Zun/Vek" without one.
ZUN_EXTERN char g_zun_appname[256];

// Fills the three globals, once. Main thread, at start-up.
ZUN_EXTERN void sysinfo_acquire(void);
// Binds the application name's text to the symbol "__#appname#__" (its
// bound value is the text, not an object) and returns the symbol.
ZUN_EXTERN t_symbol *sysinfo_getappname(void);
// Nothing to release.
ZUN_EXTERN void sysinfo_shutdown(void);

// ---- String lists: a 16-bit count, then that many strings of one length
// byte and that many characters, the layout of a 'STR#' resource.
// Stores a copy of the list under the number (a later list replaces it);
// the copies live until the process ends. Main thread.
ZUN_EXTERN void sysres_addstring(const void *list, long length, short number);
// Copies string index (from 1; below 1 the first) of the list into text,
// zero-terminated (at most 256 bytes); 0, or -1 with text empty when the
// number has no list or the index passes its count. Any thread once the
// lists are added.
ZUN_EXTERN long sysres_getstring(long number, long index, char *text);
