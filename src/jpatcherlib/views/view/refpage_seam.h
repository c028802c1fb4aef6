// What the box components ask of the documentation: the reference
// information of a class. For the runtime's own layers, not offered to
// plug-ins; may change. C++ only.
#pragma once

#include "core/kernel/base/types.h"
#include "core/kernel/seams/seam.h"

struct dictionary;

struct t_refpage_seam {
    // The reference information of the class of that name (with "digest",
    // "tdlobject", "objargs" ...), owned by the documentation, or null.
    // Null: no class has reference information.
    struct dictionary *(*classinfo)(t_symbol *classname);
};
inline constexpr const char *k_refpage_seam_slots[] = {"classinfo"};
ZUN_SEAM_DECLARE(refpage, t_refpage_seam)
