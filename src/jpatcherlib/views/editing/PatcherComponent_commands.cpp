// The editing commands of a view: cut, copy, paste, clear and duplicate on
// the text being edited, on a locked view's focused box or on the
// selection through the patcher's edit controller; deleting the selection;
// the scale tool; scrolling the selection into view; the highlights and the
// disable screen. The view's commands (patcherview_commands.cpp) and the
// keys call them.
#include "jpatcherlib/views/editing/PatcherComponent.h"

#include <vector>

#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/patcher/box/jbox.h"
#include "jpatcherlib/patcher/edit/jpatchercontroller.h"
#include "jpatcherlib/patcher/jpatcher_geometry.h"
#include "jpatcherlib/patcher/access/jpatcher_query.h"
#include "jpatcherlib/views/editing/viewtools_seam.h"

ZUN_SEAM_DEFINE(viewtools, t_viewtools_seam, k_viewtools_seam_slots)

namespace {

// The selected items' objects as object atoms, in selection order.
std::vector<t_atom> selected_atoms(SelectedComponentSet &set)
{
    std::vector<t_atom> atoms((size_t)set.getNumSelected());
    for (size_t i = 0; i < atoms.size(); i++)
        atom_setobj(&atoms[i], set.getSelectedItem((int)i)->getObject());
    return atoms;
}

t_jpatchercontroller *controller_of(t_jpatcher *p)
{
    return (t_jpatchercontroller *)jpatcher_get_controller(p);
}

} // namespace

// A locked view lends the command to the box with the focus, which takes
// part by having the method; without a focused box nothing happens.
static void tell_focused_box(const PatcherComponent *c, const char *message, t_object *view)
{
    BoxComponent *focused = c->getFocusedChildBoxComponent();
    if (t_object *o = focused ? jbox_get_object(focused->getBox()) : nullptr)
        if (zgetfn(o, gensym(message)))
            object_method(o, gensym(message), view);
}

void PatcherComponent::menu_cut()
{
    if (editBox)
        return editBox->menu_cut();
    if (getLocked())
        return tell_focused_box(this, "bcut", view);
    std::vector<t_atom> boxes = selected_atoms(selectedBoxes);
    if (!boxes.empty())
        jpatchercontroller_cutboxes(controller_of(patcher), (long)boxes.size(), boxes.data());
}

void PatcherComponent::menu_copy(bool compressed)
{
    if (editBox)
        return editBox->menu_copy();
    if (getLocked())
        return tell_focused_box(this, "bcopy", view);
    std::vector<t_atom> boxes = selected_atoms(selectedBoxes);
    if (!boxes.empty())
        jpatchercontroller_copyboxes(controller_of(patcher), (long)boxes.size(), boxes.data(), compressed);
}

void PatcherComponent::menu_paste()
{
    if (editBox)
        return editBox->menu_paste();
    if (getLocked())
        return tell_focused_box(this, "bpaste", view);
    t_jpatchercontroller *c = controller_of(patcher);
    if (!c)
        return;
    selectedLines.deselectAll();
    jpatchercontroller_setpatcherview(c, view);
    jpatchercontroller_paste(c);
    jpatchercontroller_setpatcherview(c, nullptr);
}

void PatcherComponent::menu_clear()
{
    if (editBox)
        return editBox->menu_clear();
    if (getLocked())
        return tell_focused_box(this, "bclear", view);
    deleteSelection();
}

void PatcherComponent::deleteSelection()
{
    t_jpatchercontroller *c = controller_of(patcher);
    bool boxes = boxselectcount() > 0, cords = lineselectcount() > 0;
    if (!c || (!boxes && !cords))
        return;
    if (boxes && cords)
        jpatchercontroller_begintransaction_localized(c, gensym("delete"));
    if (boxes) {
        std::vector<t_atom> atoms = selected_atoms(selectedBoxes);
        jpatchercontroller_removeobjects(c, (long)atoms.size(), atoms.data());
    }
    // Read only now: the cords of the removed boxes went with them, and
    // their components left the selection as they went.
    if (std::vector<t_atom> atoms = selected_atoms(selectedLines); !atoms.empty())
        jpatchercontroller_removelines(c, (long)atoms.size(), atoms.data());
    if (boxes && cords)
        jpatchercontroller_endtransaction(c);
}

void PatcherComponent::menu_dup()
{
    if (getLocked())
        return;
    if (editBox)
        if (BoxComponent *edited = endEditBox())
            selectedBoxes.addToSelection(edited);
    t_jpatchercontroller *c = controller_of(patcher);
    std::vector<t_atom> boxes = selected_atoms(selectedBoxes);
    if (!c || boxes.empty())
        return;
    t_rect span = {0, 0, 0, 0};
    jpatcher_boxspan(patcher, view, (long)boxes.size(), boxes.data(), &span);
    jpatchercontroller_setpatcherview(c, view);
    // The copies land where the last copies stand from their originals.
    if (lastDuplicateSpan.width != 0 || lastDuplicateSpan.height != 0) {
        jpatcher_setoffset(patcher, span.x - lastDuplicateSpan.x, span.y - lastDuplicateSpan.y);
        jpatchercontroller_disableoffset(c, 1);
    }
    selectedLines.deselectAll();
    jpatchercontroller_duplicateboxes(c, (long)boxes.size(), boxes.data());
    jpatchercontroller_setpatcherview(c, nullptr);
    jpatchercontroller_disableoffset(c, 0);
    // After the copies were selected, which cleared it.
    lastDuplicateSpan = span;
}

void PatcherComponent::menu_scale()
{
    if (auto toggle = viewtools_seam().togglescale)
        toggle(this);
}

void PatcherComponent::scrollSelectedObjectsIntoView(bool animate)
{
    std::vector<t_atom> boxes = selected_atoms(selectedBoxes);
    if (boxes.empty())
        return;
    t_rect span = {0, 0, 0, 0};
    jpatcher_boxspan(patcher, view, (long)boxes.size(), boxes.data(), &span);
    scrollViewportToShow(&span, animate);
}

juce::Component *PatcherComponent::tinge(const t_rect *rect, bool scroll, bool animate, bool hold)
{
    if (!rect)
        return nullptr;
    if (scroll && viewport->isHorizontalScrollBarShown() && viewport->isVerticalScrollBarShown())
        scrollViewportToShow(rect, animate);
    auto make = viewtools_seam().tinge;
    return make ? make(this, rect, hold) : nullptr;
}

void PatcherComponent::fadeTinge(juce::Component *highlight)
{
    if (auto fade = viewtools_seam().fadetinge; highlight && fade)
        fade(highlight);
}

void PatcherComponent::setPatcherDisabled(bool disabled)
{
    if (auto set = viewtools_seam().setdisabled)
        set(this, disabled);
}
