// The label inside a label cell and the cell's small button: editing only
// where the client allows it, the editor's colours and filter, and the
// numeric drag, which hides the pointer and keeps it on its display so
// that a long drag never stops at the edge.
#include "jpatcherlib/views/dataview/LabelCustomComponent.h"

#include "jpatcherlib/views/dataview/DataViewComponent.h"
#include "jpatcherlib/views/input/ZunLookAndFeel.h"

namespace {

// Removes the cell's filter characters from what is typed or pasted.
class RemovingFilter : public juce::TextEditor::InputFilter {
public:
    explicit RemovingFilter(juce::String removed) : removed(std::move(removed)) {}
    juce::String filterNewText(juce::TextEditor &, const juce::String &text) override
    {
        return text.removeCharacters(removed);
    }

private:
    juce::String removed;
};

// The display holding the point, or null without displays (no screen).
const juce::Displays::Display *display_at(juce::Point<float> p)
{
    const juce::Displays &displays = juce::Desktop::getInstance().getDisplays();
    return displays.displays.isEmpty() ? nullptr : displays.getDisplayForPoint(p.roundToInt());
}

void move_pointer(juce::Point<float> p)
{
    if (display_at(p))
        juce::Desktop::getInstance().getMainMouseSource().setScreenPosition(p);
}

} // namespace

BoxyLabel::BoxyLabel(const juce::String &name, const juce::String &text, DataTableComponent *c,
                     LabelCustomComponent *l)
    : juce::Label(name, text), cell(c), listener(l)
{
}

void BoxyLabel::setNumeric(bool isFloat)
{
    numeric = 1;
    isfloat = isFloat ? 1 : 0;
}

void BoxyLabel::setText(const juce::String &text, bool notify)
{
    juce::Label::setText(text, juce::dontSendNotification);
    if (notify)
        textWasEdited();
}

void BoxyLabel::showEditor()
{
    DataViewComponent *table = cell->getTable();
    if (!table || !table->canEditCell(cell->getRow(), cell->getColumnId()))
        return;
    table->setEditCell(cell->getRow(), cell->getColumnId());
    juce::Label::showEditor();
}

void BoxyLabel::editorAboutToBeHidden(juce::TextEditor *editor)
{
    if (DataViewComponent *table = cell->getTable())
        table->clearEditCell();
    juce::Label::editorAboutToBeHidden(editor);
}

void BoxyLabel::textWasEdited()
{
    if (listener)
        listener->labelTextChanged(this);
}

juce::TextEditor *BoxyLabel::createEditorComponent()
{
    auto *ed = new juce::TextEditor(getName());
    ed->setFont(getFont());
    ed->setColour(juce::TextEditor::backgroundColourId, juce::Colours::white);
    ed->setColour(juce::TextEditor::textColourId, findColour(juce::Label::textColourId));
    for (int id : {(int)juce::TextEditor::highlightColourId, (int)juce::TextEditor::highlightedTextColourId,
                   (int)juce::CaretComponent::caretColourId, (int)juce::TextEditor::shadowColourId})
        ed->setColour(id, findColour(id));
    ed->setColour(juce::TextEditor::outlineColourId, juce::Colours::black);
    DataViewComponent *table = cell->getTable();
    if ((cell->getOptions() & LabelCustomComponent::OPTION_FILTER) && table)
        ed->setInputFilter(new RemovingFilter(table->getCellFilterVal(cell->getRow(), cell->getColumnId())), true);
    return ed;
}

void BoxyLabel::paint(juce::Graphics &g)
{
    if (!cell->shouldNotPaint())
        juce::Label::paint(g);
}

void BoxyLabel::mouseDoubleClick(const juce::MouseEvent &e)
{
    // The toolkit's own double click would open the editor past the client.
    if (isEditableOnDoubleClick() && isEnabled() && !e.mods.isPopupMenu())
        showEditor();
}

// ---- The numeric drag

void BoxyLabel::mouseDown(const juce::MouseEvent &e)
{
    cell->notifyClicked();
    if (numeric)
        beginDrag(e);
    if (e.mods.isPopupMenu())
        cell->notifyContextualClicked();
}

void BoxyLabel::beginDrag(const juce::MouseEvent &e)
{
    DataViewComponent *table = cell->getTable();
    if (!table)
        return;
    dragging = 1;
    lastY = e.getScreenY();
    dragStart = e.getScreenPosition().toFloat();
    table->notifyBeginChange(cell->getRow(), cell->getColumnId());
    if (isfloat)
        floatValue = table->getCellDoubleValue(cell->getRow(), cell->getColumnId());
    else
        intValue = table->getCellIntegerValue(cell->getRow(), cell->getColumnId());
    cursorBefore = getMouseCursor();
    setMouseCursor(juce::MouseCursor::NoCursor);
}

void BoxyLabel::mouseDrag(const juce::MouseEvent &e)
{
    DataViewComponent *table = cell->getTable();
    if (!dragging || !table)
        return;
    const int y = e.getScreenY();
    const int delta = lastY - y;   // up is more
    lastY = y;
    const int r = cell->getRow(), c = cell->getColumnId();
    // Read back after each step, so that the client's limits and rounding hold.
    if (isfloat) {
        table->setCellDoubleValue(r, c, floatValue + delta * 0.01);
        floatValue = table->getCellDoubleValue(r, c);
    } else {
        table->setCellIntegerValue(r, c, intValue + delta);
        intValue = table->getCellIntegerValue(r, c);
    }
    // Near the display's edge the pointer goes back to its middle, and the
    // next step counts from there.
    if (const juce::Displays::Display *d = display_at(dragStart)) {
        const juce::Rectangle<int> inner = d->totalArea.reduced(10);
        if (!inner.contains(e.getScreenPosition())) {
            const juce::Point<int> centre = inner.getCentre();
            move_pointer(centre.toFloat());
            lastY = centre.y;
        }
    }
}

void BoxyLabel::mouseUp(const juce::MouseEvent &)
{
    if (dragging)
        endDrag();
}

void BoxyLabel::endDrag()
{
    dragging = 0;
    // The pointer comes back where the drag began, shown again.
    move_pointer(dragStart);
    setMouseCursor(cursorBefore);
    if (DataViewComponent *table = cell->getTable())
        table->notifyEndChange(cell->getRow(), cell->getColumnId());
}

// ---- The button

BoxyTextButton::BoxyTextButton(const juce::String &text, const juce::String &tooltip) : juce::TextButton(text, tooltip)
{
}

juce::Font BoxyTextButton::getFont()
{
    return zunLookAndFeelFont("Arial", std::min(15.0f, 0.6f * (float)getHeight()), true);
}

void BoxyTextButton::paintButton(juce::Graphics &g, bool highlighted, bool down)
{
    zunLookAndFeelPaintTextButton(g, *this, getFont(), highlighted, down);
}
