// The patcher view's editing commands: "cut", "copy", "copycompressed",
// "paste", "clr" and "dup", each with its enabler, and the dispatcher that
// offers every command to the view's owner first. Menus, the toolbar and
// the keys send the commands; "updatecommand" asks the enablers.
#include "jpatcherlib/views/view/patcherview_internal.h"

#include <cstring>

#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object_call.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/patcher/box/jbox.h"
#include "jpatcherlib/patcher/data/clipboard.h"
#include "jpatcherlib/patcher/access/jpatcher_help.h"
#include "jpatcherlib/views/box/BoxComponent.h"
#include "jpatcherlib/views/editing/PatcherComponent.h"

namespace {

// ---- The commands, by name: nothing without an editing component.

t_err view_command(t_patcherview *x, t_symbol *s, long, t_atom *, t_atom *)
{
    PatcherComponent *c = x->component;
    if (!c)
        return 0;
    if (s == gensym("cut"))
        c->menu_cut();
    else if (s == gensym("copy") || s == gensym("copycompressed"))
        c->menu_copy(s == gensym("copycompressed"));
    else if (s == gensym("paste"))
        c->menu_paste();
    else if (s == gensym("clr"))
        c->menu_clear();
    else if (s == gensym("dup"))
        c->menu_dup();
    return 0;
}

// ---- The enablers: the box being edited first, then the lock.

// Whether the object of the box that has the focus takes the message.
long focused_box_answers(PatcherComponent *c, const char *message)
{
    BoxComponent *focused = c->getFocusedChildBoxComponent();
    t_object *o = focused ? jbox_get_object(focused->getBox()) : nullptr;
    return o && my_object_getmethod(o, gensym(message)) ? 1 : 0;
}

long copy_enabled(t_patcherview *x, t_symbol *name)
{
    PatcherComponent *c = x->component;
    if (!c)
        return 0;
    if (BoxComponent *edited = c->getCurrentEditBox())
        return edited->canCutOrCopyTextEditing() ? 1 : 0;
    if (c->getLocked()) {
        if (name == gensym("copy"))
            return focused_box_answers(c, "bcopy");
        if (name == gensym("cut"))
            return focused_box_answers(c, "bcut");
        return 0;
    }
    return c->boxselectcount() ? 1 : 0;
}

long paste_enabled(t_patcherview *x, t_symbol *)
{
    PatcherComponent *c = x->component;
    if (!c)
        return 0;
    if (c->getCurrentEditBox()) {
        long kinds = jclipboard_datatypes();
        return (kinds & CLIPBOARD_TYPE_TEXT) && !(kinds & CLIPBOARD_TYPE_JSON) ? 1 : 0;
    }
    if (c->getLocked())
        return focused_box_answers(c, "bpaste");
    return jclipboard_datatypes() & (CLIPBOARD_TYPE_BINBUF | CLIPBOARD_TYPE_JSON) ? 1 : 0;
}

long clear_enabled(t_patcherview *x, t_symbol *)
{
    PatcherComponent *c = x->component;
    if (!c)
        return 0;
    if (c->getCurrentEditBox())
        return 1;
    if (c->getLocked())
        return focused_box_answers(c, "bclear");
    return c->boxselectcount() || c->lineselectcount() ? 1 : 0;
}

long dup_enabled(t_patcherview *x, t_symbol *name)
{
    PatcherComponent *c = x->component;
    if (c && c->getCurrentEditBox())
        return 1;
    return copy_enabled(x, name);
}

struct ViewCommand {
    const char *name;
    method enabler;
};

const ViewCommand k_commands[] = {
    {"cut", (method)copy_enabled},   {"copy", (method)copy_enabled}, {"copycompressed", (method)copy_enabled},
    {"paste", (method)paste_enabled}, {"clr", (method)clear_enabled}, {"dup", (method)dup_enabled},
};

} // namespace

t_err patcherview_command(t_patcherview *x, t_symbol *s, long ac, t_atom *av, t_atom *)
{
    // The caller's result atom is not used: "command" and "anything" come
    // without one.
    t_atom result;
    atom_setlong(&result, 0);
    if (x->owner && zgetfn(x->owner, s) && object_method_typed(x->owner, s, ac, av, &result) == 0 &&
        atom_gettype(&result) == ATOMTYPE_LONG && atom_getlong(&result))
        return (t_err)atom_getlong(&result);
    return object_handlecommand((t_object *)x, s, ac, av, &result);
}

void patcherview_anything(t_patcherview *x, t_symbol *s, long ac, t_atom *av)
{
    patcherview_command(x, s, ac, av, nullptr);
}

t_err patcherview_addcommand(t_class *c, method command, method enabler, const char *name)
{
    return class_addcommand(c, command, enabler, (method)patcherview_command, name);
}

t_err patcherview_addcommand_named(t_class *c, const char *name)
{
    for (const ViewCommand &v : k_commands)
        if (!std::strcmp(v.name, name))
            return patcherview_addcommand(c, (method)view_command, v.enabler, v.name);
    return -1;
}
