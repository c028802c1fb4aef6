// Selections of an editing view: what selecting and deselecting does to a
// component, the notice the view's clients re-read the selection on, the
// fitting to lock and presentation, and the selection as atoms.
#include "jpatcherlib/views/editing/SelectedComponentSet.h"

#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/notify.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/patcher/box/jbox_accessors.h"
#include "jpatcherlib/patcher/jpatcher_names.h"
#include "jpatcherlib/views/box/BoxComponent.h"
#include "jpatcherlib/views/editing/PatcherComponent.h"

namespace {

t_symbol *sym_box()
{
    static t_symbol *s = gensym("box");
    return s;
}

void mark(SelectableComponent *item, bool selected)
{
    item->getProperties().set(SelectableComponent::PROP_SELECTED, selected);
    item->selectionStatusChanged(selected);
    item->repaint();
}

bool in_presentation(SelectableComponent *item)
{
    auto *box = dynamic_cast<BoxComponent *>(item);
    return box && jbox_get_presentation(box->getBox());
}

} // namespace

void SelectedComponentSet::init(PatcherComponent *owner_)
{
    owner = owner_;
}

void SelectedComponentSet::forget()
{
    owner = nullptr;
    deselectAll();
}

void SelectedComponentSet::itemSelected(SelectableComponent *item)
{
    // A refusing item leaves at once, so the set never holds it; its clients
    // still hear of the attempt through the deselection.
    if (!item->canSelect()) {
        deselect(item);
        return;
    }
    mark(item, true);
    updateComponent(item, true);
    notifySelectionChanged(item);
}

void SelectedComponentSet::itemDeselected(SelectableComponent *item)
{
    mark(item, false);
    updateComponent(item, false);
    notifySelectionChanged(item);
}

void SelectedComponentSet::updateComponent(SelectableComponent *item, bool selected)
{
    if (auto *box = dynamic_cast<BoxComponent *>(item); box && owner)
        owner->updatePresentationSizingHandles(box, selected);
}

void SelectedComponentSet::notifySelectionChanged(SelectableComponent *item)
{
    if (!owner)
        return;
    bool box = item->getType() == sym_box();
    if (!box)
        item->toFront(false);   // a selected cord is drawn above the others
    t_object *view = owner->getPatcherView();
    static t_symbol *const boxes = gensym("selectedboxes"), *const lines = gensym("selectedlines"),
                           *const modified = gensym("attr_modified");
    if (t_object *attr = view ? object_attr_get(view, box ? boxes : lines) : nullptr)
        object_notify(view, modified, attr);
    // A scaling tool takes the boxes selected when it was made.
    owner->setScalingTool(nullptr);
    owner->notifySelectionChanged(item->getType());
}

void SelectedComponentSet::updateSelectionForView()
{
    if (!owner)
        return;
    if (owner->getLocked()) {
        deselectAll();
        return;
    }
    if (owner->getPresentation())
        for (int i = getNumSelected(); --i >= 0;)
            if (SelectableComponent *item = getSelectedItem(i); !in_presentation(item))
                deselect(item);
    // The handles follow the state: eight a box in presentation, none else.
    for (int i = getNumSelected(); --i >= 0;)
        updateComponent(getSelectedItem(i), true);
}

t_err SelectedComponentSet::getSelectedObjects(long *count, t_atom **atoms, long leading, long trailing)
{
    if (!count || !atoms || leading < 0 || trailing < 0)
        return -1;
    long total = leading + getNumSelected() + trailing;
    if (*count == 0 || !*atoms) {   // no storage given, as the attribute getters' convention has it
        *count = total;
        *atoms = total > 0 ? (t_atom *)sysmem_newptr(total * (long)sizeof(t_atom)) : nullptr;
        if (total > 0 && !*atoms)
            return -1;
    } else if (*count < total) {
        return -1;
    }
    t_atom *out = *atoms;
    for (long i = 0; i < total; i++) {
        out[i].a_type = ATOMTYPE_NONE;
        out[i].a_w.w_obj = nullptr;
    }
    for (int i = 0; i < getNumSelected(); i++)
        atom_setobj(out + leading + i, getSelectedItem(i)->getObject());
    return 0;
}

t_err SelectedComponentSet::setSelectedObjects(long count, const t_atom *atoms)
{
    deselectAll();
    if (!owner || !atoms)
        return 0;
    bool presentation = owner->getPresentation();
    for (long i = 0; i < count; i++) {
        if (atom_gettype(atoms + i) == ATOMTYPE_OBJECT)
            if (PatchlineComponent *c = owner->PatchlineComponentFromPatchline((t_jpatchline *)atom_getobj(atoms + i))) {
                addToSelection(c);
                continue;
            }
        auto *box = (t_jbox *)jpatcher_boxfromatom(owner->getPatcher(), atoms + i);
        if (!box)
            continue;
        if (BoxComponent *c = owner->boxComponentFromBox(box); c && (!presentation || jbox_get_presentation(box)))
            addToSelection(c);
    }
    return 0;
}
