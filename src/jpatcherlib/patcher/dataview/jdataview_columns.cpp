// The columns of a table model: adding before a named column, deleting,
// look-ups by name, id and display position, saving and restoring widths,
// and the messages that a column names for its client.
#include "jpatcherlib/patcher/dataview/jdataview_internal.h"
#include "jpatcherlib/patcher/dataview/jdataview_runtime.h"

#include "core/kernel/base/post.h"
#include "core/kernel/containers/dictionary.h"
#include "core/kernel/containers/hashtab.h"
#include "core/kernel/containers/linklist.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"

namespace {

// Keeps a column in three places at once: dv->columns for order, dv->colsbyname for names and
// dv->colsbyid for ids, with dv->numcolumns as the count. Adding and deleting must change all of
// them together and notify the components. Look-ups by name or id use the tables, while a display
// position is asked of the first view before the list. Cell functions such as
// jdataview_setcellvalue find the column first, then send dv->client the message held in that
// column's own field. Here a numeric id is cast to a symbol pointer to serve as a table key, so
// such a key must not be dereferenced.
t_symbol *idkey(long id)
{
    return (t_symbol *)(t_ptr_int)id;
}

// A before name that is null or matches no column puts the new column last. When no column object
// can be made the model is left unchanged and the result is null.
t_jcolumn *jdataview_makecolumn(t_jdataview *dv, t_symbol *name, t_symbol *before, bool hidden)
{
    t_jcolumn *c = jcolumn_new();
    if (!c)
        return nullptr;
    jcolumn_setdataview(c, dv);
    jcolumn_setname(c, name);
    jcolumn_setinsertbefore(c, before);
    t_jcolumn *next = before ? jdataview_getnamedcolumn(dv, before) : nullptr;
    if (next)
        linklist_insertbeforeobjptr(dv->columns, c, next);
    else
        linklist_append(dv->columns, c);
    hashtab_store(dv->colsbyname, name, (t_object *)c);
    hashtab_store(dv->colsbyid, idkey(c->id), (t_object *)c);
    c->hidden = hidden;
    // By now the column is in the list and both tables and has its hidden flag, so a component can
    // look it up while handling this. numcolumns still holds the old count during the call.
    jdataview_notifycomponents(dv, hidden ? jdv_syms().columnadded_hidden : jdv_syms().columnadded, c);
    dv->numcolumns++;
    return c;
}

} // namespace

t_jcolumn *jdataview_addcolumn(t_jdataview *dv, t_symbol *name, t_symbol *before, short)
{
    return jdataview_makecolumn(dv, name, before, false);
}

t_jcolumn *jdataview_addcolumn_hidden(t_jdataview *dv, t_symbol *name, t_symbol *before, short)
{
    return jdataview_makecolumn(dv, name, before, true);
}

// Accepts null. After the call c is freed, so callers must drop their own pointers to it.
void jdataview_deletecolumn(t_jdataview *dv, t_jcolumn *c)
{
    if (!c)
        return;
    // Components are told first, while c can still be read and found in the list and tables.
    jdataview_notifycomponents(dv, jdv_syms().columndeleted, c);
    t_object *named = nullptr;
    // If two columns were given the same name, the entry may belong to the other one, so it is
    // removed only when it points to this column.
    if (hashtab_lookup(dv->colsbyname, c->name, &named) == ERR_NONE && named == (t_object *)c)
        hashtab_chuckkey(dv->colsbyname, c->name);
    hashtab_chuckkey(dv->colsbyid, idkey(c->id));
    // The model holds direct pointers to its search and return-key columns; left set, they would
    // point at freed memory.
    if (dv->searchcolumn == c)
        dv->searchcolumn = nullptr;
    if (dv->returnkeycolumn == c)
        dv->returnkeycolumn = nullptr;
    dv->numcolumns--;
    // The column leaves the list before it is freed, so the list never holds a dead pointer.
    linklist_chuckobject(dv->columns, c);
    object_free(c);
}

void jdataview_colname_delete(t_jdataview *dv, t_symbol *name)
{
    t_jcolumn *c = jdataview_getnamedcolumn(dv, name);
    if (!c) {
        zun::error("jdataview: no column %s to delete", name ? name->s_name : "");
        return;
    }
    jdataview_deletecolumn(dv, c);
}

t_jcolumn *jdataview_getnamedcolumn(t_jdataview *dv, t_symbol *name)
{
    t_object *c = nullptr;
    if (!name || hashtab_lookup(dv->colsbyname, name, &c) != ERR_NONE)
        return nullptr;
    return (t_jcolumn *)c;
}

t_jcolumn *jdataview_id2column(t_jdataview *dv, long id)
{
    t_object *c = nullptr;
    // Ids of zero or less are refused before the table is asked, so the -1 that
    // jdataview_colname2id gives for an unknown name comes back as null here.
    if (id <= 0 || hashtab_lookup(dv->colsbyid, idkey(id), &c) != ERR_NONE)
        return nullptr;
    return (t_jcolumn *)c;
}

t_symbol *jdataview_id2colname(t_jdataview *dv, long id)
{
    t_jcolumn *c = jdataview_id2column(dv, id);
    return c ? c->name : nullptr;
}

long jdataview_colname2id(t_jdataview *dv, t_symbol *name)
{
    t_jcolumn *c = jdataview_getnamedcolumn(dv, name);
    return c ? c->id : -1;
}

// Unlike the look-ups by name, this reads c directly, so c must not be null.
long jdataview_column2id(t_jdataview *dv, t_jcolumn *c)
{
    return c->id;
}

// The first view knows the order on screen, so its answer wins. Without a view, without that op,
// or when the id it gives matches no column, index counts along dv->columns instead.
t_jcolumn *jdataview_getnthcolumn(t_jdataview *dv, long index)
{
    t_jdv_view *v = jdv_firstview(dv);
    if (v && v->ops->nthcolumnid)
        if (t_jcolumn *c = jdataview_id2column(dv, v->ops->nthcolumnid(v, index)))
            return c;
    return (t_jcolumn *)linklist_getindex(dv->columns, index);
}

long jdataview_getnumcolumns(t_jdataview *dv)
{
    return dv->numcolumns;
}

void jdataview_savecolumnwidths(t_jdataview *dv, t_dictionary **d)
{
    *d = dictionary_new();
    // The new dictionary is handed to the caller even when no view fills it, in which case it has
    // no entries.
    t_jdv_view *v = jdv_firstview(dv);
    if (v && v->ops->appendcolumninfo)
        v->ops->appendcolumninfo(v, *d);
}

// Keys are column names and values are widths, with 0 standing for a hidden column. For example,
// an entry of 80 shows its column and sets it to 80, while an entry of 0 only hides it.
void jdataview_restorecolumnwidths(t_jdataview *dv, t_dictionary *d)
{
    long count = 0;
    t_symbol **keys = nullptr;
    if (!d || dictionary_getkeys_ordered(d, &count, &keys) != ERR_NONE)
        return;
    for (long i = 0; i < count; i++) {
        t_jcolumn *c = jdataview_getnamedcolumn(dv, keys[i]);
        t_atom_long width = 0;
        // A key with no matching column, or with a value that cannot be read as an integer, is
        // skipped and the rest are still applied.
        if (!c || dictionary_getlong(d, keys[i], &width) != ERR_NONE)
            continue;
        jcolumn_setvisible(c, width ? 1 : 0);
        if (width)
            jcolumn_setwidth(c, width);
    }
    dictionary_freekeys(d, count, keys);
}

long jdataview_addcolumnfromdictionary(t_jdataview *, t_dictionary *)
{
    return 0;
}

void jdataview_colname_setvisible(t_jdataview *, t_symbol *, long) {}

long jdataview_colname_getvisible(t_jdataview *, t_symbol *)
{
    return 1;
}

// ---- The messages a column names for the client

namespace {

// The column's message sent with (column name, row, args...) when the
// column, the client, the row and the message exist.
template <typename... A> void send_column(t_jdataview *dv, t_symbol *msg, t_symbol *colname, void *row, A... args)
{
    if (dv->client && row && msg)
        object_method(dv->client, msg, colname, row, args...);
}

} // namespace

void jdataview_setcellvalue(t_jdataview *dv, t_symbol *colname, void *row, long argc, t_atom *argv)
{
    if (t_jcolumn *c = jdataview_getnamedcolumn(dv, colname))
        send_column(dv, c->valuemsg, colname, row, argc, argv);
}

// The client gets its message before inchange is set, so code it runs in answer still sees the
// earlier state.
void jdataview_begincellchange(t_jdataview *dv, t_symbol *colname, void *row)
{
    t_jcolumn *c = jdataview_getnamedcolumn(dv, colname);
    if (!c)
        return;
    send_column(dv, c->beginchangemsg, colname, row);
    dv->inchange = 1;
}

void jdataview_endcellchange(t_jdataview *dv, t_symbol *colname, void *row)
{
    t_jcolumn *c = jdataview_getnamedcolumn(dv, colname);
    if (!c)
        return;
    // The state is cleared before the client is told. A change that the client begins from inside
    // this message therefore stays marked as open.
    dv->inchange = 0;
    dv->changeview = nullptr;
    send_column(dv, c->endchangemsg, colname, row);
}

// Records which view opened the change, so that jdataview_endcellchange_inview can match it. An
// unknown column records nothing.
void jdataview_begincellchange_inview(t_jdataview *dv, t_jdv_view *view, t_symbol *colname, void *row)
{
    if (!jdataview_getnamedcolumn(dv, colname))
        return;
    jdataview_begincellchange(dv, colname, row);
    dv->changeview = view;
    dv->changecolumn = colname;
    dv->changerow = row;
}

void jdataview_endcellchange_inview(t_jdataview *dv, t_jdv_view *view, t_symbol *colname, void *row)
{
    // Only the view that opened the change may close it; a call from another view, or with no
    // change open, is ignored.
    if (dv->inchange != 1 || !view || dv->changeview != view)
        return;
    jdataview_endcellchange(dv, colname, row);
}

// The client writes its answer into kind. It stays 0 when the column, row, client or message is
// missing.
long jdataview_getcellcomponent(t_jdataview *dv, long colid, long rowpos, long *options)
{
    t_jcolumn *c = jdataview_id2column(dv, colid);
    void *row = jdataview_id2row(dv, rowpos);
    long kind = 0;
    if (c && dv->client && row && c->rowcomponentmsg)
        object_method(dv->client, c->rowcomponentmsg, c->name, row, &kind, options);
    return kind;
}

void jdataview_clientpaintcell(t_jdataview *dv, t_symbol *msg, t_object *pv, long colid, long rowpos, double width,
                               double height, long rowselected)
{
    t_jcolumn *c = jdataview_id2column(dv, colid);
    void *row = jdataview_id2row(dv, rowpos);
    // The binding is checked before the method is fetched, because the result of zgetfn is called
    // directly below.
    if (!c || !row || !jdv_client_has(dv, msg))
        return;
    // Doubles never travel as raw words: the method is called by its own prototype.
    using t_paintfn = void (*)(t_object *, t_object *, t_symbol *, void *, double, double, long);
    auto fn = (t_paintfn)zgetfn(dv->client, msg);
    fn(dv->client, pv, c->name, row, width, height, rowselected);
}

void jdataview_getcolumnmenuforcell(t_jdataview *dv, t_symbol *colname, void *row, long *argc, t_atom **argv,
                                    char **enabled)
{
    // argc, argv and enabled are filled by the client alone, so the caller must preset them for
    // the case where nothing is sent.
    if (t_jcolumn *c = jdataview_getnamedcolumn(dv, colname))
        send_column(dv, c->custommenu_setmsg, colname, row, argc, argv, enabled);
}

void jdataview_cellcolumnmenuresult(t_jdataview *dv, t_symbol *colname, void *row, long result)
{
    if (t_jcolumn *c = jdataview_getnamedcolumn(dv, colname))
        send_column(dv, c->custommenu_resultmsg, colname, row, result);
}

void jdataview_cellenter(t_jdataview *dv, t_symbol *colname, void *row)
{
    t_jcolumn *c = jdataview_getnamedcolumn(dv, colname);
    if (!c)
        return;
    t_symbol *name = nullptr;
    t_symbol *text = nullptr;
    char isclue = 0;
    char usertext = 0;
    send_column(dv, c->cellcluemsg, colname, row, &name, &text, &isclue, &usertext);
    // The client must supply both symbols; if either is still null, the clue window is left as it
    // was.
    if (!name || !text)
        return;
    const t_cluewindow_seam &clue = cluewindow_seam();
    // isclue selects how the pair is used: showmessage when it is set, otherwise showtext with the
    // text itself. A hook that is not installed drops the clue.
    if (isclue && clue.showmessage)
        clue.showmessage(name, text);
    else if (!isclue && clue.showtext)
        clue.showtext(name, text, usertext);
}

void jdataview_cellexit(t_jdataview *, t_symbol *, void *)
{
    if (auto clear = cluewindow_seam().clear)
        clear();
}

void jdataview_getcelltextcolor(t_jdataview *dv, t_symbol *colname, void *row, t_jrgba *color)
{
    *color = {0.0, 0.0, 0.0, 1.0};
    // Opaque black is already in place, so the client need only write a colour when it wants a
    // different one.
    t_jcolumn *c = jdataview_getnamedcolumn(dv, colname);
    if (c && jdv_client_has(dv, c->celltextcolormsg))
        send_column(dv, c->celltextcolormsg, colname, row, color);
}

void jdataview_getcelltextstyle(t_jdataview *dv, t_symbol *colname, void *row, long *style, long *align)
{
    *style = 0;
    *align = 0;
    t_jcolumn *c = jdataview_getnamedcolumn(dv, colname);
    if (c && jdv_client_has(dv, c->celltextstylemsg))
        send_column(dv, c->celltextstylemsg, colname, row, style, align);
}
