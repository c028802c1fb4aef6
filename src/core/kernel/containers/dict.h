// The keyed list and the keyed array: an older, lighter pair of containers
// kept for plug-ins. A keyed list is a linked list of key/atom entries searched
// front to back (keys may repeat; look-ups find the first); a keyed array is a
// counted block of atoms always handled through an object atom that holds it.
// Neither takes a lock of its own beyond the linked list's.
#pragma once

#include "core/kernel/base/types.h"

struct linklist;

// ---- The keyed list. Look-ups return 0, -1 when the key is absent, -2 when
// the value has another type.

// A new empty keyed list, also stored as an object atom in *a when a is not
// null; freeing the list (freeobject) frees its entries and their objects.
ZUN_EXTERN struct linklist *dict_new(t_atom *a);
// Appends an entry holding key and a copy of *a (an earlier entry of the key
// stays first); the new count, or -1.
ZUN_EXTERN long dict_appendatom2(struct linklist *x, t_symbol *key, const t_atom *a);
// The same with the key given as text, or the value as a long, a float
// (narrowed to 32 bits) or a symbol.
ZUN_EXTERN long dict_appendatom(struct linklist *x, const char *key, const t_atom *a);
ZUN_EXTERN long dict_appendlong(struct linklist *x, const char *key, t_atom_long v);
ZUN_EXTERN long dict_appendfloat(struct linklist *x, const char *key, double v);
ZUN_EXTERN long dict_appendsym(struct linklist *x, const char *key, t_symbol *v);
// Copies the first entry's atom of the key into *a; 0, or -1 when absent.
ZUN_EXTERN long dict_getatom2(struct linklist *x, t_symbol *key, t_atom *a);
ZUN_EXTERN long dict_getatom(struct linklist *x, const char *key, t_atom *a);
// The first entry's value as a symbol (-2 for other types).
ZUN_EXTERN long dict_getsym(struct linklist *x, const char *key, t_symbol **v);
// As a long: a float truncates toward zero; -2 for other types.
ZUN_EXTERN long dict_getlong(struct linklist *x, const char *key, t_atom_long *v);
// As a double: a long or a float widened; -2 for other types.
ZUN_EXTERN long dict_getfloat(struct linklist *x, const char *key, double *v);
// 1 when the key's first entry holds a keyed array, else 0.
ZUN_EXTERN long dict_entryisarray(struct linklist *x, t_symbol *key);
// 1 when the key's first entry holds a nested keyed list, else 0.
ZUN_EXTERN long dict_entryisdict(struct linklist *x, t_symbol *key);
// The number of entries.
ZUN_EXTERN long dict_getentrycount(struct linklist *x);

// ---- The keyed array. Every call takes the atom that holds the array and
// does nothing (or returns -1) when it holds none. Indexes below 0 are refused.

// A new keyed array of count atoms, copied from av when av is not null (else
// empty atoms), stored as an object atom in *a; the array, or null.
ZUN_EXTERN t_object *dictarray_new(long count, const t_atom *av, t_atom *a);
// Sets the atom at index, first growing the array to index + 1 atoms when the
// index is at or past its count (the new atoms empty).
ZUN_EXTERN void dictarray_setsym(t_atom *a, long index, t_symbol *v);
ZUN_EXTERN void dictarray_setlong(t_atom *a, long index, t_atom_long v);
ZUN_EXTERN void dictarray_setatom(t_atom *a, long index, const t_atom *v);
// Reads the atom at index: 0, -1 when there is no such index, -2 for a value
// of another type (longs and floats convert as the keyed list's do).
ZUN_EXTERN long dictarray_getsym(t_atom *a, long index, t_symbol **v);
ZUN_EXTERN long dictarray_getlong(t_atom *a, long index, t_atom_long *v);
ZUN_EXTERN long dictarray_getfloat(t_atom *a, long index, double *v);
ZUN_EXTERN long dictarray_getatom(t_atom *a, long index, t_atom *v);
// The type code at index, 0 when there is no such index.
ZUN_EXTERN long dictarray_gettype(t_atom *a, long index);
// 0 with the count in *count, or -1.
ZUN_EXTERN long dictarray_getlength(t_atom *a, long *count);
