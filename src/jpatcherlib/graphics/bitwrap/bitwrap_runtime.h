// The resampling kernels' start-up and shutdown steps, for the drawing
// library's step list. Not offered to plug-ins; may change. C++ only.
#pragma once

// Tabulates the seven built-in filters once. Main thread, at start-up,
// before any resampling.
void bitwrap_init(void);
// Frees the seven tables. Main thread, at shutdown, after the last resampling.
void bitwrap_quit(void);
