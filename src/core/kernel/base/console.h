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
