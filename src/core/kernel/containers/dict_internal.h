// What the keyed list and the keyed array share; not offered to plug-ins and
// may change.
#pragma once

#include "core/kernel/base/types.h"

struct _dictarray;

// The keyed array an atom holds, or null when it holds none.
struct _dictarray *dictarray_held(const t_atom *a);
// An atom's value as a symbol, a long (a float truncated toward zero) or a
// double (a long or float widened): 0, or -2 for another type.
long keyed_getsym(const t_atom *a, t_symbol **v);
long keyed_getlong(const t_atom *a, t_atom_long *v);
long keyed_getfloat(const t_atom *a, double *v);
