// The table model's life and its views: the classes, making and freeing a
// model, making a view for each patcher view that shows the client's box
// (through the view maker of the layer above), and notifying the views.
#include "jpatcherlib/patcher/dataview/jdataview_internal.h"

#include <algorithm>

#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/hashtab.h"
#include "core/kernel/containers/linklist.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/sched/defer.h"
#include "core/sched/qelem.h"
#include "jpatcherlib/patcher/jpatcher_internal.h"

// A model is made by jdataview_new, gains a view in jdataview_patchervis, loses it in
// jdataview_patcherinvis, and drops the remaining ones when freed. Views are reached through their
// ops tables, where an entry may be null and is tested before the call. Most traffic goes through
// jdataview_notifycomponents, while the scroll functions use dedicated entries. Loops over views
// walk a copy from jdv_views, so a callback may change the list itself.
ZUN_SEAM_DEFINE(dataview, t_dataview_seam, k_dataview_seam_slots)
ZUN_SEAM_DEFINE(fontpanel, t_fontpanel_seam, k_fontpanel_seam_slots)
ZUN_SEAM_DEFINE(cluewindow, t_cluewindow_seam, k_cluewindow_seam_slots)

namespace {

t_class *s_jdataview_class = nullptr;

// The queue element's function: one full redraw however often it was set.
void jdataview_redrawqelem(t_jdataview *dv)
{
    jdataview_notifycomponents(dv, jdv_syms().cellschanged, nullptr);
}

void jdataview_setdefaults(t_jdataview *dv)
{
    dv->height = 18.0;
    dv->autoheight = 1;
    dv->rowcolor1 = {1.0, 1.0, 1.0, 1.0};
    dv->rowcolor2 = {0.95, 0.95, 0.95, 1.0};
    dv->inset = 1;
    t_atom font;
    // The atom is read only when the lookup reports success, since it is otherwise uninitialised.
    dv->fontname = jpatcher_preference(gensym("system_fontname"), &font) ? atom_getsym(&font) : jdv_syms().empty;
    dv->fontsize = 14.0;
    dv->columnheaderheight = 22.0;
    dv->drawgrid = 1;
    dv->keyfocusable = 1;
    dv->horizscrollvisible = 1;
    dv->vertscrollvisible = 1;
    dv->usesystemfont = 1;
}

void *jdataview_new_object(void)
{
    auto *dv = (t_jdataview *)object_alloc(s_jdataview_class);
    if (!dv)
        return nullptr;
    dv->views = linklist_new();
    // The list only refers to the views, so freeing it leaves them alone.
    linklist_flags(dv->views, ITEMFLAG_DATA);
    dv->colsbyname = hashtab_new(0);
    // Both hash tables refer to columns that dv->columns owns; a column must have one owner or it
    // would be freed twice.
    hashtab_flags(dv->colsbyname, ITEMFLAG_KEEP);
    dv->colsbyid = hashtab_new(0);
    hashtab_flags(dv->colsbyid, ITEMFLAG_KEEP);
    dv->columns = linklist_new();
    dv->rows = indexmap_new();
    dv->redrawqelem = qelem_new(dv, (method)jdataview_redrawqelem);
    qelem_setowner(dv->redrawqelem, (t_object *)dv);
    jdataview_setdefaults(dv);
    return dv;
}

// Views that outlive their model are told so and never reach it again.
void jdataview_dropviews(t_jdataview *dv)
{
    // An edit is still open, so the views hear of the coming end while they are still listed and
    // can be notified.
    if (dv->inchange == 1)
        jdataview_notifycomponents(dv, jdv_syms().wantfree, nullptr);
    for (t_jdv_view *v : jdv_views(dv))
        if (v->ops->modelgone)
            v->ops->modelgone(v);
    object_free(dv->views);
    // From here jdv_views gives an empty vector and jdv_firstview null, so a notification sent
    // during the rest of the teardown reaches nobody.
    dv->views = nullptr;
}

void jdataview_free(t_jdataview *dv)
{
    hashtab_chuck(dv->colsbyname);
    // Views are dropped while the columns and rows still exist, because their callbacks receive
    // control here.
    if (dv->views)
        jdataview_dropviews(dv);
    hashtab_chuck(dv->colsbyid);
    // Frees the columns too; the hash tables were chucked without touching them.
    object_free(dv->columns);
    object_free(dv->rows);
    qelem_free(dv->redrawqelem);
    jdv_navcache_free(dv);
}

// The deferred set-up of a view, when the view is still the model's.
void jdataview_deferredinit(t_jdataview *dv, t_symbol *, short argc, t_atom *argv)
{
    if (argc < 1)
        return;
    // The view may have been withdrawn since the call was queued, so the pointer is only compared
    // with the current views and not followed until it is found among them.
    auto *view = (t_jdv_view *)atom_getobj(argv);
    std::vector<t_jdv_view *> views = jdv_views(dv);
    if (std::find(views.begin(), views.end(), view) != views.end() && view->ops->deferredinit)
        view->ops->deferredinit(view);
}

void jdataview_applyscrollvisible(t_jdataview *dv, t_jdv_view *v)
{
    if (v->ops->setscrollvisible)
        v->ops->setscrollvisible(v, dv->vertscrollvisible, dv->horizscrollvisible);
}

} // namespace

const t_jdv_syms &jdv_syms(void)
{
    // Built on the first call, not at program load. The initialiser is positional and the macro
    // drops var, so the entries of the .inc file must stand in the order of the struct's fields.
    static const t_jdv_syms syms = {
#define JDV_SYM(var, text) gensym(text),
#include "jpatcherlib/patcher/dataview/jdataview_syms.inc"
#undef JDV_SYM
    };
    return syms;
}

std::vector<t_jdv_view *> jdv_views(t_jdataview *dv)
{
    std::vector<t_jdv_view *> out;
    if (!dv->views)
        return out;
    for (t_llelem *e = dv->views->l_head; e; e = e->l_next)
        out.push_back((t_jdv_view *)e->l_item);
    return out;
}

t_jdv_view *jdv_firstview(t_jdataview *dv)
{
    return dv->views ? (t_jdv_view *)linklist_getindex(dv->views, 0) : nullptr;
}

bool jdv_client_has(t_jdataview *dv, t_symbol *msg)
{
    // A missing client or a null name gives false before any method lookup.
    return dv->client && msg && zgetfn(dv->client, msg) != nullptr;
}

void jdataview_initclass(void)
{
    if (s_jdataview_class)
        return;
    indexmap_initclass();
    jcolumn_initclass();
    jdv_syms();
    t_class *c = class_new("jdataview", (method)jdataview_new_object, (method)jdataview_free,
                           sizeof(t_jdataview), nullptr, 0);
    // ATOMTYPE_CANT marks methods taking raw C arguments, which cannot be called with a typed atom
    // list.
    class_addmethod(c, (method)jdataview_show_hidden_columns, "showhidden", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jdataview_notifycomponents, "notifycomponents", ATOMTYPE_CANT, 0);
    class_register(gensym("nobox"), c);
    s_jdataview_class = c;
}

t_jdataview *jdataview_new(void)
{
    // Makes sure the class exists even if start-up has not registered it; repeated calls return at
    // once.
    jdataview_initclass();
    return (t_jdataview *)object_new(gensym("nobox"), gensym("jdataview"));
}

void jdataview_setclient(t_jdataview *dv, t_object *client)
{
    dv->client = client;
}

t_object *jdataview_getclient(t_jdataview *dv)
{
    return dv->client;
}

void jdataview_patchervis(t_jdataview *dv, t_object *pv, t_object *)
{
    auto make = dataview_seam().makeview;
    t_jdv_view *v = make ? make(dv, pv) : nullptr;
    if (!v)
        return;
    const t_jdv_syms &s = jdv_syms();
    // Speaks to the new view alone: it is not in dv->views yet, and the other views need no repeat
    // of these settings.
    auto tell = [&](t_symbol *msg) {
        if (v->ops->notify)
            v->ops->notify(v, dv, msg, nullptr);
    };
    if (dv->usecharheightfont)
        tell(s.usecharheight);
    if (v->ops->patchervis)
        v->ops->patchervis(v, pv);
    // Without a component entry the view pointer itself is passed as the component.
    if (pv)
        object_method(pv, s.setcontainedcomponent, dv->client, v->ops->component ? v->ops->component(v) : v);
    // Brings the new view up to date with settings that were changed before it existed.
    for (t_symbol *msg : {s.rowheightchanged, s.fontnamechanged, s.fontsizechanged, s.canselectchanged, s.update,
                          s.keyfocuschanged, s.borderchanged})
        tell(msg);
    // Appending keeps the oldest view at index 0, the one jdv_firstview returns and the scroll
    // getters read.
    linklist_append(dv->views, v);
    // Until jdataview_setscrollvisible has run, the view keeps its own scroll bar state.
    if (dv->scrollvisibleset)
        jdataview_applyscrollvisible(dv, v);
    t_atom a;
    atom_setobj(&a, v);
    // Runs after this call has returned; the handler checks again that the view is still listed.
    defer_low(dv, (method)jdataview_deferredinit, nullptr, 1, &a);
}

void jdataview_patcherinvis(t_jdataview *dv, t_object *pv)
{
    for (t_jdv_view *v : jdv_views(dv)) {
        if (!v->ops->patcherview || v->ops->patcherview(v) != pv)
            continue;
        if (v->ops->patcherinvis)
            v->ops->patcherinvis(v, pv);
        // Unlisted before the edit is closed below, so notifications sent while the client handles
        // the end no longer reach this view.
        linklist_chuckobject(dv->views, v);
        // A cell of the view began an edit it can no longer end: its table
        // is going while the client hears it.
        if (dv->inchange == 1 && dv->changeview == v)
            jdataview_endcellchange(dv, dv->changecolumn, dv->changerow);
        return;
    }
}

void jdataview_notifycomponents(t_jdataview *dv, t_symbol *msg, void *data)
{
    for (t_jdv_view *v : jdv_views(dv))
        if (v->ops->notify)
            v->ops->notify(v, dv, msg, data);
}

void jdataview_show_hidden_columns(t_jdataview *dv)
{
    jdataview_notifycomponents(dv, jdv_syms().showallcolumns, nullptr);
}

long jdataview_setscrollvisible(t_jdataview *dv, long vertical, long horizontal)
{
    // Comparing with 0 before storing keeps any non-zero long true in a char: 256 becomes 1, where
    // a plain narrowing would give 0.
    dv->vertscrollvisible = vertical != 0;
    dv->horizscrollvisible = horizontal != 0;
    dv->scrollvisibleset = 1;
    for (t_jdv_view *v : jdv_views(dv))
        jdataview_applyscrollvisible(dv, v);
    return 0;
}

namespace {

long jdataview_getscroll(t_jdataview *dv, long vertical, double *min, double *max, double *start, double *size)
{
    t_jdv_view *v = jdv_firstview(dv);
    // On -1 the four outputs are left unwritten, so callers must check the result before using
    // them.
    if (!v || !v->ops->getscrollvalues)
        return -1;
    return v->ops->getscrollvalues(v, vertical, min, max, start, size);
}

void jdataview_setscroll(t_jdataview *dv, long vertical, double start, double size)
{
    // Unlike the getter, which asks the first view only, this moves the bar in each view that
    // supports it.
    for (t_jdv_view *v : jdv_views(dv))
        if (v->ops->setscrollvalues)
            v->ops->setscrollvalues(v, vertical, start, size);
}

} // namespace

long jdataview_gethorizscrollvalues(t_jdataview *dv, double *min, double *max, double *start, double *size)
{
    // The second argument picks the bar: 0 horizontal, 1 vertical.
    return jdataview_getscroll(dv, 0, min, max, start, size);
}

long jdataview_getvertscrollvalues(t_jdataview *dv, double *min, double *max, double *start, double *size)
{
    return jdataview_getscroll(dv, 1, min, max, start, size);
}

void jdataview_sethorizscrollvalues(t_jdataview *dv, double start, double size)
{
    jdataview_setscroll(dv, 0, start, size);
}

void jdataview_setvertscrollvalues(t_jdataview *dv, double start, double size)
{
    jdataview_setscroll(dv, 1, start, size);
}

void jdataview_showrow(t_jdataview *dv, void *row)
{
    // The row travels as the notification's data, as the client's opaque pointer and not as a
    // position.
    jdataview_notifycomponents(dv, jdv_syms().showrow, row);
}
