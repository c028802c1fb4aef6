// The label cell (kind 2; C++ only, for the program's own views): the most
// general cell editor. It shows the cell's text in a label that a double
// click edits, the edit going to the client as the cell's value; a numeric
// label changes its number when dragged up and down; it may have a button
// at its left ("choose" a file or folder, "edit" the text in a window, or
// "view"), an icon, a unit at the right with a menu of units, or a menu of
// values. Every change reaches the client framed by the begin and end of a
// change. Main thread.
#pragma once

#include <memory>
#include <string>

#include "jpatcherlib/views/dataview/DataTableComponent.h"

class LabelCustomComponent;

// The label of a label cell: editing only where the client allows it, the
// table told which cell is being edited, and the numeric drag.
class BoxyLabel : public juce::Label {
public:
    BoxyLabel(const juce::String &name, const juce::String &text, DataTableComponent *cell,
              LabelCustomComponent *listener);

    // Drags a number: a float by hundredths of a pixel, else a whole one.
    void setNumeric(bool isFloat);
    bool isNumeric() const { return numeric != 0; }
    // The toolkit label's text; with notify, the edit is reported at once.
    void setText(const juce::String &text, bool notify);

    // Opens the editor when the client says the cell is editable, telling
    // the table which cell it edits.
    void showEditor();

    void paint(juce::Graphics &g) override;
    void mouseDown(const juce::MouseEvent &e) override;
    void mouseDrag(const juce::MouseEvent &e) override;
    void mouseUp(const juce::MouseEvent &e) override;
    void mouseDoubleClick(const juce::MouseEvent &e) override;
    bool isDragging() const { return dragging != 0; }
    // A drag still going ends as a release would (the cell goes).
    void endDrag();

protected:
    juce::TextEditor *createEditorComponent() override;
    void textWasEdited() override;
    void editorAboutToBeHidden(juce::TextEditor *editor) override;

private:
    void beginDrag(const juce::MouseEvent &e);

    DataTableComponent *cell;
    LabelCustomComponent *listener;
    char numeric = 0;
    char isfloat = 0;
    char dragging = 0;
    int lastY = 0;
    long intValue = 0;
    double floatValue = 0;
    juce::MouseCursor cursorBefore;
    juce::Point<float> dragStart;   // on the screen
};

// The small button of a label cell: its text in bold Arial of 0.6 of its
// height, at most 15 pixels.
class BoxyTextButton : public juce::TextButton {
public:
    BoxyTextButton(const juce::String &text, const juce::String &tooltip);
    juce::Font getFont();
    void paintButton(juce::Graphics &g, bool highlighted, bool down) override;
};

class LabelCustomComponent : public DataTableComponent, public juce::Label::Listener, public juce::Button::Listener {
public:
    static constexpr long OPTION_ONESYMBOL = 0x1;
    static constexpr long OPTION_ICON = 0x4;
    static constexpr long OPTION_BUTTON = 0x8;
    static constexpr long OPTION_CHOOSE = 0x10;
    static constexpr long OPTION_VIEW = 0x20;
    static constexpr long OPTION_EDIT = 0x40;
    static constexpr long OPTION_UNITS = 0x80;
    static constexpr long OPTION_FLOAT = 0x100;
    static constexpr long OPTION_INTEGER = 0x200;
    static constexpr long OPTION_NODOUBLECLICK = 0x400;
    static constexpr long OPTION_VALUEMENU = 0x800;
    static constexpr long OPTION_FILTER = 0x2000;

    LabelCustomComponent(DataViewComponent *table, long options);
    ~LabelCustomComponent() override;

    // Reads the text (values mode: all values but the unit) and shows it.
    void setState() override;
    // The label's text went to the client.
    void labelTextChanged(juce::Label *label) override;
    void buttonClicked(juce::Button *button) override;
    // A click outside the label: the unit or value menu.
    void mouseDown(const juce::MouseEvent &e) override;
    void edit() override;
    // False while the label is edited; else opens its editor and answers true.
    bool returnKeyPressed() override;
    bool shouldNotPaint() override;
    void resized() override;
    void lookAndFeelChanged() override;
    void paint(juce::Graphics &g) override;

    BoxyLabel &getLabel() { return label; }
    BoxyTextButton *getButton() const { return button.get(); }
    int getButtonWidth() const { return buttonWidth; }

private:
    void chooseFile();
    void editInWindow();
    void unitOrValueMenu();

    BoxyLabel label;
    std::unique_ptr<BoxyTextButton> button;
    int buttonWidth = 0;
};
