// The check box cell (kind 1; C++ only, for the program's own views): a
// toggle button showing whether the cell's value is non-zero; a click on it
// (or Return) toggles it and sends the new value, 1 or 0, framed by the
// begin and end of a change. Main thread.
#pragma once

#include "jpatcherlib/views/dataview/DataTableComponent.h"

class CheckBoxCustomComponent : public DataTableComponent, public juce::Button::Listener {
public:
    CheckBoxCustomComponent(DataViewComponent *table, long options);

    // Ticked when the cell's integer value is non-zero; nothing is sent.
    void setState() override;
    // Toggles the button as a click does; true.
    bool returnKeyPressed() override;
    // A toggle that differs from the value last shown goes to the client.
    void buttonStateChanged(juce::Button *button) override;
    // A click toggles the button and reports it.
    void buttonClicked(juce::Button *button) override;
    void resized() override;

    juce::ToggleButton &getButton() { return button; }

private:
    void toggle();
    void report();

    juce::ToggleButton button;
    int lastValue = 0;
};
