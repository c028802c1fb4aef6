// The patcher view's attributes, registered from one table in their order:
// its own flags, the rectangles asked of the owner, the holder or the
// patcher, the title, the attributes that live on the owner or the patcher,
// zoom, presentation, scroll bars, the selections, grid and toolbar.
#include "jpatcherlib/views/view/patcherview_internal.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>

#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/attr.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/class_attr.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/seams/shell_seam.h"
#include "jpatcherlib/graphics/jrgba.h"
#include "jpatcherlib/patcher/access/jpatcher_accessors.h"
#include "jpatcherlib/patcher/jpatcher_closecheck.h"
#include "jpatcherlib/patcher/jpatcher_window.h"
#include "jpatcherlib/views/editing/PatcherComponent.h"
#include "jpatcherlib/views/frame/PatcherFrameComponent.h"

namespace {

// Returns one atom in the way attribute getters must, through atom_alloc. On failure it gives -1
// and the atom is not stored.
t_err give_atom(const t_atom &a, long *ac, t_atom **av)
{
    char alloc = 0;
    if (atom_alloc(ac, av, &alloc) != 0)
        return -1;
    **av = a;
    *ac = 1;
    return 0;
}

// No value: zero atoms.
t_err give_none(long *ac, t_atom **av)
{
    // Only the count is set; *av keeps its old value, so a caller must look at the count before
    // reading atoms.
    if (!ac || !av)
        return -1;
    *ac = 0;
    return 0;
}

t_err give_long(long v, long *ac, t_atom **av)
{
    t_atom a;
    atom_setlong(&a, (t_atom_long)v);
    return give_atom(a, ac, av);
}

// Returns x, y, width and height as four float atoms, the order read_rect expects: {10, 20, 300,
// 200} comes back as 10 20 300 200.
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

// False leaves r unchanged, for a list shorter than four or a null one. Atoms after the fourth are
// ignored.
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
    // A null result from the method means that it declined, and the caller goes on to its next
    // source, just as when the object is null or lacks the method. The same pointer serves for
    // reading and for setting a rectangle.
    return o && zgetfn(o, gensym(message)) && object_method(o, gensym(message), r) != nullptr;
}

// 0 without a frame, so the rectangle arithmetic below leaves heights alone for holders that have
// no toolbar.
double toolbar_height(t_patcherview *x)
{
    return x->frame ? (double)x->frame->getCurrentToolbarHeight() : 0;
}

// ---- Rectangles.

t_err rect_get(t_patcherview *x, t_attr *, long *ac, t_atom **av)
{
    // The area of the view without its toolbar; windowrect_get gives the one that includes it.
    t_rect r;
    patcherview_getrect(x, &r);
    return give_rect(r, ac, av);
}

t_err rect_set(t_patcherview *x, t_attr *, long ac, t_atom *av)
{
    t_rect r;
    // A list that is too short is refused before anything moves.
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
        // The span is the whole component inside the viewport, not just the part scrolled into
        // sight.
        juce::Component *viewed = c->getViewport()->getViewedComponent();
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        c->componentPositionToCanvas(viewed, 0, 0, x0, y0);
        // Converts the two opposite corners and subtracts. At zoom 2 a viewed component of 800 by
        // 600 pixels spans 400 by 300 canvas units. With no viewed component both corners are
        // pixel (0, 0) and the size is 0.
        c->componentPositionToCanvas(viewed, viewed ? viewed->getWidth() : 0, viewed ? viewed->getHeight() : 0, x1,
                                     y1);
        r = {x0, y0, x1 - x0, y1 - y0};
    }
    return give_rect(r, ac, av);
}

// ---- Title.

bool owner_has_title(t_patcherview *x)
{
    // Tests that the attribute exists, not that it holds a title; view_title deals with a null
    // value.
    return x->owner && object_attr_get(x->owner, gensym("title"));
}

// Looks in three places in turn: the owner's title, the title set on this view, then a text built
// from the patcher's window title.
t_symbol *view_title(t_patcherview *x)
{
    if (owner_has_title(x))
        if (t_symbol *s = object_attr_getsym(x->owner, gensym("title")))
            return s;
    if (x->title)
        return x->title;
    t_symbol *title = jpatcher_get_windowtitle(x->patcher, nullptr);
    // A missing or empty window title is shown as "sub patch".
    const char *text = title && *title->s_name ? title->s_name : "sub patch";
    char built[512];
    // A patcher in a box whose allowmod is 0 is shown in brackets: the title foo becomes [foo].
    if (x->patcher && jpatcher_get_box(x->patcher) && !jpatcher_get_allowmod(x->patcher))
        snprintf(built, sizeof built, "[%s]", text);
    else if (x->locked && !x->presentation && title)
        return title;
    else
        snprintf(built, sizeof built, "%s", text);
    // The text is cut to the buffer, at most 511 characters, before it is made a symbol.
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
    // An empty title removes the view's own one, and view_title falls back on the patcher's. While
    // the owner supplies a title, the value stored here does not show.
    x->title = s && *s->s_name ? s : nullptr;
    patcherview_titlechanged(x);
    return 0;
}

t_err titleoverride_get(t_patcherview *x, t_attr *, long *ac, t_atom **av)
{
    // Starts at 0, and is the answer only when neither the owner nor the view has a title to put
    // in place of the patcher's.
    char own = 0;
    jpatcher_get_windowtitle(x->patcher, &own);
    return give_long(owner_has_title(x) || x->title ? 1 : own, ac, av);
}

// ---- Attributes of the owner or the patcher.

t_err elsewhere_get(t_patcherview *x, t_attr *a, long *ac, t_atom **av)
{
    // The attribute's own name is passed on, so one getter serves "dirty", "name", "filepath",
    // "savefilepath" and "filename". An owner that lacks the attribute, or fails to give it,
    // leaves the answer to the patcher.
    if (x->owner && object_attr_get(x->owner, a->name) && object_attr_getvalueof(x->owner, a->name, ac, av) == 0)
        return 0;
    if (!x->patcher)
        return -1;
    return object_attr_getvalueof((t_object *)x->patcher, a->name, ac, av);
}

t_err dirty_set(t_patcherview *x, t_attr *a, long ac, t_atom *av)
{
    // Same order as elsewhere_get, so that a value is written where it will be read. The patcher
    // is not changed when the owner accepts it.
    if (x->owner && object_attr_get(x->owner, a->name) && object_attr_setvalueof(x->owner, a->name, ac, av) == 0)
        return 0;
    if (!x->patcher)
        return -1;
    return object_attr_setvalueof((t_object *)x->patcher, a->name, ac, av);
}

t_err bgcolor_get(t_patcherview *x, t_attr *a, long *ac, t_atom **av)
{
    // The colour belongs to the patcher alone; unlike "dirty", the owner is not asked.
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
    // The component keeps the zoom, not the view, so without one the view reports actual size.
    atom_setfloat(&a, x->component ? x->component->getZoomFactor() : 1.0);
    return give_atom(a, ac, av);
}

t_err zoom_set(t_patcherview *x, t_attr *, long ac, t_atom *av)
{
    if (ac < 1)
        return -1;
    // Without a component the value is accepted and dropped.
    if (x->component)
        x->component->ZoomTo(atom_getfloat(av));
    return 0;
}

// Does not write the field itself: the functions that show and hide the view do, along with their
// notices. Setting 1 on a visible view brings it to the front again, while setting 0 on a hidden
// one does nothing.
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
    // Counts as success, but the field keeps its value.
    if (!x->patcher)
        return 0;
    x->presentation = atom_getlong(av) ? 1 : 0;
    if (x->component)
        x->component->patcherviewnotify_presentation();
    // The built title depends on presentation as well as on the lock, so listeners must read it
    // again.
    patcherview_titlechanged(x);
    return 0;
}

// A live view switches between locked and unlocked: what a press or a tool
// was doing ends and the editing component shows and hides for the new state.
t_err locked_set(t_patcherview *x, t_attr *, long ac, t_atom *av)
{
    if (ac < 1)
        return -1;
    // Normalised before comparing, so setting 2 on a locked view counts as no change.
    char on = atom_getlong(av) ? 1 : 0;
    if (on == x->locked)
        return 0;
    // Stored before the component and the frame are told, because their notices carry no value and
    // they have to take the new state from the view.
    x->locked = on;
    x->unlockedinteraction = 0;
    if (x->component)
        x->component->patcherviewnotify_locked();
    if (x->frame)
        x->frame->notifyLocked();
    patcherview_titlechanged(x);
    return 0;
}

// Serves four attributes. "hashorizscroll" and "hasvertscroll" are second names for the fields of
// "enablehscroll" and "enablevscroll", and the name tells which direction is meant.
t_err scroll_set(t_patcherview *x, t_attr *a, long ac, t_atom *av)
{
    // Only a long atom is accepted; a float, even 1.0, is refused.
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
    // Repaints only on a real change, since the grid is part of what the component draws.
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
    // Must be read before the flag changes: patcherview_getrect takes the toolbar off, and
    // patcherview_setrect adds it, according to x->toolbarvisible. Showing a toolbar 24 high over
    // a view 400 high reads 400 and then sets the window to 424; hiding it reads 424 - 24 = 400
    // and sets 400.
    patcherview_getrect(x, &r);
    if (x->frame)
        x->frame->setToolbarVisible(on);
    // Changed between reading and setting the rectangle, and after the frame, so that
    // patcherview_setrect works with the new state.
    x->toolbarvisible = on;
    patcherview_setrect(x, &r);
    return 0;
}

t_err toolbarid_set(t_patcherview *x, t_attr *, long ac, t_atom *av)
{
    if (ac < 1)
        return -1;
    t_symbol *id = atom_getsym(av);
    if (id == x->toolbarid)
        return 0;
    t_symbol *previous = x->toolbarid;
    x->toolbarid = id;
    // The frame is told only when one toolbar replaces another that is showing. The first id a
    // view gets is just stored.
    if (previous && x->toolbarvisible && x->frame)
        x->frame->toolbarChanged();
    return 0;
}

// The view after this one in the patcher's list of views, or null.
t_err nextview_get(t_patcherview *x, t_attr *, long *ac, t_atom **av)
{
    t_object *next = nullptr;
    // Walks the list by index until it meets this view. For the second of three views it stops at
    // i = 1 and takes index 2; for the last view next stays null.
    for (long i = 0; x->patcher && !next; i++) {
        t_object *v = jpatcher_getnthview(x->patcher, i);
        if (!v)
            break;
        if (v == (t_object *)x)
            next = jpatcher_getnthview(x->patcher, i + 1);
    }
    t_atom a;
    // With no next view the result is still one atom, holding a null object.
    atom_setobj(&a, next);
    return give_atom(a, ac, av);
}

t_err topview_get(t_patcherview *x, t_attr *, long *ac, t_atom **av)
{
    t_object *top = (t_object *)x;
    // Starts at the view's own component and climbs to the desktop, overwriting top at each
    // editing component met, so the outermost one wins. A view that is not inside another, or has
    // no component, is its own top view.
    for (juce::Component *c = x->component; c; c = c->getParentComponent())
        if (auto *pc = dynamic_cast<PatcherComponent *>(c))
            top = pc->getPatcherView();
    t_atom a;
    atom_setobj(&a, top);
    return give_atom(a, ac, av);
}

// ---- Selection and editing.

// The owner's attribute of the name asked for, when it has one; else the
// editing component's selected boxes, and for "fonttarget" with none
// selected the patcher.
t_err selectedboxes_get(t_patcherview *x, t_attr *a, long *ac, t_atom **av)
{
    // An owner that has the attribute gives the final answer, even an error; unlike elsewhere_get
    // there is no second try.
    if (x->owner && object_attr_get(x->owner, a->name))
        return object_attr_getvalueof(x->owner, a->name, ac, av);
    static t_symbol *const fonttarget = gensym("fonttarget");
    // fonttarget_get arrives here with its own attribute, so the name tells the two apart: with
    // nothing selected, "fonttarget" gives the patcher and "selectedboxes" goes on to the
    // component's selection.
    if (a->name == fonttarget && (!x->component || x->component->boxselectcount() == 0)) {
        t_atom p;
        atom_setobj(&p, x->patcher);
        return give_atom(p, ac, av);
    }
    if (!x->component)
        return give_none(ac, av);
    return x->component->getSelectedBoxes(ac, av, 0, 0);
}

t_err selectedboxes_set(t_patcherview *x, t_attr *, long ac, t_atom *av)
{
    // Without a component there is nothing to select, which counts as success.
    return x->component ? x->component->setSelectedBoxes(ac, av) : 0;
}

t_err fonttarget_get(t_patcherview *x, t_attr *a, long *ac, t_atom **av)
{
    // A box whose text is being edited comes before the owner and the selection, which are
    // consulted only when there is none.
    if (BoxComponent *edited = x->component ? x->component->getCurrentEditBox() : nullptr) {
        t_atom box;
        atom_setobj(&box, edited->getBox());
        return give_atom(box, ac, av);
    }
    return selectedboxes_get(x, a, ac, av);
}

t_err selectedlines_get(t_patcherview *x, t_attr *, long *ac, t_atom **av)
{
    return x->component ? x->component->getSelectedLines(ac, av) : give_none(ac, av);
}

t_err selectedlines_set(t_patcherview *x, t_attr *, long ac, t_atom *av)
{
    return x->component ? x->component->setSelectedLines(ac, av) : 0;
}

t_err editbox_get(t_patcherview *x, t_attr *, long *ac, t_atom **av)
{
    BoxComponent *edited = x->component ? x->component->getCurrentEditBox() : nullptr;
    // No box being edited gives zero atoms, not an atom with a null object.
    if (!edited)
        return give_none(ac, av);
    t_atom box;
    atom_setobj(&box, edited->getBox());
    return give_atom(box, ac, av);
}

// ---- The visible canvas rectangle.

t_err visiblecanvasrect_get(t_patcherview *x, t_attr *, long *ac, t_atom **av)
{
    t_rect r;
    patcherview_getvisiblecanvasrect(x, &r);
    return give_rect(r, ac, av);
}

t_err visiblecanvasrect_set(t_patcherview *x, t_attr *, long ac, t_atom *av)
{
    t_rect r;
    if (!read_rect(ac, av, r))
        return -1;
    return patcherview_setvisiblecanvasrect(x, &r);
}

using Attr = t_patcherview_attribute;
// Gives the read-only column of the table a readable value.
constexpr bool ro = true;

// The byte offset of a field in the view, for attributes that the kernel reads or writes in place.
#define FIELD(f) (long)offsetof(t_patcherview, f)

// Columns: name, type, number of values, read-only, getter, setter, offset. A null getter or
// setter leaves the access to the field at the offset, so the type and the count must match that
// field. A row with offset 0 names no field and therefore needs a getter, and a setter too unless
// it is read-only.
const Attr k_attributes[] = {
    {"visible", "char", 1, false, nullptr, (method)visible_set, FIELD(visible)},
    {"locked", "char", 1, false, nullptr, (method)locked_set, FIELD(locked)},
    {"unlockedinteraction", "char", 1, false, nullptr, nullptr, FIELD(unlockedinteraction)},
    {"presentation", "char", 1, false, nullptr, (method)presentation_set, FIELD(presentation)},
    {"zoomfactor", "float64", 1, false, (method)zoom_get, (method)zoom_set, 0},
    {"nextview", "object", 1, ro, (method)nextview_get, nullptr, 0},
    {"rect", "float64", 4, false, (method)rect_get, (method)rect_set, 0},
    {"windowrect", "float64", 4, false, (method)windowrect_get, (method)windowrect_set, 0},
    {"viewspan", "float64", 4, ro, (method)viewspan_get, nullptr, 0},
    {"minimumviewspan", "float64", 4, false, nullptr, nullptr, FIELD(minimumviewspan)},
    {"visiblecanvasrect", "float64", 4, false, (method)visiblecanvasrect_get, (method)visiblecanvasrect_set, 0},
    {"patcher", "object", 1, ro, nullptr, nullptr, FIELD(patcher)},
    {"topview", "object", 1, ro, (method)topview_get, nullptr, 0},
    {"owner", "object", 1, false, nullptr, nullptr, FIELD(owner)},
    {"listwindow", "char", 1, false, nullptr, nullptr, FIELD(listwindow)},
    {"enablehscroll", "char", 1, false, nullptr, (method)scroll_set, FIELD(enablehscroll)},
    {"enablevscroll", "char", 1, false, nullptr, (method)scroll_set, FIELD(enablevscroll)},
    {"hashorizscroll", "char", 1, false, nullptr, (method)scroll_set, FIELD(enablehscroll)},
    {"hasvertscroll", "char", 1, false, nullptr, (method)scroll_set, FIELD(enablevscroll)},
    {"selectedboxes", "object", 1, false, (method)selectedboxes_get, (method)selectedboxes_set, 0},
    {"fonttarget", "object", 1, ro, (method)fonttarget_get, nullptr, 0},
    {"selectedlines", "object", 1, false, (method)selectedlines_get, (method)selectedlines_set, 0},
    {"editbox", "object", 1, ro, (method)editbox_get, nullptr, 0},
    {"dirty", "char", 1, false, (method)elsewhere_get, (method)dirty_set, 0},
    {"title", "symbol", 1, false, (method)title_get, (method)title_set, FIELD(title)},
    {"titleoverride", "char", 1, ro, (method)titleoverride_get, nullptr, 0},
    {"name", "symbol", 1, ro, (method)elsewhere_get, nullptr, 0},
    {"filepath", "symbol", 1, ro, (method)elsewhere_get, nullptr, 0},
    {"savefilepath", "symbol", 1, ro, (method)elsewhere_get, nullptr, 0},
    {"filename", "symbol", 1, ro, (method)elsewhere_get, nullptr, 0},
    {"bgcolor", "float64", 4, false, (method)bgcolor_get, (method)bgcolor_set, 0},
    {"active", "char", 1, false, nullptr, nullptr, FIELD(active)},
    {"grid", "char", 1, false, nullptr, (method)grid_set, FIELD(grid)},
    {"gridsnap", "char", 1, false, nullptr, nullptr, FIELD(gridsnap)},
    {"toolbarid", "symbol", 1, false, nullptr, (method)toolbarid_set, FIELD(toolbarid)},
    {"toolbarheight", "long", 1, false, nullptr, nullptr, FIELD(toolbarheight)},
    {"toolbarvisible", "char", 1, false, nullptr, (method)toolbarvisible_set, FIELD(toolbarvisible)},
    {"findmaster", "object", 1, false, nullptr, nullptr, FIELD(findmaster)},
};

#undef FIELD

} // namespace

std::span<const t_patcherview_attribute> patcherview_attributes(void)
{
    // The span refers to the static table, so it stays valid for the life of the process.
    return k_attributes;
}

void patcherview_addattributes(t_class *c)
{
    for (const Attr &a : k_attributes) {
        // Read-only rows refuse setting both from code and by the user.
        long flags = a.readonly ? ATTRFLAG_NOSET | ATTRFLAG_USER_NOSET : 0;
        // Rows with more than one value, such as "rect" with 4, need the array form; the rest are
        // single values.
        t_attr *attr = a.size > 1 ? attr_offset_array_new(a.name, gensym(a.type), a.size, flags, a.get, a.set, 0,
                                                           a.offset)
                                  : attr_offset_new(a.name, gensym(a.type), flags, a.get, a.set, a.offset);
        class_addattr(c, (t_object *)attr);
    }
}

// ---- The class's preferences.

namespace {

// The object palette's rectangle and colour, kept for the program's
// palettes.
double s_objectpalette_rect[4] = {0, 0, 0, 0};
// Black at 0.6 opacity until the preference is set.
t_jrgba s_objectpalette_bgcolor = {0, 0, 0, 0.6};

// Works on the one rectangle shared by the whole program, so the object passed in is not used.
t_err objectpalette_rect_get(t_object *, t_attr *, long *ac, t_atom **av)
{
    t_rect r = {s_objectpalette_rect[0], s_objectpalette_rect[1], s_objectpalette_rect[2], s_objectpalette_rect[3]};
    return give_rect(r, ac, av);
}

t_err objectpalette_rect_set(t_object *, t_attr *, long ac, t_atom *av)
{
    if (ac < 4 || !av)
        return -1;
    // Rounded to single precision before it is kept as a double: 0.1 is read back as about
    // 0.1000000015.
    for (int i = 0; i < 4; i++)
        s_objectpalette_rect[i] = (float)atom_getfloat(av + i);
    return 0;
}

t_err objectpalette_bgcolor_get(t_object *, t_attr *, long *ac, t_atom **av)
{
    char alloc = 0;
    // Makes room for four atoms before jrgba_to_atoms writes the colour there.
    if (atom_alloc_array(4, ac, av, &alloc) != 0)
        return -1;
    jrgba_to_atoms(&s_objectpalette_bgcolor, *av);
    *ac = 4;
    return 0;
}

t_err objectpalette_bgcolor_set(t_object *, t_attr *, long ac, t_atom *av)
{
    return atoms_to_jrgba(ac, av, &s_objectpalette_bgcolor);
}

} // namespace

// Hands the getters and setters above to the shell, which from then on reads and changes the
// values through them.
void patcherview_definepreferences(void)
{
    auto define = shell_seam().preferences_define;
    // Without a shell to define preferences the palette values simply keep their initial state.
    if (!define)
        return;
    define("objectpalette_rect", "atom", "Object Palette Size", "rect", "Clue", 0, (method)objectpalette_rect_get,
           (method)objectpalette_rect_set, 1);
    define("objectpalette_bgcolor", "atom", "Object Palette Background Color", "rgba", "Patching", 0,
           (method)objectpalette_bgcolor_get, (method)objectpalette_bgcolor_set, 0);
}

void patcherview_applyscrollbars(t_patcherview *x)
{
    // The toolkit's order is vertical first, then horizontal.
    if (x->component)
        x->component->getViewport()->setScrollBarsShown(x->enablevscroll, x->enablehscroll);
}

// Finds the view's area without the toolbar, from the owner, the holder or the patcher's
// "defrect", in that order. It is cleared first, so a view with none of them gives zeros.
void patcherview_getrect(t_patcherview *x, t_rect *r)
{
    *r = {0, 0, 0, 0};
    // The owner's rectangle is used as it is, with no toolbar taken off.
    if (ask_rect(x->owner, "getrect", r))
        return;
    if (ask_rect(x->holder, "getrect", r)) {
        // The holder reports its full height, toolbar included: 424 with a toolbar of 24 gives a
        // view of 400.
        if (x->toolbarvisible)
            r->height -= toolbar_height(x);
        return;
    }
    // No holder answered, so the patcher's stored rectangle stands in; patcherview_hidewindow
    // keeps it up to date when a window is hidden.
    if (x->patcher)
        jpatcher_get_defrect(x->patcher, r);
}

void patcherview_setrect(t_patcherview *x, const t_rect *r)
{
    // A copy, because the methods asked take a pointer they can write through and the caller's
    // rectangle is const.
    t_rect copy = *r;
    // An owner that handles the request ends it here; without a holder there is nothing to move.
    if (ask_rect(x->owner, "setrect", &copy) || !x->holder)
        return;
    // The reverse of patcherview_getrect, so that a rectangle read and set again leaves the window
    // as it was.
    if (x->toolbarvisible)
        copy.height += toolbar_height(x);
    object_method(x->holder, gensym("setrect"), &copy);
}

void patcherview_getwindowrect(t_patcherview *x, t_rect *r)
{
    if (ask_rect(x->owner, "getwindowrect", r))
        return;
    // With no answer from the owner, the window's rectangle is the view's area plus the toolbar:
    // 400 and 24 give 424.
    patcherview_getrect(x, r);
    r->height += toolbar_height(x);
}

void patcherview_setwindowrect(t_patcherview *x, const t_rect *r)
{
    t_rect copy = *r;
    if (ask_rect(x->owner, "setwindowrect", &copy) || !x->holder)
        return;
    // The same message as in patcherview_setrect, but without adding the toolbar, which this
    // rectangle already covers.
    object_method(x->holder, gensym("setrect"), &copy);
}
