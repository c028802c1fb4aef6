// The base of the components that edit a table's cells in place (C++ only,
// for the program's own views; not in the plug-in table). The table
// component makes one per cell whose kind is not 0, through the cell seam,
// keeps it while the cell shows the same row, and places it with the row
// and column to read its state from the model. The kinds themselves come
// with their own layer. Main thread.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class DataViewComponent;

class DataTableComponent : public juce::Component {
public:
    // Option bit that disables the component, whatever its kind.
    static constexpr long OPTION_DISABLED = 0x1000;

    // A component of the table (not owned) with the options word.
    DataTableComponent(DataViewComponent *table, long options) : table(table), options(options) {}

    DataViewComponent *getTable() const { return table; }
    long getOptions() const { return options; }
    // The client's row the component shows, set at each refresh.
    void *getRowRef() const { return rowRef; }
    void setRowRef(void *row) { rowRef = row; }
    int getRow() const { return row; }
    int getColumnId() const { return columnId; }

    // Places the component at its cell; a kind reads its state from the
    // model here.
    virtual void setRowAndColumn(int newRow, int newColumnId)
    {
        row = newRow;
        columnId = newColumnId;
    }
    // Return on the component's row: true when it acted.
    virtual bool returnKeyPressed() { return false; }
    // Opens the component's editor (a label's text editor); others do nothing.
    virtual void edit() {}

protected:
    DataViewComponent *table;
    long options;
    void *rowRef = nullptr;
    int row = -1;
    int columnId = 0;
};
