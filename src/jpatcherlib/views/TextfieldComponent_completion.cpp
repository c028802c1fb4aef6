// The in-box editor's hooks for the class-name completion list: made with
// the editor for a box that offers completion, keyed by Space, Up, Down and
// every key the editor handled, removed with the editor. Until the list
// joins the views no box gets one, so every hook finds no list and leaves
// the key to the editor.
#include "jpatcherlib/views/TextfieldComponent.h"

void TextfieldComponent::createAutoCompletion()
{
    autoCompletion = nullptr;
}

void TextfieldComponent::destroyAutoCompletion()
{
    autoCompletion = nullptr;
}

void TextfieldComponent::showAutocompletion() {}

bool TextfieldComponent::handleSpaceBar()
{
    return false;
}

bool TextfieldComponent::handleUpOrDownArrowKey(const juce::KeyPress &)
{
    return false;
}

void TextfieldComponent::editorKeyPressed(const juce::KeyPress &) {}
