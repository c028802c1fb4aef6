// The parts of the colour picker (C++ only, for the picker itself and its
// tests; not in the plug-in table): the component sliders that read and
// write their numbers in the picker's display mode, the saturation-value
// square and the hue strip with their markers, one swatch, and the small
// text buttons. Each part works on its picker's colour. Main thread.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class JColourSelector;

// One of the red, green, blue and alpha sliders: 0 to 255 in steps of 1,
// its number shown and read as the picker's display mode says.
class JColourComponentSlider : public juce::Slider {
public:
    // A slider of the picker named name, in the application's look.
    JColourComponentSlider(JColourSelector &picker, const juce::String &name);
    ~JColourComponentSlider() override;

    // Mode 1 "%d", mode 2 "%.2f" of the value over 255, mode 3 "%X"; other
    // modes the empty text.
    juce::String getTextFromValue(double value) override;
    // Mode 1 a whole number, mode 2 a number from 0 to 1 times 255, mode 3
    // hexadecimal; each kept within the range; no number reads as 0.
    double getValueFromText(const juce::String &text) override;

private:
    JColourSelector &picker;
};

// The ring marking the current saturation and value; takes no clicks.
class JColourSpaceMarker : public juce::Component {
public:
    JColourSpaceMarker();
    void paint(juce::Graphics &g) override;
};

// What the square and the strip share: the picker whose hue, saturation
// and value they show and set, the gap around what they paint, and the
// picture of it they keep; a press acts as a drag.
class JColourPickerArea : public juce::Component {
public:
    void mouseDown(const juce::MouseEvent &e) override { mouseDrag(e); }

protected:
    JColourPickerArea(JColourSelector &picker, float &h, float &s, float &v, int gap)
        : picker(picker), h(h), s(s), v(v), gap(gap)
    {
    }

    JColourSelector &picker;
    float &h, &s, &v;
    int gap;
    juce::Image image;   // what was drawn
};

// The saturation-value square of the current hue, with a crosshair pointer.
class JColourSpaceView : public JColourPickerArea {
public:
    JColourSpaceView(JColourSelector &picker, float &h, float &s, float &v, int gap);

    void paint(juce::Graphics &g) override;
    void resized() override;
    void mouseDrag(const juce::MouseEvent &e) override;
    // Repaints when the hue changed since the last paint; places the marker.
    void updateIfNeeded();
    const juce::Component &getMarker() const { return marker; }

private:
    void updateMarker();

    float lastHue;
    float imageHue = -1;   // the hue the image was drawn with
    JColourSpaceMarker marker;
};

// The pair of arrows marking the current hue; takes no clicks.
class JHueSelectorMarker : public juce::Component {
public:
    JHueSelectorMarker();
    void paint(juce::Graphics &g) override;
};

// The vertical hue strip.
class JHueSelectorComp : public JColourPickerArea {
public:
    JHueSelectorComp(JColourSelector &picker, float &h, float &s, float &v, int gap);

    void paint(juce::Graphics &g) override;
    void resized() override;
    void mouseDrag(const juce::MouseEvent &e) override;
    // Places the marker; the strip itself never changes.
    void updateIfNeeded();
    const juce::Component &getMarker() const { return marker; }

private:
    JHueSelectorMarker marker;
};

// One swatch of the picker's row: a click takes its colour, or stores the
// picker's colour into it while the picker is storing.
class SwatchComponent : public juce::Component {
public:
    SwatchComponent(JColourSelector &picker, int index);

    int getIndex() const { return index; }
    void paint(juce::Graphics &g) override;
    void mouseEnter(const juce::MouseEvent &e) override;
    void mouseExit(const juce::MouseEvent &e) override;
    void mouseDown(const juce::MouseEvent &e) override;

private:
    JColourSelector &picker;
    int index;
    bool hover = false;
};

// A mode or file button of the picker: its id, its text in Arial 11 bold.
class ColourTextButton : public juce::TextButton {
public:
    ColourTextButton(const juce::String &text, int id);

    int getId() const { return id; }
    juce::Font getFont() const;
    void paintButton(juce::Graphics &g, bool highlighted, bool down) override;

private:
    int id;
};

// Fills the area with a checkerboard of squares of the size whose two
// colours are the colour laid over 0xffdddddd and over white, so that a
// translucent colour shows the board through it.
void colourpicker_fill_checkerboard(juce::Graphics &g, juce::Rectangle<int> area, int square, juce::Colour colour);
