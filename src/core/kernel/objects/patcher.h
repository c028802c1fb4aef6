// Patchers as older code sees them through the kernel: the creation
// object's "vpatcher" message that makes a patcher while an old text patcher
// is read, tests of an object's class, the walk over the subpatchers an
// object holds, and a walk over every patcher of every open window. The
// patcher itself and the window class belong to the layers above; these
// calls only send them messages. Main thread.
#pragma once

#include "core/kernel/base/types.h"

struct hashtab;

// The "#N" message "vpatcher" (called without the creation object): the
// object bound to "#PO" (which is then unbound), else a new "jpatcher" with
// the floats left, top, width and height and the longs 1 and 0; null when
// none can be made.
ZUN_EXTERN void *vpatcher_new(long left, long top, long right, long bottom);
// 1 when the object's class is "jpatcher", "newobj" (a generic object box)
// or "bpatcher"; 0 otherwise and for null.
ZUN_EXTERN long ispatcher(t_object *x);
ZUN_EXTERN long isnewex(t_object *x);
ZUN_EXTERN long isbpatcher(t_object *x);
// For an object box: its answer to "understands" the selector (0 when the
// call fails); 0 for any other object.
ZUN_EXTERN long newex_knows(t_object *x, t_symbol *selector);
// The object's subpatcher number *index through its "subpatcher" method
// (either form), advancing *index whenever the method exists; 0 when there
// is none (then *index is left alone) or the method answers null.
ZUN_EXTERN void *object_subpatcher(t_object *x, long *index, void *arg);
// Calls fn(patcher, arg) once for every patcher of every open window and
// every patcher inside them; a nonzero result skips that patcher's
// subpatchers and ends that window's walk. Nothing when there is no window
// class.
typedef long (*t_patcher_eachfn)(t_object *patcher, void *arg);
ZUN_EXTERN void patcher_eachdo(t_patcher_eachfn fn, void *arg);
// Sends "traverseclear" to each top-level subpatcher of the object.
ZUN_EXTERN void patcher_cleareachdo(t_object *x);
