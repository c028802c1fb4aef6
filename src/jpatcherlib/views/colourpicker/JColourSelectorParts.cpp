// The picker's component sliders with their three notations, its swatches,
// its small text buttons, and the checkerboard that shows a translucent
// colour.
#include "jpatcherlib/views/colourpicker/JColourSelectorParts.h"

#include <algorithm>

#include "jpatcherlib/views/colourpicker/JColourSelector.h"
#include "jpatcherlib/views/input/ZunLookAndFeel.h"
#include "jpatcherlib/views/view/patcherview_internal.h"

void colourpicker_fill_checkerboard(juce::Graphics &g, juce::Rectangle<int> area, int square, juce::Colour colour)
{
    if (area.isEmpty())
        return;
    g.fillCheckerBoard(area.toFloat(), (float)square, (float)square, juce::Colour(0xffdddddd).overlaidWith(colour),
                       juce::Colours::white.overlaidWith(colour));
}

// ---- Sliders

JColourComponentSlider::JColourComponentSlider(JColourSelector &p, const juce::String &name)
    : juce::Slider(name), picker(p)
{
    setLookAndFeel(&zun_lookandfeel());
    setRange(0.0, 255.0, 1.0);
}

JColourComponentSlider::~JColourComponentSlider()
{
    setLookAndFeel(nullptr);
}

juce::String JColourComponentSlider::getTextFromValue(double value)
{
    const int whole = (int)value;
    switch (picker.getDisplayMode()) {
    case 1: return juce::String(whole);
    case 2: return juce::String(value / 255.0, 2);
    case 3: return juce::String::toHexString(whole).toUpperCase();
    default: return {};
    }
}

double JColourComponentSlider::getValueFromText(const juce::String &text)
{
    const juce::String t = text.trim();
    switch (picker.getDisplayMode()) {
    case 1: return std::clamp(t.getIntValue(), 0, 255);
    case 2: return std::clamp(t.getDoubleValue(), 0.0, 1.0) * 255.0;
    case 3: return std::clamp(t.getHexValue32(), 0, 255);
    default: return 0;
    }
}

// ---- Swatches

SwatchComponent::SwatchComponent(JColourSelector &p, int i) : picker(p), index(i) {}

void SwatchComponent::paint(juce::Graphics &g)
{
    const juce::Colour colour = picker.getSwatchColour(index);
    int inset = 0;
    if (picker.getStoringMode() && hover) {
        g.setColour(juce::Colours::black);
        g.drawRect(getLocalBounds(), 1);
        inset = 2;
    }
    colourpicker_fill_checkerboard(g, getLocalBounds().reduced(inset), 6, colour);
    if (hover) {
        g.setColour(colour.contrasting());
        g.setFont(juce::Font(10.0f, juce::Font::bold));
        g.drawSingleLineText(juce::String(index + 1), 3, 9);
    }
}

void SwatchComponent::mouseEnter(const juce::MouseEvent &)
{
    hover = true;
    repaint();
}

void SwatchComponent::mouseExit(const juce::MouseEvent &)
{
    hover = false;
    repaint();
}

void SwatchComponent::mouseDown(const juce::MouseEvent &)
{
    if (picker.getStoringMode()) {
        picker.turnOffStoringMode();
        picker.setSwatchColour(index, picker.getCurrentColour());
        repaint();
    } else {
        picker.setCurrentColour(picker.getSwatchColour(index));
    }
}

// ---- Buttons

ColourTextButton::ColourTextButton(const juce::String &text, int i) : juce::TextButton(text), id(i) {}

juce::Font ColourTextButton::getFont() const
{
    return zunLookAndFeelFont("Arial", 11, true);
}

void ColourTextButton::paintButton(juce::Graphics &g, bool highlighted, bool down)
{
    zunLookAndFeelPaintTextButton(g, *this, getFont(), highlighted, down);
}
