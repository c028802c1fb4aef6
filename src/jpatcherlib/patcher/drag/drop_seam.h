// What a drop asks of the views above the patchers: the modifier keys held
// now (Option picks another action) and the menu of the offered actions
// shown at the drop point. The box views' library installs its table at
// start-up. For the runtime's own layers, not offered to plug-ins; may
// change. C++ only.
#pragma once

#include "core/kernel/seams/seam.h"

struct t_drop_seam {
    // The modifier bits held now (1 Command, 2 Shift, 4 Control, 8 Option).
    // Null: no keys are held.
    long (*modifiers)(void);
    // Shows the descriptions as a menu at the screen point and waits: the
    // chosen index counted from 1, 0 when dismissed. Null: no menus; nothing
    // is chosen.
    long (*actionmenu)(long count, const char *const *descriptions, long x, long y);
};
inline constexpr const char *k_drop_seam_slots[] = {"modifiers", "actionmenu"};
ZUN_SEAM_DECLARE(drop, t_drop_seam)
