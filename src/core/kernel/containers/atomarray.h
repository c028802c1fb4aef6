// The atom array: a counted list of atoms held as an object (class
// "atomarray" in "nobox"), so that a list can sit in an atom, a dictionary
// or an attribute. Methods take raw arguments and are also called directly.
//
// An array has no lock: one shared between threads needs its owner's lock.
// Its atoms are a block it owns; the objects in object atoms are its own only
// with ATOMARRAY_FLAG_FREECHILDREN. Calls accept a null array.
#pragma once

#include "core/kernel/memory/sysmem.h"
#include "core/kernel/base/types.h"

struct _atomarray;
typedef struct _atomarray t_atomarray;

// Flag: the array owns the objects in its object atoms and frees them when
// it is freed itself.
ZUN_CONSTANT(long, ATOMARRAY_FLAG_FREECHILDREN, 1);

// Makes the class and registers it in "nobox"; a second call does nothing.
ZUN_EXTERN void atomarray_init(void);

// A new array (flags 0, freed with object_free) holding a copy of the atoms;
// empty for a count of 0 or when no block can be had. Null only when the
// object cannot be made.
ZUN_EXTERN t_atomarray *atomarray_new(long ac, t_atom *av);
// Sets the flags (ATOMARRAY_FLAG_FREECHILDREN or 0).
ZUN_EXTERN void atomarray_flags(t_atomarray *x, long flags);
// The flags; 0 for a null array.
ZUN_EXTERN long atomarray_getflags(t_atomarray *x);

// Replaces the atoms by a copy (objects of the old atoms are not freed).
// 0, or -1 for a null array, a count of 0 or no memory (the array is then empty).
ZUN_EXTERN t_err atomarray_setatoms(t_atomarray *x, long ac, t_atom *av);
// The count and the array's own atoms (not a copy); -1 for a null argument.
ZUN_EXTERN t_err atomarray_getatoms(t_atomarray *x, long *ac, t_atom **av);
// The atoms into the caller's storage (*ac > 0 and *av non-null) or a new
// block the caller frees with sysmem_freeptr; -1 for a null array.
ZUN_EXTERN t_err atomarray_copyatoms(t_atomarray *x, long *ac, t_atom **av);
// The number of atoms; 0 for a null array.
ZUN_EXTERN long atomarray_getsize(t_atomarray *x);
// Copies atom index into *av; -1 for a null argument or an index out of range.
ZUN_EXTERN t_err atomarray_getindex(t_atomarray *x, long index, t_atom *av);

// A new array with a copy of the atoms and flags 0 (its objects are shared
// with x, not owned); null for a null array.
ZUN_EXTERN void *atomarray_duplicate(t_atomarray *x);
// A new array with the same flags whose object atoms hold clones of the
// source's objects (null, with a line on standard output, when an object
// cannot be cloned).
ZUN_EXTERN void *atomarray_clone(t_atomarray *x);

// Empties the array; the objects in it are not freed.
ZUN_EXTERN void atomarray_clear(t_atomarray *x);
// The class's free method: frees the objects it owns, then the atoms. Free
// an array itself with object_free.
ZUN_EXTERN void atomarray_free(t_atomarray *x);

// Appending copies of atoms (av may point into the array itself): 0, or -1
// for bad arguments or when the larger block cannot be had (the array is
// then left as it was).
ZUN_EXTERN t_err atomarray_appendatom(t_atomarray *x, t_atom *a);
ZUN_EXTERN t_err atomarray_appendatoms(t_atomarray *x, long ac, t_atom *av);
// Removes atom index (its object is not freed); an index out of range
// changes nothing.
ZUN_EXTERN void atomarray_chuckindex(t_atomarray *x, long index);

typedef void (*t_atomarray_fun)(t_atom *a, void *arg);
// Calls fun with each atom in order and arg; fun may change the array.
ZUN_EXTERN void atomarray_funall(t_atomarray *x, t_atomarray_fun fun, void *arg);

// Replaces argument placeholders (marker '#' or '$') in every atom by the
// arguments; 1 when any atom was replaced, else 0.
ZUN_EXTERN long atomarray_replaceargs(t_atomarray *x, long argc, t_atom *argv, char marker, long keepnames);
// atomarray_replaceargs with marker '#', names not kept.
ZUN_EXTERN long atomarray_replacepoundargs(t_atomarray *x, long argc, t_atom *argv);

// The atoms as a JSON array in a new handle (*h, the caller frees it): the
// writer's code, -1 for a null argument.
ZUN_EXTERN t_err atomarray_serializeblob(t_atomarray *x, t_handle *h);
// Replaces the atoms by those of a JSON array text (size is not used;
// strings become symbols; the old objects are freed when owned); the flags
// stay, and a text that is not an array leaves the atoms. The reader's code.
ZUN_EXTERN t_err atomarray_deserializeblob(t_atomarray *x, long size, const char *text);
