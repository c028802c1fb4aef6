// The colour picker (C++ only, for the program's own views; not in the
// plug-in table): a saturation-value square for the current hue, a hue
// strip, red, green, blue and alpha sliders whose numbers show in three
// notations, a preview band, mode and swatch-file buttons, and the swatches
// a subclass offers. It is shown beside a component as its own desktop
// window in a modal loop that Return, a click outside it or the loss of the
// keyboard focus ends; every change of the colour is broadcast to its
// change listeners as it happens, so there is no cancel. The patcher views'
// colour command and the tables' colour cells open it. Main thread.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

class ColourTextButton;
class JColourComponentSlider;
class JColourSpaceView;
class JHueSelectorComp;
class SwatchComponent;

class JColourSelector : public juce::Component,
                        public juce::ChangeBroadcaster,
                        public juce::Slider::Listener,
                        public juce::Button::Listener {
public:
    // Construction flags.
    enum {
        editableAlpha = 1,      // the alpha slider is shown and the colour keeps its alpha
        showColourAtTop = 2,    // a preview band at the top
        showSliders = 4,        // the red, green, blue and alpha sliders
        showColourSpace = 8,    // the saturation-value square and the hue strip
        showButtons = 16,       // the display mode, store, load and save buttons
    };
    // Button ids.
    enum { k_mode255 = 1, k_mode1 = 2, k_modehex = 3, k_store = 4, k_load = 5, k_save = 6 };

    // A picker of white with the flags (at least one of the preview, the
    // sliders and the square), the margin and the gap around the square and
    // the strip; it starts in the display mode last chosen in any picker.
    JColourSelector(int flags, int edgeGap, int colourSpaceGap);
    ~JColourSelector() override;

    // The colour edited, opaque unless alpha is editable.
    juce::Colour getCurrentColour() const;
    // Takes the colour (opaque unless alpha is editable); a change updates
    // every part and is broadcast.
    void setCurrentColour(juce::Colour c);
    // Hue, and saturation with value, each kept within 0 to 1; a change
    // rebuilds the colour with its alpha, updates and broadcasts.
    void setHue(float newHue);
    void setSV(float newS, float newV);
    float getHue() const { return h; }
    float getSaturation() const { return s; }
    float getValue() const { return v; }

    // 1 "0-255", 2 "0-1", 3 "hex"; the mode is kept within 1 to 3 and is the
    // one later pickers start with.
    int getDisplayMode() const { return displayMode; }
    void setDisplayMode(int mode);
    // While storing, the next click on a swatch stores the colour into it.
    bool getStoringMode() const { return storingMode != 0; }
    void turnOffStoringMode();

    // Places the picker next to the anchor inside the anchor's display, shows
    // it as its own window and runs its modal loop; the loop's result (0).
    int showAt(juce::Component *anchor);
    // Tests replace the showing of pickers: the hook gets the picker and the
    // anchor and answers the result; null restores the real window.
    using ShowHook = std::function<int(JColourSelector &picker, juce::Component *anchor)>;
    static void setShowHook(ShowHook hook);

    // "load": the open dialog for JSON files, read into the swatches, which
    // count as changed; "save": the save dialog proposing
    // "untitled.zunswatches".
    void loadFile();
    void saveFile();

    // Swatches: none in this picker; a subclass offers them.
    virtual int getNumSwatches() { return 0; }
    virtual juce::Colour getSwatchColour(int index);
    virtual void setSwatchColour(int index, juce::Colour colour);

    // The parts, for their owners and tests; null when the flags leave them out.
    JColourComponentSlider *getSlider(int index) const { return sliders[(size_t)index].get(); }
    ColourTextButton *getButton(int id) const { return buttons[(size_t)id - 1].get(); }
    JColourSpaceView *getColourSpace() const { return colourSpace.get(); }
    JHueSelectorComp *getHueSelector() const { return hueSelector.get(); }
    SwatchComponent *getSwatch(int index) const;
    int getTopSpace() const { return topSpace; }
    int getFlags() const { return flags; }

    void paint(juce::Graphics &g) override;
    void resized() override;
    void mouseDown(const juce::MouseEvent &e) override;
    void mouseDrag(const juce::MouseEvent &e) override;
    void mouseUp(const juce::MouseEvent &) override {}
    bool keyPressed(const juce::KeyPress &key) override;
    void focusLost(juce::Component::FocusChangeType cause) override;
    void focusOfChildComponentChanged(juce::Component::FocusChangeType cause) override;
    void inputAttemptWhenModal() override;
    void buttonStateChanged(juce::Button *) override {}
    void buttonClicked(juce::Button *button) override;
    void sliderValueChanged(juce::Slider *slider) override;

    // Rebuilds the visible sliders' texts in the display mode.
    void updateSlidersText();

private:
    void updateHSV();
    void update();
    void endModalLoop();
    void endModalLoopWhenFocusLeft();

    juce::Colour colour;
    float h = 0, s = 0, v = 0;
    std::array<std::unique_ptr<JColourComponentSlider>, 4> sliders;
    std::array<std::unique_ptr<ColourTextButton>, 6> buttons;
    std::unique_ptr<JColourSpaceView> colourSpace;
    std::unique_ptr<JHueSelectorComp> hueSelector;
    juce::OwnedArray<SwatchComponent> swatchComponents;
    int flags;
    int topSpace = 0;
    int edgeGap;
    int displayMode;
    int storingMode = 0;
    bool showing = false;   // while its modal loop runs
    juce::ComponentDragger dragger;
};
