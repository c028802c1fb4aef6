// Selectable components: what every box and cord component shares.
#include "jpatcherlib/views/SelectableComponent.h"

void SelectableComponent::selectionStatusChanged(bool)
{
}
