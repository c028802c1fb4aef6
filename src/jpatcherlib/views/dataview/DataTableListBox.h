// The toolkit's table list box with the hooks our tables need and the
// toolkit lacks (C++ only, for the program's own views; not in the plug-in
// table): keys it does not handle itself go to its model, which may also
// have it ignore every key; the model hears the mouse enter, move over and
// leave each cell and each header column; and the model paints the empty
// area below the last row. The toolkit's sources stay as they are: this is
// a subclass of its list box and of its header. Main thread.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>

class DataTableListBox;

// A model of a DataTableListBox: the toolkit's table model and these hooks.
class DataTableListBoxModel : public juce::TableListBoxModel {
public:
    // A key the list box did not handle (it handles the arrows, Home, End,
    // Page Up and Down, Return, Delete and select-all); true when consumed,
    // false to pass it on to the parent components.
    virtual bool otherKeyPressed(const juce::KeyPress &key, int lastRowSelected) = 0;
    // True while the list box must handle no key at all.
    virtual bool ignoreAllKeyPresses() = 0;
    // The mouse entered, moved over or left a cell (row number, column id).
    virtual void mouseEnteredCell(int row, int columnId, const juce::MouseEvent &e) = 0;
    virtual void mouseMovedInCell(int row, int columnId, const juce::MouseEvent &e) = 0;
    virtual void mouseExitedCell(int row, int columnId, const juce::MouseEvent &e) = 0;
    // The mouse entered, moved over or left a header column (0 for none).
    virtual void tableHeaderMouseEnter(juce::TableHeaderComponent *header, int columnId, const juce::MouseEvent &e) = 0;
    virtual void tableHeaderMouseMove(juce::TableHeaderComponent *header, int columnId, const juce::MouseEvent &e) = 0;
    virtual void tableHeaderMouseExit(juce::TableHeaderComponent *header, int columnId, const juce::MouseEvent &e) = 0;
    // Paints the list's visible area behind its rows: origin at the area's
    // top-left, (x, y) the scroll position, width x height its size.
    virtual void paintBackground(juce::Graphics &g, int x, int y, int width, int height) = 0;
};

// The header: the toolkit's, reporting the column under the mouse, with the
// list's auto-size commands in its menu. It also keeps each column's flags
// and width limits, which the toolkit keeps to itself once a column is
// added, so that they can be read and changed.
class DataTableHeader : public juce::TableHeaderComponent {
public:
    explicit DataTableHeader(DataTableListBox &owner);

    // Adds a column (as addColumn) and keeps its flags and limits.
    void addColumnKept(const juce::String &name, int columnId, int width, int minimumWidth, int maximumWidth,
                       int propertyFlags, int insertIndex);
    // Removes a column (as removeColumn) and forgets what was kept of it.
    void removeColumnKept(int columnId);
    // A column's flags: the kept ones with the visibility and sorting the
    // header has now; 0 for no such column.
    int getColumnFlags(int columnId) const;
    int getColumnMinimumWidth(int columnId) const;
    int getColumnMaximumWidth(int columnId) const;
    // Sets or clears flag bits, or the width limits, of a column: it is put
    // back where it stands, at its width, with them.
    void setColumnFlags(int columnId, int flags, bool on);
    void setColumnWidthLimits(int columnId, int minimumWidth, int maximumWidth);

    void addMenuItems(juce::PopupMenu &menu, int columnIdClicked) override;
    void reactToMenuItem(int menuReturnId, int columnIdClicked) override;
    void mouseEnter(const juce::MouseEvent &e) override;
    void mouseMove(const juce::MouseEvent &e) override;
    void mouseExit(const juce::MouseEvent &e) override;

private:
    struct Kept {
        int flags;
        int minimumWidth;
        int maximumWidth;
    };
    DataTableListBoxModel *hookModel() const;
    void readd(int columnId, const Kept &kept);

    DataTableListBox &owner;
    std::map<int, Kept> kept;
};

class DataTableListBox : public juce::TableListBox {
public:
    // A list box of the model (not owned), with a DataTableHeader.
    DataTableListBox(const juce::String &name, DataTableListBoxModel *model);
    ~DataTableListBox() override;

    DataTableListBoxModel *getHookModel() const { return hookModel; }
    // The cell under a point of the list box (row -1 or column 0 for none).
    void cellAt(juce::Point<int> p, int &row, int &columnId) const;

    bool keyPressed(const juce::KeyPress &key) override;
    void paint(juce::Graphics &g) override;

private:
    class CellTracker;

    DataTableListBoxModel *hookModel;
    std::unique_ptr<CellTracker> tracker;
};
