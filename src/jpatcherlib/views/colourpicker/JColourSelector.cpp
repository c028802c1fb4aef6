// The colour picker: its parts made by the flags, the colour as hue,
// saturation and value, the display and storing modes, the layout of the
// bands, its painting and its buttons. Showing it and its modal loop are in
// JColourSelector_show.cpp.
#include "jpatcherlib/views/colourpicker/JColourSelector.h"

#include <algorithm>

#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/views/colourpicker/JColourSelectorParts.h"
#include "jpatcherlib/views/colourpicker/swatches.h"
#include "jpatcherlib/views/input/ZunLookAndFeel.h"
#include "jpatcherlib/views/input/localize.h"

namespace {

constexpr int k_sliderstep = 22;   // room of one slider in the slider band
constexpr int k_swatchrow = 22;    // rows of swatches are this far apart
constexpr int k_buttonheight = 20;

const char *const k_slidernames[4] = {"red", "green", "blue", "alpha"};

juce::String button_text(int id)
{
    static const char *const fixed[3] = {"0-255", "0-1", "hex"};
    static const char *const keys[3] = {"store", "load", "save"};
    if (id <= 3)
        return fixed[id - 1];
    // Ids 4 to 6 index the keys from 0, so id 5 gives "load". The key itself stays as the label if
    // the look-up leaves the pointer alone.
    const char *text = keys[id - 4];
    localize_lookupstring(gensym("colorselector"), gensym(keys[id - 4]), &text);
    return juce::String::fromUTF8(text);
}

} // namespace

JColourSelector::JColourSelector(int f, int e, int gap)
    : colour(juce::Colours::white), flags(f), edgeGap(e), displayMode((int)swatches_getdisplaymode())
{
    jassert(flags & (showColourAtTop | showSliders | showColourSpace));
    updateHSV();
    if (flags & showSliders) {
        // All four sliders are made even when alpha cannot be edited; the fourth is then only
        // hidden, so update and sliderValueChanged can use every slider without a test.
        for (int i = 0; i < 4; i++) {
            sliders[(size_t)i] = std::make_unique<JColourComponentSlider>(*this, juce::translate(k_slidernames[i]));
            if (i < 3)
                addAndMakeVisible(*sliders[(size_t)i]);
            else
                addChildComponent(*sliders[(size_t)i]);
            sliders[(size_t)i]->addListener(this);
        }
        sliders[3]->setVisible((flags & editableAlpha) != 0);
    }
    if (flags & showColourSpace) {
        colourSpace = std::make_unique<JColourSpaceView>(*this, h, s, v, gap);
        hueSelector = std::make_unique<JHueSelectorComp>(*this, h, s, v, gap);
        addAndMakeVisible(*colourSpace);
        addAndMakeVisible(*hueSelector);
    }
    if (flags & showButtons) {
        for (int id = 1; id <= 6; id++) {
            auto &b = buttons[(size_t)id - 1];
            b = std::make_unique<ColourTextButton>(button_text(id), id);
            // The three modes and "store" keep an on or off state; "load" and "save" are plain
            // push buttons.
            b->setClickingTogglesState(id <= k_store);
            b->addListener(this);
            addAndMakeVisible(*b);
        }
        // The notification runs buttonClicked at once, which switches the other mode buttons off,
        // so this has to wait until the loop has made them all.
        getButton(displayMode)->setToggleState(true, juce::sendNotification);
    }
    update();
}

JColourSelector::~JColourSelector()
{
    // The parts go before the picker they hold a reference to.
    swatchComponents.clear();
    for (auto &b : buttons)
        b.reset();
    colourSpace.reset();
    hueSelector.reset();
    for (auto &sl : sliders)
        sl.reset();
}

// ---- The colour

juce::Colour JColourSelector::getCurrentColour() const
{
    return (flags & editableAlpha) ? colour : colour.withAlpha((juce::uint8)255);
}

void JColourSelector::setCurrentColour(juce::Colour c)
{
    // Alpha is forced before the comparison, so without editable alpha a half transparent version
    // of the current colour counts as no change and sends no message.
    if (!(flags & editableAlpha))
        c = c.withAlpha((juce::uint8)255);
    if (c == colour)
        return;
    colour = c;
    updateHSV();
    update();
}

void JColourSelector::setHue(float newHue)
{
    newHue = std::clamp(newHue, 0.0f, 1.0f);
    if (newHue == h)
        return;
    // The hue is kept as set and not read back from colour, whose 8-bit channels cannot hold it:
    // at saturation 0 all hues give the same grey, and reading back would reset the hue to 0.
    h = newHue;
    colour = juce::Colour(h, s, v, colour.getFloatAlpha());
    update();
}

void JColourSelector::setSV(float newS, float newV)
{
    newS = std::clamp(newS, 0.0f, 1.0f);
    newV = std::clamp(newV, 0.0f, 1.0f);
    if (newS == s && newV == v)
        return;
    s = newS;
    v = newV;
    colour = juce::Colour(h, s, v, colour.getFloatAlpha());
    update();
}

void JColourSelector::updateHSV()
{
    colour.getHSB(h, s, v);
}

void JColourSelector::update()
{
    if (sliders[0]) {
        const juce::uint8 bytes[4] = {colour.getRed(), colour.getGreen(), colour.getBlue(), colour.getAlpha()};
        // Asynchronous, so that all four sliders hold their new values before sliderValueChanged
        // reads them; a direct call after the first would mix the new red with the old green and
        // blue.
        for (int i = 0; i < 4; i++)
            sliders[(size_t)i]->setValue(bytes[i], juce::sendNotificationAsync);
    }
    if (colourSpace) {
        colourSpace->updateIfNeeded();
        hueSelector->updateIfNeeded();
    }
    if (flags & showColourAtTop)
        repaint(0, edgeGap, getWidth(), topSpace - edgeGap);
    sendChangeMessage();
}

void JColourSelector::sliderValueChanged(juce::Slider *)
{
    if (!sliders[0])
        return;
    // Reads all the sliders whichever one moved, since the colour is rebuilt whole.
    auto byte = [&](int i) { return (juce::uint8)(int)sliders[(size_t)i]->getValue(); };
    setCurrentColour(juce::Colour(byte(0), byte(1), byte(2), byte(3)));
}

// ---- Modes

void JColourSelector::setDisplayMode(int mode)
{
    displayMode = std::clamp(mode, 1, 3);
    swatches_setdisplaymode(displayMode);
    updateSlidersText();
}

void JColourSelector::updateSlidersText()
{
    for (auto &sl : sliders)
        if (sl && sl->isVisible())
            sl->updateText();
}

void JColourSelector::turnOffStoringMode()
{
    // Cleared directly too, because a picker without buttons has no notification to do it. With
    // the button on, switching it off also passes through buttonClicked, which repaints.
    storingMode = 0;
    if (ColourTextButton *store = getButton(k_store))
        store->setToggleState(false, juce::sendNotification);
}

void JColourSelector::buttonClicked(juce::Button *button)
{
    auto *b = dynamic_cast<ColourTextButton *>(button);
    if (!b)
        return;
    int id = b->getId();
    if (id == k_load) {
        loadFile();
    } else if (id == k_save) {
        saveFile();
    } else if (id == k_store) {
        storingMode = b->getToggleState() ? 1 : 0;
        if (!storingMode)
            repaint();
    } else if (!b->getToggleState()) {
        // The mode that is on stays on.
        b->setToggleState(true, juce::dontSendNotification);
    } else {
        for (int other = k_mode255; other <= k_modehex; other++)
            if (other != id)
                getButton(other)->setToggleState(false, juce::dontSendNotification);
        setDisplayMode(id);
    }
}

// ---- Swatches

juce::Colour JColourSelector::getSwatchColour(int)
{
    jassertfalse;   // a picker without swatches is never asked
    return {};
}

void JColourSelector::setSwatchColour(int, juce::Colour)
{
    jassertfalse;
}

SwatchComponent *JColourSelector::getSwatch(int index) const
{
    // OwnedArray gives null for an index out of range, so callers can get null before the first
    // layout has made the swatches.
    return swatchComponents[index];
}

// ---- Layout and painting

void JColourSelector::resized()
{
    const int W = getWidth(), H = getHeight(), E = edgeGap, N = getNumSwatches();
    // Heights are reserved from the bottom up: A for swatches, B for sliders, Q for buttons. Rows
    // are rounded up, so 56 swatches take 7 rows and, with a gap of 4, A = 7 * 22 + 8 = 162.
    const int A = N >= 1 ? (N + 7) / 8 * k_swatchrow + 2 * E : 0;
    const int K = (flags & editableAlpha) ? 4 : 3;
    const int B = (flags & showSliders) ? std::min(K * k_sliderstep + E, proportionOfHeight(0.3f)) : 0;
    const int Q = (flags & showButtons) ? E + k_buttonheight : 0;
    topSpace = (flags & showColourAtTop) ? std::min(2 * E + 30, proportionOfHeight(0.2f)) : E;
    int y = topSpace;
    if (colourSpace) {
        const int U = std::min(50, proportionOfWidth(0.15f));
        // The colour space takes what the other bands leave. At 300 by 420 with a gap of 4, all
        // parts shown and alpha editable, topSpace is 38, B 92 and Q 24, so its height is 420 - 38
        // - 92 - 162 - 24 - 4 = 100.
        colourSpace->setBounds(E, topSpace, W - U - E - 4, H - topSpace - B - A - Q - E);
        const int right = colourSpace->getRight();
        hueSelector->setBounds(right + 4, topSpace, W - E - right - 4, colourSpace->getHeight());
        // The same sum without topSpace: the lower edge of the colour space, 138 in that example,
        // where the sliders begin.
        y = H - B - A - Q - E;
    }
    if (sliders[0]) {
        // At least 4 pixels a slider, so that a very low picker still gives each a positive height
        // of 2.
        const int step = std::max(4, B / K);
        for (int i = 0; i < K; i++) {
            sliders[(size_t)i]->setBounds(proportionOfWidth(0.2f), y, proportionOfWidth(0.72f), step - 2);
            y += step;
        }
    }
    if (buttons[0]) {
        const int by = y + E;
        int x = 2 * E;
        getButton(k_mode255)->setBounds(x, by, 47, k_buttonheight);
        getButton(k_mode1)->setBounds(x += 50, by, 37, k_buttonheight);
        getButton(k_modehex)->setBounds(x += 40, by, 37, k_buttonheight);
        x = W - 2 * E - 150;
        getButton(k_store)->setBounds(x, by, 47, k_buttonheight);
        getButton(k_load)->setBounds(x += 50, by, 47, k_buttonheight);
        getButton(k_save)->setBounds(x += 50, by, 47, k_buttonheight);
        y += E + Q;
    }
    if (N < 1)
        return;
    // Made on the first layout and kept while the count stays the same, so resizing only moves
    // them.
    if (swatchComponents.size() != N) {
        swatchComponents.clear();
        for (int i = 0; i < N; i++)
            addAndMakeVisible(swatchComponents.add(new SwatchComponent(*this, i)));
    }
    y += E;
    // Eight columns between margins of 8: a width of 300 gives cells of 35, each holding a swatch
    // 31 wide.
    const int L = (W - 16) / 8;
    int x = 8;
    for (int i = 0; i < N; i++) {
        swatchComponents[i]->setBounds(x + 2, y + 2, L - 4, 18);
        x += L;
        if ((i + 1) % 8 == 0) {
            x = 8;
            y += k_swatchrow;
        }
    }
}

void JColourSelector::paint(juce::Graphics &g)
{
    const int E = edgeGap;
    g.fillAll(juce::Colour::greyLevel(0.9f));
    if (flags & showColourAtTop)
        colourpicker_fill_checkerboard(g, {2 * E, 2 * E, getWidth() - 4 * E, topSpace - 4 * E}, 10,
                                       getCurrentColour());
    g.setColour(juce::Colours::black);
    g.setFont(zunLookAndFeelFont("Arial", 11, false));
    for (auto &sl : sliders)
        if (sl && sl->isVisible())
            g.drawText(sl->getName() + ":", 0, sl->getY(), sl->getX() - 8, sl->getHeight(),
                       juce::Justification::centredRight, false);
    g.drawRect(getLocalBounds(), 1);
}
