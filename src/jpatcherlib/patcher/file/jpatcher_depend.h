// A patcher's dependencies: the files and folders (by name and
// four-character type; 'fold' marks a folder) that a collective built from
// the patcher must contain. They are saved in the patcher dictionary as
// "dependencies" ([{"name", "type"}...]); the documents library changes and
// reports them with the "dependency" message, and computes the list of
// every file the patcher tree uses, which the patcher keeps. Main thread.
#pragma once

#include "core/files/paths/path.h"
#include "jpatcherlib/patcher/jpatcher.h"

struct dictionary;

// One entry of the list.
typedef struct _jpatcher_dependency {
    t_symbol *d_name;        // file or folder name
    t_fourcc d_type;         // its type; 'fold' for a folder, 0 any type when searching
} t_jpatcher_dependency;

// The number of entries (0 without a list).
ZUN_EXTERN long jpatcher_getnumdependencies(t_jpatcher *x);
// Clears both outputs, then gives the entry at the index; 0 or -1.
ZUN_EXTERN t_err jpatcher_getdependencyat(t_jpatcher *x, long index, t_symbol **name, t_fourcc *type);
// Overwrites the entry at the index; 0 or -1.
ZUN_EXTERN t_err jpatcher_setdependencyat(t_jpatcher *x, long index, t_symbol *name, t_fourcc type);
// The index of the first entry with the name and (unless type is 0) the type; -1 when none.
ZUN_EXTERN long jpatcher_getdependencyindex(t_jpatcher *x, t_symbol *name, t_fourcc type);
// Appends an entry unless one with that name and type exists (then -1); 0.
ZUN_EXTERN t_err jpatcher_adddependency(t_jpatcher *x, t_symbol *name, t_fourcc type);
// Removes the entry at the index, or the one found by name and type; 0 or -1.
ZUN_EXTERN t_err jpatcher_removedependencyat(t_jpatcher *x, long index);
ZUN_EXTERN t_err jpatcher_removedependency(t_jpatcher *x, t_symbol *name, t_fourcc type);
// Frees the whole list.
ZUN_EXTERN void jpatcher_cleardependencies(t_jpatcher *x);
// The computed dependency list the patcher keeps (see
// jpatcher_getdependencylist), or null.
ZUN_EXTERN t_object *jpatcher_keptdependencylist(t_jpatcher *x);
// Keeps the computed list (null: none), freeing the one kept before; the
// patcher frees the one it keeps when it is freed.
ZUN_EXTERN void jpatcher_keepdependencylist(t_jpatcher *x, t_object *list);
// Frees the computed list the patcher keeps.
ZUN_EXTERN void jpatcher_cleardependencylist(t_jpatcher *x);
// "updatedependencies": tells an open dependency editor.
ZUN_EXTERN void jpatcher_updatedependencies(t_jpatcher *x);
// Writes "dependencies" into the patcher dictionary when there are entries; 0.
ZUN_EXTERN t_err jpatcher_savedependencies(t_jpatcher *x, struct dictionary *d);
// Replaces the list by the dictionary's "dependencies" (cleared without one); 0.
ZUN_EXTERN t_err jpatcher_restoredependencies(t_jpatcher *x, struct dictionary *d);
