// The colour swatches that every colour picker of the process shares: a
// palette of 56 colours, loaded from the preferences folder on first use
// ("swatches.zunswatches", else the older "swatches.zunpref"), changed by
// the pickers' stores and file loads, and written back at shutdown when it
// changed. A swatches file is the JSON text {"swatches": [{"color": [r, g,
// b, a]}, ...]} with components from 0 to 1. C++ only, for the program's
// pickers; not in the plug-in table. Main thread.
#pragma once

#include "core/kernel/base/types.h"
#include "jpatcherlib/graphics/jgraphics_types.h"

// The number of swatches in the palette.
enum { SWATCHES_COUNT = 56 };

// Reads "swatches.zunswatches" in the preferences folder (made when
// missing) into the palette, else "swatches.zunpref" there; nothing without
// the folder or either file. The palette counts as loaded afterwards.
void swatches_init(void);
// Reads a swatches file into the palette: 0, or -1 when it cannot be read
// or holds no swatch list (the palette unchanged). Entries beyond the 56th
// are ignored; an entry without four numbers for its colour keeps its
// swatch. The dirty flag is left alone.
t_err swatches_read(const char *name, short path);
// Writes the palette as a swatches file of that name in that folder; 0, or
// -1 when it cannot be written (posted).
t_err swatches_write(const char *name, short path);
// The shutdown step: writes "swatches.zunswatches" in the preferences
// folder, only when the palette changed since it was loaded.
void swatches_shutdown(void);

// Loads the palette once per process (swatches_init).
void swatches_ensureloaded(void);
// A swatch's colour (index 0 to 55; a copy of swatch 0 otherwise).
t_jrgba swatches_get(long index);
// Sets a swatch (an index outside the palette does nothing) and marks the
// palette changed.
void swatches_set(long index, const t_jrgba *c);
// Marks the palette changed (a file was loaded into it).
void swatches_setdirty(void);

// The display mode (1 "0-255", 2 "0-1", 3 "hex") last chosen in any
// picker, which new pickers start with; 2 at first.
long swatches_getdisplaymode(void);
void swatches_setdisplaymode(long mode);
