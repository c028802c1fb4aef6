// The application's look and feel: its fonts, tooltips, window borders,
// table headers and toolbar buttons.
#include "jpatcherlib/views/input/ZunLookAndFeel.h"

#include <cmath>
#include <string>

#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/seams/shell_seam.h"
#include "jpatcherlib/graphics/text/jfont.h"
#include "jpatcherlib/graphics/jgraphics_toolkit.h"

namespace {

// The limit is handed to the balanced layout, so both the measuring of a tooltip and its drawing
// break lines at the same width.
constexpr float k_tooltip_width = 400;

// The preference "system_fontname", else the program's default name.
std::string system_fontname()
{
    // The atom is read only after the lookup has returned nonzero, so it needs no initial value.
    // The preference counts only if it holds a symbol with at least one character; a missing
    // lookup function, a number or an empty name all lead to the default below.
    t_atom a;
    auto get = shell_seam().preference_get;
    if (get && get(gensym("system_fontname"), &a) && atom_gettype(&a) == ATOMTYPE_SYMBOL && *atom_getsym(&a)->s_name)
        return atom_getsym(&a)->s_name;
    char name[256];
    jfont_copy_juce_default_fontname(name, sizeof name);
    return name;
}

} // namespace

// Goes through the jfont layer so that the family is resolved there, then hands back an
// independent font value. If no font can be made, the toolkit's default typeface in the same
// weight stands in, so callers get a usable font either way.
juce::Font zunLookAndFeelFont(const char *family, float height, bool bold)
{
    std::string name = family ? family : system_fontname();
    t_jfont *font = jfont_create(name.c_str(), JGRAPHICS_FONT_SLANT_NORMAL,
                                 bold ? JGRAPHICS_FONT_WEIGHT_BOLD : JGRAPHICS_FONT_WEIGHT_NORMAL, height);
    const juce::Font *made = font ? jfont_get_juce_font(font) : nullptr;
    // The font is copied here, before jfont_destroy, because the pointer belongs to the jfont and
    // must not be used after it.
    juce::Font result = made ? *made : juce::Font(height, bold ? juce::Font::bold : juce::Font::plain);
    if (font)
        jfont_destroy(font);
    // Set again on the copy, so the result has exactly the toolkit height asked for, whatever
    // height the jfont's own font reports.
    result.setHeight(height);
    return result;
}

juce::TextLayout zunLookAndFeelLayoutTooltipText(const juce::String &text, juce::Colour colour)
{
    // getTooltipBounds and drawTooltip both lay the text out through this function. They must keep
    // doing so: a different font or width in one of them would make the text miss the window that
    // was sized for it.
    juce::AttributedString s;
    s.setJustification(juce::Justification::left);
    s.append(text, zunLookAndFeelFont(nullptr, 13, false), colour);
    juce::TextLayout layout;
    layout.createLayoutWithBalancedLineLengths(s, k_tooltip_width);
    return layout;
}

ZunLookAndFeel::ZunLookAndFeel()
{
    setColour(juce::PopupMenu::headerTextColourId, juce::Colours::grey);
}

juce::Font ZunLookAndFeel::getPopupMenuFont()
{
    return zunLookAndFeelFont(nullptr, 14, true);
}

juce::Label *ZunLookAndFeel::createSliderTextBox(juce::Slider &slider)
{
    // The base class makes and sets up the label; only its font is replaced, and the label passes
    // on to the caller as the base method's would.
    juce::Label *label = juce::LookAndFeel_V1::createSliderTextBox(slider);
    label->setFont(zunLookAndFeelFont("Arial", 14, false));
    return label;
}

juce::Rectangle<int> ZunLookAndFeel::getTooltipBounds(const juce::String &tipText, juce::Point<int> screenPos,
                                                      juce::Rectangle<int> parentArea)
{
    // The colour is left at its default because it has no effect on the size.
    juce::TextLayout layout = zunLookAndFeelLayoutTooltipText(tipText);
    // Rounding up keeps a fractional layout from being cut: text of 100.2 by 15.6 gives a window
    // of 109 by 20.
    int w = (int)std::ceil(layout.getWidth()) + 8, h = (int)std::ceil(layout.getHeight()) + 4;
    int x = screenPos.x, y = screenPos.y + 18;   // below the pointer's arrow
    // With no room below, the tooltip flips above the point with a gap of 6. For a point at y 590,
    // a height of 20 and an area ending at 600, 608 + 20 is too low, so y becomes 564.
    if (y + h > parentArea.getBottom())
        y = screenPos.y - 6 - h;
    // Handles what the flip does not, such as a tooltip running over the right edge.
    return juce::Rectangle<int>(x, y, w, h).constrainedWithin(parentArea);
}

void ZunLookAndFeel::drawTooltip(juce::Graphics &g, const juce::String &text, int width, int height)
{
    g.fillAll(findColour(juce::TooltipWindow::backgroundColourId));
    // Laid out again from the text, as nothing is kept from getTooltipBounds; halving the leftover
    // space then gives margins of about 4 at the sides and 2 above and below.
    juce::TextLayout layout = zunLookAndFeelLayoutTooltipText(text, findColour(juce::TooltipWindow::textColourId));
    float lw = layout.getWidth(), lh = layout.getHeight();
    layout.draw(g, {((float)width - lw) / 2, ((float)height - lh) / 2, lw, lh});
}

void ZunLookAndFeel::drawResizableWindowBorder(juce::Graphics &g, int w, int h, const juce::BorderSize<int> &border,
                                               juce::ResizableWindow &)
{
    // The top border's thickness serves for all four sides. A stroke is centred on its path, so
    // the rectangle is inset by half of it: with t 4 and w 100 the path runs from 2 to 98 and the
    // stroke covers 0 to 100.
    float t = (float)border.getTop();
    g.setColour(juce::Colours::darkgrey);
    g.drawRoundedRectangle(t / 2, t / 2, (float)w - t, (float)h - t, 15, t);
}

void ZunLookAndFeel::drawTableHeaderBackground(juce::Graphics &g, juce::TableHeaderComponent &header)
{
    int w = header.getWidth(), h = header.getHeight();
    g.fillAll(juce::Colours::white);
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xffededed), 0, 0, juce::Colour(0xffd4d4d4), 0, (float)h,
                                           false));
    g.fillRect(0, 0, w, h);
    g.setColour(juce::Colours::black.withAlpha(0.2f));
    g.fillRect(0, h - 1, w, 1);
    // Counts visible columns only, matching the visible index that getColumnPosition takes. The
    // separators stop one pixel short of the bottom because the colour is translucent and would
    // darken where it crossed the bottom line.
    for (int i = header.getNumColumns(true); --i >= 0;)
        g.fillRect(header.getColumnPosition(i).getRight() - 1, 0, 1, h - 1);
}

void ZunLookAndFeel::drawTableHeaderColumn(juce::Graphics &g, juce::TableHeaderComponent &, const juce::String &name,
                                           int, int width, int height, bool isMouseOver, bool isMouseDown,
                                           int columnFlags)
{
    // Pressed is tested first, since the mouse is normally also over a pressed column. Both tints
    // are translucent, so the header's gradient shows through.
    if (isMouseDown)
        g.fillAll(juce::Colour(0x8899aadd));
    else if (isMouseOver)
        g.fillAll(juce::Colour(0x5599aadd));
    int right = width - 6;
    bool forwards = columnFlags & juce::TableHeaderComponent::sortedForwards;
    if (forwards || (columnFlags & juce::TableHeaderComponent::sortedBackwards)) {
        // Swapping top and bottom flips the triangle. At height 20, forwards gives top 8 and
        // bottom 12, pointing up; backwards gives 12 and 8, pointing down.
        float top = (float)height * (forwards ? 0.4f : 0.6f), bottom = (float)height - top;
        float a = (float)height * 0.3f, x = (float)right - 1.25f * a;
        juce::Path mark;
        mark.addTriangle(x, bottom, x + a / 2, top, x + a, bottom);
        g.setColour(juce::Colours::black.withAlpha(0.6f));
        g.fillPath(mark);
        // The name must now end where the mark begins: at width 100 and height 20, x is 94 - 7.5 =
        // 86.5, so right drops from 94 to 86.
        right = (int)x;
    }
    g.setColour(juce::Colours::black);
    g.setFont(zunLookAndFeelFont("Arial", 14, true));
    // A long name stays on one line and is squeezed to no less than 70% of its width before being
    // shortened.
    g.drawFittedText(name, 4, 0, right - 4, height, juce::Justification::centredLeft, 1, 0.7f);
}

void ZunLookAndFeel::paintToolbarButtonBackground(juce::Graphics &g, int width, int height, bool isMouseOver,
                                                  bool isMouseDown, juce::ToolbarItemComponent &)
{
    if (!isMouseOver && !isMouseDown)
        return;
    g.setColour(juce::Colours::white);
    // The inset of 1.5 keeps the 2 pixel stroke inside the button, starting half a pixel from its
    // edge.
    g.drawRoundedRectangle(1.5f, 1.5f, (float)width - 3, (float)height - 3, 4, 2);
}

void zunLookAndFeelPaintTextButton(juce::Graphics &g, juce::TextButton &button, const juce::Font &font,
                                   bool highlighted, bool down)
{
    // The background comes from the button's own look and feel, which need not be this one; only
    // the text is drawn here. The toggle state picks the colour for both, so they change together.
    button.getLookAndFeel().drawButtonBackground(
        g, button,
        button.findColour(button.getToggleState() ? juce::TextButton::buttonOnColourId
                                                  : juce::TextButton::buttonColourId),
        highlighted, down);
    g.setFont(font);
    g.setColour(button.findColour(button.getToggleState() ? juce::TextButton::textColourOnId
                                                          : juce::TextButton::textColourOffId)
                    .withMultipliedAlpha(button.isEnabled() ? 1.0f : 0.5f));
    const int yIndent = juce::jmin(4, button.proportionOfHeight(0.3f));
    const int cornerSize = juce::jmin(button.getHeight(), button.getWidth()) / 2;
    const int fontHeight = juce::roundToInt(font.getHeight() * 0.6f);
    // A side joined to a neighbour gets a smaller indent. For a 60 by 20 button with a 14 high
    // font, cornerSize is 10 and fontHeight 8, so a free side takes 7 and a joined one 4; two free
    // sides leave 46 for the text.
    const int leftIndent = juce::jmin(fontHeight, 2 + cornerSize / (button.isConnectedOnLeft() ? 4 : 2));
    const int rightIndent = juce::jmin(fontHeight, 2 + cornerSize / (button.isConnectedOnRight() ? 4 : 2));
    const int textWidth = button.getWidth() - leftIndent - rightIndent;
    // On a very narrow button the indents can use up the whole width, and then no text is drawn.
    if (textWidth > 0)
        g.drawFittedText(button.getButtonText(), leftIndent, yIndent, textWidth, button.getHeight() - yIndent * 2,
                         juce::Justification::centred, 2);
}
