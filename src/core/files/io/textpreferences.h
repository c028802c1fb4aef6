// The preferences folder ($XDG_CONFIG_HOME/Zun) and text preference files:
// settings kept as lines of messages to the zun object ("zun setdialogpath
// TEXT /home/me/texts;"), written whole and read back by evaluating each
// line. Reading sends a line only to the object bound to "zun", and only a
// line that begins with "zun": nothing else in the program can be reached
// from such a file. The remembered dialog folders and the search-path
// entries use it; plug-ins may too. Also the entry points of older plug-ins
// that copied resources.
//
// Main thread.
#pragma once

#include <stdint.h>

#include "core/kernel/memory/sysmem.h"
#include "core/kernel/base/types.h"

struct binbuf;

// The folder for preferences: with a null or empty name the program's own
// ($XDG_CONFIG_HOME/Zun, else ~/.config/Zun), otherwise "NAME Folder" beside
// it (a single name, no '/'); made (with the folders above it) when create is
// set. Its identifier in *path; 0, or an error code (-1 for a bad name).
ZUN_EXTERN long preferences_path(const char *name, long create, short *path);
// The folder of the older location ("Zun Folder"), never made; 0 or an error.
ZUN_EXTERN long preferences_oldpath(const char *name, short *path);
// The common work of the two (resource 4011: the current location, 4012:
// the older one).
ZUN_EXTERN long preferences_dopath(const char *name, long create, short *path, long resource);
// The named subfolder of a folder, made with create; 0, -1 when missing, or an error.
ZUN_EXTERN long preferences_subpath(const char *name, short path, long create, short *outpath);

// Reads the named file of the preferences folder (path must be 0: any other
// folder reads nothing and answers 0) and sends each "zun" line to the zun
// object. 0; -1 when there is no such file (after the obsolete-default
// message when deflt is set).
ZUN_EXTERN long textpreferences_read(const char *name, short path, long deflt);
// Posts that default preference files are no longer supported; -1.
ZUN_EXTERN long textpreferences_default(void);
// A new empty text to append preference lines to.
ZUN_EXTERN struct binbuf *textpreferences_open(void);
// Appends one message made of the values by the letters of the type text
// ('l' long, 'f' double kept as a float, 's' symbol, 'o' object; others are
// skipped), ended by ";". Returns 0.
ZUN_EXTERN long textpreferences_addraw(struct binbuf *b, const char *types, ...);
// The same with "zun" in front: one line to the zun object.
ZUN_EXTERN void textpreferences_add(struct binbuf *b, const char *types, ...);
// The same with "zun setoption" in front.
ZUN_EXTERN void textpreferences_addoption(struct binbuf *b, const char *types, ...);
// Appends "zun NAME left top right bottom;".
ZUN_EXTERN void textpreferences_addrect(struct binbuf *b, const char *name, short left, short top, short right,
                                        short bottom);
// Frees the text, handing its written form out in a new handle (the caller
// frees it with sysmem_freehandle) with its length; 0.
ZUN_EXTERN long textpreferences_closetohandle(struct binbuf *b, t_handle *h, long *length);
// Frees the text, writing it to the named file of the folder (replacing the
// file whole, type 'TEXT'); 0 or the error of writing the file.
ZUN_EXTERN long textpreferences_close(struct binbuf *b, const char *name, short path);

// Older plug-ins' resource copies. 'STR#' lists are copied from the open
// resource files (there are none on this platform); other types post that
// the call is no longer supported. All return 0.
ZUN_EXTERN long rescopy(uint32_t type, long id);
ZUN_EXTERN long resnamecopy(uint32_t type, const char *name);
ZUN_EXTERN long residcopy(void);
