// A patcher's collective: "frontcoll" (sent when a patcher is opened from an
// open collective), the reference the patcher holds on it, the attribute
// "collective", and "classupdate", with which a merge of a collective with
// files on disk lets patchers reload the abstractions of a changed file.
// Main thread.
#include "jpatcherlib/patcher/file/jpatcher_coll.h"

#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/attr_args.h"
#include "core/files/collectives/xpcoll.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/patcher.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/patcher/box/jbox.h"
#include "jpatcherlib/patcher/jpatcher_internal.h"
#include "jpatcherlib/patcher/access/jpatcher_traverse.h"

namespace {

bool from_file(t_object *sub, t_symbol *filename)
{
    if (!jpatcher_ispatcher(sub))
        return false;
    auto *p = (t_jpatcher *)sub;
    return p->p_filename == filename || p->p_sourcefilename == filename;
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

long jpatcher_classupdate_iterfun(t_symbol *filename, t_jbox *b)
{
    t_object *o = b ? jbox_get_object(b) : nullptr;
    if (!o)
        return 0;
    long index = 0;
    auto *sub = (t_object *)object_subpatcher(o, &index, nullptr);
    while (sub) {
        // The next one is asked for first: the update may free this one.
        auto *next = (t_object *)object_subpatcher(o, &index, nullptr);
        if (from_file(sub, filename) && !((t_jpatcher *)sub)->p_allowmod) {
            if (method fn = getfn(o, gensym("pupdate")))
                ((void (*)(t_object *, t_jbox *, t_object *))fn)(o, b, sub);
        }
        // Replacing the box from its text frees it, or gives it another object.
        if (!object_isalive(b) || !object_isalive(o) || jbox_get_object(b) != o)
            break;
        sub = next;
    }
    return 0;
}

void jpatcher_classupdate(t_jpatcher *x, t_symbol *filename)
{
    if (!x || !filename || x->p_collective)
        return;
    long count = 0;
    t_atom *boxes = nullptr;
    if (jpatcher_getboxes(x, &count, &boxes) != ERR_NONE)
        return;
    // The boxes are gathered first: an update replaces boxes in the list.
    for (long i = 0; i < count; i++) {
        auto *b = (t_jbox *)atom_getobj(boxes + i);
        if (object_isalive(b))
            jpatcher_classupdate_iterfun(filename, b);
    }
    sysmem_freeptr(boxes);
}
