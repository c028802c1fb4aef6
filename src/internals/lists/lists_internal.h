// Not offered to plug-ins and may change: the element typing that pack and
// unpack share.
#pragma once

#include "core/kernel/base/types.h"

// Types the elements from box arguments into out (room for argc atoms, at
// least 2): a long or float argument gives an element of its value, the
// symbols "int" and "float" a long 0 and a float 0.0, any other symbol a
// symbol element, anything else a long 0. No arguments give two long 0
// elements. Returns the number of elements.
long unpack_hackargs(long argc, const t_atom *argv, t_atom *out);
// The type name of an element: "int", "float", "symbol", or "???".
const char *arg_typesym(const t_atom *a);
