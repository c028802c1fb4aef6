// What the console asks of the layer that reveals and inspects objects: a
// row's poster shown in its patcher's window, or handed to the inspector.
// For the runtime's own layers, not offered to plug-ins; may change. C++
// only.
#pragma once

#include "core/kernel/base/types.h"
#include "core/kernel/seams/seam.h"

struct t_reveal_seam {
    // Opens and brings forward the patcher of the first object and
    // highlights the boxes; the view, or null. Null: nothing is shown.
    t_object *(*object_show)(long count, t_object **objects);
    // Opens the inspector of the object. Null: nothing opens.
    void (*object_inspect)(t_object *object);
};
inline constexpr const char *k_reveal_seam_slots[] = {"object_show", "object_inspect"};
ZUN_SEAM_DECLARE(reveal, t_reveal_seam)
