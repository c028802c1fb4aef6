// The object box's class-name catalogue: not offered to plug-ins, and may
// change.
#pragma once

#include "core/kernel/base/types.h"

// The catalogue completion asks, made on first use; null when there is none.
t_object *jnewobj_autocompletion_database(void);
// Frees the catalogue that completion made, closing its database (shutdown).
void jnewobj_closedatabase(void);
