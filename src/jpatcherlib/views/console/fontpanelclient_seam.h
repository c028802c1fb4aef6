// What the console asks of the font panel bridge: telling the panel the
// font of a window that takes its fonts from it, reading the panel's choice
// for that window, showing and hiding the panel. For the runtime's own
// layers, not offered to plug-ins; may change. C++ only.
#pragma once

#include "core/kernel/base/types.h"
#include "core/kernel/seams/seam.h"

struct t_fontpanelclient_seam {
    // Tells the font panel the window's font. Null: there is no font panel.
    void (*setfontinfo)(t_object *window, t_symbol *name, double size, long face);
    // The font chosen in the font panel for the window; false when none.
    // Null: there is no choice, false.
    bool (*getfontinfo)(t_object *window, t_symbol **name, double *size, long *face);
    // Shows or hides the font panel for the window. Null: nothing happens.
    void (*show)(t_object *window);
    void (*hide)(t_object *window);
};
inline constexpr const char *k_fontpanelclient_seam_slots[] = {"setfontinfo", "getfontinfo", "show", "hide"};
ZUN_SEAM_DECLARE(fontpanelclient, t_fontpanelclient_seam)
