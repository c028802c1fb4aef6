// The console layer's entry for finished lines: every posting call hands its
// text here. Lines go to the console's sink once one is installed (the
// console window, or a test capture); before that they are kept as early
// posts and handed to the first sink that asks for them.
#pragma once

#include "core/kernel/base/types.h"

// Most lines kept before a console exists; older ones are dropped first.
ZUN_CONSTANT(long, CONSOLE_EARLY_MAX, 10000);

// Hands a line to the console, or keeps it until a console appears; mirrors
// it to standard output when running without a display or when mirroring is
// on. kind is a POST_KIND_* value, code the second code (POST_CODE_KERNEL
// for the kernel's own lines); a null text posts an empty line; the text is
// copied. Safe from any thread.
ZUN_EXTERN void object_poststring(t_object *x, long kind, long code, const char *text);

#ifdef __cplusplus
// ---- Installing the console: for the console window and test captures.

// Receives one finished line: the posting object (may be null), the kind
// (0 post, 1 error, 2 warning, 3 internal error), the second code and the text.
// Called under the console's lock, one line at a time, on the posting thread;
// it may post again (the lock is recursive) but must not wait for other threads.
typedef void (*t_console_sinkfn)(void *ctx, t_object *x, long kind, long code, const char *text);

// Where finished lines go.
struct t_console_sink {
    t_console_sinkfn fn;   // null: no console
    void *ctx;             // handed back to fn with every line
};

// Installs the sink that receives every line from now on and returns the one
// it replaces; a sink with a null function removes the console, and lines are
// kept again. With take_early set, the kept lines are handed to the new sink
// first, oldest first, and forgotten. Any thread.
t_console_sink console_set_sink(t_console_sink sink, bool take_early = true);

// True when the program has no display: the console then mirrors every line
// to standard output.
bool console_headless(void);

// Number of lines kept for the console that has not appeared yet.
long console_early_count(void);
#endif
