// Installing the console, for the console window and test captures, and
// whether the program has a display. For the runtime's own libraries, not
// offered to plug-ins; may change. C++ only.
#pragma once

#include "core/kernel/base/types.h"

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
// True when DISPLAY names an X server that does not take a connection: the
// program then runs headless as without a display.
bool console_display_unreachable(void);

// Number of lines kept for the console that has not appeared yet.
long console_early_count(void);
