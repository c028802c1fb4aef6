// The drawing context a patcher view is painting with: the box component
// registers it around each paint, and box classes (plug-ins too) fetch it
// inside their "paint" and "paintoverchildren" methods. Main thread only.
#pragma once

#include "core/kernel/base/types.h"
#include "jpatcherlib/graphics/jgraphics_types.h"

// The context the view is painting with; null outside a box's paint and for
// a null view. The context stays the painter's.
ZUN_EXTERN t_jgraphics *patcherview_get_jgraphics(t_object *view);
// Makes g the view's current context; null ends the paint. 0, or -1 (and
// nothing done) for a null view.
ZUN_EXTERN t_err patcherview_set_jgraphics(t_object *view, t_jgraphics *g);
