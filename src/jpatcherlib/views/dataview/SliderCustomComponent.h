// The slider cell (kind 3; C++ only, for the program's own views): a
// horizontal slider showing the cell's number; moving it sends each value,
// without the begin and end of a change. Options: 0x1 no text box, 0x2 the
// range 0 to 1, continuous. Main thread.
#pragma once

#include "jpatcherlib/views/dataview/DataTableComponent.h"

class SliderCustomComponent : public DataTableComponent, public juce::Slider::Listener {
public:
    static constexpr long OPTION_NOTEXTBOX = 0x1;
    static constexpr long OPTION_UNITRANGE = 0x2;

    SliderCustomComponent(DataViewComponent *table, long options);

    // Takes the cell's number; a number that differs from the slider's is
    // written back once, when the slider's notice arrives.
    void setState() override;
    void sliderValueChanged(juce::Slider *slider) override;
    void resized() override;

    juce::Slider &getSlider() { return slider; }

private:
    juce::Slider slider;
};
