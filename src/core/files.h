// The file layer's face: path identifiers, file references, file types,
// file I/O (also asynchronous) and file objects, the search lists with their
// file-name cache and folder watchers, and preference files, for the layers
// above it and for plug-ins.
#pragma once

#include "core/kernel.h"
#include "core/scheduling.h"
#include "core/files/sysfile.h"
#include "core/files/path_file.h"
#include "core/files/filetype.h"
#include "core/files/path.h"
#include "core/files/fileref.h"
#include "core/files/asyncfile.h"
#include "core/files/obfile.h"
#include "core/files/pathlist.h"
#include "core/files/pathcache.h"
#include "core/files/locatefile.h"
#include "core/files/filewatcher.h"
#include "core/files/textpreferences.h"
#include "core/files/filedialog.h"
#include "core/files/nametab.h"
#include "core/files/xpcoll.h"
#include "core/files/dependencylist.h"
