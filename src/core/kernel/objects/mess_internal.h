// Dispatch calls shared by the kernel's own files.
#pragma once

#include "core/kernel/base/types.h"
#include "core/kernel/containers/object_attr.h"   // object_attr_method

// Converts the atoms against the entry's types and calls it. A creation
// call (a constructor reached through the creation object) passes no
// receiver and records its result as the newest object.
void *typedmess_call(t_object *receiver, t_messlist *m, t_symbol *s, long ac, t_atom *av, bool creation);

// Calls a method of shape (receiver, selector, count, atoms), or
// (selector, count, atoms) for a creation call.
void *gimme_call(t_object *receiver, method fn, t_symbol *s, long ac, t_atom *av, bool creation);
