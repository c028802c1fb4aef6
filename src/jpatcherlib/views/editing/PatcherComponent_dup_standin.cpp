// A stand-in for the "dup" command of the editing component until the
// editing commands are built: the selected boxes are duplicated through
// the edit controller (one "dup" edit), the copies taking the selection.
// The command's repeated offset and its text-editing case come with the
// commands, which replace this file.
#include "jpatcherlib/views/editing/PatcherComponent.h"

#include "core/kernel/base/sysmem.h"
#include "jpatcherlib/patcher/edit/jpatchercontroller.h"

void PatcherComponent::menu_dup()
{
    if (getLocked())
        return;
    long count = 0;
    t_atom *boxes = nullptr;
    if (getSelectedBoxes(&count, &boxes, 0, 0) == 0 && count > 0) {
        auto *controller = (t_jpatchercontroller *)jpatcher_get_controller(patcher);
        jpatchercontroller_setpatcherview(controller, view);
        selectedLines.deselectAll();
        jpatchercontroller_duplicateboxes(controller, count, boxes);
        jpatchercontroller_setpatcherview(controller, nullptr);
    }
    sysmem_freeptr(boxes);
}
