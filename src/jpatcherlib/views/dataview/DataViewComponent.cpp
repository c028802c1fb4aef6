// The table component's life with its model and patcher view, the view
// record the model drives it through, its columns and layout, sorting, the
// selection and the cell font. Cell relays, clicks and keys are in
// DataViewComponent_cells.cpp, notifications in DataViewComponent_notify.cpp.
#include "jpatcherlib/views/dataview/DataViewComponent.h"

#include <cmath>

#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/dictionary.h"
#include "core/kernel/containers/linklist.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/seams/shell_seam.h"
#include "jpatcherlib/graphics/text/CharacterHeightFont.h"
#include "jpatcherlib/views/box/BoxComponentOwner.h"
#include "jpatcherlib/views/view/ZoomController.h"
#include "jpatcherlib/views/box/ZoomableComponent.h"
#include "jpatcherlib/views/view/patcherview_internal.h"

namespace {

uint32_t toolkit_clock(void)
{
    return juce::Time::getApproximateMillisecondCounter();
}

DataViewComponent::Clock s_clock = toolkit_clock;

t_symbol *system_fontname(void)
{
    t_atom a;
    auto get = shell_seam().preference_get;
    if (get && get(gensym("system_fontname"), &a) && atom_gettype(&a) == ATOMTYPE_SYMBOL)
        return atom_getsym(&a);
    return gensym("");
}

DataViewComponent *owner(void *v)
{
    return DataViewComponent::fromModelView(v);
}

// The view record's operations: each hands the model's call to its component.
const t_jdv_view_ops &view_ops(void)
{
    static const t_jdv_view_ops ops = [] {
        t_jdv_view_ops o{};
        o.notify = [](void *v, t_jdataview *dv, t_symbol *msg, void *data) {
            owner(v)->handleNotification(dv, msg, data);
        };
        o.patchervis = [](void *v, t_object *pv) { owner(v)->patchervis(pv); };
        o.patcherinvis = [](void *v, t_object *pv) { owner(v)->patcherinvis(pv); };
        o.patcherview = [](void *v) { return owner(v)->getPatcherView(); };
        o.deferredinit = [](void *v) { owner(v)->deferredInitHack(); };
        o.modelgone = [](void *v) { owner(v)->modelGone(); };
        o.selectedrowcount = [](void *v) { return owner(v)->selectedRowCount(); };
        o.allrows = [](void *v) { return owner(v)->getRows(); };
        o.selectedrows = [](void *v) { return owner(v)->getSelection(); };
        o.selectall = [](void *v) { owner(v)->selectAll(); };
        o.selectnone = [](void *v) { owner(v)->deselect(); };
        o.selectrow = [](void *v, long row) { owner(v)->selectOnly((int)row); };
        o.showcell = [](void *v, long row, long col) {
            if (DataTableListBox *t = owner(v)->getTable()) {
                t->scrollToEnsureRowIsOnscreen((int)row);
                if (col > 0)
                    t->scrollToEnsureColumnIsOnscreen((int)col);
            }
        };
        o.nthcolumnid = [](void *v, long pos) {
            int id = owner(v)->getColumnIdOfIndex((int)pos, false);
            return id ? (long)id : -1L;
        };
        o.sortcolumnid = [](void *v) { return (long)owner(v)->getSortColumn(); };
        o.appendcolumninfo = [](void *v, t_dictionary *d) { owner(v)->appendColumnInfo(d); };
        o.getscrollvalues = [](void *v, long vertical, double *min, double *max, double *start, double *size) {
            juce::ScrollBar *bar = vertical ? owner(v)->getVertScrollBar() : owner(v)->getHorizScrollBar();
            if (!bar)
                return -1L;
            *min = bar->getMinimumRangeLimit();
            *max = bar->getMaximumRangeLimit();
            *start = bar->getCurrentRangeStart();
            *size = bar->getCurrentRangeSize();
            return 0L;
        };
        o.setscrollvalues = [](void *v, long vertical, double start, double size) {
            juce::ScrollBar *bar = vertical ? owner(v)->getVertScrollBar() : owner(v)->getHorizScrollBar();
            if (bar)
                bar->setCurrentRange(start, size);
        };
        o.setscrollvisible = [](void *v, long vertical, long horizontal) {
            if (DataTableListBox *t = owner(v)->getTable())
                t->getViewport()->setScrollBarsShown(vertical != 0, horizontal != 0);
        };
        o.celltextselected = [](void *v, long justfocused) { return owner(v)->enableCellTextMenu(justfocused != 0); };
        o.celledit = [](void *v, long command) {
            DataViewComponent *c = owner(v);
            switch (command) {
            case 0: c->cellClear(); break;
            case 1: c->cellCut(); break;
            case 2: c->cellCopy(); break;
            case 3: c->cellPaste(); break;
            default: break;
            }
        };
        o.component = [](void *v) { return (void *)(juce::Component *)owner(v); };
        return o;
    }();
    return ops;
}

// The header's column property bits.
constexpr int k_visible = juce::TableHeaderComponent::visible;
constexpr int k_resizable = juce::TableHeaderComponent::resizable;
constexpr int k_draggable = juce::TableHeaderComponent::draggable;
constexpr int k_hideable = juce::TableHeaderComponent::appearsOnColumnMenu;
constexpr int k_sortable = juce::TableHeaderComponent::sortable;
constexpr int k_sortedforwards = juce::TableHeaderComponent::sortedForwards;

} // namespace

void DataViewComponent::setTypeAheadClock(Clock clock)
{
    s_clock = clock ? clock : toolkit_clock;
}

DataViewComponent::DataViewComponent(t_jdataview *m) : model(m), fontName(system_fontname())
{
    view.base.ops = &view_ops();
    view.owner = this;
    setLookAndFeel(&patcherview_lookandfeel());
}

DataViewComponent::~DataViewComponent()
{
    patcherinvis(nullptr);
    table.reset();
    setLookAndFeel(nullptr);
}

DataViewComponent *DataViewComponent::fromModelView(void *v)
{
    return v ? ((ModelView *)v)->owner : nullptr;
}

t_jdv_view *DataViewComponent::makeView(t_jdataview *model, t_object *)
{
    // Owned by the patcher view once the model has it hold the component.
    return (new DataViewComponent(model))->modelView();
}

// ---- Life with the patcher view

void DataViewComponent::patchervis(t_object *pv)
{
    patcherView = pv;
    fontName = system_fontname();
    rebuildFont();
    table = std::make_unique<DataTableListBox>(juce::String(), this);
    addAndMakeVisible(*table);
    table->setFocusContainerType(juce::Component::FocusContainerType::focusContainer);
    table->setMouseClickGrabsKeyboardFocus(false);
    table->setRowHeight((int)rowHeight);
    if (model)
        table->setHeaderHeight((int)jdataview_getcolumnheaderheight(model));
    table->getHeader().addListener(this);
    bool horizontal = !model || !jdataview_getautosizerightcolumn(model);
    table->getViewport()->setScrollBarsShown(true, horizontal);
    if (model)
        table->setOutlineThickness((int)jdataview_getborderthickness(model));
    resized();
}

void DataViewComponent::deferredInitHack()
{
    if (!patcherView || !model)
        return;
    juce::Component *pc = nullptr;
    object_method(patcherView, gensym("patchercomponent"), &pc);
    if (!pc)
        return;
    patcherComponent = pc;
    pc->addComponentListener(this);
    double w = getWidth(), h = getHeight();
    if (jdataview_containersize(model, pc->getWidth(), pc->getHeight(), &w, &h))
        setSize((int)w, (int)h);
}

void DataViewComponent::patcherinvis(t_object *)
{
    if (patcherComponent) {
        patcherComponent->removeComponentListener(this);
        patcherComponent = nullptr;
    }
    if (table)
        table->getHeader().removeListener(this);
}

// ---- Columns and layout

DataTableHeader *DataViewComponent::header() const
{
    return table ? dynamic_cast<DataTableHeader *>(&table->getHeader()) : nullptr;
}

int DataViewComponent::getNumRows()
{
    return model ? (int)jdataview_getnumrows(model) : 0;
}

int DataViewComponent::determineColumnFlags(t_jcolumn *c) const
{
    int flags = 0;
    if (jcolumn_getvisible(c))
        flags |= k_visible;
    if (jcolumn_getminwidth(c) < jcolumn_getmaxwidth(c))
        flags |= k_resizable;
    if (jcolumn_getdraggable(c))
        flags |= k_draggable;
    if (jcolumn_gethideable(c))
        flags |= k_hideable;
    if (jcolumn_getsortable(c)) {
        flags |= k_sortable;
        if (jcolumn_getinitiallysorted(c))
            flags |= k_sortedforwards;
    }
    return flags;
}

void DataViewComponent::initializeTable()
{
    if (!model || !header())
        return;
    // In the model's own order: the model's positions follow this header.
    for (t_llelem *e = model->columns->l_head; e; e = e->l_next) {
        auto *c = (t_jcolumn *)e->l_item;
        if (header()->getIndexOfColumnId((int)c->id, false) < 0)
            addColumn(c);
    }
}

void DataViewComponent::addColumn(t_jcolumn *c)
{
    DataTableHeader *h = header();
    if (!h || !c || h->getIndexOfColumnId((int)c->id, false) >= 0)
        return;
    int index = -1;
    if (t_jcolumn *before = model ? jdataview_getnamedcolumn(model, jcolumn_getinsertbefore(c)) : nullptr)
        index = h->getIndexOfColumnId((int)before->id, false);
    t_symbol *label = jcolumn_getlabel(c);
    h->addColumnKept(juce::String::fromUTF8(label ? label->s_name : ""), (int)c->id, (int)jcolumn_getwidth(c),
                     (int)jcolumn_getminwidth(c), (int)jcolumn_getmaxwidth(c), determineColumnFlags(c), index);
}

void DataViewComponent::removeColumn(t_jcolumn *c)
{
    if (DataTableHeader *h = header(); h && c)
        h->removeColumnKept((int)c->id);
}

void DataViewComponent::setColumnName(t_jcolumn *c, t_symbol *label)
{
    if (DataTableHeader *h = header(); h && c)
        h->setColumnName((int)c->id, juce::String::fromUTF8(label ? label->s_name : ""));
}

void DataViewComponent::setColumnVisible(t_jcolumn *c, long flag)
{
    if (DataTableHeader *h = header(); h && c)
        h->setColumnVisible((int)c->id, flag != 0);
}

void DataViewComponent::columnChanged(t_jcolumn *c, int flag, long on)
{
    if (DataTableHeader *h = header(); h && c)
        h->setColumnFlags((int)c->id, flag, on != 0);
}

void DataViewComponent::setColumnDraggable(t_jcolumn *c, long flag)
{
    columnChanged(c, k_draggable, flag);
}

void DataViewComponent::setColumnResizable(t_jcolumn *c, long flag)
{
    columnChanged(c, k_resizable, flag);
}

void DataViewComponent::setColumnSortable(t_jcolumn *c, long flag)
{
    columnChanged(c, k_sortable, flag);
}

void DataViewComponent::setColumnHideable(t_jcolumn *c, long flag)
{
    columnChanged(c, k_hideable, flag);
}

void DataViewComponent::showInvisibleColumns()
{
    if (!model)
        return;
    for (t_llelem *e = model->columns->l_head; e; e = e->l_next) {
        auto *c = (t_jcolumn *)e->l_item;
        if (!c->hidden)
            continue;
        c->hidden = 0;   // no notification: the header is shown to match
        if (DataTableHeader *h = header())
            h->setColumnVisible((int)c->id, true);
    }
}

void DataViewComponent::updateColumnVisibility()
{
    DataTableHeader *h = header();
    if (!h || !model)
        return;
    for (int i = 0; i < h->getNumColumns(false); i++) {
        int id = h->getColumnIdOfIndex(i, false);
        if (t_jcolumn *c = jdataview_id2column(model, id))
            jcolumn_setvisible(c, h->isColumnVisible(id) ? 1 : 0);
    }
}

int DataViewComponent::getColumnIdOfIndex(int index, bool onlyVisible) const
{
    DataTableHeader *h = header();
    if (!h || index < 0 || index >= h->getNumColumns(onlyVisible))
        return 0;
    return h->getColumnIdOfIndex(index, onlyVisible);
}

void DataViewComponent::appendColumnInfo(t_dictionary *d)
{
    DataTableHeader *h = header();
    if (!h || !model || !d)
        return;
    for (int i = 0; i < h->getNumColumns(false); i++) {
        int id = h->getColumnIdOfIndex(i, false);
        if (t_symbol *name = jdataview_id2colname(model, id))
            dictionary_appendlong(d, name, h->isColumnVisible(id) ? h->getColumnWidth(id) : 0);
    }
}

int DataViewComponent::getColumnAutoSizeWidth(int columnId)
{
    t_jcolumn *c = model ? jdataview_id2column(model, columnId) : nullptr;
    if (!c)
        return 0;
    double width = 0;
    if (jcolumn_getautosize(c)) {
        float widest = 32;
        char text[2048];
        for (int row = getNumRows() - 1; row >= 0; row--) {
            text[0] = 0;
            getCellText(row, columnId, text, sizeof text);
            if (text[0])
                widest = std::max(widest, font.getStringWidthFloat(juce::String::fromUTF8(text)));
        }
        width = widest + 8;
    } else {
        width = jcolumn_getwidth(c) ? (double)jcolumn_getwidth(c) : 100.0;
    }
    if (ZoomController *zoom = getZoomController())
        width = std::round(width * zoom->getZoomFactor());
    return (int)width;
}

void DataViewComponent::autoSizeRightColumn()
{
    DataTableHeader *h = header();
    if (!h || !model || !jdataview_getautosizerightcolumn(model))
        return;
    int count = h->getNumColumns(true);
    if (count < 1)
        return;
    int used = (int)jdataview_getinset(model) + 1;
    for (int i = 0; i < count - 1; i++)
        used += h->getColumnWidth(h->getColumnIdOfIndex(i, true));
    int last = h->getColumnIdOfIndex(count - 1, true);
    int free = table->getViewport()->getMaximumVisibleWidth() - used;
    if (free > 0 && free >= h->getColumnMinimumWidth(last) && free <= h->getColumnMaximumWidth(last))
        h->setColumnWidth(last, free);
}

void DataViewComponent::updateContent()
{
    autoSizeRightColumn();
    if (table)
        table->updateContent();
}

void DataViewComponent::resized()
{
    if (table)
        table->setBounds(getLocalBounds().reduced(model ? (int)jdataview_getinset(model) : 0));
}

void DataViewComponent::componentMovedOrResized(juce::Component &c, bool, bool wasResized)
{
    if (&c != patcherComponent || !wasResized || !model)
        return;
    double w = getWidth(), h = getHeight();
    if (jdataview_containersize(model, c.getWidth(), c.getHeight(), &w, &h)) {
        setSize((int)w, (int)h);
        autoSizeRightColumn();
    }
}

void DataViewComponent::tableColumnsChanged(juce::TableHeaderComponent *)
{
    autoSizeRightColumn();
    updateColumnVisibility();
}

void DataViewComponent::tableColumnsResized(juce::TableHeaderComponent *)
{
    autoSizeRightColumn();
}

void DataViewComponent::tableSortOrderChanged(juce::TableHeaderComponent *)
{
    autoSizeRightColumn();
}

// ---- Selection

void *DataViewComponent::rowAt(int row) const
{
    return model && row >= 0 ? jdataview_id2row(model, row) : nullptr;
}

t_symbol *DataViewComponent::columnName(int columnId) const
{
    return model ? jdataview_id2colname(model, columnId) : nullptr;
}

void **DataViewComponent::getRows()
{
    int n = getNumRows();
    auto **rows = (void **)sysmem_newptrclear((long)((n + 1) * sizeof(void *)));
    if (!rows)
        return nullptr;
    for (int i = 0; i < n; i++)
        rows[i] = rowAt(i);
    return rows;
}

void **DataViewComponent::getSelection()
{
    if (!table || table->getNumSelectedRows() == 0)
        return nullptr;
    juce::SparseSet<int> selected = table->getSelectedRows();
    auto **rows = (void **)sysmem_newptrclear((long)((selected.size() + 1) * sizeof(void *)));
    if (!rows)
        return nullptr;
    int at = 0;
    for (int i = 0; i < selected.size(); i++)
        if (void *r = rowAt(selected[i]))
            rows[at++] = r;
    return rows;
}

long DataViewComponent::selectedRowCount()
{
    return table ? table->getNumSelectedRows() : 0;
}

void DataViewComponent::selectAll()
{
    if (table && getNumRows() > 0)
        table->selectRangeOfRows(0, getNumRows() - 1, true);
}

void DataViewComponent::deselect()
{
    if (table)
        table->deselectAllRows();
}

void DataViewComponent::selectOnly(int row)
{
    if (table && row >= 0)
        table->selectRow(row);
}

juce::ScrollBar *DataViewComponent::getHorizScrollBar() const
{
    return table ? &table->getHorizontalScrollBar() : nullptr;
}

juce::ScrollBar *DataViewComponent::getVertScrollBar() const
{
    return table ? &table->getVerticalScrollBar() : nullptr;
}

void DataViewComponent::grabKeyboardFocus()
{
    if (!table || (model && jdataview_getoverridefocus(model)))
        juce::Component::grabKeyboardFocus();
    else
        table->grabKeyboardFocus();
}

// ---- Type-ahead

bool DataViewComponent::otherKeyPressed(const juce::KeyPress &key, int)
{
    uint32_t now = s_clock();
    // Unsigned, as the counter wraps.
    if (now > lastTypeAheadTime + 1000u) {
        typeAheadText.clear();
        if (model)
            jdataview_keynavigate(model, (char *)"");
    }
    if (key.getKeyCode() == juce::KeyPress::spaceKey)
        return true;
    juce::juce_wchar ch = key.getTextCharacter();
    if (!ch || !model)
        return false;
    typeAheadText += juce::String::charToString(ch);
    lastTypeAheadTime = now;
    jdataview_keynavigate(model, const_cast<char *>(typeAheadText.toRawUTF8()));
    // The key travels on to the parent components as well.
    return false;
}

// ---- Sorting

void DataViewComponent::sortOrderChanged(int columnId, bool forwards)
{
    if (!columnId || !model)
        return;
    jdataview_sort(model, columnName(columnId), forwards ? 1 : 0);
    updateContent();
}

void DataViewComponent::sortColumn(int columnId, bool forwards)
{
    DataTableHeader *h = header();
    if (!h)
        return;
    // The header reports only a change: an unchanged sort is forced, so the
    // rows are sorted again all the same.
    if (h->getSortColumnId() == columnId && h->isSortedForwards() == forwards)
        h->reSortTable();
    else
        h->setSortColumnId(columnId, forwards);
}

void DataViewComponent::resort()
{
    if (DataTableHeader *h = header())
        sortOrderChanged(h->getSortColumnId(), h->isSortedForwards());
}

int DataViewComponent::getSortColumn() const
{
    DataTableHeader *h = header();
    return h ? h->getSortColumnId() : 0;
}

// ---- Fonts and zoom

void DataViewComponent::rebuildFont()
{
    juce::String name = juce::String::fromUTF8(fontName ? fontName->s_name : "");
    if (plainFontHeight)
        font = jfont_toolkit_font(name, (float)fontSize, juce::Font::plain);
    else
        font = CharacterHeightFont(name, (float)fontSize, juce::Font::plain);
}

void DataViewComponent::lookAndFeelChanged()
{
    if (!model || !jdataview_getusesystemfont(model))
        return;
    fontName = system_fontname();
    rebuildFont();
}

void DataViewComponent::updateFontPanel(bool show)
{
    if (model)
        jdataview_updatefontpanelforclient(model, show ? 1 : 0);
}

ZoomController *DataViewComponent::getZoomController() const
{
    if (!patcherView)
        return nullptr;
    juce::Component *c = nullptr;
    object_method(patcherView, gensym("getcomponent"), &c);
    if (auto *owner = dynamic_cast<BoxComponentOwner *>(c))
        return owner->getZoomController();
    if (auto *zoomable = dynamic_cast<ZoomableComponent *>(c))
        return zoomable->getZoomController();
    return nullptr;
}
