// The load-bang and close-bang objects and the load-bang queue. A patcher
// that finishes loading inside an outer file load is queued and receives its
// load-bang pass (then "clean") once the outer load is over, in the order
// the patchers were queued; a patcher built in one piece from a dictionary
// gets the pass through its whole tree, subpatchers first. The "loadbang"
// box bangs at the end of its patcher's load (not while Command and Shift
// are held, unless the "noloadbangdisable" option is on); "closebang" bangs
// when a view of its patcher is hidden. Main thread.
#pragma once

#include "core/kernel/base/types.h"

// ---- The queue. Patchers are only pointed at, never owned.
// Queues the patcher (once: a patcher already queued stays where it is).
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
// Sends "loadbang" and then "clean" to the patcher and every patcher below
// it, subpatchers before the patcher that holds them; null does nothing.
// Returns 0.
ZUN_EXTERN long loadbang_patcher(t_object *patcher);
// One patcher of that walk: "loadbang", then "clean"; returns 0.
ZUN_EXTERN long jpatcher_doloadbang(t_object *patcher, void *unused);

// ---- The box classes (constructors of the creation table).
ZUN_EXTERN void *loadbang_new(void);
ZUN_EXTERN void *closebang_new(void);

// Joins the queue to the patcher library and the loader (their hooks).
// Start-up, main thread.
ZUN_EXTERN void loadbang_init(void);
