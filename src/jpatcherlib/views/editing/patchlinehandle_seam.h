// What the editing component asks of the layer that draws the handles of a
// selected patch cord: a new handle for one end of the cord. For the
// runtime's own layers, not offered to plug-ins; may change. C++ only.
#pragma once

#include "core/kernel/seams/seam.h"
#include "jpatcherlib/views/editing/PatchlineHandleComponent.h"

class PatcherComponent;

struct t_patchlinehandle_seam {
    // A new handle of owner's view following line at the point index (0 the
    // outlet end, the last point the inlet end); the caller owns it. Null:
    // no handles are made.
    PatchlineHandleComponent *(*make)(PatcherComponent *owner, PatchlineComponent *line, long pointIndex);
};
inline constexpr const char *k_patchlinehandle_seam_slots[] = {"make"};
ZUN_SEAM_DECLARE(patchlinehandle, t_patchlinehandle_seam)
