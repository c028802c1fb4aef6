// The patcher's side of dependency lists: the computed list of a patcher
// tree ("getdependencylist"), and the message "dependency" that edits the
// patcher's own entries, reports them and builds a collective of the
// patcher and everything it uses. The documents library adds both messages
// to the patcher class when it starts. Main thread.
#pragma once

#include "jpatcherlib/patcher/jpatcher.h"

// The computed dependency list of the patcher tree ("getdependencylist"),
// made on first use and refreshed after; kept (and freed) by the patcher.
// Null when it cannot be made.
ZUN_EXTERN t_object *jpatcher_getdependencylist(t_jpatcher *x);
// The message "dependency" subcommand [argument]: add, addfolder, remove,
// removeat, clear, dump, dumpall, cleardependencylist, build.
ZUN_EXTERN void jpatcher_dependency(t_jpatcher *x, t_symbol *s, long argc, t_atom *argv);
// Adds "dependency" and "getdependencylist" to the patcher class.
ZUN_EXTERN void jpatcher_dependencylist_addmethods(t_class *c);
