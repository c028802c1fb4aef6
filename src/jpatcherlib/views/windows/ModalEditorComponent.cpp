// The modal editor window's content: layout, keys, buttons and moving the
// window by its background. ModalEditorWindow makes it.
#include "jpatcherlib/views/windows/ModalEditorComponent.h"

#include "jpatcherlib/views/input/ZunLookAndFeel.h"

ModalEditorComponent::ModalEditorComponent(juce::Component *window, const juce::String &text,
                                           const juce::String &label, bool returnEnds)
    : window_(window)
{
    editor_.setFont(zunLookAndFeelFont(nullptr, 13, false));
    editor_.setMultiLine(true, true);
    // When Return starts no new line, the editor passes the key to textEditorReturnKeyPressed,
    // which clicks OK.
    editor_.setReturnKeyStartsNewLine(!returnEnds);
    editor_.setBorder(juce::BorderSize<int>(1));
    editor_.setScrollbarsShown(true);
    editor_.setText(text, false);
    editor_.addListener(this);
    addAndMakeVisible(editor_);
    // buttonClicked tells the buttons apart by these names, so they must match its strings
    // exactly.
    ok_.setName("OK");
    cancel_.setName("Cancel");
    ok_.addListener(this);
    cancel_.addListener(this);
    addAndMakeVisible(ok_);
    addAndMakeVisible(cancel_);
    label_.setText(label, juce::dontSendNotification);
    addAndMakeVisible(label_);
}

void ModalEditorComponent::textEditorReturnKeyPressed(juce::TextEditor &)
{
    ok_.triggerClick();
}

void ModalEditorComponent::textEditorEscapeKeyPressed(juce::TextEditor &)
{
    cancel_.triggerClick();
}

void ModalEditorComponent::mouseDown(const juce::MouseEvent &)
{
    if (!window_)
        return;
    // mouseDrag adds the whole distance since the press to this position, so the steps don't
    // accumulate.
    dragStartX_ = window_->getX();
    dragStartY_ = window_->getY();
}

void ModalEditorComponent::mouseDrag(const juce::MouseEvent &e)
{
    if (window_)
        window_->setTopLeftPosition(dragStartX_ + e.getDistanceFromDragStartX(),
                                    dragStartY_ + e.getDistanceFromDragStartY());
}

void ModalEditorComponent::resized()
{
    const int w = getWidth(), h = getHeight();
    // In a 400 by 300 component the editor spans x 21 to 378 and y 44 to 253; OK starts at x 326
    // and Cancel at 267, both at y 264, with 8 pixels between them.
    editor_.setBounds(21, 44, w - 43, h - 91);
    ok_.setBounds(w - 74, h - 36, 51, 18);
    cancel_.setBounds(w - 133, h - 36, 51, 18);
    int textWidth = label_.getFont().getStringWidth(label_.getText());
    label_.setBounds(21, 17, textWidth + 7, 18);
}

void ModalEditorComponent::paint(juce::Graphics &g)
{
    g.setColour(juce::Colours::black);
    // Child components paint over their parent, so the frame lies one pixel outside the editor to
    // stay visible.
    g.drawRect(editor_.getBounds().expanded(1), 1);
}

void ModalEditorComponent::buttonClicked(juce::Button *button)
{
    // Without a window, the modal state ended is this component's own.
    auto *modal = window_ ? window_ : this;
    if (button->getName() == "OK")
        modal->exitModalState(1);
    else if (button->getName() == "Cancel")
        modal->exitModalState(0);
}
