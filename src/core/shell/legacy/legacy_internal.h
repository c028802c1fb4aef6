// What the legacy layer's tests reach: the source of the key map, which the
// X server's keyboard is unless a test puts its own in. Not offered to
// plug-ins; may change. C++ only.
#pragma once

#include "core/shell/legacy/legacy.h"

// Fills the key map; null puts the X server's keyboard back.
typedef void (*t_keymap_source)(t_keymap keys);
// Installs the source and returns the one it replaces (null for the X
// server's). Main thread.
t_keymap_source legacy_keymap_setsource(t_keymap_source source);
// The live record of an attached control (tests): value, minimum, maximum.
struct t_lcrecord {
    int32_t value, min, max;
};
