// The picker with the shared swatches: the palette's colours as toolkit
// colours, stores into it.
#include "jpatcherlib/views/colourpicker/ColourSelectorWithSwatches.h"

#include "jpatcherlib/graphics/jgraphics_toolkit.h"
#include "jpatcherlib/views/colourpicker/swatches.h"

// Connects the base picker's virtual swatch calls to the shared palette, converting colours on the
// way in and out. The constructor sets the size last, and that lays the picker out and makes its
// swatches through getNumSwatches.
ColourSelectorWithSwatches::ColourSelectorWithSwatches(int flags, int edgeGap, int colourSpaceGap)
    : JColourSelector(flags, edgeGap, colourSpaceGap)
{
    setOpaque(true);
    setWantsKeyboardFocus(true);
    setBroughtToFrontOnMouseClick(true);
    setMouseClickGrabsKeyboardFocus(true);
    setName("Colour");
    setSize(k_width, k_height);
}

int ColourSelectorWithSwatches::getNumSwatches()
{
    // Loading sits here because the layout asks for the count before it makes a swatch.
    swatches_ensureloaded();
    return SWATCHES_COUNT;
}

juce::Colour ColourSelectorWithSwatches::getSwatchColour(int index)
{
    t_jrgba c = swatches_get(index);
    return juce_color_from_jrgba(&c);
}

void ColourSelectorWithSwatches::setSwatchColour(int index, juce::Colour colour)
{
    t_jrgba c = jrgba_from_juce_color(colour);
    swatches_set(index, &c);
}
