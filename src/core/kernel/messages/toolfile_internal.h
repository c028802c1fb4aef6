// Kernel-internal parts of tool files, not offered to plug-ins and free to
// change: a writer that leaves the file alone until it is flushed, and the
// error of the last file that could not be opened.
#pragma once

#include "core/kernel/messages/toolfile.h"

// A writer for the file that does not touch it until flushed or freed; the
// file is then replaced whole (made with the type when new). Null only
// without memory.
t_toolfile *toolfile_newreplacing(const char *name, short path, uint32_t type);
// The file error of the last toolfile_new that returned null (0 before any).
long toolfile_openerror(void);
