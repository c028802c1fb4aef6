// Fonts whose size may be set as a character height: a toolkit font over the
// face the platform matched for a name, with the flag that says how its size
// was set. Every font of the drawing library (font handles, the state of
// contexts, layouts) is one.
#include "jpatcherlib/graphics/text/jfont_internal.h"

#include <memory>
#include <mutex>

// The toolkit's default height, and its limits on heights.
static constexpr float k_default_height = 14.0f;
static constexpr float k_min_height = 0.1f, k_max_height = 10000.0f;

// Every drawing context starts with the default font: it is matched once
// for each default name, then copied (under the lock, as another thread may
// replace it).
TextFont TextFont::defaultFont()
{
    static std::mutex lock;
    static std::string name;
    static std::unique_ptr<TextFont> made;
    std::string now = jfont_default_fontname();
    std::lock_guard<std::mutex> guard(lock);
    if (!made || name != now) {
        // Matched for the name read above, not read again: another thread
        // may change the default meanwhile, and the font kept must be the
        // face of the name it is kept for. It stays a font without a name.
        made = std::make_unique<TextFont>(now, false, false);
        made->face_name.clear();
        name = now;
    }
    return *made;
}

// Made from the copy, not assigned over a default toolkit font, whose
// construction costs as much again (every context makes one).
TextFont::TextFont() : TextFont(defaultFont())
{
}

TextFont::TextFont(const std::string &name, bool bold_, bool italic_) : face_name(name), bold(bold_), italic(italic_)
{
    font.setHeight(k_default_height);
    resolve();
}

TextFont::TextFont(const juce::Font &f)
    : face_name(f.getTypefaceName() == juce::Font::getDefaultSansSerifFontName() ? ""
                                                                                  : f.getTypefaceName().toStdString()),
      bold(f.isBold()),
      italic(f.isItalic())
{
    font.setHeight(f.getHeight());
    font.setUnderline(f.isUnderlined());
    resolve();
}

// An unknown name is drawn by the toolkit in the fallback face when one is
// set (else in the configuration's last resort, which the match gave).
void TextFont::resolve()
{
    const t_fontface *f = &jfont_platform_match(face_name, bold, italic);
    if (!f->known) {
        std::string fallback = jfont_fallback_fontname();
        if (!fallback.empty())
            f = &jfont_platform_match(fallback, bold, italic);
    }
    face = f;
    float height = font.getHeight();
    bool underlined = font.isUnderlined();
    juce::Typeface::Ptr typeface = jfont_platform_typeface(*f);
    font = typeface ? juce::Font(typeface)
                    : juce::Font(juce::String::fromUTF8(f->family.c_str()), juce::String(f->style), height);
    font.setHeight(height);
    font.setUnderline(underlined);
}

const t_fontface &TextFont::nativeFace() const
{
    const t_fontface &f = jfont_platform_match(face_name, bold, italic);
    return f.known ? f : jfont_platform_match("Arial", bold, italic);
}

float TextFont::getCharacterHeight() const
{
    float ratio = face->ratio;
    return ratio > 0 ? font.getHeight() / ratio : font.getHeight();
}

void TextFont::setCharacterHeight(float h)
{
    float ratio = face->ratio;
    font.setHeight(juce::jlimit(k_min_height, k_max_height, ratio > 0 ? h * ratio : h));
    character_height = true;
}

void TextFont::setHeight(float h)
{
    font.setHeight(juce::jlimit(k_min_height, k_max_height, h));
    character_height = false;
}

void TextFont::setTypefaceName(const std::string &name)
{
    if (name == face_name)
        return;
    float c = character_height ? getCharacterHeight() : 0;
    face_name = name;
    resolve();
    if (c > 0)
        setCharacterHeight(c);
}

void TextFont::setStyle(bool bold_, bool italic_)
{
    if (bold_ == bold && italic_ == italic)
        return;
    float c = character_height ? getCharacterHeight() : 0;
    bold = bold_;
    italic = italic_;
    resolve();
    if (c > 0)
        setCharacterHeight(c);
}

void TextFont::setUnderline(bool on)
{
    font.setUnderline(on);
}
