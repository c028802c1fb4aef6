// The base of table cell components: the cell it stands for, clicks and the
// mouse handed to the owner, the grid line and the menu marks that the menu
// and label cells draw.
#include "jpatcherlib/views/dataview/DataTableComponent.h"

#include "jpatcherlib/views/dataview/DataViewComponent.h"

void DataTableMouseListener::mouseEnter(const juce::MouseEvent &e)
{
    // The cell hears its own events itself.
    if (e.eventComponent != &cell)
        cell.mouseEnter(e);
}

void DataTableMouseListener::mouseExit(const juce::MouseEvent &e)
{
    if (e.eventComponent != &cell)
        cell.mouseExit(e);
}

DataTableComponent::DataTableComponent(DataViewComponent *table, long options)
    : table(table), options(options), mouseListener(*this)
{
    addMouseListener(&mouseListener, true);
}

DataTableComponent::~DataTableComponent()
{
    removeMouseListener(&mouseListener);
}

void DataTableComponent::setRowAndColumn(int newRow, int newColumnId)
{
    row = newRow;
    columnId = newColumnId;
    setState();
}

void DataTableComponent::notifyClicked()
{
    if (table)
        table->notifyCellClicked(row, columnId);
}

void DataTableComponent::notifyContextualClicked()
{
    if (table)
        table->notifyCellContextualClicked(row, columnId);
}

void DataTableComponent::mouseEnter(const juce::MouseEvent &e)
{
    if (table)
        table->mouseEnteredCell(row, columnId, e);
}

void DataTableComponent::mouseExit(const juce::MouseEvent &e)
{
    if (table)
        table->mouseExitedCell(row, columnId, e);
}

void DataTableComponent::paint(juce::Graphics &g)
{
    g.setColour(juce::Colours::black.withAlpha(0.2f));
    g.fillRect(getWidth() - 1, 0, 1, getHeight());
}

void DataTableComponent::drawArrows(juce::Graphics &g, int offset)
{
    const float x = (float)(getWidth() - offset);
    const float m = (float)(getHeight() / 2);
    juce::Path marks;
    marks.addTriangle(x, m - 1, x + 6, m - 1, x + 3, m - 4);
    marks.addTriangle(x, m + 1, x + 6, m + 1, x + 3, m + 4);
    g.setColour(enabledColour(juce::Colour(100, 100, 100)));
    g.fillPath(marks);
}
