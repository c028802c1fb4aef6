// What the patchers ask of the drawing library beside them (which they do
// not use): PNG bytes of an image surface for saved prototypes, and the
// height ratio by which old files' font sizes are converted. The shell's
// start-up installs the table it builds on the drawing library. For the runtime's own layers, not offered to
// plug-ins; may change. C++ only.
#pragma once

#include "core/kernel/seams/seam.h"
#include "core/kernel/base/sysmem.h"
#include "core/kernel/base/types.h"

struct t_drawing_seam {
    // Encodes an image surface as PNG bytes in a new handle the caller frees;
    // false when it cannot. Null: no preview images (prototypes are saved
    // without one).
    bool (*image_topng)(t_object *surface, t_handle *bytes, long *length);
    // The ratio of the font's full height to its character height; false when
    // there is no such font. Null: no fonts; sizes are kept as given.
    bool (*font_heightratio)(t_symbol *name, double size, double *ratio);
};
inline constexpr const char *k_drawing_seam_slots[] = {"image_topng", "font_heightratio"};
ZUN_SEAM_DECLARE(drawing, t_drawing_seam)
