// The file access of tool files: whole files read and replaced by name and
// path identifier, which the file layer provides when it comes up. For the
// runtime's own layers, not offered to plug-ins.
#pragma once

#include "core/base/sysmem.h"
#include "core/base/types.h"

// Files are named as everywhere: a file name in the folder of a path
// identifier (0: the default folder, where a full path name also works).
// Results are 0 or the file layer's error code.
typedef struct _toolfile_hooks {
    // Reads a whole file into a new handle (the caller frees it with
    // sysmem_freehandle); *length gets its size. Null: every read fails with -1.
    long (*readall)(const char *name, short path, t_handle *bytes, long *length);
    // Replaces the file with the bytes, or makes it with the four-character
    // type: through a temporary file in the same folder renamed over the old
    // one, so a failure leaves the old file whole. Null: every write fails
    // with -1.
    long (*writeall)(const char *name, short path, const char *bytes, long length, uint32_t type);
} t_toolfile_hooks;

// Installs a set of hooks (null members allowed); returns the set it
// replaces. The file layer's start-up calls it; tests install their own.
t_toolfile_hooks toolfile_hooks_set(const t_toolfile_hooks *hooks);
