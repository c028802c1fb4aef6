// A modal window for editing a text beside a component (a box's text beside
// the box): placed 25 pixels right of and below the component, kept inside
// its display's work area, following the component when it moves. The box
// editor of the dialog service opens it; data views open it for their
// label cells. C++ only, for the program's own windows; main thread.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>

class ModalEditorComponent;

class ModalEditorWindow : public juce::ResizableWindow, public juce::ComponentMovementWatcher {
public:
    static constexpr int k_width = 418;
    static constexpr int k_height = 260;

    // A system-modal window on the desktop beside c, editing text (UTF-8)
    // under the label; with returnEnds Return confirms the edit.
    ModalEditorWindow(juce::Component *c, const juce::String &text, const juce::String &label, bool returnEnds);
    ~ModalEditorWindow() override;

    // Follows the watched component: its screen position + 25, + 25, brought
    // to the front with the focus.
    void componentMovedOrResized(bool wasMoved, bool wasResized) override;
    void componentPeerChanged() override {}
    void componentVisibilityChanged() override {}

    // Copies the editor's text as UTF-8.
    void getEditorText(std::string &out) const;
    ModalEditorComponent *content() const { return content_; }

    // The window's top-left for a component whose top-left lies at p on the
    // screen, inside the work area: 25 right and below, moved left or up so
    // that all 418 by 260 pixels fit.
    static juce::Point<int> placeFor(juce::Point<int> p, juce::Rectangle<int> workArea);

    // How many modal editor windows are open now (other windows refuse to
    // close meanwhile).
    static int openCount();

private:
    juce::Component::SafePointer<juce::Component> watched_;
    ModalEditorComponent *content_ = nullptr;   // owned as the window's content
};
