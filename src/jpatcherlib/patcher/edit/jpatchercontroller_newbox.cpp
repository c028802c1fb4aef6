// The new empty text box opened for editing: its making and its first text
// become one undo step, and a box left empty goes without a step.
#include "jpatcherlib/patcher/edit/jpatchercontroller_newbox.h"

#include "core/kernel/containers/linklist.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/patcher/box/jbox.h"
#include "jpatcherlib/patcher/edit/jpatchercontroller_internal.h"
#include "jpatcherlib/patcher/jpatcher_internal.h"
#include "jpatcherlib/patcher/jpatcher_notify.h"

namespace {

bool is_newbox(t_jpatchercontroller *x, t_object *box)
{
    return x && box && x->c_newbox && jbox_get_id((t_jbox *)box) == x->c_newbox &&
           jundo_topcommand(x->c_undo, 0) == x->c_newboxstep;
}

bool text_empty(t_object *box)
{
    t_object *field = jbox_get_textfield((t_jbox *)box);
    auto *text = field ? (const char *)object_method(field, jpc_syms().getptr) : nullptr;
    return field && (!text || !*text);
}

} // namespace

void jpatchercontroller_notenewbox(t_jpatchercontroller *x, t_jbox *box, t_jundo_commandgroup *step)
{
    if (!x)
        return;
    bool fresh = box && step && text_empty((t_object *)box) && !jpc_replaying(x) &&
                 linklist_getsize(x->c_transactions) == 1 && jpatchercontroller_toptransaction(x) == step;
    x->c_newbox = fresh ? jbox_get_id(box) : nullptr;
    x->c_newboxstep = fresh ? (t_object *)step : nullptr;
}

void jpatchercontroller_forgetnewbox(t_jpatchercontroller *x)
{
    if (x) {
        x->c_newbox = nullptr;
        x->c_newboxstep = nullptr;
    }
}

bool jpatchercontroller_takebackinsertion(t_jpatchercontroller *x, t_object *box)
{
    if (!is_newbox(x, box))
        return false;
    t_object *step = nullptr;
    jundo_popcommand(x->c_undo, 0, &step);
    object_free(step);
    jpatchercontroller_forgetnewbox(x);
    return true;
}

long jpatchercontroller_discardnewbox(t_jpatchercontroller *x, t_object *box, const char *text)
{
    if (!is_newbox(x, box) || (text ? *text != 0 : !text_empty(box)))
        return 0;
    jpatchercontroller_takebackinsertion(x, box);
    // Removed as if it had never been made: the document is as dirty as it was.
    t_jpatcher *p = x->c_patcher;
    char dirty = p->p_dirty;
    t_atom a;
    atom_setobj(&a, box);
    jpatcher_remove(p, jpc_syms().remove, 1, &a);
    p->p_dirty = dirty;
    jpatcher_updatedirty(p);
    return 1;
}
