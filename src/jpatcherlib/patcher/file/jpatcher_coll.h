// A patcher's collective: the open collective a patcher was loaded from,
// which the patcher keeps a reference to until it is freed or given another.
// Main thread.
#pragma once

#include "jpatcherlib/patcher/box/jbox.h"
#include "jpatcherlib/patcher/jpatcher.h"

struct _xpcoll;

// Makes the collective (or null) the patcher's own: drops the reference to
// the previous one and adds one to the new one.
ZUN_EXTERN void jpatcher_setcoll(t_jpatcher *x, struct _xpcoll *coll);
// Drops the patcher's reference to its collective and clears it; the
// patcher's free method calls it.
ZUN_EXTERN void jpatcher_freecoll(t_jpatcher *x);
// "frontcoll": the patcher was opened from the collective. It keeps the
// collective, with flag 1 its window cannot be closed, it is shown ("vis")
// and it cannot be edited.
ZUN_EXTERN void jpatcher_frontcoll(t_jpatcher *x, struct _xpcoll *coll, long flag);
// The attribute "collective": the collective the patcher was loaded from, or null.
ZUN_EXTERN struct _xpcoll *jpatcher_get_collective(t_jpatcher *x);
// "classupdate": every box of the patcher whose object holds a subpatcher
// loaded from the file, and not allowed to be modified, hears "pupdate"
// (object, box, subpatcher) and reloads it; a patcher opened from a
// collective ignores it. A box whose object has no "pupdate" is reported.
ZUN_EXTERN void jpatcher_classupdate(t_jpatcher *x, t_symbol *filename);
// The step of "classupdate" for one box; returns 0.
ZUN_EXTERN long jpatcher_classupdate_iterfun(t_symbol *filename, t_jbox *b);
