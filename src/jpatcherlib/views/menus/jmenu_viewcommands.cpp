// The commands of patcher views that the interface description adds to the
// views' command table: "lock" switches the front view's "locked" and keeps
// its item's check mark in step. The views' "updatecommand" asks the
// table's enabler.
#include "jpatcherlib/views/menus/jmenu_runtime.h"

#include "core/kernel/containers/attr_args.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/object_call.h"
#include "core/kernel/objects/symbol.h"

namespace {

// A toggle sends its new state; without one the state turns over.
t_err view_lock(t_object *view, t_symbol *, long ac, t_atom *av, t_atom *)
{
    long locked = ac > 0 && av ? (atom_getlong(av) ? 1 : 0) : !object_attr_getlong(view, gensym("locked"));
    object_attr_setlong(view, gensym("locked"), locked);
    return 0;
}

long view_lock_enabled(t_object *view, t_symbol *name)
{
    jmenu_command_setstate(name, object_attr_getlong(view, gensym("locked")) ? 1 : 0);
    return 1;
}

} // namespace

void jmenu_addviewcommands(void)
{
    if (t_class *c = class_findbyname(gensym("nobox"), gensym("patcherview")))
        class_addcommand(c, (method)view_lock, (method)view_lock_enabled, nullptr, "lock");
}
