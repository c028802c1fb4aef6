// The support folder of the maker's audio plug-ins: where its bundles live
// (a folder named by the location file at the root of the file system, else
// the fixed support folder), and opening one of them. A bundle is opened as
// a folder holding Contents/Info.plist; no code of it is loaded. Main thread.
#pragma once

#include "core/kernel/base/types.h"

// The location file and the fixed folder that is tried after it.
#define PLUGINLIB_LOCATIONFILE "/TDLPlugInLibraryLocation.txt"
#define PLUGINLIB_FIXEDFOLDER "/usr/local/share/TDL Plug-in Support"
// Room for a folder name read from the location file, its end included.
#define PLUGINLIB_MAXLOCATION 512

// An opened bundle: its folder and its information file.
typedef struct _pluginlib_bundle {
    char b_folder[2048];   // the bundle folder's absolute path
    char b_plist[2048];    // its Contents/Info.plist
} t_pluginlib_bundle;

// The first line of the location file (at most 511 characters, cut at the
// first newline) into folder (PLUGINLIB_MAXLOCATION bytes); 1, or 0 with an
// empty folder when the file does not open.
ZUN_EXTERN long pluginlib_getlocation(char *folder);
// The bundle of that name (no '/' in it) in the folder the location file
// names, else in the fixed folder; a new record the caller frees with
// pluginlib_free, or null when no such bundle opens.
ZUN_EXTERN t_pluginlib_bundle *pluginlib_find(const char *name);
// Frees a bundle record; null does nothing.
ZUN_EXTERN void pluginlib_free(t_pluginlib_bundle *bundle);
