// Objects that act on their own patcher: "pvar" stands in for a box of its
// patcher found by scripting name, passing it messages and mirroring its
// outlets.
//
// Constructors are rows of the creation table: they return the new object,
// or null. Objects are made, named and freed on the main thread.
#pragma once

#include "core/kernel/base/types.h"

// A pvar from "[NAME] [COUNT]" or "COUNT"; registers with the patcher being built.
ZUN_EXTERN void *pvar_new(t_symbol *s, long argc, t_atom *argv);
// The set-up of the pvar class, run by the first constructor call.
ZUN_EXTERN void c_pvar(void *ignored);
