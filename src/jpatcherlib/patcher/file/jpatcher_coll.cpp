// A patcher's collective: "frontcoll" (sent when a patcher is opened from an
// open collective), the reference the patcher holds on it, the attribute
// "collective", and "classupdate", with which a merge of a collective with
// files on disk lets patchers rebuild the boxes that use a changed file.
// Main thread.
#include "jpatcherlib/patcher/file/jpatcher_coll.h"

#include "core/kernel/base/sysmem.h"
#include "core/kernel/containers/attr_args.h"
#include "core/files/collectives/xpcoll.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/patcher.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/messages/atombuf.h"
#include "jpatcherlib/patcher/box/jbox.h"
#include "jpatcherlib/patcher/box/jnewobj.h"
#include "jpatcherlib/patcher/jpatcher_internal.h"
#include "jpatcherlib/patcher/jpatcher_traverse.h"

namespace {

// Whether the object comes from the file: its class's file, or the file a
// patcher it holds was loaded from.
bool uses_file(t_object *o, t_symbol *filename)
{
    if (object_class(o)->c_filename == filename)
        return true;
    long index = 0;
    while (auto *sub = (t_object *)object_subpatcher(o, &index, nullptr))
        if (ispatcher(sub) && (((t_jpatcher *)sub)->p_filename == filename ||
                               ((t_jpatcher *)sub)->p_sourcefilename == filename))
            return true;
    return false;
}

// Makes the object box again from its own text, as editing it would.
void remake(t_jbox *b)
{
    t_handle h = b->b_boxtext ? sysmem_newhandle(0) : nullptr;
    long length = 0;
    if (h && atombuf_totext(b->b_boxtext, h, &length) == 0 && sysmem_resizehandle(h, length + 1) == 0) {
        (*h)[length] = 0;
        jnewobj_settext((t_jnewobj *)b, *h);
    }
    sysmem_freehandle(h);
}

} // namespace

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

void jpatcher_classupdate(t_jpatcher *x, t_symbol *filename)
{
    if (!x || !filename || x->p_collective)
        return;
    long count = 0;
    t_atom *boxes = nullptr;
    if (jpatcher_getboxes(x, &count, &boxes) != ERR_NONE)
        return;
    // The boxes are gathered first: a remade box holds a new object.
    for (long i = 0; i < count; i++) {
        auto *b = (t_jbox *)atom_getobj(boxes + i);
        t_object *o = b ? jbox_get_object(b) : nullptr;
        if (o && object_classname(b) == gensym("newobj") && uses_file(o, filename))
            remake(b);
    }
    sysmem_freeptr(boxes);
}
