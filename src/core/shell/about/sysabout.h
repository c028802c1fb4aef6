// The About box: a locked patcher holding the about picture and the version
// text, made on the first "about" and again after its window was closed and
// the patcher freed. One instance of the class "sysabout" (in "nobox") keeps
// it. Main thread.
#pragma once

#include "core/kernel/base/types.h"
#include "jpatcherlib/graphics/jgraphics_types.h"

// Shows the About box, making it (or its patcher) when there is none.
ZUN_EXTERN void sysabout_show(void);
// Nothing to post.
ZUN_EXTERN void sysabout_post(void);
// The About window's rectangle on a display's usable area: 570 by 486,
// centred.
ZUN_EXTERN void sysabout_rect(const t_rect *area, t_rect *out);
// The About patcher while it lives, else null (tests).
ZUN_EXTERN t_object *sysabout_patcher(void);
