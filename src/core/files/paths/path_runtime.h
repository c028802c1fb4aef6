// The file layer's calls for the runtime's other libraries: its answers to
// the kernel's files seam, which the file layer's init installs. Not
// offered to plug-ins; may change. C++ only.
#pragma once

#include "core/kernel/seams/files_seam.h"

// The file layer's table for the kernel's files seam: whole-file reads and
// writes by name and folder, the name table's aliases of a class's file and
// the loader of a class's plug-in file. Static; any thread.
const t_files_seam *path_files_answers(void);

// Removes the whole-file writer's temporary files in the folder whose writer
// is no longer running (it was ended between writing and renaming): names
// of the writer's pattern, regular files of this user, whose process number
// names no running process. Returns how many were found; main thread.
long path_removestaletemps(short path);
