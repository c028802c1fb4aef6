// File-handle calls shared by the file layer's own files. Not offered to
// plug-ins; may change.
#pragma once

#include "core/files/io/sysfile.h"

// A handle over an open descriptor, which it takes over (closes on close
// unless SYSFILE_DONTCLOSE); 0 or -1.
long sysfile_openfd(int fd, long flags, t_filehandle *fh);
