// The table of one data view model inside one patcher view (C++ only, for
// the program's own views; not in the plug-in table). The model makes one
// through the view maker this library installs, for every patcher view that
// shows its client's box, and drives it by notifications; the patcher view
// holds it in the client's box and deletes it with its components. It holds
// the list box with its header, turns the model's columns into header
// columns, asks the model (and through it the client) for everything it
// shows, and reports clicks, keys, sorts and column changes back to the
// model. It never owns data. Its painting is in DataViewComponent_paint.cpp.
// Main thread.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <memory>

#include "core/kernel/base/types.h"
#include "jpatcherlib/patcher/dataview/dataview_seam.h"
#include "jpatcherlib/patcher/dataview/jdataview.h"
#include "jpatcherlib/views/dataview/DataTableListBox.h"

class DataTableComponent;
class ZoomController;

class DataViewComponent : public juce::Component,
                          public DataTableListBoxModel,
                          public juce::ComponentListener,
                          public juce::TableHeaderComponent::Listener {
public:
    // The toolkit's millisecond counter that type-ahead reads; tests set their own.
    using Clock = uint32_t (*)(void);
    static void setTypeAheadClock(Clock clock);

    // A component of the model (not owned), with the application's look; no
    // table until patchervis.
    explicit DataViewComponent(t_jdataview *model);
    ~DataViewComponent() override;

    // The record the model keeps for this view, and back.
    t_jdv_view *modelView() { return &view.base; }
    static DataViewComponent *fromModelView(void *v);
    // The view maker this library answers the model with.
    static t_jdv_view *makeView(t_jdataview *model, t_object *patcherview);

    t_jdataview *getModel() const { return model; }
    t_object *getPatcherView() const { return patcherView; }
    DataTableListBox *getTable() const { return table.get(); }

    // ---- Life with the patcher view.
    void patchervis(t_object *pv);
    void deferredInitHack();
    void patcherinvis(t_object *pv);
    void handleNotification(t_jdataview *model, t_symbol *msg, void *data);
    // The model was freed: it is never reached again.
    void modelGone() { model = nullptr; }

    // ---- Columns and layout.
    int getNumRows() override;
    void initializeTable();
    void addColumn(t_jcolumn *c);
    void removeColumn(t_jcolumn *c);
    void setColumnName(t_jcolumn *c, t_symbol *label);
    void setColumnVisible(t_jcolumn *c, long flag);
    void setColumnDraggable(t_jcolumn *c, long flag);
    void setColumnResizable(t_jcolumn *c, long flag);
    void setColumnSortable(t_jcolumn *c, long flag);
    void setColumnHideable(t_jcolumn *c, long flag);
    void showInvisibleColumns();
    void updateColumnVisibility();
    // The header's column id at an index (all columns, or only the visible
    // ones); 0 without a table or column.
    int getColumnIdOfIndex(int index, bool onlyVisible) const;
    void appendColumnInfo(struct dictionary *d);
    int getColumnAutoSizeWidth(int columnId) override;
    void autoSizeRightColumn();
    void updateContent();
    void setNumRows(int rows) { rowCount = rows; }
    void resized() override;
    void componentMovedOrResized(juce::Component &c, bool moved, bool resized) override;
    void tableColumnsChanged(juce::TableHeaderComponent *header) override;
    void tableColumnsResized(juce::TableHeaderComponent *header) override;
    void tableSortOrderChanged(juce::TableHeaderComponent *header) override;

    // ---- Cell relays: row index and column id turned into row and column name.
    long getCellText(int row, int columnId, char *text, long size);
    long getCellTextLength(int row, int columnId, long *length);
    long getCellUnits(int row, int columnId, char *text, long size);
    long getCellUnitSyms(int row, int columnId, long *count, t_atom **atoms);
    long setCellUnits(int row, int columnId, t_symbol *units);
    juce::Colour getCellTextColour(int row, int columnId);
    int getCellTextStyle(int row, int columnId);
    long getCellDescription(int row, int columnId, char *text);
    double getCellIndent(int row, int columnId);
    long getCellValues(int row, int columnId, long *count, t_atom *atoms);
    double getCellDoubleValue(int row, int columnId);
    long getCellIntegerValue(int row, int columnId);
    bool canEditCell(int row, int columnId);
    long getCellFileTypes(int row, int columnId, long *count, t_fourcc **types, char *allocated);
    juce::String getCellFilterVal(int row, int columnId);
    long getCellMenu(int row, int columnId, long *count, t_atom *atoms, char **flags);
    void getCellIcon(int row, int columnId, t_object **surface);
    void setCellValues(int row, int columnId, long count, t_atom *atoms);
    void setCellTextValue(int row, int columnId, const char *text, bool oneSymbol);
    void setCellDoubleValue(int row, int columnId, double value);
    void setCellIntegerValue(int row, int columnId, long value);
    void notifyBeginChange(int row, int columnId);
    void notifyEndChange(int row, int columnId);
    juce::String getCellTooltip(int row, int columnId) override;

    // ---- Clicks, keys and selection.
    void cellClicked(int row, int columnId, const juce::MouseEvent &e) override;
    void cellDoubleClicked(int row, int columnId, const juce::MouseEvent &e) override;
    void notifyCellClicked(int row, int columnId);
    void notifyCellContextualClicked(int row, int columnId);
    void selectedRowsChanged(int lastRowSelected) override;
    void deleteKeyPressed(int lastRowSelected) override;
    void returnKeyPressed(int lastRowSelected) override;
    // The toolkit's list box answers Return itself; this is the answer.
    int returnKeyAnswer(int lastRowSelected);
    bool otherKeyPressed(const juce::KeyPress &key, int lastRowSelected) override;
    bool ignoreAllKeyPresses() override { return ignoreKeys != 0; }
    void grabKeyboardFocus();
    void **getRows();
    void **getSelection();
    long selectedRowCount();
    void selectAll();
    void deselect();
    // Selects the row alone and scrolls to it.
    void selectOnly(int row);
    juce::ScrollBar *getHorizScrollBar() const;
    juce::ScrollBar *getVertScrollBar() const;
    void mouseEnteredCell(int row, int columnId, const juce::MouseEvent &e) override;
    void mouseExitedCell(int row, int columnId, const juce::MouseEvent &e) override;
    void mouseMovedInCell(int row, int columnId, const juce::MouseEvent &e) override;
    void tableHeaderMouseEnter(juce::TableHeaderComponent *header, int columnId, const juce::MouseEvent &e) override;
    void tableHeaderMouseMove(juce::TableHeaderComponent *header, int columnId, const juce::MouseEvent &e) override;
    void tableHeaderMouseExit(juce::TableHeaderComponent *header, int columnId, const juce::MouseEvent &e) override;
    juce::var getDragSourceDescription(const juce::SparseSet<int> &selectedRows) override;
    // The client's menu of a column with a custom menu: built, shown, its
    // choice reported.
    void doColumnCustomMenu(int row, int columnId, const juce::MouseEvent &e);

    // ---- Sorting.
    void sortOrderChanged(int columnId, bool forwards) override;
    void sortColumn(int columnId, bool forwards);
    void resort();
    int getSortColumn() const;

    // ---- Cell components.
    DataTableComponent *newCustomComponent(long kind, long options);
    juce::Component *refreshComponentForCell(int row, int columnId, bool selected,
                                             juce::Component *existing) override;
    DataTableComponent *getCellComponent(int row, int columnId) const;
    void refreshCustomComponentsForRow(int row, bool selected);
    void editCell(int row, int columnId);
    void setCellEnabled(int row, int columnId, bool flag);
    void enableRow(int row, bool flag);

    // ---- The open cell editor.
    juce::TextEditor *getCellTextEditor(int row, int columnId) const;
    void setEditCell(int row, int columnId);
    void clearEditCell();
    void cellCopy();
    void cellPaste();
    void cellClear();
    void cellCut();
    long enableCellTextMenu(bool flag);

    // ---- Fonts and zoom.
    const juce::Font &getGlobalFont() const { return font; }
    void lookAndFeelChanged() override;
    void updateFontPanel(bool show);
    ZoomController *getZoomController() const;

    // ---- Painting (DataViewComponent_paint.cpp).
    void paintRowBackground(juce::Graphics &g, int row, int width, int height, bool selected) override;
    void paintCell(juce::Graphics &g, int row, int columnId, int width, int height, bool selected) override;
    void doPaintCell(juce::Graphics &g, int row, int columnId, int width, int height);
    void customPaint(t_symbol *msg, juce::Graphics &g, int row, int columnId, int width, int height, bool selected);
    void drawCellText(juce::Graphics &g, juce::Colour colour, const char *text, double x, double width, double height,
                      int style);
    void paintBackground(juce::Graphics &g, int x, int y, int width, int height) override;

private:
    // What the model keeps: the operations first, then the way back.
    struct ModelView {
        t_jdv_view base;
        DataViewComponent *owner;
    };

    int determineColumnFlags(t_jcolumn *c) const;
    DataTableHeader *header() const;
    void rebuildFont();
    void *rowAt(int row) const;
    t_symbol *columnName(int columnId) const;
    void columnChanged(t_jcolumn *c, int flag, long on);

    ModelView view;
    t_jdataview *model;
    t_object *patcherView = nullptr;
    std::unique_ptr<DataTableListBox> table;
    int rowCount = 0;
    juce::Font font;
    char goingAway = 0;
    int editRow = -1;
    int editColumn = -1;
    double rowHeight = 18.0;
    double fontSize = 14.0;
    t_symbol *fontName;
    juce::Component *patcherComponent = nullptr;
    int hoverRow = -1;
    int hoverColumn = -1;
    uint32_t lastTypeAheadTime = 0;
    juce::String typeAheadText;
    char ignoreKeys = 0;
    char plainFontHeight = 1;
};
