// A plain text editor with the completion list's key hooks of the box text
// editor: Up and Down go to a showing list first, and every other key the
// editor has handled, except Tab, goes to the list afterwards.
#pragma once

#include "jpatcherlib/views/box/AutoCompletionComponent.h"

class CompletingEditor : public juce::TextEditor {
public:
    AutoCompletionComponent *completion = nullptr;

    bool keyPressed(const juce::KeyPress &key) override
    {
        bool arrow = key.isKeyCode(juce::KeyPress::upKey) || key.isKeyCode(juce::KeyPress::downKey);
        if (completion && arrow && completion->listBoxVisible()) {
            completion->notifyKeyPressed(key);
            return true;
        }
        bool handled = juce::TextEditor::keyPressed(key);
        if (completion && !key.isKeyCode(juce::KeyPress::tabKey))
            completion->notifyKeyPressed(key);
        return handled;
    }
};
