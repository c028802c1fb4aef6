// Object creation for the runtime's own libraries: a constructor called for
// a class the caller has already found, so that a loader making many objects
// of one class looks it up once. Not offered to plug-ins; may change. C++ only.
#pragma once

#include "core/kernel/base/types.h"

// object_new_typed_flags for a class found by name: c must be the class
// that the name space's look-up of classname gives (null gives null).
void *object_new_typed_ofclass(t_class *c, t_symbol *classname, long ac, t_atom *av, long flags);
