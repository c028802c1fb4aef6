// What the posting family shares with the console layer inside the kernel:
// the main-thread test and the standard-output writer. Not offered to
// plug-ins; may change.
#pragma once

#include <cstddef>

#include "core/kernel/base/types.h"

// True on the thread that brought the kernel up.
bool post_ismainthread(void);

// Writes bytes to standard output, whole, with the system call.
void post_write(const char *text, size_t len);
// Writes the text and a line feed to standard output in one piece, so that
// lines of different threads never interleave.
void post_write_line(const char *text);
