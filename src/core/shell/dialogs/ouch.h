// Messages for fatal situations (stack overflow, memory, unreadable files).
// ouchstring is the only alert that any thread may raise: away from the main
// thread it hands its text over, one at a time, to be shown there.
#pragma once

#include "core/kernel/base/post.h"
#include "core/kernel/base/types.h"

// Shows the text (at most 255 characters) in a standard alert with "OK" on
// the main thread; on any other thread hands it to warn_defer. Any thread.
ZUN_EXTERN void ouchstring(const char *fmt, ...) ZUN_PRINTF(1, 2);
// ouchstring with a finished text (the scheduler's service). Any thread.
ZUN_EXTERN void ouchstring_text(const char *text);
// Keeps the text as the pending warning and queues warn_exec for the main
// thread; dropped when a warning is pending already. Any thread.
ZUN_EXTERN void warn_defer(const char *text);
// Shows the pending warning on the main thread, then clears it.
ZUN_EXTERN void warn_exec(void);
// After the scheduler aborted an overflowing message chain: blames the
// object involved (when one is known) and alerts, then lets outlets send
// again. Main thread.
ZUN_EXTERN void stackouch(void);
// "Out of memory"; "Not enough memory to open %s"; "... to write %s".
ZUN_EXTERN void memouch(void);
ZUN_EXTERN void memloadouch(const char *name);
ZUN_EXTERN void memwriteouch(const char *name);
// Posts the error "%s: read failed" with the file name.
ZUN_EXTERN void readerror(const char *name);
