// Box drawing order within the patcher's box list, redraw requests from any
// thread (a pending byte per box and the patcher's redraw element), and the
// box's reactions to its own notifications.
#include "jpatcherlib/patcher/box/jbox_order.h"

#include "core/kernel/containers/attr.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/class_attr.h"
#include "core/kernel/containers/linklist.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/patcher/box/jbox_internal.h"
#include "jpatcherlib/patcher/jpatcher_internal.h"
#include "jpatcherlib/patcher/jpatcher_syms.h"

namespace {

t_linklist *box_list(t_jbox *b)
{
    return b && b->b_patcher ? b->b_patcher->p_boxes : nullptr;
}

// A result of 0 or more also proves that b and its patcher are non-null, so callers test this
// first and then read b->b_patcher freely.
long index_of(t_jbox *b)
{
    t_linklist *list = box_list(b);
    return list ? linklist_objptr2index(list, b) : -1;
}

// Takes the box out of the list and puts it back at the index, or last.
long move_to(t_jbox *b, long index, bool append)
{
    t_linklist *list = box_list(b);
    // The box leaves the list before it goes back, so index counts places in the list without it.
    if (!list || linklist_chuckobject(list, b) < 0)
        return -1;
    if (append)
        linklist_append(list, b);
    else
        linklist_insertindex(list, b, index);
    jbox_notifyviews(b, ps_zorder);
    return 0;
}

// The number of background boxes other than b.
long bgcount_without(t_jbox *b)
{
    // Leaving b out matches the list as move_to sees it once b is removed. With background boxes
    // A, B, C and b = A the count is 2, and reinserting at 2 gives B, C, A: the end of the group.
    long n = 0;
    for (t_jbox *other : jpatcher_boxvector(b->b_patcher))
        n += other != b && other->b_background ? 1 : 0;
    return n;
}

bool same_patcher(t_jbox *b, t_jbox *other)
{
    return b && other && b->b_patcher && b->b_patcher == other->b_patcher;
}

} // namespace

long jbox_sendtoback(t_jbox *b)
{
    if (index_of(b) < 0)
        return -1;
    // With two background boxes, an ordinary box at index 5 goes to index 2, the first place of
    // its layer.
    return move_to(b, b->b_background ? 0 : bgcount_without(b), false);
}

long jbox_bringtofront(t_jbox *b)
{
    if (index_of(b) < 0)
        return -1;
    if (b->b_background)
        return move_to(b, bgcount_without(b), false);
    return move_to(b, 0, true);
}

long jbox_orderafter(t_jbox *b, t_jbox *other)
{
    if (!other)
        return jbox_sendtoback(b);
    if (!same_patcher(b, other) || b == other || index_of(b) < 0)
        return -1;
    t_linklist *list = box_list(b);
    if (!linklist_moveafterobjptr(list, b, other))
        return -1;
    jbox_notifyviews(b, ps_zorder);
    return 0;
}

long jbox_orderbefore(t_jbox *b, t_jbox *other)
{
    if (!other)
        return jbox_bringtofront(b);
    if (!same_patcher(b, other) || b == other || index_of(b) < 0)
        return -1;
    t_linklist *list = box_list(b);
    if (!linklist_movebeforeobjptr(list, b, other))
        return -1;
    jbox_notifyviews(b, ps_zorder);
    return 0;
}

long jbox_orderincrement(t_jbox *b)
{
    // In the order A, B, C, incrementing A places it after B and gives B, A, C.
    t_jbox *next = jbox_get_nextobject(b);
    return next ? jbox_orderafter(b, next) : -1;
}

long jbox_orderdecrement(t_jbox *b)
{
    void *prev = nullptr;
    if (!box_list(b) || linklist_prev(box_list(b), b, &prev) != ERR_NONE || !prev)
        return -1;
    return jbox_orderbefore(b, (t_jbox *)prev);
}

long jbox_canmoveforward(t_jbox *b)
{
    long index = index_of(b);
    if (index < 0)
        return 0;
    // Background boxes come first in the list, so their count is also the end of their layer. With
    // 2 background boxes among 5, a background box stops at index 1 and an ordinary one at index
    // 4.
    long limit = b->b_background ? jpatcher_getbgcount(b->b_patcher) : jpatcher_getcount(b->b_patcher);
    return index < limit - 1 ? 1 : 0;
}

long jbox_canmovebackward(t_jbox *b)
{
    long index = index_of(b);
    if (index <= 0)
        return 0;
    // Index 0 has already returned, so a background box here has one of its own layer behind it.
    // With 2 background boxes, an ordinary box at index 2 is first in its layer and stays; at
    // index 3 it can move.
    return b->b_background || index > jpatcher_getbgcount(b->b_patcher) ? 1 : 0;
}

long jbox_bringforward(t_jbox *b)
{
    long index = index_of(b);
    if (index < 0)
        return -1;
    // The check keeps the swap inside one layer, so the background group stays unbroken at the
    // start of the list.
    if (jbox_canmoveforward(b))
        linklist_swap(box_list(b), index, index + 1);
    jbox_notifyviews(b, ps_zorder);
    return 0;
}

long jbox_sendbackward(t_jbox *b)
{
    long index = index_of(b);
    // Index 0 fails here, but an ordinary box just in front of the background group passes: it
    // stays in place, views are notified and 0 is returned.
    if (index <= 0)
        return -1;
    if (jbox_canmovebackward(b))
        linklist_swap(box_list(b), index, index - 1);
    jbox_notifyviews(b, ps_zorder);
    return 0;
}

// ---- Redraw requests.

void jbox_redraw_imp(t_jbox *b, long kind)
{
    if (!b)
        return;
    // The byte is the box's only state shared with the redraw pass; a request
    // that races with a pass is seen by that pass or by the next.
    __atomic_store_n(&b->b_redrawpending, (char)kind, __ATOMIC_RELAXED);
    // The byte is stored before the element is set; the other way round, a pass could run before
    // the mark and leave it waiting for a later request.
    t_jpatcher *p = b->b_patcher;
    if (p && p->p_redrawqelem)
        sysqelem_set(p->p_redrawqelem);
}

void jbox_redraw(t_jbox *b)
{
    jbox_redraw_imp(b, 2);
}

void jbox_redrawcontents(t_jbox *b)
{
    jbox_redraw_imp(b, 1);
}

void jbox_redrawpeers(t_jbox *b)
{
    // jbox_setrect calls this after an inlet or outlet box has moved, since that can change the
    // port order of its peers too.
    if (!b || !b->b_patcher || b->b_patcher->p_freeing)
        return;
    t_class *c = jbox_heldclass(b);
    for (t_jbox *other : jpatcher_boxvector(b->b_patcher))
        if (other != b && jbox_heldclass(other) == c)
            jbox_redraw(other);
}

// ---- The box's own notifications.

t_err jbox_notify(t_jbox *b, t_symbol *, t_symbol *msg, void *sender, void *data)
{
    // Messages from any other sender are ignored.
    if (!b || sender != (void *)b)
        return ERR_NONE;
    static t_symbol *const attr_modified = gensym("attr_modified");
    static t_symbol *const paint = gensym("paint");
    if (msg == attr_modified && data) {
        t_symbol *name = ((t_attr *)data)->name;
        // An attribute whose own "paint" attribute is zero changes without a redraw.
        if (object_attr_attr_getlong((t_object *)b, name, paint))
            jbox_redraw(b);
    } else if (msg == ps_free) {
        jbox_notifyviews(b, ps_free);
    }
    return ERR_NONE;
}

long jbox_hiddenforview(t_jbox *b, t_object *view)
{
    if (!b || !view)
        return 0;
    // The hidden flag counts only in a locked view, so an unlocked view still shows the box unless
    // the presentation test below excludes it.
    if (object_attr_getlong(view, ps_locked) && b->b_hidden)
        return -1;
    if (object_attr_getlong(view, ps_presentation) && !b->b_presentation)
        return -1;
    return 0;
}

void jbox_grabfocus(t_jbox *b)
{
    if (!b || !b->b_patcher)
        return;
    t_atom a;
    atom_setobj(&a, b);
    object_method_typed(b->b_patcher, ps_grabfocus, 1, &a, nullptr);
}

void jbox_show_caption(t_jbox *b)
{
    jbox_notifyviews(b, ps_showcaption);
}

void jbox_hide_caption(t_jbox *b)
{
    jbox_notifyviews(b, ps_hidecaption);
}

void jbox_swapme(t_jbox *b, t_jbox *other)
{
    if (!b || !other || !b->b_patcher)
        return;
    // The order matters to "replace": the newcomer first, then the box that gives up its place.
    t_atom av[2];
    atom_setobj(av, other);
    atom_setobj(av + 1, b);
    object_method_typed(b->b_patcher, JSYM("replace"), 2, av, nullptr);
}

t_err jbox_bpupdate(t_jbox *b, t_symbol *name)
{
    t_object *o = b ? b->b_heldobject : nullptr;
    method fn = o ? zgetfn(o, JSYM("pupdate")) : nullptr;
    // The method is called directly through a cast, so it must take an object and a symbol. Its
    // pointer-sized answer is narrowed to t_err, and an answer of 0 looks the same as having no
    // method.
    return fn ? (t_err)(t_ptr_int)((void *(*)(t_object *, t_symbol *))fn)(o, name) : 0;
}
