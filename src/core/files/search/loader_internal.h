// The loader's call for the file layer's own files, not offered to plug-ins;
// may change.
#pragma once

#include "core/kernel/base/types.h"

// The kernel's class loader (the files seam's classload): the plug-in file of
// a class name, found through the name table among the external and patcher
// types, and loaded; a patcher file is not loaded here. 0 when its code was
// loaded, -1 otherwise. Main thread.
long loader_classload(t_symbol *classname);
