// The check box cell: the toggle shows the value, a change of the toggle
// is reported, guarded against the table or the cell going while the
// client hears it.
#include "jpatcherlib/views/dataview/CheckBoxCustomComponent.h"

#include "jpatcherlib/views/dataview/DataViewComponent.h"

CheckBoxCustomComponent::CheckBoxCustomComponent(DataViewComponent *t, long o) : DataTableComponent(t, o)
{
    button.setWantsKeyboardFocus(false);
    // The cell toggles the button itself when it is clicked: the toolkit's
    // own toggling reports from inside code that goes on using the button,
    // and a client may delete the whole table while it hears the value.
    button.setClickingTogglesState(false);
    button.setTriggeredOnMouseDown(true);
    button.addListener(this);
    addAndMakeVisible(button);
}

void CheckBoxCustomComponent::setState()
{
    lastValue = table ? (int)table->getCellIntegerValue(row, columnId) : 0;
    button.setToggleState(lastValue != 0, juce::dontSendNotification);
}

bool CheckBoxCustomComponent::returnKeyPressed()
{
    toggle();
    return true;
}

void CheckBoxCustomComponent::buttonClicked(juce::Button *)
{
    toggle();
}

void CheckBoxCustomComponent::buttonStateChanged(juce::Button *)
{
    report();
}

void CheckBoxCustomComponent::toggle()
{
    button.setToggleState(!button.getToggleState(), juce::dontSendNotification);
    report();
}

void CheckBoxCustomComponent::report()
{
    const bool on = button.getToggleState();
    if (on == (lastValue != 0) || !table)
        return;
    lastValue = on ? 1 : 0;
    // The client may rebuild its table while it hears the value, deleting
    // the table, this cell or both: what the end needs is kept here.
    juce::Component::SafePointer<DataViewComponent> owner(table);
    const int r = row, c = columnId, value = lastValue;
    table->notifyBeginChange(r, c);
    table->setCellIntegerValue(r, c, value);
    // Without its table the model has ended the change itself.
    if (owner)
        owner->notifyEndChange(r, c);
}

void CheckBoxCustomComponent::resized()
{
    button.setBounds(getLocalBounds().reduced(2));
}
