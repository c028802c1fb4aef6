// Patcher-scoped defaults: a named list of atoms stored for a patcher and
// read back from it or any patcher inside it (the nearest patcher on the
// way up that has one wins), with a global entry for when none has. For
// plug-ins and the patcher layer; any thread.
#pragma once

#include "core/kernel/base/types.h"

// The patcher argument that names the global entry.
#define PATCHER_DEFAULT_GLOBAL ((t_object *)(t_ptr_int)-1)

// Stores a copy of the atoms as the patcher's default of that name (the
// patcher may be PATCHER_DEFAULT_GLOBAL), replacing an earlier one; 0, or
// -1 for a null name or when memory runs out.
ZUN_EXTERN t_err patcher_setdefault(t_object *patcher, t_symbol *name, long ac, const t_atom *av);
// The default of that name for the patcher (null: the global entry only):
// its own, else its parent's and so on up, else the global one. Copies all
// the stored atoms into av, which must be large enough for them, and their
// count into *ac; -1 when there is none. For plug-ins: the system's own
// callers use patcher_getdefault_atoms, which cannot overrun.
ZUN_EXTERN t_err patcher_getdefault(t_object *patcher, t_symbol *name, long *ac, t_atom *av);
// The same, handing the atoms out by the kernel's convention: caller storage
// (*ac > 0 and *av given) is filled up to *ac and *ac set to the count
// written; otherwise a block is allocated that the caller frees with
// sysmem_freeptr. -1 when there is none.
ZUN_EXTERN t_err patcher_getdefault_atoms(t_object *patcher, t_symbol *name, long *ac, t_atom **av);
// Removes the patcher's own default of that name; -1 when it has none.
ZUN_EXTERN t_err patcher_removedefault(t_object *patcher, t_symbol *name);
