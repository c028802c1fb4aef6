// The built-in objects' calls for the runtime's other libraries: their
// answers to the builtins seam, which the library's init installs. Not
// offered to plug-ins; may change. C++ only.
#pragma once

#include "core/kernel/seams/builtins_seam.h"

// The built-in objects' table for the builtins seam: the error objects'
// subscription to posted errors (setclock and patcher-variable objects are
// not built yet). Static; any thread.
const t_builtins_seam *builtin_builtins_answers(void);
