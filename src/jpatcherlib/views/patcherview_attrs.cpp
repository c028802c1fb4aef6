// The patcher view's attributes: its own flags, the rectangles asked of the
// owner, the holder or the patcher, the title, the attributes that live on
// the owner or the patcher, zoom, presentation, scroll bars, grid and
// toolbar.
#include "jpatcherlib/views/patcherview_internal.h"

#include <cstddef>
#include <cstdio>

#include "core/kernel/base/sysmem.h"
#include "core/kernel/containers/attr.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/class_attr.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/patcher/jpatcher_accessors.h"
#include "jpatcherlib/patcher/jpatcher_closecheck.h"
#include "jpatcherlib/patcher/jpatcher_window.h"
#include "jpatcherlib/views/editing/PatcherComponent.h"

namespace {

t_err give_atom(const t_atom &a, long *ac, t_atom **av)
{
    char alloc = 0;
    if (atom_alloc(ac, av, &alloc) != 0)
        return -1;
    **av = a;
    *ac = 1;
    return 0;
}

t_err give_long(long v, long *ac, t_atom **av)
{
    t_atom a;
    atom_setlong(&a, (t_atom_long)v);
    return give_atom(a, ac, av);
}

t_err give_rect(const t_rect &r, long *ac, t_atom **av)
{
    char alloc = 0;
    if (atom_alloc_array(4, ac, av, &alloc) != 0)
        return -1;
    const double v[4] = {r.x, r.y, r.width, r.height};
    for (int i = 0; i < 4; i++)
        atom_setfloat(*av + i, v[i]);
    *ac = 4;
    return 0;
}

bool read_rect(long ac, t_atom *av, t_rect &r)
{
    if (ac < 4 || !av)
        return false;
    r = {atom_getfloat(av), atom_getfloat(av + 1), atom_getfloat(av + 2), atom_getfloat(av + 3)};
    return true;
}

// Asks o's method for a rectangle; true when it handled the request.
bool ask_rect(t_object *o, const char *message, t_rect *r)
{
    return o && zgetfn(o, gensym(message)) && object_method(o, gensym(message), r) != nullptr;
}

double toolbar_height(t_patcherview *x)
{
    return x->frame ? (double)x->toolbarheight : 0;
}

// ---- Rectangles.

t_err rect_get(t_patcherview *x, t_attr *, long *ac, t_atom **av)
{
    t_rect r;
    patcherview_getrect(x, &r);
    return give_rect(r, ac, av);
}

t_err rect_set(t_patcherview *x, t_attr *, long ac, t_atom *av)
{
    t_rect r;
    if (!read_rect(ac, av, r))
        return -1;
    patcherview_setrect(x, &r);
    return 0;
}

t_err windowrect_get(t_patcherview *x, t_attr *, long *ac, t_atom **av)
{
    t_rect r;
    patcherview_getwindowrect(x, &r);
    return give_rect(r, ac, av);
}

t_err windowrect_set(t_patcherview *x, t_attr *, long ac, t_atom *av)
{
    t_rect r;
    if (!read_rect(ac, av, r))
        return -1;
    patcherview_setwindowrect(x, &r);
    return 0;
}

t_err viewspan_get(t_patcherview *x, t_attr *, long *ac, t_atom **av)
{
    t_rect r = {0, 0, 0, 0};
    if (PatcherComponent *c = x->component) {
        juce::Component *viewed = c->getViewport()->getViewedComponent();
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        c->componentPositionToCanvas(viewed, 0, 0, x0, y0);
        c->componentPositionToCanvas(viewed, viewed ? viewed->getWidth() : 0, viewed ? viewed->getHeight() : 0, x1,
                                     y1);
        r = {x0, y0, x1 - x0, y1 - y0};
    }
    return give_rect(r, ac, av);
}

// ---- Title.

bool owner_has_title(t_patcherview *x)
{
    return x->owner && object_attr_get(x->owner, gensym("title"));
}

t_symbol *view_title(t_patcherview *x)
{
    if (owner_has_title(x))
        if (t_symbol *s = object_attr_getsym(x->owner, gensym("title")))
            return s;
    if (x->title)
        return x->title;
    t_symbol *title = jpatcher_get_windowtitle(x->patcher, nullptr);
    const char *text = title && *title->s_name ? title->s_name : "sub patch";
    char built[512];
    if (x->patcher && jpatcher_get_box(x->patcher) && !jpatcher_get_allowmod(x->patcher))
        snprintf(built, sizeof built, "[%s]", text);
    else if (x->locked && !x->presentation && title)
        return title;
    else
        snprintf(built, sizeof built, "%s", text);
    return gensym(built);
}

t_err title_get(t_patcherview *x, t_attr *, long *ac, t_atom **av)
{
    t_atom a;
    atom_setsym(&a, view_title(x));
    return give_atom(a, ac, av);
}

t_err title_set(t_patcherview *x, t_attr *, long ac, t_atom *av)
{
    if (ac < 1)
        return -1;
    t_symbol *s = atom_getsym(av);
    x->title = s && *s->s_name ? s : nullptr;
    patcherview_titlechanged(x);
    return 0;
}

t_err titleoverride_get(t_patcherview *x, t_attr *, long *ac, t_atom **av)
{
    char own = 0;
    jpatcher_get_windowtitle(x->patcher, &own);
    return give_long(owner_has_title(x) || x->title ? 1 : own, ac, av);
}

// ---- Attributes of the owner or the patcher.

t_err elsewhere_get(t_patcherview *x, t_attr *a, long *ac, t_atom **av)
{
    if (x->owner && object_attr_get(x->owner, a->name) && object_attr_getvalueof(x->owner, a->name, ac, av) == 0)
        return 0;
    if (!x->patcher)
        return -1;
    return object_attr_getvalueof((t_object *)x->patcher, a->name, ac, av);
}

t_err dirty_set(t_patcherview *x, t_attr *a, long ac, t_atom *av)
{
    if (x->owner && object_attr_get(x->owner, a->name) && object_attr_setvalueof(x->owner, a->name, ac, av) == 0)
        return 0;
    if (!x->patcher)
        return -1;
    return object_attr_setvalueof((t_object *)x->patcher, a->name, ac, av);
}

t_err bgcolor_get(t_patcherview *x, t_attr *a, long *ac, t_atom **av)
{
    return x->patcher ? object_attr_getvalueof((t_object *)x->patcher, a->name, ac, av) : -1;
}

t_err bgcolor_set(t_patcherview *x, t_attr *a, long ac, t_atom *av)
{
    return x->patcher ? object_attr_setvalueof((t_object *)x->patcher, a->name, ac, av) : -1;
}

// ---- View settings.

t_err zoom_get(t_patcherview *x, t_attr *, long *ac, t_atom **av)
{
    t_atom a;
    atom_setfloat(&a, x->component ? x->component->getZoomFactor() : 1.0);
    return give_atom(a, ac, av);
}

t_err zoom_set(t_patcherview *x, t_attr *, long ac, t_atom *av)
{
    if (ac < 1)
        return -1;
    if (x->component)
        x->component->ZoomTo(atom_getfloat(av));
    return 0;
}

t_err visible_set(t_patcherview *x, t_attr *, long ac, t_atom *av)
{
    if (ac < 1)
        return -1;
    if (atom_getlong(av))
        patcherview_vis_imp(x, true);
    else
        patcherview_invis(x);
    return 0;
}

t_err presentation_set(t_patcherview *x, t_attr *, long ac, t_atom *av)
{
    if (ac < 1)
        return -1;
    if (!x->patcher)
        return 0;
    x->presentation = atom_getlong(av) ? 1 : 0;
    if (x->component)
        x->component->repaint();
    patcherview_titlechanged(x);
    return 0;
}

// The view keeps the lock copied from its patcher.
t_err locked_set(t_patcherview *, t_attr *, long ac, t_atom *)
{
    return ac < 1 ? -1 : 0;
}

t_err scroll_set(t_patcherview *x, t_attr *a, long ac, t_atom *av)
{
    if (ac < 1 || av[0].a_type != ATOMTYPE_LONG)
        return -1;
    bool horizontal = a->name == gensym("enablehscroll") || a->name == gensym("hashorizscroll");
    (horizontal ? x->enablehscroll : x->enablevscroll) = av[0].a_w.w_long ? 1 : 0;
    patcherview_applyscrollbars(x);
    return 0;
}

t_err grid_set(t_patcherview *x, t_attr *, long ac, t_atom *av)
{
    if (ac < 1)
        return -1;
    char on = atom_getlong(av) ? 1 : 0;
    if (on != x->grid) {
        x->grid = on;
        if (x->component)
            x->component->repaint();
    }
    return 0;
}

// The view area keeps its size: the window grows or shrinks by the toolbar.
t_err toolbarvisible_set(t_patcherview *x, t_attr *, long ac, t_atom *av)
{
    if (ac < 1)
        return -1;
    char on = atom_getlong(av) ? 1 : 0;
    if (on == x->toolbarvisible)
        return 0;
    t_rect r;
    patcherview_getrect(x, &r);
    x->toolbarvisible = on;
    patcherview_setrect(x, &r);
    return 0;
}

t_err toolbarid_set(t_patcherview *x, t_attr *, long ac, t_atom *av)
{
    if (ac < 1)
        return -1;
    x->toolbarid = atom_getsym(av);
    return 0;
}

// The view after this one in the patcher's list of views, or null.
t_err nextview_get(t_patcherview *x, t_attr *, long *ac, t_atom **av)
{
    t_object *next = nullptr;
    for (long i = 0; x->patcher && !next; i++) {
        t_object *v = jpatcher_getnthview(x->patcher, i);
        if (!v)
            break;
        if (v == (t_object *)x)
            next = jpatcher_getnthview(x->patcher, i + 1);
    }
    t_atom a;
    atom_setobj(&a, next);
    return give_atom(a, ac, av);
}

t_err topview_get(t_patcherview *x, t_attr *, long *ac, t_atom **av)
{
    t_object *top = (t_object *)x;
    for (juce::Component *c = x->component; c; c = c->getParentComponent())
        if (auto *pc = dynamic_cast<PatcherComponent *>(c))
            top = pc->getPatcherView();
    t_atom a;
    atom_setobj(&a, top);
    return give_atom(a, ac, av);
}

void add(t_class *c, const char *name, const char *type, long flags, method get, method set, long offset = 0)
{
    class_addattr(c, (t_object *)attr_offset_new(name, gensym(type), flags, get, set, offset));
}

void add_array(t_class *c, const char *name, long size, method get, method set, long offset = 0)
{
    class_addattr(c, (t_object *)attr_offset_array_new(name, gensym("float64"), size, 0, get, set, 0, offset));
}

} // namespace

void patcherview_addattributes(t_class *c)
{
    const long ro = ATTRFLAG_NOSET;
    add(c, "patcher", "object", ro, nullptr, nullptr, offsetof(t_patcherview, patcher));
    add(c, "owner", "object", 0, nullptr, nullptr, offsetof(t_patcherview, owner));
    add(c, "findmaster", "object", 0, nullptr, nullptr, offsetof(t_patcherview, findmaster));
    add(c, "unlockedinteraction", "char", 0, nullptr, nullptr, offsetof(t_patcherview, unlockedinteraction));
    add_array(c, "rect", 4, (method)rect_get, (method)rect_set);
    add_array(c, "windowrect", 4, (method)windowrect_get, (method)windowrect_set);
    add_array(c, "viewspan", 4, (method)viewspan_get, nullptr);
    add_array(c, "minimumviewspan", 4, nullptr, nullptr, offsetof(t_patcherview, minimumviewspan));
    add(c, "title", "symbol", 0, (method)title_get, (method)title_set);
    add(c, "titleoverride", "long", ro, (method)titleoverride_get, nullptr);
    add(c, "visible", "char", 0, nullptr, (method)visible_set, offsetof(t_patcherview, visible));
    add(c, "locked", "char", 0, nullptr, (method)locked_set, offsetof(t_patcherview, locked));
    add(c, "presentation", "char", 0, nullptr, (method)presentation_set, offsetof(t_patcherview, presentation));
    add(c, "zoomfactor", "float64", 0, (method)zoom_get, (method)zoom_set);
    for (auto [name, offset] : {std::pair{"enablehscroll", offsetof(t_patcherview, enablehscroll)},
                                std::pair{"hashorizscroll", offsetof(t_patcherview, enablehscroll)},
                                std::pair{"enablevscroll", offsetof(t_patcherview, enablevscroll)},
                                std::pair{"hasvertscroll", offsetof(t_patcherview, enablevscroll)}})
        add(c, name, "char", 0, nullptr, (method)scroll_set, (long)offset);
    add(c, "grid", "char", 0, nullptr, (method)grid_set, offsetof(t_patcherview, grid));
    add(c, "gridsnap", "char", 0, nullptr, nullptr, offsetof(t_patcherview, gridsnap));
    add(c, "toolbarvisible", "char", 0, nullptr, (method)toolbarvisible_set, offsetof(t_patcherview, toolbarvisible));
    add(c, "toolbarid", "symbol", 0, nullptr, (method)toolbarid_set, offsetof(t_patcherview, toolbarid));
    add(c, "listwindow", "char", 0, nullptr, nullptr, offsetof(t_patcherview, listwindow));
    add(c, "active", "char", ro, nullptr, nullptr, offsetof(t_patcherview, active));
    add(c, "dirty", "char", 0, (method)elsewhere_get, (method)dirty_set);
    for (const char *name : {"filepath", "savefilepath", "name", "filename"})
        add(c, name, "symbol", ro, (method)elsewhere_get, nullptr);
    add_array(c, "bgcolor", 4, (method)bgcolor_get, (method)bgcolor_set);
    add(c, "nextview", "object", ro, (method)nextview_get, nullptr);
    add(c, "topview", "object", ro, (method)topview_get, nullptr);
}

void patcherview_applyscrollbars(t_patcherview *x)
{
    if (x->component)
        x->component->getViewport()->setScrollBarsShown(x->enablevscroll, x->enablehscroll);
}

void patcherview_getrect(t_patcherview *x, t_rect *r)
{
    *r = {0, 0, 0, 0};
    if (ask_rect(x->owner, "getrect", r))
        return;
    if (ask_rect(x->holder, "getrect", r)) {
        if (x->toolbarvisible)
            r->height -= toolbar_height(x);
        return;
    }
    if (x->patcher)
        jpatcher_get_defrect(x->patcher, r);
}

void patcherview_setrect(t_patcherview *x, const t_rect *r)
{
    t_rect copy = *r;
    if (ask_rect(x->owner, "setrect", &copy) || !x->holder)
        return;
    if (x->toolbarvisible)
        copy.height += toolbar_height(x);
    object_method(x->holder, gensym("setrect"), &copy);
}

void patcherview_getwindowrect(t_patcherview *x, t_rect *r)
{
    if (ask_rect(x->owner, "getwindowrect", r))
        return;
    patcherview_getrect(x, r);
    r->height += toolbar_height(x);
}

void patcherview_setwindowrect(t_patcherview *x, const t_rect *r)
{
    t_rect copy = *r;
    if (ask_rect(x->owner, "setwindowrect", &copy) || !x->holder)
        return;
    object_method(x->holder, gensym("setrect"), &copy);
}
