// The file layer's face: path identifiers, file references, file types,
// file I/O (also asynchronous) and file objects, the search lists with their
// file-name cache and folder watchers, and preference files, for the layers
// above it and for plug-ins.
#pragma once

#include "core/kernel/kernel.h"
#include "core/sched/scheduling.h"
#include "core/files/io/sysfile.h"
#include "core/files/io/sndfile.h"
#include "core/files/paths/path_file.h"
#include "core/files/io/filetype.h"
#include "core/files/paths/path.h"
#include "core/files/paths/fileref.h"
#include "core/files/paths/zunversion.h"
#include "core/files/io/asyncfile.h"
#include "core/files/io/obfile.h"
#include "core/files/search/pathlist.h"
#include "core/files/search/pathcache.h"
#include "core/files/search/locatefile.h"
#include "core/files/paths/filewatcher.h"
#include "core/files/io/textpreferences.h"
#include "core/files/io/filedialog.h"
#include "core/files/search/nametab.h"
#include "core/files/search/classproperty.h"
#include "core/files/collectives/xpcoll.h"
