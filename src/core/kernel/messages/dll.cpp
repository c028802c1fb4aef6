// Connection nodes: the doubly linked nodes of an outlet's delivery list and
// of an inlet's list of incoming cords, with the watchpoint entries that a
// node carries in its extension.
#include "core/kernel/objects/class.h"
#include "core/kernel/containers/linklist.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/obex.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/messages/outlet.h"
#include "core/kernel/objects/symbol.h"

namespace {

t_class *s_dll_class = nullptr;

t_class *make_dll_class(void)
{
    t_class *c = class_new("dll", (method)dll_new, (method)dll_free, sizeof(t_dll), nullptr, 0);
    class_register(gensym("nobox"), c);
    return c;
}

void unlink_node(t_dll *x)
{
    if (x->d_prev)
        x->d_prev->d_next = x->d_next;
    if (x->d_next)
        x->d_next->d_prev = x->d_prev;
    x->d_next = nullptr;
    x->d_prev = nullptr;
}

// Links x in front of next, keeping next's former neighbour linked.
void link_before(t_dll *x, t_dll *next)
{
    x->d_next = next;
    x->d_prev = next ? next->d_prev : nullptr;
    if (x->d_prev)
        x->d_prev->d_next = x;
    if (next)
        next->d_prev = x;
}

} // namespace

void dll_initclass(void)
{
    static t_class *const made = make_dll_class();   // once, whatever the thread
    s_dll_class = made;
}

t_dll *dll_new(t_dll *next)
{
    if (!s_dll_class)
        dll_initclass();
    auto *x = (t_dll *)object_alloc(s_dll_class);
    if (!x)
        return nullptr;
    link_before(x, next);
    return x;
}

void dll_free(t_dll *x)
{
    if (x)
        unlink_node(x);
}

t_dll *dll_relink(t_dll *x, t_dll *newnext)
{
    t_dll *oldnext = x->d_next;
    unlink_node(x);
    link_before(x, newnext);
    return oldnext;
}

void dll_addentry(t_dll *x, long flags, t_symbol *key, t_object *watcher)
{
    if (!x || !key)
        return;
    x->d_flags = (uint32_t)flags;
    object_obex_chuck(x, key);
    // The node refers to the watcher; freeing the node must not free it.
    object_obex_storeflags(x, key, watcher, ITEMFLAG_KEEP);
}

void dll_removeentry(t_dll *x, long flags, t_symbol *key)
{
    if (!x || !key)
        return;
    x->d_flags &= ~(uint32_t)flags;
    object_obex_chuck(x, key);
}

void dll_notify(t_dll *x, t_symbol *key, t_symbol *msg, long argc, t_atom *argv)
{
    t_object *watcher = nullptr;
    if (!x || object_obex_lookup(x, key, &watcher) != ERR_NONE || !watcher)
        return;
    object_method(watcher, key, msg, argc, argv);
}
