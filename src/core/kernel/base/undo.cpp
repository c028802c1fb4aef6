// The older single-step undo record: an action name, a callback that saves
// and restores the owner's state, and a redo flag. Undoing twice redoes.
// Kept for older code; nothing in the kernel uses it.
#include "core/kernel/base/utils.h"

#include <cstdio>
#include <cstring>

#include "core/kernel/objects/class.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/base/strings.h"

namespace {

// The class's free method, in the shape freeing calls it.
void undo_free_method(void *x)
{
    undo_free((t_undo *)x);
}

t_class *undo_class()
{
    static t_class *c = class_new("undo", nullptr, (method)(void (*)(void))undo_free_method, sizeof(t_undo),
                                  nullptr, 0);
    return c;
}

void undo_call(t_undo *u, t_undo *record, short code)
{
    if (u->u_fun)
        u->u_fun(u->u_owner, record, code);
}

// Everything after the object header: the header stays the record's own.
void undo_copy_fields(t_undo *dst, const t_undo *src)
{
    memcpy((char *)dst + sizeof(t_object), (const char *)src + sizeof(t_object), sizeof(t_undo) - sizeof(t_object));
}

}  // namespace

t_undo *undo_new(void *owner)
{
    t_class *c = undo_class();
    t_undo *u = c ? (t_undo *)object_alloc(c) : nullptr;
    if (!u)
        return nullptr;
    memset((char *)u + sizeof(t_object), 0, sizeof(t_undo) - sizeof(t_object));
    u->u_owner = owner;
    return u;
}

void undo_free(t_undo *u)
{
    if (u)
        undo_call(u, u, UNDO_DISCARD);
}

void undo_set(t_undo *u, const char *name, t_undofun fun)
{
    if (!u)
        return;
    if (u->u_fun)
        undo_clear(u);
    u->u_fun = fun;
    strncpy_zero(u->u_name, name ? name : "", sizeof u->u_name);
    u->u_redo = 0;
    undo_call(u, u, UNDO_SAVE);
}

void undo_clear(t_undo *u)
{
    if (!u)
        return;
    undo_call(u, u, UNDO_DISCARD);
    u->u_fun = nullptr;
    u->u_redo = 0;
    u->u_name[0] = 0;
}

// The second record saves the state as it is now, so that after restoring
// it becomes the record of the opposite step.
void undo_undo(t_undo *u)
{
    if (!u || !u->u_fun)
        return;
    t_undo *other = undo_new(u->u_owner);
    if (!other)
        return;
    memcpy(other->u_name, u->u_name, sizeof other->u_name);
    other->u_fun = u->u_fun;
    other->u_redo = !u->u_redo;
    other->u_more[1] = u->u_more[1];
    undo_call(u, other, UNDO_SAVE);
    undo_call(u, u, UNDO_RESTORE);
    undo_call(u, other, UNDO_AFTERSAVE);
    undo_call(u, u, UNDO_AFTER);
    undo_copy_fields(u, other);
    other->u_fun = nullptr;   // its state now belongs to u
    object_free(other);
}

void undo_setitem(t_undo *u, char *dest, short redoitem)
{
    if (!u || !dest || !u->u_fun)
        return;
    if (!u->u_redo && !redoitem)
        sprintf(dest, "Undo %s", u->u_name);
    else if (u->u_redo && redoitem)
        sprintf(dest, "Redo %s", u->u_name);
}

void noundo(void *owner, t_undo *u, short code)
{
}
