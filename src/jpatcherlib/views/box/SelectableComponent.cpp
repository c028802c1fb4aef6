// Selectable components: what every box and cord component shares.
#include "jpatcherlib/views/box/SelectableComponent.h"

bool SelectableComponent::isSelected() const
{
    // Made once: a name is looked up in the toolkit's string pool each time
    // an identifier is made from it, and boxes ask on every paint.
    static const juce::Identifier selected(PROP_SELECTED);
    return (bool)getProperties()[selected];
}

void SelectableComponent::selectionStatusChanged(bool)
{
}
