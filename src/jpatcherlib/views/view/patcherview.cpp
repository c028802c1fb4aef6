// The patcher view object: making a view for a patcher with its editing
// component and holder, showing, hiding and closing it, the window's
// questions while it closes, the patcher's notifications handed to the
// editing component, and activation. Attributes are in
// patcherview_attrs.cpp, the services boxes use in patcherview_boxes.cpp.
#include "jpatcherlib/views/view/patcherview_internal.h"

#include <cstddef>
#include <vector>

#include "core/kernel/base/post.h"
#include "core/sched/zundebug.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/notify.h"
#include "core/kernel/objects/register.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/seams/shell_seam.h"
#include "core/sched/defer.h"
#include "jpatcherlib/patcher/box/jbox.h"
#include "jpatcherlib/patcher/access/jpatcher_accessors.h"
#include "jpatcherlib/patcher/jpatcher_closecheck.h"
#include "jpatcherlib/patcher/access/jpatcher_traverse.h"
#include "jpatcherlib/patcher/jpatcher_window.h"
#include "jpatcherlib/patcher/cords/jpatchline.h"
#include "jpatcherlib/patcher/file/jpatcher_file.h"
#include "jpatcherlib/views/editing/PatcherComponent.h"
#include "jpatcherlib/views/frame/PatcherFrameComponent.h"

namespace {

// Null until patcherview_initclass has registered the class, which is also how that function knows
// it has already run. patcherview_new allocates from it.
t_class *s_patcherview_class = nullptr;
// Counts finished views: raised as the last step of patcherview_new and lowered at the end of
// patcherview_free.
long s_instances = 0;

void count_views(long change)
{
    s_instances += change;
    zundebug_setformat(gensym("patcherview_instances"), "l", s_instances);
}

// Compares symbols by pointer, which works because gensym gives one symbol for one text.
bool is(t_symbol *s, const char *name)
{
    return s == gensym(name);
}

// A null patcher reads as 0, so the window's questions can still be answered for a view whose
// patcher pointer has been cleared.
long patcher_long(t_jpatcher *p, const char *name)
{
    return p ? (long)object_attr_getlong(p, gensym(name)) : 0;
}

// "gridonopen" and "gridsnaponopen": 0 follows the preference, 1 is off,
// anything else on.
char flag_on_open(t_jpatcher *p, const char *attr, const char *preference)
{
    long v = patcher_long(p, attr);
    if (v == 1)
        return 0;
    if (v != 0)
        return 1;
    // Reached only for the value 0. The atom is uninitialised until the getter fills it, so it is
    // read only after a nonzero return; without a getter the answer is 0.
    t_atom a;
    auto get = shell_seam().preference_get;
    return get && get(gensym(preference), &a) && atom_getlong(&a) ? 1 : 0;
}

// Writes the fields directly instead of going through the attribute setters, because the
// component, the frame and the holder do not exist yet. Later changes in the patcher arrive one by
// one through patcherview_patchernotify.
void copy_from_patcher(t_patcherview *x)
{
    t_jpatcher *p = x->patcher;
    // Reduced to 0 or 1 before it is stored in a char field, where a value such as 256 would
    // otherwise be cut to 0.
    x->locked = patcher_long(p, "locked") ? 1 : 0;
    x->presentation = patcher_long(p, "presentation") ? 1 : 0;
    x->enablehscroll = patcher_long(p, "enablehscroll") ? 1 : 0;
    x->enablevscroll = patcher_long(p, "enablevscroll") ? 1 : 0;
    x->toolbarvisible = patcher_long(p, "toolbarvisible") ? 1 : 0;
    x->toolbarheight = (int32_t)patcher_long(p, "toolbarheight");
    x->toolbarid = object_attr_getsym(p, gensym("toolbarid"));
    x->grid = flag_on_open(p, "gridonopen", "gridshowdefault");
    x->gridsnap = flag_on_open(p, "gridsnaponopen", "gridsnapdefault");
}

// The holder from its class and the arguments: the view first, then the
// atoms given after the class name.
void make_holder(t_patcherview *x, t_symbol *holderclass, long ac, t_atom *av)
{
    // One atom more than was given, for the view itself: with ac = 2 the holder gets three atoms,
    // the view, av[0] and av[1].
    std::vector<t_atom> args(1 + (size_t)ac);
    atom_setobj(&args[0], x);
    for (long i = 0; i < ac; i++)
        args[1 + (size_t)i] = av[i];
    // The holder is created with a pointer to the view, so whatever it may ask of the view must be
    // set up by now. If it cannot be made the view lives on without one, and users of x->holder
    // test for null.
    x->holder = (t_object *)object_new_typed(gensym("nobox"), holderclass, (long)args.size(), args.data());
    if (!x->holder)
        return;
    if (jpatcher_get_parentpatcher(x->patcher))
        object_method(x->holder, gensym("retain"));
    // Makes the view a client of its holder. patcherview_free detaches it again before it frees
    // the holder.
    object_attach_byptr_register(x, x->holder, gensym("nobox"));
}

// Tells the editing component about every box and cord, the span and the
// background lock, and applies the scroll bars.
void show_patcher(t_patcherview *x)
{
    // Links the view to its patcher; patcherview_free undoes this with jpatcher_unlinkview.
    jpatcher_linkview(x->patcher, (t_object *)x);
    if (PatcherComponent *c = x->component) {
        // Boxes are announced before cords, so the component has heard of both ends of a cord when
        // the cord arrives.
        for (t_jbox *b = jpatcher_get_firstobject(x->patcher); b; b = jbox_get_nextobject(b))
            c->boxnotify(gensym("newobject"), b);
        for (t_jpatchline *l = jpatcher_get_firstline(x->patcher); l; l = jpatchline_get_nextline(l))
            c->linenotify(gensym("newobject"), (t_object *)l);
        c->patcherviewnotify_viewspan();
        c->patchernotify(gensym("bglocked"));
    }
    // copy_from_patcher only stored the two scroll flags; this is where they reach the viewport.
    patcherview_applyscrollbars(x);
}

// Takes the patcher, then optionally either an owner object or the name of a holder class followed
// by arguments for that holder. Anything but a non-null object in first place gives null, before
// anything is allocated.
void *patcherview_new(t_symbol *, long ac, t_atom *av)
{
    if (ac < 1 || av[0].a_type != ATOMTYPE_OBJECT || !av[0].a_w.w_obj)
        return nullptr;
    t_object *owner = nullptr;
    // Used when the second argument is absent or is an owner.
    t_symbol *holderclass = gensym("jwind");
    long rest = 0;
    t_atom *restv = nullptr;
    // Atoms after an owner are ignored, since rest stays 0.
    if (ac > 1 && av[1].a_type == ATOMTYPE_OBJECT)
        owner = av[1].a_w.w_obj;
    else if (ac > 1 && av[1].a_type == ATOMTYPE_SYMBOL) {
        holderclass = av[1].a_w.w_sym;
        // With ac = 4, for example, the patcher and the class name take two atoms and the holder
        // gets the remaining 2, starting at av + 2.
        rest = ac - 2;
        restv = av + 2;
    }
    auto *x = (t_patcherview *)object_alloc(s_patcherview_class);
    if (!x)
        return nullptr;
    // A unique name lets several views, even of one patcher, be registered side by side.
    object_register(gensym("nobox"), symbol_unique(), x);
    x->patcher = (t_jpatcher *)av[0].a_w.w_obj;
    object_attach_byptr(x, x->patcher);
    x->owner = owner;
    x->listwindow = 1;
    x->findindex = -1;
    // The settings come before the component and the frame, which are both handed the view in
    // their constructors and may read them there.
    copy_from_patcher(x);
    x->component = new PatcherComponent(x->patcher, (t_object *)x);
    // Only the two window classes get a frame. With other holders it stays null, so each use of
    // x->frame has to test it.
    if (holderclass == gensym("jwind") || holderclass == gensym("livewind"))
        x->frame = new PatcherFrameComponent((t_object *)x);
    make_holder(x, holderclass, rest, restv);
    show_patcher(x);
    count_views(1);
    return x;
}

// Undoes patcherview_new. The view is hidden first, while the owner, patcher, holder, boxes and
// component that patcherview_invis talks to are still there; the component and frame go next, then
// the link to the patcher, then the holder.
void patcherview_free(t_patcherview *x)
{
    patcherview_invis(x);
    delete x->component;
    // Cleared at once, so that a view method called during the rest of the teardown finds null and
    // not a deleted component.
    x->component = nullptr;
    delete x->frame;
    x->frame = nullptr;
    // Null when patcherview_close has given the patcher up; then there is nothing to unlink or
    // detach from.
    if (x->patcher) {
        jpatcher_unlinkview(x->patcher, (t_object *)x);
        object_detach_byptr(x, x->patcher);
    }
    if (x->holder) {
        // Detached before it is freed, so the view is no longer its client when the holder goes.
        object_detach_byptr(x, x->holder);
        object_free(x->holder);
        x->holder = nullptr;
    }
    patcherview_freemouselisteners(x);
    count_views(-1);
}

// ---- Showing and hiding.

void send_boxes(t_patcherview *x, const char *message)
{
    if (!x->patcher)
        return;
    // Only boxes whose object has a method for the message get it, with the view as argument. The
    // next box is read from the current one after the method returns, so a receiver must not
    // delete its own box.
    for (t_jbox *b = jpatcher_get_firstobject(x->patcher); b; b = jbox_get_nextobject(b))
        if (t_object *o = jbox_get_object(b); o && zgetfn(o, gensym(message)))
            object_method(o, gensym(message), x);
}

// The box named by the patcher's "defaultfocusbox", by scripting name and
// then by id, or null.
t_jbox *default_focus_box(t_patcherview *x)
{
    t_symbol *name = object_attr_getsym(x->patcher, gensym("defaultfocusbox"));
    if (!name || !*name->s_name)
        return nullptr;
    // The whole patcher is searched by scripting name before ids are tried, so a box with a
    // matching name wins over an earlier box with a matching id.
    for (t_jbox *b = jpatcher_get_firstobject(x->patcher); b; b = jbox_get_nextobject(b))
        if (jbox_get_varname(b) == name)
            return b;
    for (t_jbox *b = jpatcher_get_firstobject(x->patcher); b; b = jbox_get_nextobject(b))
        if (jbox_get_id(b) == name)
            return b;
    return nullptr;
}

void give_focus(t_patcherview *x, juce::Component *candidate)
{
    // Without a candidate the holder decides: a zero answer to "focusonvis" leaves the focus
    // alone. With no holder the question is skipped.
    if (!candidate && x->holder && !object_method(x->holder, gensym("focusonvis")))
        return;
    if (!candidate && x->component) {
        // The editing component is the fallback; the default box replaces it only when that box
        // has a component in this view.
        candidate = x->component;
        if (t_jbox *b = default_focus_box(x))
            if (BoxComponent *c = x->component->boxComponentFromBox(b))
                candidate = c;
    }
    // The toolkit expects a component to be on screen when it grabs the keyboard focus, so a
    // hidden candidate is passed over.
    if (candidate && candidate->isShowing())
        candidate->grabKeyboardFocus();
}

} // namespace

// Shows the view, either in front with the keyboard focus or without taking it. The flag is set
// first, so the holder, the boxes and the component already see a visible view when they are
// called.
void patcherview_vis_imp(t_patcherview *x, bool front)
{
    x->visible = 1;
    juce::Component *focus = nullptr;
    if (x->holder) {
        object_method(x->holder, gensym("vis"), (void *)(t_ptr_int)(front ? 1 : 0));
        // The holder's own choice of focus is asked for only when coming to the front, and only if
        // it has the method; null leaves the choice to give_focus.
        if (front && zgetfn(x->holder, gensym("getdefaultfocuscomponent")))
            focus = (juce::Component *)object_method(x->holder, gensym("getdefaultfocuscomponent"));
    }
    send_boxes(x, "patcherview_vis");
    if (x->component)
        x->component->patcherviewnotify_viewspan();
    // Last, because give_focus works only on a component that is showing, and the holder has to
    // put it on screen first.
    if (front)
        give_focus(x, focus);
}

// Hides the view but keeps it alive. The owner and the patcher hear of it while the view still
// counts as visible, the holder and the boxes afterwards.
void patcherview_invis(t_patcherview *x)
{
    // A second call does nothing, so patcherview_close can hide the view and patcherview_free can
    // call this again without a second "closebang".
    if (!x->visible)
        return;
    if (x->owner && zgetfn(x->owner, gensym("patcherview_invis")))
        object_method(x->owner, gensym("patcherview_invis"), x);
    // A view marked as recreating is not really closing, so its patcher gets no "closebang".
    if (!x->recreating && x->patcher)
        object_method(x->patcher, gensym("closebang"));
    // Cleared before the holder is called, so a call back into this function from there returns at
    // once.
    x->visible = 0;
    if (x->holder)
        object_method(x->holder, gensym("invis"));
    send_boxes(x, "patcherview_invis");
    if (x->component)
        x->component->freeCachedImages();
}

// The title is computed when it is read, so nothing is stored here: clients are told to read it
// again. Whatever changes an input of the title, such as the lock, presentation or an imbed, has
// to call this.
void patcherview_titlechanged(t_patcherview *x)
{
    if (t_object *attr = object_attr_get((t_object *)x, gensym("title")))
        object_notify(x, gensym("attr_modified"), attr);
}

void patcherview_vis(t_patcherview *x)
{
    patcherview_vis_imp(x, true);
}

void patcherview_makevisible(t_patcherview *x)
{
    patcherview_vis_imp(x, false);
}

// Frees the patcher when this is its only view and nothing holds it as a
// box's instance; else only the view.
long patcherview_close(t_patcherview *x)
{
    // Makes an activate_objects call that is still waiting in the queue do nothing.
    x->closing = 1;
    patcherview_invis(x);
    t_jpatcher *p = x->patcher;
    bool held = p && (jpatcher_get_box(p) || jpatcher_getassoc(p));
    // With one view, an unheld patcher is freed, and a held one only if its allowmod is 0. With
    // two views, or a held patcher whose allowmod is nonzero, only this view goes.
    if (p && patcher_long(p, "numviews") == 1 && (!held || !jpatcher_get_allowmod(p))) {
        // Cleared before the patcher is freed, so that patcherview_free does not unlink or detach
        // from a patcher that is being destroyed.
        x->patcher = nullptr;
        return object_free(p) ? -2 : 0;
    }
    return object_free(x) ? -2 : 0;
}

void patcherview_hidewindow(t_patcherview *x)
{
    if (!x->visible)
        return;
    t_rect r;
    // Read before hiding, while the holder still has its place, and kept as "defrect", which
    // patcherview_getrect falls back on. Passing &r.x as four doubles relies on x, y, width and
    // height lying next to each other in that order.
    patcherview_getrect(x, &r);
    if (x->patcher)
        object_attr_setdouble_array(x->patcher, gensym("defrect"), 4, &r.x);
    // The only view is kept, hidden, for showing again; when the patcher has another view this one
    // is freed, and freeing hides it first.
    if (patcher_long(x->patcher, "numviews") < 2)
        patcherview_invis(x);
    else
        object_free(x);
}

// A nonzero answer from the owner is final. A zero answer, or an owner without the method, leaves
// it to the number of window views.
long patcherview_okclose(t_patcherview *x, char *prompt, short *answer)
{
    if (x->owner && zgetfn(x->owner, gensym("okclose")))
        if (long a = (long)(t_ptr_int)object_method(x->owner, gensym("okclose"), prompt, answer))
            return a;
    return patcher_long(x->patcher, "numwindowviews") > 1 ? 3 : 0;
}

long patcherview_forbidclose(t_patcherview *x)
{
    // While another view remains the patcher stays open, so only its last view passes the question
    // on.
    if (patcher_long(x->patcher, "numviews") > 1)
        return 0;
    return jpatcher_forbidclose(x->patcher);
}

long patcherview_refcountoverride(t_patcherview *x)
{
    return x->patcher && jpatcher_get_allowmod(x->patcher) && jpatcher_get_path(x->patcher) < 0 ? 1 : 0;
}

void patcherview_moveifoffdisplay(t_patcherview *x)
{
    if (x->holder)
        object_method(x->holder, gensym("moveifoffdisplay"));
}

// ---- Notifications.

namespace {

// Goes through the view's own attribute setter, so the change also takes effect on the viewport,
// frame or window, which copy_from_patcher does not attempt.
void set_from_patcher(t_patcherview *x, const char *name)
{
    t_atom a;
    if (!x->patcher)
        return;
    // "toolbarid" is a symbol, the other names are numbers. The long atom matters for the scroll
    // bars, because scroll_set refuses other atom types.
    if (is(gensym(name), "toolbarid"))
        atom_setsym(&a, object_attr_getsym(x->patcher, gensym(name)));
    else
        atom_setlong(&a, (t_atom_long)patcher_long(x->patcher, name));
    object_attr_setvalueof((t_object *)x, gensym(name), 1, &a);
}

} // namespace

// Dispatches on the symbol in the first atom; keys not listed here are ignored.
void patcherview_patchernotify(t_patcherview *x, t_symbol *, long ac, t_atom *av)
{
    if (ac < 1 || av[0].a_type != ATOMTYPE_SYMBOL)
        return;
    t_symbol *key = av[0].a_w.w_sym;
    PatcherComponent *c = x->component;
    if (is(key, "redraw") || is(key, "snaptogrid") || is(key, "rect") || is(key, "bgcolor") || is(key, "bglocked")) {
        if (c)
            c->patchernotify(key);
    } else if (is(key, "title")) {
        patcherview_titlechanged(x);
    } else if (is(key, "obtrusiveerror")) {
        if (x->frame)
            x->frame->updateObtrusiveErrors();
    } else if (is(key, "free")) {
        // The component hears of the patcher's end while it still exists, since freeing the view
        // deletes it.
        if (c)
            c->patchernotify(key);
        // The view is gone after this call, so nothing below may touch x in this branch.
        object_free(x);
    } else if (is(key, "vis")) {
        patcherview_vis_imp(x, true);
    } else if (is(key, "invis")) {
        patcherview_invis(x);
    } else if (is(key, "imbed") || is(key, "unimbed")) {
        // The holder's message has the same name as the key, so the key is sent on as it is.
        if (x->holder)
            object_method(x->holder, key);
        if (is(key, "imbed"))
            patcherview_titlechanged(x);
    } else if (is(key, "toolbarvisible") || is(key, "enablehscroll") || is(key, "enablevscroll") ||
               is(key, "toolbarid")) {
        set_from_patcher(x, key->s_name);
    }
}

void patcherview_boxnotify(t_patcherview *x, t_symbol *, long ac, t_atom *av)
{
    if (ac < 2 || av[0].a_type != ATOMTYPE_SYMBOL || av[1].a_type != ATOMTYPE_OBJECT || !av[1].a_w.w_obj)
        return;
    if (x->component)
        x->component->boxnotify(av[0].a_w.w_sym, (t_jbox *)av[1].a_w.w_obj);
}

void patcherview_linenotify(t_patcherview *x, t_symbol *, long ac, t_atom *av)
{
    // Checks only the type of the message atom; unlike patcherview_boxnotify it does not insist on
    // a non-null object in the second.
    if (ac < 2 || av[0].a_type != ATOMTYPE_SYMBOL)
        return;
    if (x->component)
        x->component->linenotify(av[0].a_w.w_sym, (t_object *)atom_getobj(av + 1));
}

// As a client of its holder and patcher the view changes nothing.
void patcherview_notify(t_patcherview *, t_symbol *, t_symbol *, void *, void *) {}

// ---- Activation.

namespace {

void activate_objects(t_patcherview *x, t_symbol *, short, t_atom *av)
{
    // Tested here and not when queued, because the view may have begun to close in between.
    if (x->closing || !x->patcher)
        return;
    long state = atom_getlong(av);
    for (t_jbox *b = jpatcher_get_firstobject(x->patcher); b; b = jbox_get_nextobject(b))
        if (t_object *o = jbox_get_object(b); o && object_classname(o) == gensym("active"))
            object_method(o, gensym("int"), (void *)(t_ptr_int)state);
}

} // namespace

// Component and frame follow at once; the patcher's "active" objects are told later from the
// queue, so that what they set off does not run inside the window's activation.
void patcherview_activate(t_patcherview *x, long state)
{
    x->active = state != 0;
    if (x->component)
        x->component->patcherviewnotify_activate(state);
    if (x->frame)
        x->frame->setActive(x->active);
    // Good for one call: the flag is cleared, and the next activation reaches the objects again.
    if (x->skipactivation) {
        x->skipactivation = 0;
        return;
    }
    t_atom a;
    // Any nonzero state becomes 1, so an "active" object receives only 0 or 1.
    atom_setlong(&a, state != 0);
    defer_low(x, (method)activate_objects, nullptr, 1, &a);
}

void patcherview_invalidatetoolbar(t_patcherview *x)
{
    if (x->frame)
        x->frame->invalidateToolbar();
}

// -1 means that no owner handles it, and then the flag is left untouched. Otherwise the flag is
// set before the owner is called.
long patcherview_rawsave(t_patcherview *x, char *flag)
{
    if (!x->owner || !zgetfn(x->owner, gensym("rawsave")))
        return -1;
    if (flag)
        *flag = 1;
    return (long)(t_ptr_int)object_method(x->owner, gensym("rawsave"));
}

// An owner that saves (the console's window saves its text) answers first;
// else the patcher is written to the file, and on a failed write keeps its
// name, folder and unsaved state.
long patcherview_saveto(t_patcherview *x, char *name, short path, long flags)
{
    if (x->owner && zgetfn(x->owner, gensym("saveto")))
        return (long)(t_ptr_int)object_method(x->owner, gensym("saveto"), name, (void *)(t_ptr_int)path,
                                              (void *)(t_ptr_int)flags);
    if (!x->patcher)
        return -1;
    // Every error is reduced to -1; the caller learns only whether the write worked.
    return jpatcher_saveto(x->patcher, (t_object *)x, name, path, flags) == ERR_NONE ? 0 : -1;
}

void patcherview_canvastoscreen(t_patcherview *x, double *cx, double *cy, int32_t *sx, int32_t *sy)
{
    // Without a component, or with an input missing, the outputs keep what they held. Each output
    // pointer may be null on its own.
    if (!x->component || !cx || !cy)
        return;
    int px = 0, py = 0;
    x->component->canvasToScreen(*cx, *cy, px, py);
    if (sx)
        *sx = px;
    if (sy)
        *sy = py;
}

void patcherview_screentocanvas(t_patcherview *x, int32_t sx, int32_t sy, double *cx, double *cy)
{
    if (!x->component)
        return;
    double px = 0, py = 0;
    x->component->screenToCanvas(sx, sy, px, py);
    if (cx)
        *cx = px;
    if (cy)
        *cy = py;
}

void patcherview_rect_get(t_patcherview *x, t_rect *r)
{
    if (r)
        patcherview_getrect(x, r);
}

void patcherview_rect_set(t_patcherview *x, t_rect *r)
{
    if (r)
        patcherview_setrect(x, r);
}

void patcherview_initclass(void)
{
    // Makes a second call harmless; the pointer is set only after the class has been registered.
    if (s_patcherview_class)
        return;
    // The toolkit has to be ready before a view can be made, because patcherview_new constructs
    // toolkit components.
    patcherview_initjuce();
    t_class *c = class_new("patcherview", (method)patcherview_new, (method)patcherview_free, sizeof(t_patcherview),
                           nullptr, ATOMTYPE_GIMME, 0);
    class_obexoffset_set(c, offsetof(t_patcherview, obex));
    patcherview_addmessages(c);
    patcherview_addattributes(c);
    class_register(gensym("nobox"), c);
    s_patcherview_class = c;
    patcherview_definepreferences();
}
