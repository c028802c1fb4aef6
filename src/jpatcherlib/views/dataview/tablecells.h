// The cell components of tables (C++ only, for the program's own views; not
// in the plug-in table): the kinds 1 check box, 2 label, 3 slider, 4 colour
// swatch and 5 menu, which this library hands the table component through
// its cell seam, and the one place their popup menus are shown, which tests
// replace. Main thread.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class DataTableComponent;
class DataViewComponent;

// A new cell component of the kind with the options word for the table
// (the caller owns it), or null for a kind that has none.
DataTableComponent *tablecell_newcomponent(DataViewComponent *table, long kind, long options);

// Shows a cell's popup menu modally with the options and answers the id
// chosen, 0 for none; the menu takes the application's look and feel.
int tablecell_showmenu(juce::PopupMenu &menu, const juce::PopupMenu::Options &options);
// Tests answer the cells' menus themselves: the hook gets the menu and the
// options and answers the id; null restores the real menus.
using TableCellMenuHook = std::function<int(juce::PopupMenu &menu, const juce::PopupMenu::Options &options)>;
void tablecell_setmenuhook(TableCellMenuHook hook);
