// Objects that act on patchers and documents: "pvar" stands in for a box of
// its patcher found by scripting name, passing it messages and mirroring its
// outlets; "thispatcher" sends messages to its own patcher; "pcontrol"
// opens, closes and enables subpatchers and loads patcher files by name;
// "opened" reports documents the application is asked to open.
//
// Constructors are rows of the creation table: they return the new object,
// or null. Objects are made, named and freed on the main thread.
#pragma once

#include "core/files/paths/path.h"
#include "core/kernel/base/types.h"

// A pvar from "[NAME] [COUNT]" or "COUNT"; registers with the patcher being built.
ZUN_EXTERN void *pvar_new(t_symbol *s, long argc, t_atom *argv);
// The set-up of the pvar class, run by the first constructor call.
ZUN_EXTERN void c_pvar(void *ignored);

// A thispatcher bound to "#Q", so that the "#Q" messages after it in a file reach it.
ZUN_EXTERN void *thispatcher_new(t_symbol *s, long argc, t_atom *argv);
ZUN_EXTERN void c_thispatcher(void *ignored);
// A pcontrol; arguments are ignored.
ZUN_EXTERN void *pcontrol_new(t_symbol *s, long argc, t_atom *argv);
ZUN_EXTERN void c_pcontrol(void *ignored);
// An opened object from "[TYPE] [HANDLER]": TYPE's first four characters
// (blank-filled) filter the documents, none takes every type.
ZUN_EXTERN void *opened_new(t_symbol *s, long argc, t_atom *argv);
ZUN_EXTERN void c_opened(void *ignored);
// Hands a document no reader takes to every opened object whose filter
// matches the type, newest first; 1 when one took it. Main thread.
ZUN_EXTERN long opened_load(const char *name, short path, t_fourcc type);
