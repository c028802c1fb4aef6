// Performing a drop: choosing the action (the first, or with Option the
// second or one from a menu, asked of the views through the drop seam),
// sending it for each item, and making the boxes a drop asks for through
// the patcher's edit controller at the drop point. Box drop targets and the
// patcher's own actions call these.
#include "jpatcherlib/patcher/drag/jdrag.h"

#include <string>
#include <vector>

#include "core/kernel/containers/dictionary.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/atom_build.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/obex.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/patcher/access/jpatcher_accessors.h"
#include "jpatcherlib/patcher/box/jbox.h"
#include "jpatcherlib/patcher/box/jbox_rect.h"
#include "jpatcherlib/patcher/drag/drop_seam.h"
#include "jpatcherlib/patcher/drag/jdrag_internal.h"
#include "jpatcherlib/patcher/drag/jdrag_runtime.h"
#include "jpatcherlib/patcher/edit/jpatchercontroller.h"
#include "jpatcherlib/patcher/jpatcher.h"

ZUN_SEAM_DEFINE(drop, t_drop_seam, k_drop_seam_slots)

namespace {

constexpr long k_option = 8;

// The action the drop performs: the first; with Option the second of two,
// or the one chosen from a menu of more (none when the menu is dismissed).
t_dropaction *choose_action(t_jdrag *d)
{
    long n = jdrag_actioncount(d);
    if (n <= 0)
        return nullptr;
    auto modifiers = drop_seam().modifiers;
    bool option = modifiers && (modifiers() & k_option);
    if (!option || n == 1)
        return jdrag_action(d, 0);
    if (n == 2)
        return jdrag_action(d, 1);
    std::vector<const char *> texts;
    for (long i = 0; i < n; i++)
        texts.push_back(jdrag_actiondescription(d, i) ? jdrag_actiondescription(d, i) : "");
    auto menu = drop_seam().actionmenu;
    long chosen = menu ? menu(n, texts.data(), d->d_globalx, d->d_globaly) : 0;
    return chosen >= 1 && chosen <= n ? jdrag_action(d, chosen - 1) : nullptr;
}

// Sends the action for one item: to the receiver, or to whoever offered it
// when the receiver has no such method.
struct Chosen {
    t_symbol *message;
    t_object *offerer;
    void *data;
};

void perform(t_jdrag *d, const Chosen &a, t_object *receiver, t_object *view, long index)
{
    d->d_select = 1;
    if (t_object *first = jdrag_getobject(d, 0); first && object_getmethod(first, gensym("selectdropped")))
        object_method(first, gensym("selectdropped"), &d->d_select);
    t_object *to = receiver && object_getmethod(receiver, a.message) ? receiver : a.offerer;
    if (to && object_isalive(to) && object_getmethod(to, a.message))
        object_method(to, a.message, d, (void *)(t_ptr_int)index, view, a.data);
}

t_dictionary *box_dictionary(const char *zunclass)
{
    t_dictionary *box = dictionary_new();
    if (box)
        dictionary_appendsym(box, gensym("zunclass"), gensym(zunclass));
    return box;
}

} // namespace

long jdrag_process_drop(t_jdrag *d, t_object *receiver, t_object *view, t_symbol *, double x, double y)
{
    if (!d)
        return 0;
    d->d_dropx = (int32_t)x;
    d->d_dropy = (int32_t)y;
    d->d_inuse++;
    t_dropaction *a = choose_action(d);
    if (a) {
        // What the action sends is read once: a box made by the first item
        // may ask the drag again and so replace its actions.
        const Chosen chosen{a->a_message, a->a_offerer, a->a_data};
        for (long i = 0; i < jdrag_itemcount(d); i++)
            perform(d, chosen, receiver, view, i);
    }
    d->d_inuse--;
    bool performed = a != nullptr;
    if (d->d_released && d->d_inuse == 0)
        object_free(d);
    return performed ? 1 : 0;
}

t_jbox *jdrag_createobject(t_jdrag *d, t_object *view, t_dictionary *box)
{
    t_jpatcher *p = view ? patcherview_get_patcher(view) : nullptr;
    t_jpatchercontroller *controller = p ? (t_jpatchercontroller *)jpatcher_get_controller(p) : nullptr;
    if (!d || !box || !controller) {
        if (box)
            object_free(box);
        return nullptr;
    }
    double x = d->d_dropx, y = d->d_dropy;
    long flags = JPC_NEWOBJ_FRONT;
    if (d->d_anchor) {
        t_rect r{};
        jbox_get_rect_for_view(d->d_anchor, view, &r);
        x = r.x;
        y = r.y - 40;
        d->d_anchor = nullptr;
        flags |= JPC_NEWOBJ_AVOID;
    }
    if (d->d_select)
        flags |= JPC_NEWOBJ_SELECT;
    t_atom position[2];
    atom_setfloat(position, x);
    atom_setfloat(position + 1, y);
    dictionary_appendatoms(box, gensym("patching_position"), 2, position);
    jpatchercontroller_setpatcherview(controller, view);
    t_jbox *made = jpatchercontroller_createobject(controller, box, flags);
    jpatchercontroller_setpatcherview(controller, nullptr);
    return made;
}

t_jbox *jdrag_createnewobj(t_jdrag *d, t_object *view, const char *classname, const char *args)
{
    t_dictionary *box = box_dictionary("newobj");
    if (!box)
        return nullptr;
    std::string text = classname ? classname : "";
    if (args && *args)
        text += std::string(" ") + args;
    if (text.size() > 2048)
        text.resize(2048);
    dictionary_appendstring(box, gensym("text"), text.c_str());
    return jdrag_createobject(d, view, box);
}

t_jbox *jdrag_createmessage(t_jdrag *d, t_object *view, const char *message, long argc, t_atom *argv)
{
    t_dictionary *box = box_dictionary("message");
    if (!box)
        return nullptr;
    // A message box's ports, kept by its placeholder too when its class is
    // missing, so that the cord a drop makes to it stays.
    dictionary_appendlong(box, gensym("numinlets"), 1);
    dictionary_appendlong(box, gensym("numoutlets"), 1);
    std::string text = message ? message : "";
    char *atoms = nullptr;
    long size = 0;
    if (argc > 0 && argv && atom_gettext(argc, argv, &size, &atoms, 0) == ERR_NONE && atoms && *atoms)
        text += std::string(text.empty() ? "" : " ") + atoms;
    sysmem_freeptr(atoms);
    dictionary_appendstring(box, gensym("text"), text.c_str());
    return jdrag_createobject(d, view, box);
}

// ---- Boxes that read files.

namespace {

// The connect action, for a box in an unlocked patcher.
void add_connect(t_jdrag *d, t_object *box, t_symbol *message)
{
    t_jpatcher *p = box ? jbox_get_patcher((t_jbox *)box) : nullptr;
    if (!p || jpatcher_get_locked(p))
        return;
    std::string text = std::string("Connect a message box containing '") + message->s_name + " " +
                       jdrag_getitemstring(d, 0, 0, 0) + "' to this object";
    jdrag_add(d, box, gensym("drag_jbox_connect"), text.c_str(), message);
}

} // namespace

void jdrag_box_add(t_jdrag *d, t_object *box, t_symbol *message)
{
    if (!d || !box || !message)
        return;
    std::string text = std::string("Read ") + jdrag_getitemstring(d, 0, 0, 0) + " into this object (using message " +
                       message->s_name + ")";
    jdrag_add(d, box, gensym("drag_jbox_message"), text.c_str(), message);
    add_connect(d, box, message);
}

void jdrag_object_add(t_jdrag *d, t_object *o, t_symbol *message)
{
    if (!d || !o || !message)
        return;
    std::string text = std::string("Read ") + jdrag_getitemstring(d, 0, 0, 0) + " into this object";
    jdrag_add(d, o, gensym("drag_newobj_message"), text.c_str(), message);
    t_object *box = nullptr;
    if (object_obex_lookup(o, gensym("#B"), &box) == ERR_NONE && box)
        add_connect(d, box, message);
}
