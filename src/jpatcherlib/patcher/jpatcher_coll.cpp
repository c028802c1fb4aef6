// A patcher's collective: "frontcoll" (sent when a patcher is opened from an
// open collective), the reference the patcher holds on it, and the attribute
// "collective". Main thread.
#include "jpatcherlib/patcher/jpatcher_coll.h"

#include "core/containers/attr_args.h"
#include "core/files/xpcoll.h"
#include "core/messages/atom.h"
#include "core/objects/mess.h"
#include "core/objects/object.h"
#include "core/objects/symbol.h"
#include "jpatcherlib/patcher/jpatcher_internal.h"

void jpatcher_setcoll(t_jpatcher *x, t_xpcoll *coll)
{
    if (!x)
        return;
    if (coll)
        xpcoll_reference(coll);
    jpatcher_freecoll(x);
    x->p_collective = (t_object *)coll;
}

void jpatcher_freecoll(t_jpatcher *x)
{
    if (!x || !x->p_collective)
        return;
    auto *coll = (t_xpcoll *)x->p_collective;
    x->p_collective = nullptr;
    xpcoll_dereference(coll);
}

void jpatcher_frontcoll(t_jpatcher *x, t_xpcoll *coll, long flag)
{
    if (!x)
        return;
    jpatcher_setcoll(x, coll);
    // Flag 1: a window that cannot be closed. Without windows (no "window"
    // message) there is nothing to close.
    if (flag == 1 && object_getmethod(x, gensym("window"))) {
        t_atom av[2];
        atom_setsym(av, gensym("flags"));
        atom_setsym(av + 1, gensym("noclose"));
        object_method_typed(x, gensym("window"), 2, av, nullptr);
        atom_setsym(av, gensym("exec"));
        object_method_typed(x, gensym("window"), 1, av, nullptr);
    }
    object_method(x, gensym("vis"));
    object_attr_setchar(x, gensym("noedit"), 1);
}

t_xpcoll *jpatcher_get_collective(t_jpatcher *x)
{
    return x ? (t_xpcoll *)x->p_collective : nullptr;
}
