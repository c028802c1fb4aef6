// The message bar of a patcher window: a strip at the top of the frame that
// shows the patcher's current obtrusive error (its object's class name,
// underlined, then the text) with a clear button at its right end, and
// tells its listeners of clicks on the text and on the button. Empty, it
// takes no height. C++ only; main thread.
#pragma once

#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

class MessageBarComponent;

// What the bar tells of clicks, last added listener first.
class MessageBarComponentListener {
public:
    virtual ~MessageBarComponentListener() = default;
    // A press anywhere but on the clear button.
    virtual void messageBarClicked(MessageBarComponent *bar) = 0;
    // A press on the clear button released on it.
    virtual void messageBarClearButtonClicked(MessageBarComponent *bar) = 0;
};

class MessageBarComponent : public juce::Component, public juce::TooltipClient {
public:
    // The height the bar takes while it shows a message.
    static constexpr int k_barHeight = 26;

    MessageBarComponent();

    // Shows the texts: an empty message empties the bar (height 0), any
    // other gives it its bar height; the width stays.
    void setMessage(const juce::String &className, const juce::String &message);
    // Listeners are not owned; adding does not check for duplicates.
    void addListener(MessageBarComponentListener *l) { listeners.push_back(l); }
    void removeListener(MessageBarComponentListener *l);
    // The whole message, however much of it the bar shows.
    juce::String getTooltip() override { return message; }

    const juce::String &getClassName() const { return className; }
    const juce::String &getMessage() const { return message; }
    // While a press on the clear button lasts: whether it is still over it.
    bool isPressed() const { return pressed; }
    bool isPressedInside() const { return pressedInside; }

    void mouseDown(const juce::MouseEvent &e) override;
    void mouseDrag(const juce::MouseEvent &e) override;
    void mouseUp(const juce::MouseEvent &e) override;
    void paint(juce::Graphics &g) override;

private:
    bool onClearButton(int x, int y) const;
    template <class Call>
    void tellListeners(Call call);

    std::vector<MessageBarComponentListener *> listeners;
    juce::String className;
    juce::String message;
    juce::Font font;
    bool pressed = false;
    bool pressedInside = false;
};
