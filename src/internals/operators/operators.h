// Operators: the seventeen two-inlet boxes "+", "-", "*", "/", ">", ">=",
// "<", "<=", "==", "!=", "&", "|", "&&", "||", "%", "<<" and ">>". Each has
// an integer class (32-bit longs, wrapping as 32-bit code does); all but
// the bitwise, logical and shift ones also have a float class (doubles),
// chosen when the box's first argument is a float. The left inlet stores
// the left operand and sends the result, the right inlet stores the right
// operand.
//
// The classes are built once at start-up; objects are made and freed on the
// main thread and receive their messages on the thread that sends.
#pragma once

#include "core/kernel/base/types.h"

// Builds the method lists of the 28 operator classes and files them in
// "box". Start-up runs it; later calls do nothing. Main thread.
ZUN_EXTERN void obj2_init(void);

// The constructors of the creation table's operator rows: the box's name and
// arguments give the new object, or null (a float argument to an operator
// without a float class posts "int only" for the box being made).
ZUN_EXTERN void *plus_new(t_symbol *s, long argc, t_atom *argv);
ZUN_EXTERN void *minus_new(t_symbol *s, long argc, t_atom *argv);
ZUN_EXTERN void *thymes_new(t_symbol *s, long argc, t_atom *argv);
ZUN_EXTERN void *div_new(t_symbol *s, long argc, t_atom *argv);
ZUN_EXTERN void *gt_new(t_symbol *s, long argc, t_atom *argv);
ZUN_EXTERN void *ge_new(t_symbol *s, long argc, t_atom *argv);
ZUN_EXTERN void *lt_new(t_symbol *s, long argc, t_atom *argv);
ZUN_EXTERN void *le_new(t_symbol *s, long argc, t_atom *argv);
ZUN_EXTERN void *ee_new(t_symbol *s, long argc, t_atom *argv);
ZUN_EXTERN void *ne_new(t_symbol *s, long argc, t_atom *argv);
ZUN_EXTERN void *ba_new(t_symbol *s, long argc, t_atom *argv);
ZUN_EXTERN void *bo_new(t_symbol *s, long argc, t_atom *argv);
ZUN_EXTERN void *la_new(t_symbol *s, long argc, t_atom *argv);
ZUN_EXTERN void *lo_new(t_symbol *s, long argc, t_atom *argv);
ZUN_EXTERN void *pc_new(t_symbol *s, long argc, t_atom *argv);
ZUN_EXTERN void *ls_new(t_symbol *s, long argc, t_atom *argv);
ZUN_EXTERN void *rs_new(t_symbol *s, long argc, t_atom *argv);

// The common constructor: an object of the float class (fmess, when given
// and the first argument is a float; its outlet sends floats when
// floatout is set, else ints) or of the integer class (imess), with the
// first argument as its right operand. Null when it cannot be made.
ZUN_EXTERN void *binop_new(t_symbol *s, long argc, t_atom *argv, t_messlist *imess, t_messlist *fmess,
                           long floatout);
// Writes the first word of the text of the object's box (at most 255
// characters) into buf: 0, or -1 when the object has no box or the box no text.
ZUN_EXTERN long binop_opname(t_object *x, char *buf);
// Reads up to two long arguments into *a and *b (0 when absent), posting
// "%s: bad arg types" with the selector for an argument that is not a long.
ZUN_EXTERN void getbin(t_symbol *s, long argc, t_atom *argv, t_atom_long *a, t_atom_long *b);
