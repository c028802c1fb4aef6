// The content of a modal editor window: a label, a multi-line text editor
// and the OK and Cancel buttons, answering the window's modal loop (OK 1,
// Cancel 0); pressing and dragging on its background moves the window.
// C++ only, for the program's own windows; main thread.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class ModalEditorComponent : public juce::Component,
                             public juce::Button::Listener,
                             public juce::TextEditor::Listener {
public:
    // The editor holds text (UTF-8) under the label; with returnEnds, Return
    // confirms instead of starting a new line. window is moved by drags.
    ModalEditorComponent(juce::Component *window, const juce::String &text, const juce::String &label,
                         bool returnEnds);

    // Return (when it does not start a new line) clicks OK, Escape Cancel.
    void textEditorReturnKeyPressed(juce::TextEditor &) override;
    void textEditorEscapeKeyPressed(juce::TextEditor &) override;
    void textEditorTextChanged(juce::TextEditor &) override {}
    void textEditorFocusLost(juce::TextEditor &) override {}
    void mouseDown(const juce::MouseEvent &e) override;
    void mouseDrag(const juce::MouseEvent &e) override;
    void resized() override;
    void paint(juce::Graphics &g) override;
    // Ends the window's modal state: 1 for "OK", 0 for "Cancel".
    void buttonClicked(juce::Button *button) override;

    // The editor's text.
    juce::String getText() const { return editor_.getText(); }

    juce::TextEditor &editor() { return editor_; }

private:
    juce::TextEditor editor_;
    juce::TextButton ok_{"OK"};
    juce::TextButton cancel_{"Cancel"};
    juce::Label label_;
    juce::Component *window_;
    int dragStartX_ = 0, dragStartY_ = 0;   // the window's place at the press
};
