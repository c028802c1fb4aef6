// The row side of a table model: adding and removing rows, positions, the
// selection held by the first view, opening a cell for editing, enabling
// rows and cells, redraw requests from any thread (full redraws coalesced by
// the model's queue element, cells and rows carried to the main thread by
// defer), and the text of rows.
#include "jpatcherlib/patcher/dataview/jdataview_internal.h"

#include <algorithm>
#include <string>

#include "core/kernel/memory/sysmem.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/mess.h"
#include "core/sched/defer.h"
#include "core/sched/qelem.h"
#include "core/sched/schedule.h"

namespace {

// Rows are opaque client pointers kept in dv->rows, and a row's id is its present position there.
// Functions that change the map announce it afterwards through the helper below. Cell requests
// turn a column name and row pointer into a t_celldesc of numbers, which is broadcast to the
// components. Selection questions go to the first view through its ops table, where an op may be
// null. Redraw requests are queued, and the text functions read the client through
// jdataview_getcelltext.
void rowschanged(t_jdataview *dv)
{
    jdataview_notifycomponents(dv, jdv_syms().numrowschanged, nullptr);
}

} // namespace

void jdataview_addrow(t_jdataview *dv, void *row)
{
    indexmap_append(dv->rows, row);
    rowschanged(dv);
}

// The whole batch is announced once, after the last row is in, so components do not refresh for
// each row.
void jdataview_addrows(t_jdataview *dv, long count, void **rows)
{
    for (long i = 0; i < count; i++)
        indexmap_append(dv->rows, rows[i]);
    rowschanged(dv);
}

void jdataview_deleterow(t_jdataview *dv, void *row)
{
    indexmap_delete(dv->rows, row);
    rowschanged(dv);
}

void jdataview_deleterows(t_jdataview *dv, long count, void **rows)
{
    indexmap_delete_multi(dv->rows, count, rows);
    rowschanged(dv);
}

void jdataview_clear(t_jdataview *dv)
{
    indexmap_clear(dv->rows);
    rowschanged(dv);
}

long jdataview_getnumrows(t_jdataview *dv)
{
    return indexmap_getsize(dv->rows);
}

// Gives -1 for a null row or one that is not in the table; the redraw code relies on that value.
// The position may change as rows come and go, so it should not be kept.
long jdataview_row2id(t_jdataview *dv, void *row)
{
    long at = -1;
    return row && indexmap_indexfromdata(dv->rows, row, &at) == ERR_NONE ? at : -1;
}

void *jdataview_id2row(t_jdataview *dv, long id)
{
    return indexmap_datafromindex(dv->rows, id);
}

// Writes only the row and column, with -1 for whichever is not found. Callers zero the rest of the
// descriptor themselves.
void jdataview_celldesc(t_jdataview *dv, t_symbol *colname, void *row, t_celldesc *desc)
{
    desc->row = jdataview_row2id(dv, row);
    desc->col = jdataview_colname2id(dv, colname);
}

// ---- Selection, from the first view

long jdataview_selectedrowcount(t_jdataview *dv)
{
    t_jdv_view *v = jdv_firstview(dv);
    // Without a view, or when the view leaves this op null, the selection counts as empty.
    return v && v->ops->selectedrowcount ? v->ops->selectedrowcount(v) : 0;
}

void **jdataview_getallrows(t_jdataview *dv)
{
    t_jdv_view *v = jdv_firstview(dv);
    return v && v->ops->allrows ? v->ops->allrows(v) : nullptr;
}

// The callers here rely on an array that ends in a null entry, and they free it with
// sysmem_freeptr. Null means there is no view to ask or no array was given.
void **jdataview_getselectedrows(t_jdataview *dv)
{
    t_jdv_view *v = jdv_firstview(dv);
    return v && v->ops->selectedrows ? v->ops->selectedrows(v) : nullptr;
}

void jdataview_selectall(t_jdataview *dv)
{
    t_jdv_view *v = jdv_firstview(dv);
    if (v && v->ops->selectall)
        v->ops->selectall(v);
}

void jdataview_selectnone(t_jdataview *dv)
{
    t_jdv_view *v = jdv_firstview(dv);
    if (v && v->ops->selectnone)
        v->ops->selectnone(v);
}

void jdataview_deleteselectedrows(t_jdataview *dv)
{
    void **rows = jdataview_getselectedrows(dv);
    if (!rows)
        return;
    long count = 0;
    // The array carries no length, so the entries are counted up to the null that ends it: two
    // rows and a null give 2.
    while (rows[count])
        count++;
    jdataview_deleterows(dv, count, rows);
    // The selection is dropped only after the rows are gone. The array is still valid here because
    // it is freed last.
    jdataview_selectnone(dv);
    sysmem_freeptr(rows);
}

void jdataview_applytoselectedrows(t_jdataview *dv, t_symbol *msg, long bycell)
{
    void **rows = jdataview_getselectedrows(dv);
    if (!rows)
        return;
    // The client is tested again for each row, since handling a message may detach it from the
    // model.
    for (void **r = rows; *r && dv->client; r++) {
        if (!bycell) {
            object_method(dv->client, msg, *r);
            continue;
        }
        // By cell, the client gets the column name before the row, once for each column; by row,
        // it gets the row alone.
        for (long i = 0; i < dv->numcolumns; i++)
            if (t_jcolumn *c = jdataview_getnthcolumn(dv, i))
                object_method(dv->client, msg, c->name, *r);
    }
    sysmem_freeptr(rows);
}

// Components hear of the selection before the client does. The descriptor lives on this stack, so
// they must read it during the call.
void jdataview_selectcell(t_jdataview *dv, t_symbol *colname, void *row)
{
    t_celldesc desc = {};
    jdataview_celldesc(dv, colname, row, &desc);
    jdataview_notifycomponents(dv, jdv_syms().selectcell, &desc);
    jdataview_selected(dv, colname, row);
}

// Selects the row only in the view that belongs to pv, then announces the cell to the components
// and the client as usual.
void jdataview_selectcellinview(t_jdataview *dv, t_object *pv, t_symbol *colname, void *row)
{
    for (t_jdv_view *v : jdv_views(dv))
        if (v->ops->patcherview && v->ops->patcherview(v) == pv && v->ops->selectrow)
            v->ops->selectrow(v, jdataview_row2id(dv, row));
    jdataview_selectcell(dv, colname, row);
}

void jdataview_forcecellvisible(t_jdataview *dv, t_symbol *colname, void *row)
{
    long rowpos = jdataview_row2id(dv, row);
    long colid = jdataview_colname2id(dv, colname);
    for (t_jdv_view *v : jdv_views(dv))
        if (v->ops->showcell)
            v->ops->showcell(v, rowpos, colid);
}

long jdataview_iscelltextselected(t_jdataview *dv, char justfocused)
{
    t_jdv_view *v = jdv_firstview(dv);
    return v && v->ops->celltextselected ? v->ops->celltextselected(v, justfocused) : 0;
}

namespace {

// The command numbers are an agreement with the views: 0 clear, 1 cut, 2 copy, 3 paste. They must
// change on both sides together.
void celledit(t_jdataview *dv, long command)
{
    t_jdv_view *v = jdv_firstview(dv);
    if (v && v->ops->celledit)
        v->ops->celledit(v, command);
}

} // namespace

void jdataview_cellclear(t_jdataview *dv) { celledit(dv, 0); }
void jdataview_cellcut(t_jdataview *dv) { celledit(dv, 1); }
void jdataview_cellcopy(t_jdataview *dv) { celledit(dv, 2); }
void jdataview_cellpaste(t_jdataview *dv) { celledit(dv, 3); }

// ---- Editing and enabling

namespace {

// The delayed half of jdataview_editcell: the cell is found now.
void jdataview_editcell_now(t_jdataview *dv, t_symbol *colname, short argc, t_atom *argv)
{
    t_celldesc desc = {};
    // The row's position is looked up when the delay ends, so rows added or removed meanwhile are
    // accounted for. A row that has since left the table gives -1.
    jdataview_celldesc(dv, colname, argc ? atom_getobj(argv) : nullptr, &desc);
    jdataview_notifycomponents(dv, jdv_syms().editcell, &desc);
}

} // namespace

void jdataview_editcell(t_jdataview *dv, t_symbol *colname, void *row)
{
    t_atom a;
    atom_setobj(&a, row);
    // Freeing the model drops the call: it never reaches a freed model.
    schedule_defer(dv, (method)jdataview_editcell_now, 300, colname, 1, &a);
}

void jdataview_enablerow(t_jdataview *dv, void *row, long flag)
{
    // A column of -1 stands for the whole row, and the third value carries the flag.
    t_celldesc desc = {jdataview_row2id(dv, row), -1, flag};
    // The new state goes out before the change notice, so a component that redraws on the second
    // already knows the flag.
    jdataview_notifycomponents(dv, jdv_syms().rowenabled, &desc);
    jdataview_notifycomponents(dv, jdv_syms().rowchanged, &desc);
}

void jdataview_enablecell(t_jdataview *dv, t_symbol *colname, void *row, long flag)
{
    t_celldesc desc = {jdataview_row2id(dv, row), jdataview_colname2id(dv, colname), flag};
    jdataview_notifycomponents(dv, jdv_syms().cellenabled, &desc);
    jdataview_notifycomponents(dv, jdv_syms().onecellchanged, &desc);
}

// ---- Redraw

namespace {

// On the main thread: one cell or row, or everything when it is absent.
void jdataview_redraw(t_jdataview *dv, t_symbol *msg, short argc, t_atom *argv)
{
    if (argc < 2)
        return;
    long col = atom_getlong(argv);
    long row = atom_getlong(argv + 1);
    const t_jdv_syms &s = jdv_syms();
    // -1 marks something not found in the table. A row request has -1 as its column by design, so
    // only its row is tested, while a cell needs both numbers.
    if ((msg == s.rowchanged && row == -1) || (msg == s.onecellchanged && (row == -1 || col == -1))) {
        jdataview_notifycomponents(dv, s.cellschanged, nullptr);
        return;
    }
    t_celldesc desc = {row, col, 0};
    jdataview_notifycomponents(dv, msg, &desc);
}

// The atoms hold the column first and the row second, and jdataview_redraw reads them in that
// order, although t_celldesc starts with the row.
void redraw_later(t_jdataview *dv, t_symbol *msg, long col, long row)
{
    t_atom a[2];
    atom_setlong(a, (t_atom_long)col);
    atom_setlong(a + 1, (t_atom_long)row);
    // Queued calls to a freed model are dropped by the queue.
    defer(dv, (method)jdataview_redraw, msg, 2, a);
}

} // namespace

void jdataview_redrawcell(t_jdataview *dv, t_symbol *colname, void *row)
{
    // Without a usable column name and row there is no single cell to redraw, so the full redraw
    // is requested instead.
    if (!colname || colname == jdv_syms().empty || !row) {
        qelem_set(dv->redrawqelem);
        return;
    }
    redraw_later(dv, jdv_syms().onecellchanged, jdataview_colname2id(dv, colname), jdataview_row2id(dv, row));
}

void jdataview_redrawrow(t_jdataview *dv, void *row)
{
    if (!row) {
        qelem_set(dv->redrawqelem);
        return;
    }
    redraw_later(dv, jdv_syms().rowchanged, -1, jdataview_row2id(dv, row));
}

// ---- Text of rows

namespace {

// The cell's whole text: its length asked first where the client tells it,
// else read with room that doubles until the text fits.
std::string celltext(t_jdataview *dv, t_symbol *colname, void *row)
{
    std::string text(512, '\0');
    for (;;) {
        // Anything but 0 means the client was not asked, so the cell counts as empty.
        if (jdataview_getcelltext(dv, colname, row, text.data(), (long)text.size()) != 0)
            return {};
        size_t used = text.find('\0');
        // A terminator in the last byte may mean the text was cut. With 511 characters in 512
        // bytes, used + 1 is 512, so the read is repeated with 1024. At 16777216 bytes the text is
        // taken as it stands, which ends the loop.
        if (used + 1 < text.size() || text.size() >= (1u << 24)) {
            text.resize(used);
            return text;
        }
        text.assign(text.size() * 2, '\0');
    }
}

} // namespace

// Builds one string with a carriage return after each row that has text. Empty cells and hidden
// columns are skipped together with their separator: cells "a", empty and "b" with separator ","
// give "a,b" and a return. The number of fields may therefore differ between rows.
void jdataview_gettextinrows(t_jdataview *dv, void **rows, char *separator, char **text)
{
    if (!rows)
        return;
    std::string out;
    for (void **r = rows; *r; r++) {
        bool any = false;
        for (long i = 0; i < dv->numcolumns; i++) {
            t_jcolumn *c = jdataview_getnthcolumn(dv, i);
            if (!c || c->hidden)
                continue;
            std::string cell = celltext(dv, c->name, *r);
            if (cell.empty())
                continue;
            if (any && separator)
                out += separator;
            out += cell;
            any = true;
        }
        if (any)
            out += '\r';
    }
    // *text is left untouched when there is nothing to give, so the caller should set it to null
    // beforehand. Otherwise the caller receives a sysmem block to free.
    if (out.empty())
        return;
    *text = (char *)sysmem_newptr((long)out.size() + 1);
    // The extra byte copies the terminating zero along with the text.
    std::copy(out.c_str(), out.c_str() + out.size() + 1, *text);
}
