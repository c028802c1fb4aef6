// The application's own look and feel (C++ only, for the program's own
// windows; not in the plug-in table): the toolkit's old-school look with
// the program's fonts for popup menus, slider text and tooltips, tooltips
// laid out in balanced lines up to 400 pixels wide, rounded window borders,
// graded table headers with sort marks and outlined toolbar buttons. One is
// made when the toolkit is set up for views; it applies only where it is set
// (the tooltip window, palette windows, toolbars, colour sliders, tables).
// Main thread.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class ZunLookAndFeel : public juce::LookAndFeel_V1 {
public:
    // Grey popup menu headers.
    ZunLookAndFeel();

    // The system font (preference "system_fontname"), 14 high, bold.
    juce::Font getPopupMenuFont() override;
    // The toolkit's label, in Arial 14.
    juce::Label *createSliderTextBox(juce::Slider &slider) override;
    // 8 wider and 4 taller than the laid-out text, below and right of the
    // point, kept inside the area.
    juce::Rectangle<int> getTooltipBounds(const juce::String &tipText, juce::Point<int> screenPos,
                                          juce::Rectangle<int> parentArea) override;
    // The background, and the text centred; no outline.
    void drawTooltip(juce::Graphics &g, const juce::String &text, int width, int height) override;
    void drawResizableWindowBorder(juce::Graphics &g, int w, int h, const juce::BorderSize<int> &border,
                                   juce::ResizableWindow &window) override;
    void drawTableHeaderBackground(juce::Graphics &g, juce::TableHeaderComponent &header) override;
    void drawTableHeaderColumn(juce::Graphics &g, juce::TableHeaderComponent &header,
                               const juce::String &columnName, int columnId, int width, int height,
                               bool isMouseOver, bool isMouseDown, int columnFlags) override;
    void paintToolbarButtonBackground(juce::Graphics &g, int width, int height, bool isMouseOver,
                                      bool isMouseDown, juce::ToolbarItemComponent &item) override;
};

// The tooltip text laid out in the system font, 13 high, left-justified, in
// lines of balanced lengths no wider than 400 pixels, in the colour.
juce::TextLayout zunLookAndFeelLayoutTooltipText(const juce::String &text, juce::Colour colour = juce::Colours::black);

// A toolkit font of the family (null: the system font) resolved through the
// program's font configuration, of the toolkit height and boldness.
juce::Font zunLookAndFeelFont(const char *family, float height, bool bold);

// Paints a text button as its look and feel does, but with its text in the
// font given (the picker's and the tables' small buttons choose their own).
void zunLookAndFeelPaintTextButton(juce::Graphics &g, juce::TextButton &button, const juce::Font &font,
                                   bool highlighted, bool down);
