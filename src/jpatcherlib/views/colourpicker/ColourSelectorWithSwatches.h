// The colour picker with the 56 swatches every picker of the process shares
// (C++ only, for the program's own views; not in the plug-in table): 300 by
// 420 pixels, opaque, taking the keyboard focus and coming to the front when
// clicked. The palette is loaded on first use. Main thread.
#pragma once

#include "jpatcherlib/views/colourpicker/JColourSelector.h"

class ColourSelectorWithSwatches : public JColourSelector {
public:
    static constexpr int k_width = 300;
    static constexpr int k_height = 420;

    // The picker with the flags, margin and gap of JColourSelector.
    ColourSelectorWithSwatches(int flags, int edgeGap, int colourSpaceGap);

    // Loads the shared palette once per process; 56.
    int getNumSwatches() override;
    juce::Colour getSwatchColour(int index) override;
    // Stores the colour in the shared palette, which then counts as changed.
    void setSwatchColour(int index, juce::Colour colour) override;
};
