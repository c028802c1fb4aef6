// The table component's answers to its model's notifications: each acts on
// the header, the list box or the component's fields, then updates the
// content and repaints as its line says. Every notification, known or not,
// is passed on to the model's own clients afterwards, so they hear each one
// once for every view of the model.
#include "jpatcherlib/views/dataview/DataViewComponent.h"

#include <cstring>

#include "core/kernel/base/post.h"
#include "core/kernel/objects/notify.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/graphics/jgraphics_toolkit.h"
#include "jpatcherlib/views/dataview/DataTableComponent.h"

namespace {

// Finds a notification by its name in a fixed table, where each line pairs a small function with
// what has to follow it: nothing, a content update, or an update and a repaint. The name alone
// decides what the untyped data is, a column, a cell description or a client's row. Functions run
// only while the component still has its model, and many do without a table, since notifications
// can arrive before there is one.
enum Then { k_nothing = 0, k_update = 1, k_update_repaint = 2 };

// An unchecked cast: it holds only for lines whose notification carries a column, and the result
// may be null.
t_jcolumn *column(void *data)
{
    return (t_jcolumn *)data;
}

// The same for notifications that carry a cell description, whose row and col are already an index
// and a column id.
t_celldesc *cell(void *data)
{
    return (t_celldesc *)data;
}

} // namespace

void DataViewComponent::handleNotification(t_jdataview *dv, t_symbol *msg, void *data)
{
    using Self = DataViewComponent;
    // The functions capture nothing, so they fit a plain function pointer; the component comes in
    // as self, and being written inside a member they may use its private fields.
    struct Line {
        const char *name;
        void (*act)(Self &self, void *data);
        Then then;
    };
    // Built once and shared by all components, so a line must keep no state of its own.
    static const Line lines[] = {
        {"update", [](Self &s, void *) { s.initializeTable(); }, k_update},
        {"insetchanged", [](Self &s, void *) { s.resized(); }, k_update},
        {"numrowschanged", [](Self &, void *) {}, k_update_repaint},
        {"columnadded", [](Self &s, void *d) { s.addColumn(column(d)); }, k_update},
        {"columnadded_hidden", [](Self &s, void *d) { s.addColumn(column(d)); }, k_nothing},
        {"columndeleted", [](Self &s, void *d) { s.removeColumn(column(d)); }, k_update},
        {"columnnamechanged", [](Self &s, void *d) { s.setColumnName(column(d), jcolumn_getlabel(column(d))); },
         k_update},
        {"rowheightchanged",
         [](Self &s, void *) {
             // The field is updated even without a table; the list box takes whole pixels only.
             s.rowHeight = (double)jdataview_getheight(s.model);
             if (s.table)
                 s.table->setRowHeight((int)s.rowHeight);
         },
         k_update},
        {"columnwidthchanged",
         [](Self &s, void *d) {
             if (s.table && column(d)) {
                 s.table->getHeader().setColumnWidth((int)column(d)->id, (int)jcolumn_getwidth(column(d)));
                 // A juce header tells its listeners of a new width later, so the list box is told
                 // directly and has the width before the content update that follows.
                 s.table->tableColumnsResized(&s.table->getHeader());
             }
         },
         k_update},
        {"columnminmaxchanged",
         [](Self &s, void *d) {
             if (s.header() && column(d))
                 s.header()->setColumnWidthLimits((int)column(d)->id, (int)jcolumn_getminwidth(column(d)),
                                                  (int)jcolumn_getmaxwidth(column(d)));
         },
         k_nothing},
        {"hideablechanged", [](Self &s, void *d) { s.setColumnHideable(column(d), jcolumn_gethideable(column(d))); },
         k_nothing},
        {"visibilitychanged",
         [](Self &s, void *d) { s.setColumnVisible(column(d), jcolumn_getvisible(column(d))); }, k_update},
        {"sortablechanged",
         [](Self &s, void *d) { s.setColumnSortable(column(d), jcolumn_getsortable(column(d))); }, k_nothing},
        {"draggablechanged",
         [](Self &s, void *d) { s.setColumnDraggable(column(d), jcolumn_getdraggable(column(d))); }, k_nothing},
        {"fontnamechanged",
         [](Self &s, void *) {
             s.fontName = jdataview_getfontname(s.model);
             s.rebuildFont();
         },
         k_update},
        {"fontsizechanged",
         [](Self &s, void *) {
             s.fontSize = jdataview_getfontsize(s.model);
             s.rebuildFont();
         },
         k_update},
        {"canselectchanged",
         [](Self &s, void *) {
             if (s.table)
                 s.table->setMultipleSelectionEnabled(jdataview_getcanselectmultiple(s.model) != 0);
         },
         k_nothing},
        {"showrow",
         [](Self &s, void *d) {
             // Here data is the client's row itself and has to be turned into an index; -1 means
             // the model has no such row, and the table stays where it is.
             long row = jdataview_row2id(s.model, d);
             if (row != -1 && s.table)
                 s.table->scrollToEnsureRowIsOnscreen((int)row);
         },
         k_nothing},
        {"selectcell",
         [](Self &s, void *d) {
             // Selection goes by whole rows, so the cell's column plays no part.
             if (s.table && cell(d))
                 s.selectOnly((int)cell(d)->row);
         },
         k_nothing},
        {"1cellchanged",
         [](Self &s, void *d) {
             t_celldesc *c = cell(d);
             if (!c || !s.table)
                 return;
             // Null for a cell that is only painted; the repaint below is then all it needs.
             if (DataTableComponent *comp = s.getCellComponent((int)c->row, (int)c->col)) {
                 comp->setRowAndColumn((int)c->row, (int)c->col);
                 comp->setRowRef(s.rowAt((int)c->row));
             }
             s.table->repaint(s.table->getCellPosition((int)c->col, (int)c->row, true));
         },
         k_nothing},
        {"rowchanged",
         [](Self &s, void *d) {
             t_celldesc *c = cell(d);
             // Null for a row out of view as well, which needs nothing now because its cells are
             // asked for again when it scrolls in.
             juce::Component *row = c && s.table ? s.table->getComponentForRowNumber((int)c->row) : nullptr;
             if (!row)
                 return;
             s.refreshCustomComponentsForRow((int)c->row, s.table->isRowSelected((int)c->row));
             row->repaint();
         },
         k_nothing},
        {"cellschanged", [](Self &, void *) {}, k_update_repaint},
        {"rowcolorchanged", [](Self &, void *) {}, k_update_repaint},
        {"sortcolumn",
         [](Self &s, void *d) {
             // A direction of 1 sorts forwards, any other value backwards.
             if (column(d))
                 s.sortColumn((int)column(d)->id, column(d)->sortdirection == 1);
         },
         k_update},
        {"resort", [](Self &s, void *) { s.resort(); }, k_update},
        {"rowenabled",
         [](Self &s, void *d) {
             if (cell(d))
                 s.enableRow((int)cell(d)->row, cell(d)->flag != 0);
         },
         k_nothing},
        {"cellenabled",
         [](Self &s, void *d) {
             if (cell(d))
                 s.setCellEnabled((int)cell(d)->row, (int)cell(d)->col, cell(d)->flag != 0);
         },
         k_update_repaint},
        {"editcell",
         [](Self &s, void *d) {
             if (cell(d))
                 s.editCell((int)cell(d)->row, (int)cell(d)->col);
         },
         k_nothing},
        {"keyfocuschanged",
         [](Self &s, void *) {
             if (!s.table)
                 return;
             bool focusable = jdataview_getkeyfocusable(s.model) != 0;
             s.table->setWantsKeyboardFocus(focusable);
             // ignoreAllKeyPresses reads this, so keys are turned away even if the list box comes
             // to hold the focus by another way.
             s.ignoreKeys = focusable ? 0 : 1;
         },
         k_nothing},
        {"borderchanged",
         [](Self &s, void *) {
             if (!s.table)
                 return;
             s.table->setOutlineThickness((int)jdataview_getborderthickness(s.model));
             t_jrgba c;
             // The colour is filled in only when the answer is not 0; otherwise the outline keeps
             // the colour it has.
             if (jdataview_getbordercolor(s.model, &c))
                 s.table->setColour(juce::ListBox::outlineColourId, juce_color_from_jrgba(&c));
         },
         k_nothing},
        {"wantfree", [](Self &s, void *) { s.goingAway = 1; }, k_nothing},
        {"showallcolumns", [](Self &s, void *) { s.showInvisibleColumns(); }, k_nothing},
        {"usecharheight", [](Self &s, void *) { s.plainFontHeight = 0; }, k_nothing},
    };
    if (!dv || !msg)
        return;
    const Line *line = nullptr;
    for (const Line &l : lines)
        if (!strcmp(l.name, msg->s_name)) {
            line = &l;
            break;
        }
    if (!line) {
        // An unknown name is only logged and still reaches the clients below.
        post("DataViewComponent::handleNotification: unknown notification [%s]", msg->s_name);
    } else if (model) {
        // The functions hand the model on without testing it, so they must not run once modelGone
        // has cleared it.
        line->act(*this, data);
        // Comes after the function, so the update already works with the changed columns, font or
        // row height.
        if (line->then != k_nothing)
            updateContent();
        // The table is tested again because these notifications can come before there is one. The
        // repaint redraws cells whose place is unchanged but whose values or colours are not.
        if (line->then == k_update_repaint && table)
            table->repaint();
    }
    // Sent from dv, not from the model field, so it goes out even after that field was cleared.
    // Being last, it lets clients find this view already up to date.
    object_notify(dv, msg, data);
}
