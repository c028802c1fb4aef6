// What the table views ask of their model beyond the plug-in functions: a
// cell's edit begun and ended from a view, which the model ends itself
// when that view leaves it before its cell could, so that the client hears
// every begin matched by one end. For the runtime's own layers, not offered
// to plug-ins; may change. C++ only. Main thread.
#pragma once

#include "jpatcherlib/patcher/dataview/dataview_seam.h"
#include "jpatcherlib/patcher/dataview/jdataview.h"

// jdataview_begincellchange, remembered as the view's open edit.
void jdataview_begincellchange_inview(t_jdataview *dv, t_jdv_view *view, t_symbol *colname, void *row);
// jdataview_endcellchange of the view's open edit; nothing when the view
// has none open (the model ended it when the view left).
void jdataview_endcellchange_inview(t_jdataview *dv, t_jdv_view *view, t_symbol *colname, void *row);
