// Until boxes are edited in place: the edit box only as set, editing that
// ends by forgetting it, and no text to cut, copy, paste or clear. The
// focused box is found as it will be. The in-box text editor and the
// keyboard's edit box replace this file.
#include "jpatcherlib/views/BoxComponent.h"
#include "jpatcherlib/views/editing/PatcherComponent.h"

BoxComponent *PatcherComponent::getFocusedChildBoxComponent() const
{
    for (juce::Component *c = juce::Component::getCurrentlyFocusedComponent(); c; c = c->getParentComponent())
        if (auto *box = dynamic_cast<BoxComponent *>(c))
            return boxComponentFromBox(box->getBox()) == box ? box : nullptr;
    return nullptr;
}

void PatcherComponent::setCurrentEditBox(BoxComponent *box)
{
    editBox = box;
}

BoxComponent *PatcherComponent::endEditBox()
{
    BoxComponent *edited = editBox;
    editBox = nullptr;
    return edited;
}

bool BoxComponent::canCutOrCopyTextEditing() const
{
    return false;
}

void BoxComponent::menu_cut() {}
void BoxComponent::menu_copy() {}
void BoxComponent::menu_paste() {}
void BoxComponent::menu_clear() {}
