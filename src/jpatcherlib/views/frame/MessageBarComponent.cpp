// The message bar of patcher windows: its texts and height, the clear
// button's press that counts only when released on the button, and its
// painting. The frame shows it at its top and listens to it.
#include "jpatcherlib/views/frame/MessageBarComponent.h"

#include <algorithm>

#include "jpatcherlib/views/input/ZunLookAndFeel.h"

// Turns two texts into a strip whose own height tells whether there is a message, and turns mouse
// events into two notices for its listeners. setMessage() sets the height, which a component
// listener such as the frame answers by laying out again. A press on the button runs through
// mouseDown, mouseDrag and mouseUp, which share pressed and pressedInside, and paint reads the
// second to shift the button. A press elsewhere is told at once and leaves both flags alone.
MessageBarComponent::MessageBarComponent() : font(zunLookAndFeelFont(nullptr, 14, false))
{
    setWantsKeyboardFocus(false);
}

void MessageBarComponent::removeListener(MessageBarComponentListener *l)
{
    // Takes out every entry equal to l, so a listener added twice is gone after one call, and an
    // unknown one changes nothing.
    listeners.erase(std::remove(listeners.begin(), listeners.end(), l), listeners.end());
}

void MessageBarComponent::setMessage(const juce::String &cls, const juce::String &text)
{
    className = cls;
    message = text;
    int height = message.isEmpty() ? 0 : k_barHeight;
    if (getHeight() != height)
        setSize(getWidth(), height);
    // Needed even when the height stays, since one message may replace another.
    repaint();
}

// A listener may remove itself while it is told: the list is copied first.
template <class Call>
void MessageBarComponent::tellListeners(Call call)
{
    std::vector<MessageBarComponentListener *> copy(listeners.rbegin(), listeners.rend());
    for (MessageBarComponentListener *l : copy)
        call(l);
}

// The clear button: a square of the bar's height at its right end.
bool MessageBarComponent::onClearButton(int x, int y) const
{
    // With w 300 and h 26 the square covers x 274 to 299 and y 0 to 25.
    int w = getWidth(), h = getHeight();
    return y >= 0 && y < h && x >= w - h && x < w;
}

void MessageBarComponent::mouseDown(const juce::MouseEvent &e)
{
    if (e.x >= getWidth() - getHeight()) {
        pressed = pressedInside = true;
        repaint();
        return;
    }
    tellListeners([this](MessageBarComponentListener *l) { l->messageBarClicked(this); });
}

void MessageBarComponent::mouseDrag(const juce::MouseEvent &e)
{
    if (!pressed)
        return;
    bool inside = onClearButton(e.x, e.y);
    if (inside != pressedInside) {
        pressedInside = inside;
        repaint();
    }
}

void MessageBarComponent::mouseUp(const juce::MouseEvent &)
{
    if (!pressed)
        return;
    // While the listeners are told, isPressed() still answers true and isPressedInside() already
    // false.
    if (pressedInside) {
        pressedInside = false;
        tellListeners([this](MessageBarComponentListener *l) { l->messageBarClearButtonClicked(this); });
    }
    pressed = false;
    repaint();
}

void MessageBarComponent::paint(juce::Graphics &g)
{
    const int w = getWidth(), h = getHeight();
    g.setGradientFill(juce::ColourGradient(juce::Colour(255, 242, 182), 0, 0, juce::Colour(250, 231, 147), 0,
                                           (float)h, false));
    g.fillAll();
    g.setColour(juce::Colours::black);
    int offset = 0;
    if (className.isNotEmpty()) {
        juce::Font underlined = font;
        underlined.setUnderline(true);
        g.setFont(underlined);
        g.drawText(className, 10, 0, w - h, h, juce::Justification::centredLeft, true);
        int nameWidth = underlined.getStringWidth(className);
        g.setFont(font);
        g.drawText(":", 10 + nameWidth, 0, 100, h, juce::Justification::centredLeft, true);
        offset = nameWidth + font.getStringWidth(":");
    }
    g.setFont(font);
    // The text ends 22 pixels before the right edge, just short of the button's circle, which
    // starts at w - 19 in a bar 26 high.
    g.drawText(message, offset + 16, 0, w - offset - 38, h, juce::Justification::centredLeft, true);

    const int half = h / 2;
    // For h 26 the circle's corner is at w - 19, 7; held down, it moves one pixel right and down
    // to w - 18, 8.
    const int x = pressedInside ? w - half - 5 : w - half - 6;
    const int y = pressedInside ? half - 5 : half - 6;
    g.setColour(juce::Colours::grey);
    g.fillEllipse((float)x, (float)y, 12, 12);
    g.setColour(juce::Colours::white.withAlpha(0.8f));
    g.drawLine((float)x + 3, (float)y + 3, (float)x + 9, (float)y + 9, 1.5f);
    g.drawLine((float)x + 3, (float)y + 9, (float)x + 9, (float)y + 3, 1.5f);
    g.setColour(juce::Colour(182, 186, 192));
    g.drawHorizontalLine(h - 1, 0, (float)w);
}
