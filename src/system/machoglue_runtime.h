// The plug-in API binding's calls for the runtime: its answer to the shell's
// binding seam, which the program's entry installs. Not offered to plug-ins;
// may change. C++ only.
#pragma once

#include "core/shell/binding_seam.h"

// The binding's table for the shell's binding seam: machoglue_init and
// machoglue_close. Static; main thread.
const t_binding_seam *machoglue_binding_answers(void);
