// The file layer's services that the kernel asks for: reading and writing
// its own files (message buffers and dictionaries by name and folder), the
// other names of an old-style class's file, and loading a class's plug-in
// file by name. The file layer answers; its init installs its table as the
// path table is made. For the runtime's own layers, not offered to
// plug-ins; may change. C++ only.
#pragma once

#include "core/kernel/seams/seam.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/base/types.h"

// Files are named as everywhere: a file name in the folder of a path
// identifier (0: the default folder, where a full path name also works).
// Results are 0 or the file layer's error code.
struct t_files_seam {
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
    // Called while a class from the file is being installed, before the
    // installation's aliases are filed: registers the other object names the
    // name table knows for that file (with alias). Null: the file has none.
    long (*makealiases)(t_symbol *filename);
    // Loads the plug-in file of a class name (class_load): 0 when its code was
    // loaded, -1 otherwise. Null: no loader, so nothing is loaded and -1.
    long (*classload)(t_symbol *classname);
};
inline constexpr const char *k_files_seam_slots[] = {"readall", "writeall", "makealiases", "classload"};
ZUN_SEAM_DECLARE(files, t_files_seam)

// The kernel's whole-file read and write: the two slots with their null
// behaviour, refusing a missing name or buffer (-1) without asking.
long kernel_readfile(const char *name, short path, t_handle *bytes, long *length);
long kernel_writefile(const char *name, short path, const char *bytes, long length, uint32_t type);
