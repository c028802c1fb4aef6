// The object box's class-name catalogue, for the runtime's own libraries:
// the patcher library's shutdown step and the catalogue's tests. C++ only;
// not offered to plug-ins.
#pragma once

#include "core/kernel/base/types.h"

// The catalogue completion asks, made on first use; null when there is none.
t_object *jnewobj_autocompletion_database(void);
// Frees the catalogue that completion made, closing its database (shutdown).
void jnewobj_closedatabase(void);
