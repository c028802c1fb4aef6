// Atoms: the small functions through which all code builds, reads, compares,
// converts and prints atoms, hands atoms back to callers, and substitutes
// argument placeholders ("#1", "$1").
#pragma once

#include "core/base/types.h"

// ---- Setters: 0, or -2 for a null atom (nothing written).
ZUN_EXTERN t_err atom_setlong(t_atom *a, t_atom_long b);
ZUN_EXTERN t_err atom_setfloat(t_atom *a, double b);   // stored as a 32-bit float
ZUN_EXTERN t_err atom_setsym(t_atom *a, t_symbol *b);
ZUN_EXTERN t_err atom_setobj(t_atom *a, void *b);

// ---- Getters. Numbers are read from a symbol's text; a text that does not
// read as a number warns "<text>: bad number" and gives 0.
ZUN_EXTERN t_atom_long atom_getlong(const t_atom *a);   // floats truncate toward zero
ZUN_EXTERN double atom_getfloat(const t_atom *a);       // a 32-bit value, widened
ZUN_EXTERN t_symbol *atom_getsym(const t_atom *a);      // the empty symbol for non-symbols
ZUN_EXTERN void *atom_getobj(const t_atom *a);          // null for non-objects
ZUN_EXTERN long atom_gettype(const t_atom *a);          // 0 for null
// An 8-bit colour channel: longs clamped to 0..255, floats scaled by 255.
ZUN_EXTERN long atom_getcharfix(const t_atom *a);
// Numeric conversion without parsing: other types give 0.
ZUN_EXTERN t_atom_long atom_toint(const t_atom *a);
ZUN_EXTERN double atom_tofloat(const t_atom *a);

// Argument getters: -1 without writing when there is no atom at the index,
// else the getter's result is written and 0 returned.
ZUN_EXTERN t_err atom_arg_getlong(t_atom_long *c, long idx, long ac, const t_atom *av);
ZUN_EXTERN t_err atom_arg_getfloat(float *c, long idx, long ac, const t_atom *av);
ZUN_EXTERN t_err atom_arg_getdouble(double *c, long idx, long ac, const t_atom *av);
ZUN_EXTERN t_err atom_arg_getsym(t_symbol **c, long idx, long ac, const t_atom *av);

// The atom's object when it lives and its class has the given name, else null.
ZUN_EXTERN void *atom_getobjclass(const t_atom *a, t_symbol *cls);
ZUN_EXTERN t_err atom_arg_getobjclass(t_object **x, long idx, long ac, const t_atom *av, t_symbol *cls);
ZUN_EXTERN long atomisstring(const t_atom *a);
ZUN_EXTERN long atomisatomarray(const t_atom *a);
ZUN_EXTERN long atomisdictionary(const t_atom *a);

// ---- Comparison and clamping.
// 1 when equal: same symbol, or numbers equal once a long is taken as a float.
ZUN_EXTERN long atom_equal(const t_atom *a, const t_atom *b);
// A bound counts when its type is not ATOMTYPE_NONE; the minimum wins when
// both are crossed.
ZUN_EXTERN long aconstrain(long value, const t_atom *min, const t_atom *max);
ZUN_EXTERN double fconstrain(double value, const t_atom *min, const t_atom *max);

// ---- Handing atoms to a caller. With *ac > 0 and *av non-null the caller's
// storage is used; otherwise a block is allocated (and *alloc set to 1) that
// the caller frees with sysmem_freeptr.
ZUN_EXTERN t_err atom_alloc(long *ac, t_atom **av, char *alloc);
ZUN_EXTERN t_err atom_alloc_array(long n, long *ac, t_atom **av, char *alloc);
ZUN_EXTERN t_err copyatoms(long n, const t_atom *src, long *ac, t_atom **av);
// A block for request_count atoms when the stack array is too small, else
// the stack array; atom_dynamic_end frees only a block it gave.
ZUN_EXTERN t_atom *atom_dynamic_start(const t_atom *static_array, long static_count, long request_count);
ZUN_EXTERN void atom_dynamic_end(const t_atom *static_array, t_atom *request_array);
ZUN_EXTERN void atom_copy(short n, const t_atom *src, t_atom *dst);   // overlap allowed

// ---- Text in and out. The caller's buffers must have room; nothing is
// reported on overflow.
// Lexes a text into the caller's array, which must hold every atom of it.
ZUN_EXTERN void text_toatoms(const char *text, short *ac, t_atom *av);
ZUN_EXTERN void textToAtoms(const char *text, short *ac, t_atom *av);
ZUN_EXTERN void atomprint(const t_atom *a, char *buf);
ZUN_EXTERN void atomintprint(const t_atom *a, char *buf);
ZUN_EXTERN void appendatom(const t_atom *a, char *text);
ZUN_EXTERN void atoms_totext(char *text, short ac, const t_atom *av);
// The text of one value in a buffer that this thread's next call reuses.
ZUN_EXTERN char *attostr(short type, const union word *w);
ZUN_EXTERN char *atom_string(const t_atom *a);
// Turns $1 into the symbol #1 and $1-foo into #1-foo.
ZUN_EXTERN void atom_dedollar(t_atom *a);
ZUN_EXTERN void postargs(short ac, const t_atom *av);

// ---- Argument substitution: replaces "#1"-style (marker '#') or "$1"-style
// (marker '$') placeholders by the arguments; 1 when the atom was replaced.
ZUN_EXTERN long atom_replacearg(t_atom *a, long argc, const t_atom *argv, char marker, long keepnames,
                                long keepstring);

// The object's method for the message, or null when the lookup only has its
// stand-in for a missing method.
ZUN_EXTERN method my_object_getmethod(void *x, t_symbol *s);

// A float taken as a 32-bit long: truncated toward zero, saturated at the
// ends of the range, NaN as 0.
t_atom_long float_to_long(double f);
