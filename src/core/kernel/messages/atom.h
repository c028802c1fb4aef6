// Atoms: the small functions through which all code builds, reads, compares,
// converts and prints atoms, hands atoms back to callers, and substitutes
// argument placeholders ("#1", "$1"). Every call is safe from any thread;
// texts handed back in a buffer of the call's own stay valid until the same
// thread's next call.
#pragma once

#include "core/kernel/base/types.h"

// ---- Setters: 0, or -2 for a null atom (nothing written).
ZUN_EXTERN t_err atom_setlong(t_atom *a, t_atom_long b);
ZUN_EXTERN t_err atom_setfloat(t_atom *a, double b);   // stored as a 32-bit float
ZUN_EXTERN t_err atom_setsym(t_atom *a, t_symbol *b);
ZUN_EXTERN t_err atom_setobj(t_atom *a, void *b);      // the object is not retained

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
// The same for the atom at the index, into *x: 0, or -1 (nothing written).
ZUN_EXTERN t_err atom_arg_getobjclass(t_object **x, long idx, long ac, const t_atom *av, t_symbol *cls);
// 1 when the atom holds a string object (a live one), an atom array or a
// dictionary.
ZUN_EXTERN long atomisstring(const t_atom *a);
ZUN_EXTERN long atomisatomarray(const t_atom *a);
ZUN_EXTERN long atomisdictionary(const t_atom *a);

// ---- Comparison and clamping.
// 1 when equal: same symbol, or numbers equal once a long is taken as a float.
ZUN_EXTERN long atom_equal(const t_atom *a, const t_atom *b);
// The value held within the bounds. A bound counts when its type is not
// ATOMTYPE_NONE and is read as a long (aconstrain) or a float (fconstrain)
// whatever its type; the minimum wins when both are crossed.
ZUN_EXTERN long aconstrain(long value, const t_atom *min, const t_atom *max);
ZUN_EXTERN double fconstrain(double value, const t_atom *min, const t_atom *max);

// ---- Handing atoms to a caller. With *ac > 0 and *av non-null the caller's
// storage is used; otherwise a block is allocated (and *alloc set to 1) that
// the caller frees with sysmem_freeptr.
// Room for one atom; 0, -2 for a null pointer, -4 when memory runs out.
ZUN_EXTERN t_err atom_alloc(long *ac, t_atom **av, char *alloc);
// Room for n atoms (*ac becomes n); -1 when the caller's storage is smaller.
ZUN_EXTERN t_err atom_alloc_array(long n, long *ac, t_atom **av, char *alloc);
// Copies n atoms into the caller's storage (at most *ac of them) or a new
// block; *ac gets the count copied. 0, or -1.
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
// Writes a long, float ("%f"), symbol or "None" for an empty atom into buf;
// other types write nothing. atomintprint writes floats as longs and no symbols.
ZUN_EXTERN void atomprint(const t_atom *a, char *buf);
ZUN_EXTERN void atomintprint(const t_atom *a, char *buf);
// Appends the atom's text and a space to a zero-terminated text.
ZUN_EXTERN void appendatom(const t_atom *a, char *text);
// The atoms' texts separated by spaces.
ZUN_EXTERN void atoms_totext(char *text, short ac, const t_atom *av);
// The text of one value in a buffer that this thread's next call reuses.
ZUN_EXTERN char *attostr(short type, const union word *w);
// The same for an atom ("(end)" for null, floats with two decimals).
ZUN_EXTERN char *atom_string(const t_atom *a);
// Turns $1 into the symbol #1 and $1-foo into #1-foo.
ZUN_EXTERN void atom_dedollar(t_atom *a);
// Posts a line of one space, each atom on a line of its own, and another such line.
ZUN_EXTERN void postargs(short ac, const t_atom *av);

// ---- Argument substitution: replaces "#1"-style (marker '#') or "$1"-style
// (marker '$') placeholders by the arguments; 1 when the atom was replaced.
// A missing argument becomes "#<n>" with keepnames, else 0; a replaced
// string object is freed unless keepstring is set.
ZUN_EXTERN long atom_replacearg(t_atom *a, long argc, const t_atom *argv, char marker, long keepnames,
                                long keepstring);

// The object's method for the message, or null when the lookup only has its
// stand-in for a missing method.
ZUN_EXTERN method my_object_getmethod(void *x, t_symbol *s);
