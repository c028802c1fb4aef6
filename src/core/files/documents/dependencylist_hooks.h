// The seams through which dependency lists reach the patchers they walk,
// which live above the file layer. The patcher layer fills them when it
// starts; until then a list sees patchers without boxes, file names or
// dependency entries of their own. For the runtime's own layers, not offered
// to plug-ins; may change.
#pragma once

#include "core/files/paths/path.h"
#include "core/kernel/base/types.h"

// The function called for each box of a patcher; nonzero ends the walk.
typedef long (*t_dependency_boxfn)(void *arg, t_object *box);

// Each hook may be null; the list then does what is written beside it.
struct t_dependencylist_hooks {
    // Calls fn(arg, box) for each box of the patcher itself (not of its
    // subpatchers), in box order. Null: a patcher has no boxes.
    void (*iterate_boxes)(t_object *patcher, t_dependency_boxfn fn, void *arg);
    // The object a box holds, or null. Null: the box itself is taken as
    // its object.
    t_object *(*box_object)(t_object *box);
    // The file name the patcher was read from or saved to, the empty symbol
    // when none (never its title). Null: the attribute "filename".
    t_symbol *(*patcher_filename)(t_object *patcher);
    // The file name a patcher loaded as an abstraction was read from, or the
    // empty symbol. Null: the empty symbol (the subpatcher counts as embedded).
    t_symbol *(*patcher_abstractionname)(t_object *patcher);
    // The folder of the patcher's file, 0 when it has none. Null: 0.
    short (*patcher_path)(t_object *patcher);
    // The patcher's own dependency list: the number of entries, and the
    // entry at an index (0, or -1 out of range). Null: no entries.
    long (*patcher_numdependencies)(t_object *patcher);
    long (*patcher_dependencyat)(t_object *patcher, long index, t_symbol **name, t_fourcc *type);
};

// Installs a full set of hooks (null members allowed) and returns the set it
// replaces. Main thread, at start-up.
ZUN_EXTERN struct t_dependencylist_hooks dependencylist_hooks_set(const struct t_dependencylist_hooks *hooks);
// The hooks in force (main thread).
ZUN_EXTERN struct t_dependencylist_hooks dependencylist_hooks_get(void);
