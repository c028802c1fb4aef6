// The in-box text editing of a box component in its least form, until the
// text field's own editor exists: beginning makes the component its view's
// edit box (only for a box with a text field), a text put in stands for what
// the user typed, and ending commits that text through the patcher's edit
// controller as one undoable step. There is no editor to select in or to
// move a caret in, and the key that begins an edit is not typed.
#include "jpatcherlib/views/BoxComponent.h"

#include "core/kernel/messages/atom.h"
#include "jpatcherlib/patcher/box/jbox.h"
#include "jpatcherlib/patcher/edit/jpatchercontroller.h"
#include "jpatcherlib/patcher/jpatcher.h"
#include "jpatcherlib/views/BoxComponentOwner.h"

namespace {

// The component property that holds the text put in while editing.
constexpr const char *k_edited_text = "edited_text";

} // namespace

bool BoxComponent::beginEdit(const juce::KeyPress *)
{
    if (!jbox_get_textfield(box))
        return false;
    BoxComponent *other = owner->getCurrentEditBox();
    if (other && other != this)
        other->endEdit();
    owner->setCurrentEditBox(this);
    repaint();
    return true;
}

void BoxComponent::endEdit()
{
    if (owner->getCurrentEditBox() == this)
        owner->setCurrentEditBox(nullptr);
    if (!getProperties().contains(k_edited_text))
        return;
    juce::String text = getProperties()[k_edited_text].toString();
    getProperties().remove(k_edited_text);
    auto *controller = (t_jpatchercontroller *)jpatcher_get_controller(jbox_get_patcher(box));
    if (!controller)
        return;
    t_object *view = owner->getPatcherView();
    t_atom a;
    atom_setobj(&a, box);
    // The box may be made anew and this component deleted: nothing of it
    // is touched afterwards.
    jpatchercontroller_setpatcherview(controller, view);
    jpatchercontroller_entertext(controller, &a, 0, text.toRawUTF8());
    jpatchercontroller_setpatcherview(controller, nullptr);
}

void BoxComponent::insertText(const char *text)
{
    if (owner->getCurrentEditBox() == this)
        getProperties().set(k_edited_text, juce::String::fromUTF8(text ? text : ""));
}

void BoxComponent::setTextHighlightedRegion(long, long) {}

void BoxComponent::setTextCaretPosition(long) {}
