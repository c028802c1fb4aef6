// What the table component's files share beyond its class, for this folder
// and its tests. Not offered to plug-ins; may change. C++ only.
#pragma once

#include <juce_core/juce_core.h>

#include "core/kernel/base/types.h"
#include "jpatcherlib/views/input/jpopupmenu.h"

// A new menu (the caller destroys it) of a column's own menu for a cell:
// item i has the id i + 1 and its atom's text, an item "-" is a separator,
// and an item is greyed when its byte of enabled is 0 (all choosable
// without bytes).
t_jpopupmenu *dataview_columnmenu(long count, const t_atom *items, const char *enabled);

// The atoms as the cells show them: one line, symbols as they are.
juce::String dataview_atomtext(long count, const t_atom *atoms);
