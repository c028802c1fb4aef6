// The in-box editor's hooks for the class-name completion list: made with
// the editor for a box that offers completion (the box's "autocompletion"
// provider, with the preference on), keyed by Space, Up, Down and every key
// the editor handled, removed before the editor.
#include "jpatcherlib/views/box/TextfieldComponent.h"

#include "jpatcherlib/patcher/box/jbox_accessors.h"
#include "jpatcherlib/views/box/AutoCompletionComponent.h"
#include "jpatcherlib/views/box/BoxComponent.h"
#include "jpatcherlib/views/box/TextfieldTextEditor.h"

void TextfieldComponent::createAutoCompletion()
{
    autoCompletion.reset();
    // The list places itself below the editor, which is a child here by now.
    if (t_object *provider = editor ? jbox_get_autocompletion(owner->getBox()) : nullptr)
        autoCompletion = std::make_unique<AutoCompletionComponent>(*editor, provider);
}

void TextfieldComponent::destroyAutoCompletion()
{
    autoCompletion.reset();
}

void TextfieldComponent::showAutocompletion()
{
    if (autoCompletion)
        autoCompletion->tryToComplete();
}

bool TextfieldComponent::handleSpaceBar()
{
    if (!editor || !autoCompletion || !autoCompletion->isOnDesktop())
        return false;
    // The completed name is taken as it stands and the arguments follow it.
    editor->moveCaretToEnd();
    editor->insertTextAtCaret(" ");
    autoCompletion->removeListBox();
    textEditorTextChanged(*editor);
    return true;
}

bool TextfieldComponent::handleUpOrDownArrowKey(const juce::KeyPress &key)
{
    if (!autoCompletion || !autoCompletion->listBoxVisible())
        return false;
    autoCompletion->notifyKeyPressed(key);
    return true;
}

void TextfieldComponent::editorKeyPressed(const juce::KeyPress &key)
{
    if (autoCompletion)
        autoCompletion->notifyKeyPressed(key);
}
