// Not offered to plug-ins and may change: what the swatch store's own tests
// read and reset of the shared palette.
#pragma once

// Whether a picker changed the palette since it was loaded.
bool swatches_isdirty(void);
// The default palette, not loaded, not dirty, display mode 2, as at start.
void swatches_reset(void);
