// Boxes as drop targets: which actions a box offers for a drag, performing
// the drop on it, and the actions' handlers, which make message boxes
// connected to the box, send it the dragged name or apply a stored
// prototype, each through the patcher's edit controller.
#include "jpatcherlib/patcher/drag/jbox_drag.h"

#include <string>

#include "core/kernel/containers/object_attr.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/patcher/access/jpatcher_accessors.h"
#include "jpatcherlib/patcher/box/jbox.h"
#include "jpatcherlib/patcher/box/jbox_contextmenu.h"
#include "jpatcherlib/patcher/drag/jdrag_runtime.h"
#include "jpatcherlib/patcher/edit/edit_seam.h"
#include "jpatcherlib/patcher/edit/jpatchercontroller.h"
#include "jpatcherlib/patcher/jpatcher.h"

namespace {

// Null when the box is null or has no patcher; callers test the result before any edit.
t_jpatchercontroller *controller_of(t_jbox *b)
{
    t_jpatcher *p = b ? jbox_get_patcher(b) : nullptr;
    return p ? (t_jpatchercontroller *)jpatcher_get_controller(p) : nullptr;
}

bool view_locked(t_jbox *b, t_object *view)
{
    // The view's own lock state wins over the patcher's, which only counts when the drag comes
    // without a view.
    if (view)
        return patcherview_get_locked(view) != 0;
    t_jpatcher *p = jbox_get_patcher(b);
    return p && jpatcher_get_locked(p);
}

// What the box's class names as its drop target, else the object it holds.
t_object *drop_target(t_jbox *b, bool locked)
{
    static t_symbol *const dragtarget = gensym("dragtarget");
    // The lock state is passed along, so a class can name different targets for locked and
    // unlocked. A null answer falls through to the held object, and a box holding none is its own
    // target.
    if (object_getmethod((t_object *)b, dragtarget))
        if (auto *t = (t_object *)object_method((t_object *)b, dragtarget, (void *)(t_ptr_int)locked))
            return t;
    t_object *o = jbox_get_object(b);
    return o ? o : (t_object *)b;
}

long ask(t_object *target, const char *message, t_jdrag *d, t_object *view)
{
    t_symbol *s = gensym(message);
    // A target without the method refuses the drag; the message is not sent.
    return object_getmethod(target, s) ? (long)(t_ptr_int)object_method(target, s, d, view) : 0;
}

// Whether every dragged item names an attribute of the object.
bool names_attributes(t_jdrag *d, t_object *o)
{
    long n = jdrag_itemcount(d);
    for (long i = 0; i < n; i++) {
        // The string sits in a buffer that the next jdrag_getitemstring call overwrites, so it is
        // used up within the round.
        const char *name = jdrag_getitemstring(d, i, 0, 0);
        if (!*name || !object_attr_get(o, gensym(name)))
            return false;
    }
    // An empty drag passes the loop without a mismatch, yet names nothing.
    return n > 0;
}

// Connects the message box's left outlet to the box's left inlet on behalf
// of the view.
void connect_to(t_jbox *b, t_jbox *message, t_object *view)
{
    t_jpatchercontroller *c = controller_of(b);
    if (!c || !message)
        return;
    // The view is set for this one connection and cleared right after, so later edits through the
    // controller don't run on its behalf.
    jpatchercontroller_setpatcherview(c, view);
    jpatchercontroller_connectobjects(c, (t_object *)message, 0, (t_object *)b, 0);
    jpatchercontroller_setpatcherview(c, nullptr);
}

} // namespace

long jbox_acceptsdrag(t_jbox *b, t_jdrag *d, t_object *view)
{
    if (!b || !d)
        return 0;
    bool locked = view_locked(b, view);
    t_object *target = drop_target(b, locked);
    if (locked)
        return ask(target, "acceptsdrag_locked", d, view);
    // The last argument 0 asks for the role on every item. Once a role matches, its branch decides
    // alone: a refusal there does not fall through to "acceptsdrag_unlocked".
    if (jdrag_matchdragrole(d, gensym("attribute"), 0)) {
        t_object *reference = target;
        // All items must be attributes of one object, the target first, else the box. If one name
        // belongs only to the target and another only to the box, the drag is refused.
        if (!names_attributes(d, target)) {
            if (target == (t_object *)b || !names_attributes(d, (t_object *)b))
                return 0;
            reference = (t_object *)b;
        }
        // The box is the offerer because the handler is bound on box classes; the object owning
        // the attributes travels as the action's data.
        jdrag_add(d, (t_object *)b, gensym("drag_attr_connectmessage"), "Connect a message box to this object",
                  reference);
        return 1;
    }
    if (jdrag_matchdragrole(d, gensym("prototype"), 0)) {
        t_symbol *name = jdrag_getitemsymbol(d, 0);
        // Only the first item's name counts here. The seam slot may be null, and then no prototype
        // is offered.
        auto contains = edit_seam().prototype_contains;
        if (!*name->s_name || !contains || !contains(object_classname(target), name))
            return 0;
        std::string text = std::string("Apply the ") + name->s_name + " prototype to this object";
        // jdrag_add copies the description, so the local string may go.
        jdrag_add(d, (t_object *)b, gensym("drag_applyprototype"), text.c_str(), nullptr);
        return 1;
    }
    return ask(target, "acceptsdrag_unlocked", d, view);
}

void jbox_dragdrop(t_jbox *b, t_jdrag *d, t_object *view, void *, long x, long y)
{
    if (!b)
        return;
    // Set for the length of the drop, through the hover's end, then cleared.
    b->b_dropview = view;
    t_jpatchercontroller *c = controller_of(b);
    // The controller is fetched once, so that the transaction is ended on the same one it was
    // begun on. All edits the handlers make in between fall into it.
    if (c)
        jpatchercontroller_begintransaction_localized(c, gensym("drag"));
    jdrag_process_drop(d, (t_object *)b, view, gensym("dropaction"), (double)x, (double)y);
    if (c)
        jpatchercontroller_endtransaction(c);
    jbox_dragexit(b, (t_object *)d, view);
    b->b_dropview = nullptr;
}

t_jbox *jbox_drag_attr_connectmessage(t_jbox *b, t_jdrag *d, long index, t_object *view, void *)
{
    t_jpatcher *p = b ? jbox_get_patcher(b) : nullptr;
    static t_symbol *const dollarargs = gensym("drag_attr_dollarargs");
    // A patcher that lacks the method makes no message box.
    if (!p || !object_getmethod((t_object *)p, dollarargs))
        return nullptr;
    // Anchors the drag to this box while the message box is made, and clears the anchor afterwards
    // so that a later use of the drag does not inherit it.
    jdrag_setboxlocation(d, b);
    auto *made = (t_jbox *)object_method((t_object *)p, dollarargs, d, (void *)(t_ptr_int)index, view, nullptr);
    jdrag_setboxlocation(d, nullptr);
    // A null result is fine here: connect_to returns without connecting.
    connect_to(b, made, view);
    return made;
}

t_jbox *jbox_drag_generic_connectmessage(t_jbox *b, t_jdrag *d, long, t_object *view, t_symbol *message, long argc,
                                         t_atom *argv)
{
    if (!b || !d)
        return nullptr;
    jdrag_setboxlocation(d, b);
    // Without a message the text starts empty and the atoms follow.
    t_jbox *made = jdrag_createmessage(d, view, message ? message->s_name : "", argc, argv);
    jdrag_setboxlocation(d, nullptr);
    connect_to(b, made, view);
    return made;
}

void jbox_drag_jbox_message(t_jbox *b, t_jdrag *d, long index, t_object *, t_symbol *message)
{
    t_object *o = b ? jbox_get_object(b) : nullptr;
    if (!o || !message)
        return;
    t_atom name;
    // The message goes to the object held in the box, not to the box. The name is turned into a
    // symbol at once because the string's buffer is reused.
    atom_setsym(&name, gensym(jdrag_getitemstring(d, index, 0, 0)));
    object_method_typed(o, message, 1, &name, nullptr);
}

t_jbox *jbox_drag_jbox_connect(t_jbox *b, t_jdrag *d, long index, t_object *view, t_symbol *message)
{
    t_atom name;
    // A null drag gives an empty name here and is turned away by the call below, as is a null box.
    atom_setsym(&name, gensym(jdrag_getitemstring(d, index, 0, 0)));
    return jbox_drag_generic_connectmessage(b, d, index, view, message, 1, &name);
}

long jbox_drag_applyprototype(t_jbox *b, t_jdrag *d, long index, t_object *, void *)
{
    // Never null, so its text can be read unchecked; an item without a name gives an empty symbol
    // and ends in -1.
    t_symbol *name = jdrag_getitemsymbol(d, index);
    t_jpatchercontroller *c = controller_of(b);
    if (!c || !*name->s_name)
        return -1;
    return jpatchercontroller_applyboxprototype(c, b, name, 0);
}

void jbox_adddragmethods(t_class *c)
{
    // ATOMTYPE_CANT binds the handlers as untyped methods taking raw C arguments, so each caller
    // must pass exactly the parameters of the function. The names of the actions offered in
    // jbox_acceptsdrag must match the ones bound here.
    class_addmethod(c, (method)jbox_acceptsdrag, "acceptsdrag", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jbox_dragdrop, "dragdrop", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jbox_drag_attr_connectmessage, "drag_attr_connectmessage", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jbox_drag_generic_connectmessage, "drag_generic_connectmessage", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jbox_drag_jbox_message, "drag_jbox_message", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jbox_drag_jbox_connect, "drag_jbox_connect", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jbox_drag_applyprototype, "drag_applyprototype", ATOMTYPE_CANT, 0);
}
