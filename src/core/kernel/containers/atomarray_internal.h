// Not offered to plug-ins and may change: what the dictionary's storage
// needs of the atom array, to free nested values without recursion.
#pragma once

#include "core/kernel/containers/atomarray.h"

// Takes the array's block (from sysmem_newptr, or null) and its count,
// leaving the array empty; the caller frees the block with sysmem_freeptr.
t_atom *atomarray_takeatoms(t_atomarray *x, long *count);
