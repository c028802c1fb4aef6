// What the patchers ask of the parameter layer above them: the parameter
// hub of a device patcher, which keeps the stored values of the parameters
// of its boxes, a parameter box's context-menu items and colours, and the
// colour attributes of box classes that follow the host's colours. For the
// runtime's own layers, not offered to plug-ins; may change. C++ only.
#pragma once

#include "core/kernel/seams/seam.h"
#include "core/kernel/base/types.h"
#include "jpatcherlib/patcher/box/jbox_contextmenu.h"

struct t_parameter_seam {
    // The parameter hub of the patcher's top patcher (made when create is
    // set), or null. Null: no hub; stored parameters have no effect.
    t_object *(*hub_for_patcher)(t_object *patcher, long create);
    // Adds the parameter's items for the box's context menu to the tables
    // (at most their room); the count added. Null: none.
    long (*contextmenu_items)(t_object *box, t_jbox_contextmenu_tables *tables);
    // The item of that index (from 0) among the parameter's was chosen.
    // Null: nothing to do.
    void (*contextaction)(t_object *box, long index);
    // The parameter's colour of that name ("control_fg", "control_text_bg",
    // "selection") for the box's menus; false when it has none. Null: none.
    bool (*contextmenu_color)(t_object *box, t_symbol *name, t_jrgba *color);
    // Records at class set-up that the class's colour attribute follows the
    // named host colour. Null: no host colours; the attribute keeps its own
    // default.
    void (*register_default_color)(t_class *c, t_symbol *attr, t_symbol *hostcolor);
};
inline constexpr const char *k_parameter_seam_slots[] = {"hub_for_patcher", "contextmenu_items", "contextaction",
                                                         "contextmenu_color", "register_default_color"};
ZUN_SEAM_DECLARE(parameter, t_parameter_seam)
