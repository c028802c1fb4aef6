// Opening a patcher file once: the "onecopy" class and the routines that
// reuse the window of a file already open and show it; and the application
// builder's hooks. Main thread only.
#pragma once

#include "core/kernel/base/types.h"

// Makes the class "onecopy" (no messages) and files it in "box"; later calls
// do nothing. Start-up calls it.
ZUN_EXTERN void onecopy_init(void);
// A new "onecopy" object, making the class first when needed; null without
// memory.
ZUN_EXTERN t_object *onecopy_new(void);
// Opens the patcher file as a document, or takes its open patcher, and shows
// it ("vis"); the patcher, or null.
ZUN_EXTERN void *onecopy_fileload(const char *name, short path);
// The same for a file found by name on the search path.
ZUN_EXTERN void *onecopy_stringload(const char *name);

// Do nothing: the MIDI system's start-up and patcher copies call them for an
// application builder that this runtime does not have.
ZUN_EXTERN void appbuilder_register(void *x, const char *name, long flags);
ZUN_EXTERN void appbuilder_keyword(void *x, const char *keyword, long flags);
// Copies the support folder's "extensions" folder, with its subfolders, as a
// new folder "extensions" into the destination folder; 0, or an error code
// (posted as "error %d locating extensions folder" when there is no such
// folder). Main thread.
ZUN_EXTERN long appbuilder_copyextensions(short destination);
