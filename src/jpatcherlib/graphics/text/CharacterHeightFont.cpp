// Toolkit fonts of the tables on screen, made through the drawing library's
// own fonts so that a name resolves to the face every other text of the
// program gets for it. The table component builds its cell font here.
#include "jpatcherlib/graphics/text/CharacterHeightFont.h"

#include "jpatcherlib/graphics/text/jfont_internal.h"

namespace {

// The toolkit font goes to code that may change its name or style.
TextFont text_font(const juce::String &name, int style)
{
    jfont_toolkit_font_list();
    TextFont f(name.toStdString(), (style & juce::Font::bold) != 0, (style & juce::Font::italic) != 0);
    f.setUnderline((style & juce::Font::underlined) != 0);
    return f;
}

} // namespace

juce::Font CharacterHeightFont(const juce::String &name, float size, int style)
{
    TextFont f = text_font(name, style);
    f.setCharacterHeight(size);
    return f.toolkit();
}

juce::Font jfont_toolkit_font(const juce::String &name, float size, int style)
{
    TextFont f = text_font(name, style);
    f.setHeight(size);
    return f.toolkit();
}
