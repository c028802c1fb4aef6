// What a patcher's views ask of it before they show a title or close: the
// title the window shows, whether the patcher may close now and whether its
// instance may be modified. Main thread.
#pragma once

#include "jpatcherlib/patcher/jpatcher.h"

// The patcher's "title" with *has_title 1 when it is not empty; else its name
// (the empty symbol when it has none) with *has_title 0. The flag is skipped
// when null.
ZUN_EXTERN t_symbol *jpatcher_get_windowtitle(t_jpatcher *x, char *has_title);
// True, after the obtrusive error "patcher cannot be closed because objects
// are in use by debugger", while one of the patcher's own boxes has its
// object on the calling thread's message stack; subpatchers are not looked at.
ZUN_EXTERN long jpatcher_forbidclose(t_jpatcher *x);
// Whether modification of this instance was allowed (a patcher held by a
// box that the user may edit as its own); 0 for null.
ZUN_EXTERN long jpatcher_get_allowmod(t_jpatcher *x);
