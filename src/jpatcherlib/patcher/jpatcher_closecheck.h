// What a patcher's views ask of it before they show a title or close:
// whether its instance may be modified (the window title and the close check
// live with the patcher services). Main thread.
#pragma once

#include "jpatcherlib/patcher/jpatcher.h"
#include "jpatcherlib/patcher/access/jpatcher_services.h"   // the window title and the close check

// Whether modification of this instance was allowed (a patcher held by a
// box that the user may edit as its own); 0 for null.
ZUN_EXTERN long jpatcher_get_allowmod(t_jpatcher *x);
