// The load-bang queue and the pass over a whole patcher tree. A patcher that
// finishes loading inside an outer file load is queued and receives its
// load-bang pass (then "clean") once the outer load is over, in the order
// the patchers were queued; a patcher built in one piece from a dictionary
// gets the pass through its whole tree, subpatchers first. The patcher
// queues itself when it is built and leaves the queue when it is freed; the
// loader and the clipboard empty and send the queue. Main thread.
#pragma once

#include "core/kernel/base/types.h"

// ---- The queue. Patchers are only pointed at, never owned; the queue is
// linked through each patcher's own field.
// Queues the patcher (once: a patcher already queued stays where it is);
// anything that is not a patcher is not queued.
ZUN_EXTERN void loadbang_queueobject(t_object *patcher);
// Forgets every queued patcher without telling them; nothing while the
// queue is being sent.
ZUN_EXTERN void loadbang_clearqueue(void);
// Sends each queued patcher, first queued first, "loadbang" and then
// "clean"; patchers freed meanwhile are passed over. Patchers queued during
// the pass start a new queue.
ZUN_EXTERN void loadbang_dequeue(void);
// Takes a patcher off the queue (its free routine calls this).
ZUN_EXTERN void loadbang_deleteobject(t_object *patcher);
// The number of queued patchers.
ZUN_EXTERN long loadbang_queuesize(void);

// ---- The pass over a tree.
// Sends "loadbang" to the patcher and every patcher below it (each once),
// subpatchers before the patcher that holds them, then cleans them all;
// null, or an object that is no patcher, does nothing. Returns 0.
ZUN_EXTERN long loadbang_patcher(t_object *patcher);
