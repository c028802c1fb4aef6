// The colour swatch cell: reading its colour, painting it over the board,
// and the picker's opening with the edit it frames.
#include "jpatcherlib/views/dataview/ColorCustomComponent.h"

#include "core/kernel/messages/atom.h"
#include "jpatcherlib/graphics/jgraphics_toolkit.h"
#include "jpatcherlib/graphics/jrgba.h"
#include "jpatcherlib/views/colourpicker/ColourSelectorWithSwatches.h"
#include "jpatcherlib/views/colourpicker/JColourSelectorParts.h"
#include "jpatcherlib/views/dataview/DataViewComponent.h"

namespace {

// Shared by all colour cells and true only while showAt runs in openPicker, so a click on a second
// cell meanwhile does nothing.
bool s_picker_open = false;

} // namespace

ColorCustomComponent::ColorCustomComponent(DataViewComponent *t, long o) : DataTableComponent(t, o) {}

ColorCustomComponent::~ColorCustomComponent()
{
    if (!picker)
        return;
    // Unhooked first, so that closing the picker cannot call back into a cell being destroyed.
    picker->removeChangeListener(this);
    if (picker->isCurrentlyModal())
        picker->exitModalState(0);
    // changeOpen is 0 only between a begin and its end, so a picker closed without a pick sends no
    // end.
    if (!changeOpen && table)
        table->notifyEndChange(row, columnId);
}

bool ColorCustomComponent::isPickerOpen()
{
    return s_picker_open;
}

void ColorCustomComponent::setState()
{
    t_atom atoms[4];
    // Goes in as the room in atoms and is read afterwards as the number of values found.
    long count = 4;
    if (!table || table->getCellValues(row, columnId, &count, atoms) != 0 || count < 3)
        return;
    t_jrgba c = {atom_getfloat(&atoms[0]), atom_getfloat(&atoms[1]), atom_getfloat(&atoms[2]),
                 count >= 4 ? atom_getfloat(&atoms[3]) : 1.0};
    colour = juce_color_from_jrgba(&c);
}

bool ColorCustomComponent::returnKeyPressed()
{
    openPicker();
    return true;
}

void ColorCustomComponent::mouseDown(const juce::MouseEvent &)
{
    openPicker();
}

void ColorCustomComponent::openPicker()
{
    if (s_picker_open)
        return;
    ColourSelectorWithSwatches selector(k_pickerflags, 4, 7);
    selector.setCurrentColour(colour);
    // The start colour is no pick of the user's.
    selector.dispatchPendingMessages();
    // Listening starts only now, or the start colour would itself open an edit and be sent.
    selector.addChangeListener(this);
    // Points at a local of this call, so it must be null again before a surviving cell returns.
    picker = &selector;
    juce::Component::SafePointer<juce::Component> self(this);
    s_picker_open = true;
    selector.showAt(this);
    // Cleared before the check of self: it is static, and left true it would block every later
    // picker.
    s_picker_open = false;
    if (!self)
        return;   // its destructor ended the edit
    selector.removeChangeListener(this);
    picker = nullptr;
    if (!changeOpen) {
        if (table)
            table->notifyEndChange(row, columnId);
        changeOpen = 1;
    }
}

void ColorCustomComponent::changeListenerCallback(juce::ChangeBroadcaster *)
{
    if (!picker || !table)
        return;
    // Three picks in one opening give one begin, three values and, from openPicker or the
    // destructor, one end.
    if (changeOpen) {
        table->notifyBeginChange(row, columnId);
        changeOpen = 0;
    }
    colour = picker->getCurrentColour();
    t_jrgba c = jrgba_from_juce_color(colour);
    t_atom atoms[4];
    jrgba_to_atoms(&c, atoms);
    table->setCellValues(row, columnId, 4, atoms);
    repaint();
}

void ColorCustomComponent::paint(juce::Graphics &g)
{
    g.setColour(juce::Colours::grey);
    g.drawRect(getLocalBounds(), 1);
    // Inset by 3 on each side: an 80 by 20 cell gets a 74 by 14 swatch.
    colourpicker_fill_checkerboard(g, getLocalBounds().reduced(3), 10, colour);
    DataTableComponent::paint(g);
}
