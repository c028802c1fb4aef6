// The drawing library's answers to the patchers' drawing seam, which the
// shell builds because it stands above both. Not offered to plug-ins; may
// change.
#pragma once

#include "jpatcherlib/patcher/drawing_seam.h"

// The table for the patchers' drawing seam: an image surface as PNG bytes,
// and a font's full height over its character height. Static; main thread.
const t_drawing_seam *drawing_graphics_answers(void);
