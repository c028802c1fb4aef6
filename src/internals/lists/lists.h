// Lists: pack (box names "pack" and "list") gathers values arriving at its
// inlets into one list, unpack splits a list over its outlets, trigger
// ("trigger", "t") fans one message out right to left, each output converted
// to the kind its argument names. The element of each position is typed by
// the box's arguments: a long, a float, the symbols "int" and "float", or
// any other symbol.
//
// Constructors are rows of the creation table: they take the box's name and
// arguments and return the new object, or null. Objects are made and freed
// on the main thread and receive their messages on the thread that sends.
#pragma once

#include "core/kernel/base/types.h"

// A pack object: one element and one inlet per argument (two longs without).
ZUN_EXTERN void *pack_new(t_symbol *s, long argc, t_atom *argv);
// An unpack object: one element and one outlet per argument (two longs without).
ZUN_EXTERN void *unpack_new(t_symbol *s, long argc, t_atom *argv);
// A trigger object: one outlet per argument that makes an element (two int
// outlets without).
ZUN_EXTERN void *trigger_new(t_symbol *s, long argc, t_atom *argv);

// The set-up functions of the classes "pack", "unpack" and "trigger", run by
// the first constructor call.
ZUN_EXTERN void c_pack(void *ignored);
ZUN_EXTERN void c_unpack(void *ignored);
ZUN_EXTERN void c_trigger(void *ignored);
