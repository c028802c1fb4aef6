// What the reader of old-format patchers asks of the application shell's
// font-name map: the name to use for a font an old file names. The shell's
// start-up installs it with the font maps. For the runtime's own layers, not
// offered to plug-ins; may change. C++ only.
#pragma once

#include "core/kernel/seams/seam.h"
#include "core/kernel/base/types.h"

struct t_fontmap_seam {
    // The replacement of the font name in the load map with *mapped 1, or the
    // name itself with *mapped 0. Null: no font map; every name stands.
    t_symbol *(*getmapping)(t_symbol *name, long *mapped);
};
inline constexpr const char *k_fontmap_seam_slots[] = {"getmapping"};
ZUN_SEAM_DECLARE(fontmap, t_fontmap_seam)
