// The slider cell: the slider's settings from the options, the value read
// from the model and each move written to it.
#include "jpatcherlib/views/dataview/SliderCustomComponent.h"

#include "jpatcherlib/views/dataview/DataViewComponent.h"

SliderCustomComponent::SliderCustomComponent(DataViewComponent *t, long o) : DataTableComponent(t, o)
{
    slider.setSliderStyle(juce::Slider::LinearHorizontal);
    slider.addListener(this);
    slider.setWantsKeyboardFocus(false);
    if (options & OPTION_NOTEXTBOX)
        slider.setTextBoxStyle(juce::Slider::NoTextBox, true, 0, 0);
    if (options & OPTION_UNITRANGE)
        slider.setRange(0.0, 1.0, 0.0);
    addAndMakeVisible(slider);
}

void SliderCustomComponent::setState()
{
    slider.setValue(table ? table->getCellDoubleValue(row, columnId) : 0.0, juce::sendNotificationAsync);
}

void SliderCustomComponent::sliderValueChanged(juce::Slider *)
{
    if (table)
        table->setCellDoubleValue(row, columnId, slider.getValue());
}

void SliderCustomComponent::resized()
{
    slider.setBounds(getLocalBounds().reduced(2));
}
