// What the table component asks of drag and drop: the drag object that
// carries a row's object out of a table to a drop target. For the runtime's
// own layers, not offered to plug-ins; may change. C++ only.
#pragma once

#include <juce_core/juce_core.h>

#include "core/kernel/base/types.h"
#include "core/kernel/seams/seam.h"

struct t_rowdrag_seam {
    // Makes a drag object with the object as its source (and no data
    // callback) and answers its text, which the toolkit's drag and drop
    // carries to the drop target; empty when none was made. Null: no row is
    // ever dragged out of a table.
    juce::String (*dragtext)(t_object *object);
};
inline constexpr const char *k_rowdrag_seam_slots[] = {"dragtext"};
ZUN_SEAM_DECLARE(rowdrag, t_rowdrag_seam)
