// The table component's cells: the relays that turn a row index and column
// id into the client's row and the column's name for the model, clicks,
// Return and Delete, the cell clue, tooltips, the column's own menu, row
// drags, the cell components and the open cell editor.
#include "jpatcherlib/views/dataview/DataViewComponent.h"
#include "jpatcherlib/views/dataview/DataViewComponent_internal.h"

#include <cstring>

#include "core/kernel/memory/sysmem.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/atom_build.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/graphics/jgraphics_toolkit.h"
#include "jpatcherlib/patcher/dataview/jdataview_runtime.h"
#include "jpatcherlib/views/dataview/DataTableComponent.h"
#include "jpatcherlib/views/dataview/rowdrag_seam.h"
#include "jpatcherlib/views/dataview/tablecell_seam.h"
#include "jpatcherlib/views/input/jpopupmenu.h"

// Turns a row index and header column id into the client's row and the column's name, and hands
// each cell question or user action to the model under those names. No cell value is stored here;
// the fields these methods share are the hovered cell, the cell being edited and the model
// pointer. modelGone can clear that pointer while the table still stands, so the relays fall back
// to -1, zero or an empty result. Cell components come from a seam through
// refreshComponentForCell, belong to the list box, and carry their row, column id and client row.
// The clipboard commands work only between setEditCell and clearEditCell.
ZUN_SEAM_DEFINE(tablecell, t_tablecell_seam, k_tablecell_seam_slots)
ZUN_SEAM_DEFINE(rowdrag, t_rowdrag_seam, k_rowdrag_seam_slots)

// ---- Relays

long DataViewComponent::getCellText(int row, int columnId, char *text, long size)
{
    if (!model) {
        // A caller that ignores the -1 still finds a terminated, empty text; a null buffer or a
        // size of 0 is left untouched.
        if (text && size > 0)
            text[0] = 0;
        return -1;
    }
    return jdataview_getcelltext(model, columnName(columnId), rowAt(row), text, size);
}

// The length is written before the model is tested, so the pointer must not be null, and it reads
// 0 when there is no model.
long DataViewComponent::getCellTextLength(int row, int columnId, long *length)
{
    *length = 0;
    return model ? jdataview_getcelltextlength(model, columnName(columnId), rowAt(row), length) : -1;
}

long DataViewComponent::getCellUnits(int row, int columnId, char *text, long size)
{
    // Emptied before the model is asked, so the buffer holds a terminated text even when the call
    // below is skipped.
    if (text && size > 0)
        text[0] = 0;
    return model ? jdataview_getcellunits(model, columnName(columnId), rowAt(row), text, size) : -1;
}

// Without a model neither count nor atoms is written; the caller must look at the -1 or set both
// beforehand.
long DataViewComponent::getCellUnitSyms(int row, int columnId, long *count, t_atom **atoms)
{
    return model ? jdataview_getcellunitsyms(model, columnName(columnId), rowAt(row), count, atoms) : -1;
}

long DataViewComponent::setCellUnits(int row, int columnId, t_symbol *units)
{
    return model ? jdataview_setcellunits(model, columnName(columnId), rowAt(row), units) : -1;
}

juce::Colour DataViewComponent::getCellTextColour(int row, int columnId)
{
    // Opaque black is the answer when there is no model to ask.
    t_jrgba c = {0, 0, 0, 1};
    if (model)
        jdataview_getcelltextcolor(model, columnName(columnId), rowAt(row), &c);
    return juce_color_from_jrgba(&c);
}

int DataViewComponent::getCellTextStyle(int row, int columnId)
{
    // The model's call reports style and alignment together; the alignment is dropped here.
    long style = 0, align = 0;
    if (model)
        jdataview_getcelltextstyle(model, columnName(columnId), rowAt(row), &style, &align);
    return (int)style;
}

// The result is 0 in every case, so an empty text is the only sign that there is no description.
// No size is passed on, so the caller's buffer has to hold whatever the model writes.
long DataViewComponent::getCellDescription(int row, int columnId, char *text)
{
    text[0] = 0;
    if (model)
        jdataview_getcelldescription(model, columnName(columnId), rowAt(row), text);
    return 0;
}

double DataViewComponent::getCellIndent(int row, int columnId)
{
    return model ? jdataview_getcellindent(model, columnName(columnId), rowAt(row)) : 0.0;
}

long DataViewComponent::getCellValues(int row, int columnId, long *count, t_atom *atoms)
{
    return model ? jdataview_getcellvalue(model, columnName(columnId), rowAt(row), count, atoms) : -1;
}

namespace {

// The cell's first value, in room for 16 atoms; false when there is none.
bool first_value(DataViewComponent *c, int row, int columnId, t_atom *first)
{
    t_atom atoms[16];
    // Goes in as the room in the array and is read back as the number of values, so it is set
    // afresh for each call.
    long count = 16;
    // A missing model (-1), a refusal by the model and an empty value all end here with first
    // unwritten; the callers then answer 0.
    if (c->getCellValues(row, columnId, &count, atoms) != 0 || count <= 0)
        return false;
    *first = atoms[0];
    return true;
}

} // namespace

// Only the first atom counts: a cell holding 3.5 and 7 answers 3.5.
double DataViewComponent::getCellDoubleValue(int row, int columnId)
{
    t_atom a;
    return first_value(this, row, columnId, &a) ? atom_getfloat(&a) : 0.0;
}

long DataViewComponent::getCellIntegerValue(int row, int columnId)
{
    t_atom a;
    return first_value(this, row, columnId, &a) ? (long)atom_getlong(&a) : 0;
}

bool DataViewComponent::canEditCell(int row, int columnId)
{
    return model && jdataview_getcelleditable(model, columnName(columnId), rowAt(row)) != 0;
}

long DataViewComponent::getCellFileTypes(int row, int columnId, long *count, t_fourcc **types, char *allocated)
{
    return model ? jdataview_getcellfiletypes(model, columnName(columnId), rowAt(row), count, types, allocated) : -1;
}

juce::String DataViewComponent::getCellFilterVal(int row, int columnId)
{
    t_symbol *s = model ? jdataview_getcellfilterval(model, columnName(columnId), rowAt(row)) : nullptr;
    // A missing model and a cell without a filter value give the same empty string.
    return s ? juce::String::fromUTF8(s->s_name) : juce::String();
}

long DataViewComponent::getCellMenu(int row, int columnId, long *count, t_atom *atoms, char **flags)
{
    return model ? jdataview_getcellmenu(model, columnName(columnId), rowAt(row), count, atoms, flags) : -1;
}

// The surface pointer is not written without a model, so the caller keeps whatever it held before
// the call.
void DataViewComponent::getCellIcon(int row, int columnId, t_object **surface)
{
    if (model)
        jdataview_getcellicon(model, columnName(columnId), rowAt(row), surface);
}

void DataViewComponent::setCellValues(int row, int columnId, long count, t_atom *atoms)
{
    if (model)
        jdataview_setcellvalue(model, columnName(columnId), rowAt(row), count, atoms);
}

// With oneSymbol the whole text becomes a single symbol; otherwise it is parsed into atoms. The
// text "10 20" is stored as one symbol in the first case and as the two integers 10 and 20 in the
// second. A null text counts as empty.
void DataViewComponent::setCellTextValue(int row, int columnId, const char *text, bool oneSymbol)
{
    if (oneSymbol) {
        t_atom a;
        atom_setsym(&a, gensym(text ? text : ""));
        setCellValues(row, columnId, 1, &a);
        return;
    }
    // A zero count and a null pointer make atom_setparse allocate the array itself, so it is freed
    // here once the model has been given the values.
    long count = 0;
    t_atom *atoms = nullptr;
    atom_setparse(&count, &atoms, text ? text : "");
    setCellValues(row, columnId, count, atoms);
    if (atoms)
        sysmem_freeptr(atoms);
}

void DataViewComponent::setCellDoubleValue(int row, int columnId, double value)
{
    t_atom a;
    atom_setfloat(&a, value);
    setCellValues(row, columnId, 1, &a);
}

void DataViewComponent::setCellIntegerValue(int row, int columnId, long value)
{
    t_atom a;
    atom_setlong(&a, (t_atom_long)value);
    setCellValues(row, columnId, 1, &a);
}

// Passes this view's own record along, so the model can tell which of its views is editing.
// notifyEndChange is the other half of the pair.
void DataViewComponent::notifyBeginChange(int row, int columnId)
{
    if (model)
        jdataview_begincellchange_inview(model, modelView(), columnName(columnId), rowAt(row));
}

void DataViewComponent::notifyEndChange(int row, int columnId)
{
    // A table going away reports no end of an edit: its client may be gone.
    // An edit the model ended when this view left it is not ended again.
    t_symbol *name = columnName(columnId);
    // goingAway is set by the wantfree notification; a null name means the column id no longer
    // leads to a column.
    if (goingAway || !name || !model)
        return;
    jdataview_endcellchange_inview(model, modelView(), name, rowAt(row));
}

juce::String DataViewComponent::getCellTooltip(int row, int columnId)
{
    if (!table || !model)
        return {};
    // The list box takes the column id before the row, the reverse of the methods here.
    juce::Rectangle<int> cell = table->getCellPosition(columnId, row, true);
    t_rect r;
    rect_from_juce_rectangle(&cell, &r);
    char text[2048];
    // Anything but 0 means no tooltip, and the buffer, which starts out unset, is then not read.
    if (jdataview_getcelltooltip(model, columnName(columnId), rowAt(row), &r, text, sizeof text) != 0)
        return {};
    return juce::String::fromUTF8(text);
}

// ---- Clicks and keys

void DataViewComponent::cellClicked(int row, int columnId, const juce::MouseEvent &e)
{
    if (!model)
        return;
    t_jcolumn *c = jdataview_id2column(model, columnId);
    // Looked up before the menu opens, so the report at the end names the clicked column even if
    // the menu's choice removes that column.
    t_symbol *name = columnName(columnId);
    if (c && jcolumn_getcustommenu_setmsg(c))
        doColumnCustomMenu(row, columnId, e);
    if (!model)
        return;   // the menu's choice may have freed the model
    // With several rows selectable the list box has applied its own
    // modifier rules already.
    if (!jdataview_getcanselectmultiple(model)) {
        // With single selection the click itself selects the row here, before the model is told,
        // so a client asking for the selection finds the clicked row.
        selectOnly(row);
        if (table)
            table->grabKeyboardFocus();
    }
    jdataview_selected(model, name, rowAt(row));
}

void DataViewComponent::cellDoubleClicked(int row, int columnId, const juce::MouseEvent &)
{
    if (model)
        jdataview_doubleclick(model, columnName(columnId), rowAt(row));
}

// Unlike cellClicked, this selects the row alone even when several may be selected, and opens no
// column menu.
void DataViewComponent::notifyCellClicked(int row, int columnId)
{
    selectOnly(row);
    if (model)
        jdataview_selected(model, columnName(columnId), rowAt(row));
}

void DataViewComponent::notifyCellContextualClicked(int row, int columnId)
{
    // Selecting comes first, so a client that acts on the selection in its contextual click works
    // on the clicked row.
    selectOnly(row);
    if (model)
        jdataview_contextualclick(model, columnName(columnId), rowAt(row));
}

void DataViewComponent::selectedRowsChanged(int lastRowSelected)
{
    // A negative row means the selection has become empty; that is not reported.
    if (model && lastRowSelected >= 0)
        jdataview_selectedrow(model, rowAt(lastRowSelected));
}

void DataViewComponent::deleteKeyPressed(int)
{
    // Only asks the model to delete; the list box changes when the model's notifications come
    // back.
    if (model && jdataview_getenabledeletekey(model))
        jdataview_deleteselectedrows(model);
}

void DataViewComponent::returnKeyPressed(int lastRowSelected)
{
    returnKeyAnswer(lastRowSelected);
}

// Answers 1 when a cell component took the key, 0 otherwise. The list box calls it through
// returnKeyPressed, which has no result to give.
int DataViewComponent::returnKeyAnswer(int lastRowSelected)
{
    if (!table || !model || !table->isRowSelected(lastRowSelected))
        return 0;
    // A column named for the Return key is the only one asked: if its cell has no component or
    // declines, no other column is tried.
    if (t_jcolumn *c = jdataview_getreturnkeycolumn(model)) {
        DataTableComponent *comp = getCellComponent(lastRowSelected, (int)c->id);
        return comp && comp->returnKeyPressed() ? 1 : 0;
    }
    // Otherwise the visible columns are asked in header order until one accepts. If the first is
    // merely painted, the second declines and the third accepts, the answer is 1 and a fourth is
    // not asked.
    for (int i = 0; i < table->getHeader().getNumColumns(true); i++) {
        DataTableComponent *comp = getCellComponent(lastRowSelected, table->getHeader().getColumnIdOfIndex(i, true));
        if (comp && comp->returnKeyPressed())
            return 1;
    }
    return 0;
}

// ---- The cell clue and the header's

void DataViewComponent::mouseEnteredCell(int row, int columnId, const juce::MouseEvent &)
{
    // Remembered so that mouseMovedInCell can tell a move within this cell from a move into
    // another.
    hoverRow = row;
    hoverColumn = columnId;
    if (model)
        jdataview_cellenter(model, columnName(columnId), rowAt(row));
}

void DataViewComponent::mouseMovedInCell(int row, int columnId, const juce::MouseEvent &e)
{
    // A move in a cell that is not the remembered one counts as entering it: with row 3
    // remembered, a move in row 4 of the same column reports row 4 to the model, and further moves
    // there report nothing.
    if (row != hoverRow || columnId != hoverColumn)
        mouseEnteredCell(row, columnId, e);
}

void DataViewComponent::mouseExitedCell(int row, int columnId, const juce::MouseEvent &)
{
    if (model)
        jdataview_cellexit(model, columnName(columnId), rowAt(row));
    // No cell has row -1, so the next move in any cell, this one included, is reported as an
    // entry.
    hoverRow = -1;
    hoverColumn = -1;
}

void DataViewComponent::tableHeaderMouseEnter(juce::TableHeaderComponent *, int columnId, const juce::MouseEvent &)
{
    // The last argument tells the model what the pointer did: 0 for entering, 1 for moving and 2
    // for leaving, as in the two methods below.
    if (model)
        jdataview_columnheadermouse(model, jdataview_id2column(model, columnId), 0);
}

void DataViewComponent::tableHeaderMouseMove(juce::TableHeaderComponent *, int columnId, const juce::MouseEvent &)
{
    if (model)
        jdataview_columnheadermouse(model, jdataview_id2column(model, columnId), 1);
}

void DataViewComponent::tableHeaderMouseExit(juce::TableHeaderComponent *, int columnId, const juce::MouseEvent &)
{
    if (model)
        jdataview_columnheadermouse(model, jdataview_id2column(model, columnId), 2);
}

// ---- Row drags and the column menu

juce::var DataViewComponent::getDragSourceDescription(const juce::SparseSet<int> &selectedRows)
{
    // An empty var tells the juce list box not to start a drag.
    if (!model || !jdataview_getdragenabled(model) || selectedRows.isEmpty())
        return {};
    // One row stands for the whole selection. The set is in ascending order, so with rows 2, 5 and
    // 6 selected row 2 is dragged.
    t_object *o = jdataview_getrowobject(model, rowAt(selectedRows[0]));
    if (!o)
        return {};
    t_symbol *candrag = gensym("candrag");
    // The candrag method is optional: a row object without it may be dragged, and one that has it
    // can refuse by answering 0.
    if (zgetfn(o, candrag) && !object_method(o, candrag))
        return {};
    // While nothing has filled this slot the text stays empty and no drag starts.
    auto drag = rowdrag_seam().dragtext;
    juce::String text = drag ? drag(o) : juce::String();
    return text.isEmpty() ? juce::var() : juce::var(text);
}

t_jpopupmenu *dataview_columnmenu(long count, const t_atom *items, const char *enabled)
{
    t_jpopupmenu *menu = jpopupmenu_create();
    // Ids follow the position in the list, separators included: "Cut", "-", "Paste" give the ids 1
    // and 3, so a chosen id less one is the item's index. Id 0 stays free to mean that nothing was
    // chosen. Null items give an empty menu.
    for (long i = 0; i < count && items; i++) {
        const char *text = atom_gettype(&items[i]) == ATOMTYPE_SYMBOL ? atom_getsym(&items[i])->s_name
                                                                       : atom_string(&items[i]);
        if (!strcmp(text, "-"))
            jpopupmenu_addseperator(menu);
        else
            jpopupmenu_additem(menu, (int)i + 1, text, nullptr, 0, enabled && !enabled[i], nullptr);
    }
    return menu;
}

juce::String dataview_atomtext(long count, const t_atom *atoms)
{
    // A zero size and a null pointer make atom_gettext allocate the text, which is freed below
    // once the string has its own copy.
    long size = 0;
    char *text = nullptr;
    if (count <= 0 || !atoms || atom_gettext(count, atoms, &size, &text, ATOMTEXT_NOESCAPE) != 0 || !text)
        return {};
    juce::String out = juce::String::fromUTF8(text);
    sysmem_freeptr(text);
    return out;
}

// Needs a model; cellClicked tests for one before it calls.
void DataViewComponent::doColumnCustomMenu(int row, int columnId, const juce::MouseEvent &e)
{
    long count = 0;
    t_atom *items = nullptr;
    char *enabled = nullptr;
    t_symbol *name = columnName(columnId);
    void *r = rowAt(row);
    jdataview_getcolumnmenuforcell(model, name, r, &count, &items, &enabled);
    t_jpopupmenu *menu = dataview_columnmenu(count, items, enabled);
    juce::Point<int> at = e.getScreenPosition();
    int chosen = jpopupmenu_popup(menu, {(double)at.x, (double)at.y}, 0);
    jpopupmenu_destroy(menu);
    // The model is tested again because it may have been freed while the menu was open. A choice
    // of 0 means the menu was dismissed, and nothing is reported.
    if (chosen && model)
        jdataview_cellcolumnmenuresult(model, name, r, chosen);
}

// ---- Cell components

DataTableComponent *DataViewComponent::newCustomComponent(long kind, long options)
{
    // The maker is reached through a seam; while its slot is empty no component is made and the
    // cell is only painted.
    auto make = tablecell_seam().newcomponent;
    DataTableComponent *c = make ? make(this, kind, options) : nullptr;
    if (c && (options & DataTableComponent::OPTION_DISABLED))
        c->setEnabled(false);
    return c;
}

// Follows the juce rule for cell components: existing is either returned for further use or
// deleted here, and null means the cell is painted.
juce::Component *DataViewComponent::refreshComponentForCell(int row, int columnId, bool, juce::Component *existing)
{
    t_jcolumn *c = model ? jdataview_id2column(model, columnId) : nullptr;
    void *r = rowAt(row);
    long options = 0;
    long kind = 0;
    // A column with a row component message lets the model choose kind and options cell by cell;
    // any other column uses its one fixed kind, with options left at 0.
    if (c)
        kind = jcolumn_getrowcomponentmsg(c) ? jdataview_getcellcomponent(model, columnId, row, &options)
                                             : jcolumn_getcomponent(c);
    if (!kind) {
        delete existing;   // handed over by the list box, which keeps nothing now
        return nullptr;
    }
    auto *comp = dynamic_cast<DataTableComponent *>(existing);
    // A component is kept only while it stands for the same client row. If a sort puts another
    // client row at index 4, the old component there is deleted and a new one made, so nothing it
    // held passes to the wrong row.
    if (!comp || comp->getRowRef() != r) {
        delete existing;
        comp = newCustomComponent(kind, options);
        if (!comp)
            return nullptr;
    }
    // A juce component takes the keyboard focus when clicked unless told otherwise; this keeps the
    // row behind the cell from taking it.
    if (juce::Component *rowComponent = table ? table->getComponentForRowNumber(row) : nullptr)
        rowComponent->setMouseClickGrabsKeyboardFocus(false);
    // Set on a kept component too, since its client row may now stand at another index, for
    // instance 4 instead of 5 after a row above it went away.
    comp->setRowAndColumn(row, columnId);
    comp->setRowRef(r);
    return comp;
}

DataTableComponent *DataViewComponent::getCellComponent(int row, int columnId) const
{
    // The list box's placeholders of painted cells are plain components.
    return table ? dynamic_cast<DataTableComponent *>(table->getCellComponent(columnId, row)) : nullptr;
}

void DataViewComponent::refreshCustomComponentsForRow(int row, bool)
{
    // The list box has components only for rows in view; for others there is nothing to refresh.
    juce::Component *rowComponent = table ? table->getComponentForRowNumber(row) : nullptr;
    if (!rowComponent)
        return;
    // In place: the list box owns them and keeps its own list of them.
    for (int i = 0; i < rowComponent->getNumChildComponents(); i++)
        if (auto *comp = dynamic_cast<DataTableComponent *>(rowComponent->getChildComponent(i))) {
            comp->setRowAndColumn(row, comp->getColumnId());
            comp->setRowRef(rowAt(row));
        }
}

void DataViewComponent::editCell(int row, int columnId)
{
    DataTableComponent *comp = getCellComponent(row, columnId);
    // A row out of view has no cell components, so it is scrolled in and the lookup repeated. A
    // painted cell still gives null then, and nothing is opened.
    if (!comp && table) {
        table->scrollToEnsureRowIsOnscreen(row);
        comp = getCellComponent(row, columnId);
    }
    if (comp)
        comp->edit();
}

// Reaches only a component that exists now. Nothing is remembered for a row out of view; its
// component gets its state from the options when it is made.
void DataViewComponent::setCellEnabled(int row, int columnId, bool flag)
{
    if (DataTableComponent *comp = getCellComponent(row, columnId))
        comp->setEnabled(flag);
}

void DataViewComponent::enableRow(int row, bool flag)
{
    if (!table)
        return;
    for (int i = 0; i < table->getHeader().getNumColumns(true); i++)
        setCellEnabled(row, table->getHeader().getColumnIdOfIndex(i, true), flag);
}

// ---- The open cell editor

juce::TextEditor *DataViewComponent::getCellTextEditor(int row, int columnId) const
{
    // The editor is found through the keyboard focus, not through the cell: an edit must be open
    // and the cell must have a component, and if the focus is on anything but a text editor the
    // result is null.
    if (editRow < 0 || !getCellComponent(row, columnId))
        return nullptr;
    return dynamic_cast<juce::TextEditor *>(juce::Component::getCurrentlyFocusedComponent());
}

void DataViewComponent::setEditCell(int row, int columnId)
{
    editRow = row;
    editColumn = columnId;
}

void DataViewComponent::clearEditCell()
{
    editRow = -1;
    editColumn = -1;
}

void DataViewComponent::cellCopy()
{
    if (juce::TextEditor *ed = getCellTextEditor(editRow, editColumn))
        ed->copy();
}

void DataViewComponent::cellPaste()
{
    if (juce::TextEditor *ed = getCellTextEditor(editRow, editColumn))
        ed->paste();
}

void DataViewComponent::cellClear()
{
    // Inserting an empty text replaces the highlighted part, which deletes it and leaves the
    // clipboard alone.
    if (juce::TextEditor *ed = getCellTextEditor(editRow, editColumn))
        ed->insertTextAtCaret({});
}

void DataViewComponent::cellCut()
{
    if (juce::TextEditor *ed = getCellTextEditor(editRow, editColumn)) {
        // In juce, cut only deletes the highlighted text, so it has to be copied to the clipboard
        // first.
        ed->copy();
        ed->cut();
    }
}

long DataViewComponent::enableCellTextMenu(bool flag)
{
    juce::TextEditor *ed = getCellTextEditor(editRow, editColumn);
    if (!ed)
        return 0;
    // With flag set an open editor is enough; without it some text must be highlighted as well.
    return flag || ed->getHighlightedText().isNotEmpty() ? 1 : 0;
}
