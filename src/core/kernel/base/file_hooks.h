// The file access the kernel needs for its own files (message buffers and
// dictionaries read and written by name and folder), which the file layer
// provides when it comes up. For the runtime's own layers, not offered to
// plug-ins.
#pragma once

#include "core/kernel/base/sysmem.h"
#include "core/kernel/base/types.h"

// Files are named as everywhere: a file name in the folder of a path
// identifier (0: the default folder, where a full path name also works).
// Results are 0 or the file layer's error code.
typedef struct _file_hooks {
    // Reads a whole file into a new handle (the caller frees it with
    // sysmem_freehandle); a zero follows the bytes, *length does not count it.
    // Null: every read fails with -1.
    long (*readall)(const char *name, short path, t_handle *bytes, long *length);
    // Replaces the file with the bytes, or makes it: they go to a temporary
    // file in the same folder that is renamed over the old one, so a failure
    // leaves the old file whole. A symbolic link is followed: the file it
    // names is replaced, the link stays. A new file gets the four-character
    // type (0: none). Null: every write fails with -1.
    long (*writeall)(const char *name, short path, const char *bytes, long length, uint32_t type);
} t_file_hooks;

// Installs a set of hooks (null members allowed); returns the set it
// replaces. Any thread; the file layer's start-up calls it.
t_file_hooks file_hooks_set(const t_file_hooks *hooks);

// The two hooks as calls, with their null behaviour.
long file_hooks_read(const char *name, short path, t_handle *bytes, long *length);
long file_hooks_write(const char *name, short path, const char *bytes, long length, uint32_t type);
