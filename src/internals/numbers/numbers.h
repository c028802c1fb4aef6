// Number objects: int ("i", "int") and float ("f", "float") store a number,
// accum accumulates, abs takes the absolute value, change reports changes,
// random draws numbers, swap ("swap", "fswap") exchanges two values,
// bangbang ("bangbang", "b") fans a message out as bangs, and active reports
// whether its patcher's window is active.
//
// Constructors are rows of the creation table: they return the new object,
// or null. Objects are made and freed on the main thread and receive their
// messages on the thread that sends.
#pragma once

#include "core/kernel/base/types.h"

// An int object holding the value (0 when left out).
ZUN_EXTERN void *integer_new(t_atom_long value);
// A float object holding the value (0.0 when left out).
ZUN_EXTERN void *real_new(double value);
// An accum: no argument or a long gives the integer variant, a float the
// float variant; any other argument posts "accum: bad input arg" and gives null.
ZUN_EXTERN void *accumulate_new(t_symbol *s, long argc, t_atom *argv);
// The two variants of accum with their initial value.
ZUN_EXTERN void *iaccum_new(double value);
ZUN_EXTERN void *faccum_new(double value);
// An abs object: a float first argument selects float output.
ZUN_EXTERN void *absval_new(t_symbol *s, long argc, t_atom *argv);
// A change object: optional initial value (a float makes it keep floats),
// then an optional mode symbol ("+" or "-").
ZUN_EXTERN void *change_new(t_symbol *s, long argc, t_atom *argv);
// A random object with a range (0 or less counts as 1) and a seed (0: one
// drawn from the time).
ZUN_EXTERN void *random_new(t_atom_long range, t_atom_long seed);
// swap and fswap (told apart by s) with an optional right value.
ZUN_EXTERN void *swap_new(t_symbol *s, long argc, t_atom *argv);
ZUN_EXTERN void *fswap_new(t_symbol *s, long argc, t_atom *argv);
ZUN_EXTERN void *xswap_new(t_symbol *s, long argc, t_atom *argv);
// A bangbang with that many outlets (0 or less gives 2, at most 40).
ZUN_EXTERN void *bangbang_new(t_atom_long count);
// An active object (no inlet, one int outlet); the patcher view sends it
// "int" 1 or 0 as its window becomes active or inactive.
ZUN_EXTERN void *active_new(void);

// The set-up functions of the classes, run by the first constructor call.
ZUN_EXTERN void c_integer(void *ignored);
ZUN_EXTERN void c_real(void *ignored);
ZUN_EXTERN void c_iaccum(void *ignored);
ZUN_EXTERN void c_faccum(void *ignored);
ZUN_EXTERN void c_absval(void *ignored);
ZUN_EXTERN void c_change(void *ignored);
ZUN_EXTERN void c_random(void *ignored);
ZUN_EXTERN void c_swap(void *ignored);
ZUN_EXTERN void c_bang(void *ignored);
ZUN_EXTERN void c_active(void *ignored);
