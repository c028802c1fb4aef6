// What the table component asks of the layer that builds the components
// editing table cells (check boxes, labels, sliders, colour swatches and
// menus). For the runtime's own layers, not offered to plug-ins; may
// change. C++ only.
#pragma once

#include "core/kernel/seams/seam.h"

class DataTableComponent;
class DataViewComponent;

struct t_tablecell_seam {
    // A new cell component of the kind (1 check box, 2 label, 3 slider, 4
    // colour, 5 menu) with the options word, for the table; the caller owns
    // it; null for a kind it does not make. Null: no cell has a component,
    // and every cell is painted as text.
    DataTableComponent *(*newcomponent)(DataViewComponent *table, long kind, long options);
};
inline constexpr const char *k_tablecell_seam_slots[] = {"newcomponent"};
ZUN_SEAM_DECLARE(tablecell, t_tablecell_seam)
