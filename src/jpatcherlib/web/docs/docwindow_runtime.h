// The documentation window for the shell: the zun object's "showdoc",
// "opendoc" and documentation menu commands open pages through it. For the
// runtime's own layers, not offered to plug-ins; may change. C++ only.
#pragma once

#include "core/kernel/base/types.h"

// Shows the page (an address or a file name on the search path) in the
// style (null: "document"), in the current documentation window unless
// newwindow asks for a window of its own.
void docwindow_showdoc(t_symbol *name, t_symbol *style, long newwindow);
