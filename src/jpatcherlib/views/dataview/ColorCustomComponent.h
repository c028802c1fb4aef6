// The colour swatch cell (kind 4; C++ only, for the program's own views):
// the cell's colour over a checkerboard; a click or Return opens the colour
// picker with the shared swatches beside it, and every colour picked goes
// to the client as four floats, one opening framed by one begin and one
// end of a change (neither when nothing was picked). Only one colour
// cell's picker is open at a time. Main thread.
#pragma once

#include "jpatcherlib/views/dataview/DataTableComponent.h"

class JColourSelector;

class ColorCustomComponent : public DataTableComponent, public juce::ChangeListener {
public:
    // The picker's flags: alpha, sliders, square and buttons; no preview.
    static constexpr int k_pickerflags = 0x1d;

    ColorCustomComponent(DataViewComponent *table, long options);
    // A picker still open hears this cell no more; an edit it opened is ended.
    ~ColorCustomComponent() override;

    // Three or four numbers of the cell's value are its colour (alpha 1 for
    // three); fewer keep the colour shown.
    void setState() override;
    // Opens the picker; true.
    bool returnKeyPressed() override;
    void mouseDown(const juce::MouseEvent &e) override;
    // A colour picked: the first opens the edit, each is sent.
    void changeListenerCallback(juce::ChangeBroadcaster *source) override;
    void paint(juce::Graphics &g) override;

    juce::Colour getColour() const { return colour; }
    // Whether any colour cell's picker is open.
    static bool isPickerOpen();

private:
    void openPicker();

    juce::Colour colour = juce::Colours::transparentBlack;
    JColourSelector *picker = nullptr;   // while open
};
