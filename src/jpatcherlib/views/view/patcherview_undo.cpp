// The patcher view's "undo" and "redo" commands, with their enablers: the
// text of the box being edited undoes on its own; otherwise the patcher's
// edit controller takes back or replays one recorded step. The Edit menu,
// its shortcuts and the windows that lend the commands to a patcher's first
// view send them.
#include "jpatcherlib/views/view/patcherview_internal.h"

#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/patcher/edit/jpatchercontroller.h"
#include "jpatcherlib/patcher/access/jpatcher_accessors.h"
#include "jpatcherlib/views/box/BoxComponent.h"
#include "jpatcherlib/views/editing/PatcherComponent.h"

namespace {

t_jpatchercontroller *controller_of(t_patcherview *x)
{
    return x->patcher ? (t_jpatchercontroller *)jpatcher_get_controller(x->patcher) : nullptr;
}

t_err view_undo(t_patcherview *x, t_symbol *s, long, t_atom *, t_atom *)
{
    PatcherComponent *c = x->component;
    bool redo = s == gensym("redo");
    if (BoxComponent *edited = c ? c->getCurrentEditBox() : nullptr) {
        redo ? edited->menu_redo() : edited->menu_undo();
        return 0;
    }
    // A half-drawn cord belongs to no step: replaying one under it would
    // leave it hanging from a box that may be gone.
    if (c && c->getPendingLine())
        c->abandonPendingLine();
    if (t_jpatchercontroller *controller = controller_of(x))
        redo ? jpatchercontroller_redo(controller) : jpatchercontroller_undo(controller);
    return 0;
}

long undo_enabled(t_patcherview *x, t_symbol *s)
{
    PatcherComponent *c = x->component;
    bool redo = s == gensym("redo");
    if (BoxComponent *edited = c ? c->getCurrentEditBox() : nullptr)
        return (redo ? edited->canRedoTextEditing() : edited->canUndoTextEditing()) ? 1 : 0;
    t_jpatchercontroller *controller = controller_of(x);
    return redo ? jpatchercontroller_canredo(controller) : jpatchercontroller_canundo(controller);
}

} // namespace

void patcherview_addundocommands(t_class *c)
{
    for (const char *name : {"undo", "redo"})
        patcherview_addcommand(c, (method)view_undo, (method)undo_enabled, name);
}
