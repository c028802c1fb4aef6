// What the patchers ask of the parameter layer above them: the parameter
// hub of a device patcher, which keeps the stored values of the parameters
// of its boxes. For the runtime's own layers, not offered to plug-ins; may
// change. C++ only.
#pragma once

#include "core/kernel/seams/seam.h"
#include "core/kernel/base/types.h"

struct t_parameter_seam {
    // The parameter hub of the patcher's top patcher (made when create is
    // set), or null. Null: no hub; stored parameters have no effect.
    t_object *(*hub_for_patcher)(t_object *patcher, long create);
};
inline constexpr const char *k_parameter_seam_slots[] = {"hub_for_patcher"};
ZUN_SEAM_DECLARE(parameter, t_parameter_seam)
