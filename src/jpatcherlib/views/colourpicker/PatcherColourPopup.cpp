// The patcher colour popup: one opening of the picker with swatches over
// cords and boxes, applying each change through the patcher's edit
// controller inside one transaction that the first change opens.
#include "jpatcherlib/views/colourpicker/PatcherColourPopup.h"

#include <vector>

#include "core/kernel/containers/atomarray.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/graphics/jgraphics_toolkit.h"
#include "jpatcherlib/graphics/jrgba.h"
#include "jpatcherlib/patcher/access/jpatcher_accessors.h"
#include "jpatcherlib/patcher/edit/jpatchercontroller.h"
#include "jpatcherlib/patcher/jpatcher.h"
#include "jpatcherlib/views/box/BoxComponent.h"
#include "jpatcherlib/views/colourpicker/ColourSelectorWithSwatches.h"
#include "jpatcherlib/views/editing/PatcherComponent.h"
#include "jpatcherlib/views/editing/PatchlineComponent.h"

namespace {

constexpr int k_flags = 0x1f;
constexpr int k_edgegap = 4;
constexpr int k_spacegap = 7;

// The component the picker sits beside: the cord's for a cord, else the box's.
juce::Component *anchor_for(PatcherComponent *editor, t_object *first)
{
    if (!editor)
        return nullptr;
    if (object_classname(first) == gensym("jpatchline"))
        return editor->PatchlineComponentFromPatchline((t_jpatchline *)first);
    return editor->boxComponentFromBox((t_jbox *)first);
}

} // namespace

PatcherColourPopup::PatcherColourPopup(PatcherComponent *editor, long argc, t_atom *argv)
{
    if (!editor || argc < 1 || !argv || atom_gettype(argv) != ATOMTYPE_OBJECT)
        return;
    ColourSelectorWithSwatches selector(k_flags, k_edgegap, k_spacegap);
    auto *first = (t_object *)atom_getobj(argv);
    t_jrgba c;
    if (!first || object_attr_getcolor(first, gensym("color"), &c) != 0)
        return;
    targets = atomarray_new(argc, argv);
    controller = (t_jpatchercontroller *)jpatcher_get_controller(editor->getPatcher());
    selector.setCurrentColour(juce_color_from_jrgba(&c));
    // Setting the start colour broadcast a change, which is not the user's.
    selector.dispatchPendingMessages();
    picker = &selector;
    selector.addChangeListener(this);
    selector.showAt(anchor_for(editor, first));
    selector.removeChangeListener(this);
    picker = nullptr;
    if (!firstChange && controller && object_isalive(controller))
        jpatchercontroller_endtransaction(controller);
}

PatcherColourPopup::~PatcherColourPopup()
{
    if (targets)
        object_free(targets);
}

void PatcherColourPopup::changeListenerCallback(juce::ChangeBroadcaster *)
{
    if (!picker || !targets || !controller || !object_isalive(controller))
        return;
    long count = 0;
    t_atom *atoms = nullptr;
    atomarray_getatoms(targets, &count, &atoms);
    if (firstChange) {
        firstChange = 0;
        jpatchercontroller_begintransaction_localized(controller, gensym("colorchange"));
    }
    t_jrgba c = jrgba_from_juce_color(picker->getCurrentColour());
    t_atom colour[4];
    jrgba_to_atoms(&c, colour);
    // A target closed or deleted while the picker was open is left out.
    for (long i = 0; i < count; i++)
        if (atom_gettype(&atoms[i]) == ATOMTYPE_OBJECT && object_isalive(atom_getobj(&atoms[i])))
            jpatchercontroller_setattr(controller, 1, &atoms[i], gensym("color"), 4, colour);
}

void patchercolourpopup_run_selection(PatcherComponent *editor)
{
    // One at a time: a second command while the picker is up opens nothing.
    static bool open = false;
    if (!editor || open)
        return;
    long lines = 0, boxes = 0;
    t_atom *lineatoms = nullptr, *boxatoms = nullptr;
    editor->getSelectedLines(&lines, &lineatoms);
    editor->getSelectedBoxes(&boxes, &boxatoms, 0, 0);
    std::vector<t_atom> all;
    all.insert(all.end(), lineatoms, lineatoms + (lineatoms ? lines : 0));
    all.insert(all.end(), boxatoms, boxatoms + (boxatoms ? boxes : 0));
    sysmem_freeptr(lineatoms);
    sysmem_freeptr(boxatoms);
    if (all.empty())
        return;
    open = true;
    PatcherColourPopup popup(editor, (long)all.size(), all.data());
    open = false;
}
