// The selection of one editing view (C++ only, for the program's own views;
// not in the plug-in table): the selected box components or the selected
// cord components, in the order they were selected, each item marked through
// its "selected" property, repainted and announced to the view's clients as
// it comes and goes, and read or replaced as atoms. Its editing component
// holds two. Main thread.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "core/kernel/base/types.h"
#include "jpatcherlib/views/box/SelectableComponent.h"

class PatcherComponent;

class SelectedComponentSet : public juce::SelectedItemSet<SelectableComponent *> {
public:
    // The editing component whose view's clients hear of changes (not owned).
    void init(PatcherComponent *owner);
    // Deselects every item without telling anyone: the editing component goes.
    void forget();

    // An item added: kept and marked unless it refuses selection now.
    void itemSelected(SelectableComponent *item) override;
    // An item removed: unmarked.
    void itemDeselected(SelectableComponent *item) override;
    // Tells the view's clients that "selectedboxes" (boxes) or
    // "selectedlines" (anything else, which rises above its siblings)
    // changed.
    void notifySelectionChanged(SelectableComponent *item);
    // A box item selected in a presentation view gets its eight sizing
    // handles; deselected, or in a patching view, it has none.
    void updateComponent(SelectableComponent *item, bool selected);
    // Fits the selection to the view's state: nothing stays selected in a
    // locked view, only boxes in the presentation stay in presentation, and
    // the boxes' handles follow.
    void updateSelectionForView();

    // The objects shown by the items, in selection order, between leading and
    // trailing empty atoms. With *count 0 or *atoms null, *atoms becomes a
    // new array the caller frees (sysmem_freeptr; null when there is
    // nothing) and *count its size; else the caller's *atoms must hold the
    // whole result and *count stays. 0, or -1 for null pointers or too
    // small an array.
    t_err getSelectedObjects(long *count, t_atom **atoms, long leading, long trailing);
    // Replaces the selection by the components of the boxes (or cords) the
    // atoms designate (box ids, boxes or monikers; atoms designating nothing
    // in this view are skipped; in presentation only boxes in it). 0.
    t_err setSelectedObjects(long count, const t_atom *atoms);

private:
    PatcherComponent *owner = nullptr;
};
