// Moving and deleting the selection in their least form, for the arrow and
// Delete keys until the editing gestures bring the pointer's own: a move
// records the selected boxes' rectangles in one transaction of the edit
// controller ("Move" and the word for the boxes), places each box at its
// start plus the offset without recording, and ends with the transaction,
// so that every move is one undo step. A move runs while box components
// carry the property "sizing_box".
#include "jpatcherlib/views/editing/PatcherComponent.h"

#include <string>

#include "core/kernel/base/sysmem.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/patcher/box/jbox_rect.h"
#include "jpatcherlib/patcher/edit/jpatchercontroller.h"
#include "jpatcherlib/views/localize.h"

namespace {

constexpr const char *k_sizing_box = "sizing_box";
constexpr const char *k_start_x = "start_x";
constexpr const char *k_start_y = "start_y";

t_jpatchercontroller *controller_of(t_jpatcher *p)
{
    return (t_jpatchercontroller *)jpatcher_get_controller(p);
}

// The selected boxes (or cords) as atoms, freed with the holder.
struct Selected {
    long count = 0;
    t_atom *atoms = nullptr;
    ~Selected() { sysmem_freeptr(atoms); }
};

} // namespace

bool PatcherComponent::isMovingBoxes() const
{
    for (BoxComponent *c : boxComponents)
        if (c->getProperties().contains(k_sizing_box))
            return true;
    return false;
}

void PatcherComponent::beginMoveSelectedBoxes()
{
    Selected boxes;
    t_jpatchercontroller *controller = controller_of(patcher);
    if (!controller || isMovingBoxes() || getSelectedBoxes(&boxes.count, &boxes.atoms, 0, 0) != 0 ||
        boxes.count <= 0)
        return;
    const char *word = boxes.count == 1 ? "box" : "boxes";
    localize_lookupstring(gensym("things"), gensym(word), &word);
    jpatchercontroller_begintransaction(controller, (std::string("Move ") + word).c_str());
    t_symbol *which = gensym(getPresentation() ? "presentation_rect" : "patching_rect");
    jpatchercontroller_saveboxrects(controller, which, boxes.count, boxes.atoms);
    for (long i = boxes.count - 1; i >= 0; i--) {
        auto *b = (t_jbox *)atom_getobj(boxes.atoms + i);
        BoxComponent *c = boxComponentFromBox(b);
        t_rect r{};
        if (!c || jbox_get_rect_for_view(b, view, &r) != 0)
            continue;
        c->getProperties().set(k_start_x, r.x);
        c->getProperties().set(k_start_y, r.y);
        c->getProperties().set(k_sizing_box, true);
    }
    movingOrSizing = true;
}

void PatcherComponent::moveBoxes(double dx, double dy)
{
    t_jpatchercontroller *controller = controller_of(patcher);
    t_symbol *which = gensym(getPresentation() ? "presentation_rect" : "patching_rect");
    for (BoxComponent *c : boxComponents) {
        const juce::NamedValueSet &p = c->getProperties();
        t_rect r{};
        if (!p.contains(k_sizing_box) || jbox_get_rect_for_view(c->getBox(), view, &r) != 0)
            continue;
        r.x = (double)p[k_start_x] + dx;
        r.y = (double)p[k_start_y] + dy;
        t_atom a;
        atom_setobj(&a, c->getBox());
        jpatchercontroller_setboxrect(controller, 0, &a, which, &r);
    }
}

void PatcherComponent::endMoveBoxes()
{
    if (!isMovingBoxes())
        return;
    for (BoxComponent *c : boxComponents)
        for (const char *name : {k_sizing_box, k_start_x, k_start_y})
            c->getProperties().remove(name);
    if (t_jpatchercontroller *controller = controller_of(patcher))
        jpatchercontroller_endtransaction(controller);
    movingOrSizing = false;
    doUpdateBounds();
}

void PatcherComponent::deleteSelection()
{
    t_jpatchercontroller *controller = controller_of(patcher);
    if (!controller)
        return;
    Selected boxes, cords;
    getSelectedBoxes(&boxes.count, &boxes.atoms, 0, 0);
    getSelectedLines(&cords.count, &cords.atoms);
    bool both = boxes.count > 0 && cords.count > 0;
    if (both)
        jpatchercontroller_begintransaction_localized(controller, gensym("delete"));
    if (boxes.count > 0)
        jpatchercontroller_removeobjects(controller, boxes.count, boxes.atoms);
    // Removing a box removes its cords, some of which may be selected too.
    long live = 0;
    for (long i = 0; i < cords.count; i++)
        if (object_isalive(atom_getobj(cords.atoms + i)))
            cords.atoms[live++] = cords.atoms[i];
    if (live > 0)
        jpatchercontroller_removelines(controller, live, cords.atoms);
    if (both)
        jpatchercontroller_endtransaction(controller);
}
