// The patcher library's calls for the runtime's other libraries: its
// answers to the seams through which lower libraries ask about patchers,
// which the library's init installs. Not offered to plug-ins; may change.
// C++ only.
#pragma once

#include "core/kernel/seams/patcher_seam.h"

// The patcher library's table for the kernel's patcher seam: the patcher
// holding an object, the parent and the top of a patcher, the position of a
// cord's inlet and errors shown in a patcher's window. Install it once the patcher classes are made (jpatcher_api_init).
// Static; main thread.
const t_patcher_seam *jpatcher_patcher_answers(void);
