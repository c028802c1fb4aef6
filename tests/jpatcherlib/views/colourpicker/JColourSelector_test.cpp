// The colour picker offscreen: the layout of the patcher popup's picker
// (bands, square, strip, sliders, buttons, swatches) and of one without
// preview; the three notations of the sliders' numbers, typed texts
// clamped; alpha made opaque without its flag; hue and saturation-value
// changes broadcast; the mode buttons acting as radio buttons; storing into
// a swatch, which marks the shared palette changed.
#include "jpatcherlib/views/colourpicker/JColourSelector.h"

#include <gtest/gtest.h>

#include "jpatcherlib/views/colourpicker/ColourSelectorWithSwatches.h"
#include "jpatcherlib/views/colourpicker/JColourSelectorParts.h"
#include "jpatcherlib/views/colourpicker/swatches.h"
#include "jpatcherlib/views/colourpicker/swatches_internal.h"
#include "mouse_events.h"
#include "toolkit_loop.h"

namespace {

// Each test starts from the default palette and display mode.
class Picker : public ::testing::Test {
protected:
    void SetUp() override { swatches_reset(); }
    // The palette and the display mode are shared by the whole process, so they are put back here
    // too: a mode or a stored swatch left behind would show in the next picker made anywhere.
    void TearDown() override { swatches_reset(); }
};


TEST_F(Picker, ThePopupsPickerIsLaidOutInItsBands)
{
    // All five low flag bits are set, so every band is present. The 4 returns below as the margin
    // at the left and right and as the gap between square and strip: 4 + 247 + 4 = 255, and 255 +
    // 41 = 296 leaves 4 of the 300.
    ColourSelectorWithSwatches p(0x1f, 4, 7);
    ASSERT_EQ(p.getWidth(), 300);
    ASSERT_EQ(p.getHeight(), 420);
    EXPECT_EQ(p.getName(), "Colour");
    EXPECT_EQ(p.getTopSpace(), 38);
    EXPECT_EQ(p.getColourSpace()->getBounds(), juce::Rectangle<int>(4, 38, 247, 100));
    EXPECT_EQ(p.getHueSelector()->getBounds(), juce::Rectangle<int>(255, 38, 41, 100));
    // The rows start where the square ends (38 + 100 = 138) and come every 23 with a height of 21,
    // so the fourth ends at 228, above the buttons at 234.
    for (int i = 0; i < 4; i++) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(p.getSlider(i)->isVisible());
        EXPECT_EQ(p.getSlider(i)->getBounds(), juce::Rectangle<int>(60, 138 + 23 * i, 216, 21));
    }
    // Button ids count from 1, hence the id - 1. The gaps are 3 wide except for the 7 between the
    // third button (98 + 37 = 135) and the fourth (142), which sets the three mode buttons apart.
    const int buttonx[] = {8, 58, 98, 142, 192, 242}, buttonw[] = {47, 37, 37, 47, 47, 47};
    for (int id = 1; id <= 6; id++)
        EXPECT_EQ(p.getButton(id)->getBounds(), juce::Rectangle<int>(buttonx[id - 1], 234, buttonw[id - 1], 20)) << id;
    EXPECT_EQ(p.getSwatch(0)->getBounds(), juce::Rectangle<int>(10, 264, 31, 18));
    EXPECT_EQ(p.getSwatch(1)->getX() - p.getSwatch(0)->getX(), 35);
    EXPECT_EQ(p.getSwatch(8)->getY() - p.getSwatch(0)->getY(), 22);
    // Eight swatches to a row and seven rows: index 55 is column 7 of row 6. The next index is
    // past the end and gives null rather than a wrapped swatch.
    EXPECT_EQ(p.getSwatch(55)->getBounds(), juce::Rectangle<int>(10 + 7 * 35, 264 + 6 * 22, 31, 18));
    EXPECT_EQ(p.getSwatch(56), nullptr);
}

TEST_F(Picker, WithoutAlphaOrPreviewTheBandsCloseUpAndColoursBecomeOpaque)
{
    ColourSelectorWithSwatches p(0x1c, 4, 7);   // sliders, square, buttons
    EXPECT_EQ(p.getTopSpace(), 4);
    EXPECT_FALSE(p.getSlider(3)->isVisible()) << "made, but hidden";
    EXPECT_EQ(p.getSlider(2)->getY() - p.getSlider(0)->getY(), 2 * 23);
    p.setCurrentColour(juce::Colour::fromFloatRGBA(1, 0, 0, 0.5f));
    EXPECT_EQ(p.getCurrentColour(), juce::Colours::red);
    // 0x1d adds only the lowest bit to 0x1c, and with it the half alpha survives: 0.5 * 255 =
    // 127.5, rounded to 128.
    ColourSelectorWithSwatches alpha(0x1d, 4, 7);
    alpha.setCurrentColour(juce::Colour::fromFloatRGBA(1, 0, 0, 0.5f));
    EXPECT_EQ(alpha.getCurrentColour().getAlpha(), 128);
}

TEST_F(Picker, SlidersShowAndReadTheirNumbersInTheDisplayMode)
{
    ColourSelectorWithSwatches p(0x1f, 4, 7);
    JColourComponentSlider &red = *p.getSlider(0);
    struct Case {
        int mode;
        double value;
        const char *shown;
        const char *typed;
        double read;
    };
    // Mode 3 is hexadecimal, 2 a fraction of 1 and 1 a plain number to 255. "1FF" is 511 and is
    // cut to 255; "zz" has no hexadecimal digit and reads as 0; "2" would be 510 and is cut; "0.5"
    // gives 127.5, so the value read is not rounded to a whole step.
    const Case cases[] = {
        {3, 255, "FF", "1FF", 255}, {3, 10, "A", "zz", 0},     {2, 128, "0.50", "2", 255},
        {2, 0, "0.00", "0.5", 127.5}, {1, 77, "77", "300", 255}, {1, 5, "5", "-4", 0},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.shown);
        p.setDisplayMode(k.mode);
        EXPECT_EQ(red.getTextFromValue(k.value), k.shown);
        EXPECT_DOUBLE_EQ(red.getValueFromText(k.typed), k.read);
    }
    p.setDisplayMode(9);
    EXPECT_EQ(p.getDisplayMode(), 3) << "kept within 1 to 3";
    ColourSelectorWithSwatches later(0x1f, 4, 7);
    EXPECT_EQ(later.getDisplayMode(), 3) << "new pickers start in the last mode";
    EXPECT_TRUE(later.getButton(3)->getToggleState());
}

TEST_F(Picker, TheModeButtonsActAsRadioButtons)
{
    ColourSelectorWithSwatches p(0x1f, 4, 7);
    EXPECT_EQ(p.getDisplayMode(), 2);
    EXPECT_TRUE(p.getButton(2)->getToggleState());
    // triggerClick only posts the click, so the mode changes once the messages have run; checking
    // before that would see the old state.
    p.getButton(1)->triggerClick();
    run_messages();
    EXPECT_EQ(p.getDisplayMode(), 1);
    EXPECT_TRUE(p.getButton(1)->getToggleState());
    EXPECT_FALSE(p.getButton(2)->getToggleState());
    p.getButton(1)->triggerClick();   // the one that is on stays on
    run_messages();
    EXPECT_TRUE(p.getButton(1)->getToggleState());
    EXPECT_EQ(p.getDisplayMode(), 1);
}

TEST_F(Picker, TheSquareAndTheStripSetTheColourAndEachChangeIsBroadcast)
{
    ColourSelectorWithSwatches p(0x1f, 4, 7);
    struct Counter : juce::ChangeListener {
        void changeListenerCallback(juce::ChangeBroadcaster *) override { heard++; }
        int heard = 0;
    } counter;
    // A change still pending here would reach the counter later and spoil its counts, so it is
    // delivered before the listener is added.
    p.setCurrentColour(juce::Colours::white);   // no change
    p.dispatchPendingMessages();
    p.addChangeListener(&counter);
    JColourSpaceView &square = *p.getColourSpace();
    // The square's far right at the top: saturation 1, value 1, hue 0.
    Click(square).click({(float)square.getWidth() - 7, 7});
    // Change messages are asynchronous and those sent before the loop runs are merged, so the loop
    // is run after each click to count them one by one.
    run_messages();
    EXPECT_EQ(counter.heard, 1);
    EXPECT_EQ(p.getCurrentColour(), juce::Colours::red);
    JHueSelectorComp &strip = *p.getHueSelector();
    // The strip's range leaves out 7 at each end: of 100 pixels 86 count, and a third of the way
    // is y = 7 + 28.7, a hue of about 1/3. Saturation and value stay at 1 from the click in the
    // square, which makes the colour pure green.
    Click(strip).click({10, 7 + (float)(strip.getHeight() - 14) / 3});
    run_messages();
    EXPECT_EQ(counter.heard, 2);
    EXPECT_NEAR(p.getHue(), 1.0f / 3, 0.01);
    EXPECT_EQ(p.getCurrentColour().getGreen(), 255);
    EXPECT_LT(p.getCurrentColour().getRed(), 3);
    // The sliders follow (asynchronously) without a change of their own.
    EXPECT_EQ(p.getSlider(1)->getValue(), 255);
    EXPECT_EQ(counter.heard, 2);
    // The counter is declared after the picker and so is destroyed first; left registered, it
    // would be a dangling pointer in the picker's list.
    p.removeChangeListener(&counter);
}

TEST_F(Picker, StoreThenASwatchOverwritesItAndMarksThePaletteChanged)
{
    ColourSelectorWithSwatches p(0x1f, 4, 7);
    p.setCurrentColour(juce::Colours::orange);
    SwatchComponent &fifth = *p.getSwatch(4);
    Click(fifth).click({3, 3});
    EXPECT_EQ(p.getCurrentColour(), p.getSwatchColour(4)) << "a swatch recalled";
    EXPECT_FALSE(swatches_isdirty());
    // The recall replaced the current colour, so orange is set again before storing.
    p.setCurrentColour(juce::Colours::orange);
    // The notification is what makes the button's handler run and enter storing mode; the same
    // click on the swatch then writes instead of recalling.
    p.getButton(4)->setToggleState(true, juce::sendNotification);
    EXPECT_TRUE(p.getStoringMode());
    Click(fifth).click({3, 3});
    EXPECT_FALSE(p.getStoringMode()) << "one store";
    EXPECT_FALSE(p.getButton(4)->getToggleState());
    EXPECT_EQ(p.getSwatchColour(4), juce::Colours::orange);
    EXPECT_TRUE(swatches_isdirty());
    // Read from the shared palette rather than through the picker: orange is the bytes 255, 165,
    // 0, each kept as byte / 255.
    t_jrgba stored = swatches_get(4);
    EXPECT_NEAR(stored.red, 1.0, 1e-9);
    EXPECT_NEAR(stored.green, 165 / 255.0, 1e-9);
}

} // namespace
