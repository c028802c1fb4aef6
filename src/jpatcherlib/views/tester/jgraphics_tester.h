// The drawing demonstration box "jgraphics_tester": a box class (in "box")
// that paints one of thirty fixed drawing samples, an image or SVG file it
// was told to read, or a pattern, under a transform its messages build up,
// and can change the cursor over itself. It sends nothing; it shows and
// checks drawing behaviour. Main thread.
#pragma once

#include "core/kernel/base/types.h"

// The number of samples "int" selects.
ZUN_CONSTANT(long, JGRAPHICS_TESTER_SAMPLES, 30);

// Registers the class (start-up).
ZUN_EXTERN void jgraphics_tester_initclass(void);
