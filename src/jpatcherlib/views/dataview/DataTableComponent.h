// The base of the components that edit a table's cells in place (C++ only,
// for the program's own views; not in the plug-in table). The table
// component makes one per cell whose kind is not 0, through the cell seam,
// keeps it while the cell shows the same row, and places it with the row
// and column, which makes it read its state from the model. Every part of
// a cell reports the mouse entering and leaving as the cell does, for the
// cell's clue. Main thread.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class DataTableComponent;
class DataViewComponent;

// Hands the mouse entering and leaving any child of a cell, at any depth,
// to the cell, so that the cell reports the mouse as one.
class DataTableMouseListener : public juce::MouseListener {
public:
    explicit DataTableMouseListener(DataTableComponent &cell) : cell(cell) {}
    void mouseEnter(const juce::MouseEvent &e) override;
    void mouseExit(const juce::MouseEvent &e) override;

private:
    DataTableComponent &cell;
};

class DataTableComponent : public juce::Component {
public:
    // Option bit that disables the component, whatever its kind.
    static constexpr long OPTION_DISABLED = 0x1000;

    // A component of the table (not owned) with the options word; it listens
    // to the mouse over its own children.
    DataTableComponent(DataViewComponent *table, long options);
    ~DataTableComponent() override;

    DataViewComponent *getTable() const { return table; }
    long getOptions() const { return options; }
    int getRow() const { return row; }
    int getColumnId() const { return columnId; }

    // Stores the cell, then reads the state from the model.
    void setRowAndColumn(int newRow, int newColumnId);

    // Set up after the component is made; nothing by default.
    virtual void initialize() {}
    // Reads the cell's value from the model and shows it.
    virtual void setState() = 0;
    // The owner selects the row and tells the client "selected", or its
    // contextual click.
    virtual void notifyClicked();
    virtual void notifyContextualClicked();
    // Return on the component's row: true when it acted.
    virtual bool returnKeyPressed() { return false; }
    // The client's row the component shows, set at each refresh.
    virtual void setRowRef(void *row) { rowRef = row; }
    virtual void *getRowRef() const { return rowRef; }
    // Opens the component's editor (a label's text editor); others do nothing.
    virtual void edit() {}
    // True when the client paints the cell and the component draws nothing.
    virtual bool shouldNotPaint() { return false; }

    // The cell clue: the owner hears the mouse enter and leave the cell.
    void mouseEnter(const juce::MouseEvent &e) override;
    void mouseExit(const juce::MouseEvent &e) override;
    // The grid line at the right edge, whatever the model's grid setting.
    void paint(juce::Graphics &g) override;
    void resized() override {}

    // The two small triangles that mark a menu, offset from the right edge,
    // greyed while the component is disabled.
    void drawArrows(juce::Graphics &g, int offset);

protected:
    // The colour's alpha halved while the component is disabled.
    juce::Colour enabledColour(juce::Colour c) const { return c.withMultipliedAlpha(isEnabled() ? 1.0f : 0.5f); }

    DataViewComponent *table;
    int row = -1;
    int columnId = 0;
    void *rowRef = nullptr;
    // 1 except while a colour picker has opened an edit that is not ended yet.
    char changeOpen = 1;
    long options;

private:
    DataTableMouseListener mouseListener;
};
