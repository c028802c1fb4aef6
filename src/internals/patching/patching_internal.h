// What the patcher objects share with the rest of the built-in objects: the
// answers the patchers' notices of box names reach through the builtins
// seam. Not offered to plug-ins; may change. C++ only.
#pragma once

#include "core/kernel/base/types.h"

// A box of the pvar's patcher got the name: the pvar connects when the name is its own.
void pvar_connectsym(t_object *pvar, t_symbol *name);
// A box lost the name: the pvar disconnects when the name is its own.
void pvar_disconnectsym(t_object *pvar, t_symbol *name);
// The pvar forgets its link without touching any outlet when the name is its own.
void pvar_clearconnectsym(t_object *pvar, t_symbol *name);
