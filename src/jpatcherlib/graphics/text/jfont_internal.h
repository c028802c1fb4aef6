// The text layer's fonts as the drawing library keeps them (C++ only): faces
// matched through the program's own font configuration, fonts whose size may
// be a character height, and the process-wide text settings. Not offered to
// plug-ins and may change; only the library's own files and its tests
// include it.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <string>
#include <vector>

#include "jpatcherlib/graphics/jgraphics_types.h"

typedef struct _PangoContext PangoContext;

// ---- Faces the platform matched.
// An installed face: what a name, weight and slant resolve to. Matched faces
// live for the whole run and are shared.
struct t_fontface {
    std::string family;                // the installed family ("Liberation Sans")
    std::string style;                 // its style ("Bold Italic")
    std::string file;                  // the font file, and the face within it
    int index = 0;
    bool bold = false;                 // what was asked for
    bool italic = false;
    bool known = false;                // the name (or an alias of it) matched, not the last resort
    // The toolkit's height per character height: ascender plus descender
    // over the em square, the measures the toolkit's height spans. 0 when
    // the file has no such measures.
    float ratio = 0;
};

// The toolkit's typeface of the face's file, or null; made when first asked
// for (making the first one scans every installed font, which a program
// that draws nothing never needs). Any thread.
juce::Typeface::Ptr jfont_platform_typeface(const t_fontface &face);
// Fills the toolkit's list of installed faces where it was built empty
// (see jfont_defer_toolkit_font_list): before a toolkit font made elsewhere
// than from a typeface that draws every character can be used. Any thread;
// nothing once the list is whole.
void jfont_toolkit_font_list(void);

// The face for the name (empty: the default sans-serif face), weight and
// slant; never fails (an unknown name gets the configuration's last resort).
const t_fontface &jfont_platform_match(const std::string &name, bool bold, bool italic);
// Starts building the font configuration on a thread of its own, so that
// the program's first text measure finds it made (fontconfig reads its
// caches meanwhile); a second call does nothing.
void jfont_platform_ahead(void);
// The full names of all installed fonts, each once, sorted.
std::vector<std::string> jfont_platform_fullnames(void);
// Removes the style variants of faces the list also holds plain (the filter
// of jfont_getfontlist), walking from the last name to the first.
void jfont_filter_style_variants(std::vector<std::string> &names);
// The family the configuration gives for a generic or other name.
std::string jfont_platform_family(const std::string &name);
// The platform text engine's context over the program's font configuration:
// positions unhinted and unrounded; subpixel or greyscale smoothing for drawing.
PangoContext *jfont_platform_context(bool subpixel);

// ---- Names the toolkit falls back on (thread-safe).
// The default sans-serif name: the last one set, else the platform's.
std::string jfont_default_fontname(void);
// The fallback name set last; empty when none is.
std::string jfont_fallback_fontname(void);

// ---- A toolkit font whose size may be set as a character height.
// It keeps the face name as asked (the toolkit font carries the installed
// face it resolved to), and a flag that says the size was set as a
// character height: setting the height directly clears it, and a change of
// face keeps a character height but not a plain height.
class TextFont {
public:
    // The toolkit's default font: the default sans-serif face, plain, full
    // height 14.
    TextFont();
    TextFont(const std::string &name, bool bold, bool italic);
    // Wraps a toolkit font (its face name, style, height and underline).
    explicit TextFont(const juce::Font &font);

    const juce::Font &toolkit() const { return font; }
    const std::string &name() const { return face_name; }
    bool isBold() const { return bold; }
    bool isItalic() const { return italic; }
    bool isUnderlined() const { return font.isUnderlined(); }
    bool hasCharacterHeight() const { return character_height; }
    // The full height (toolkit units), ascent and descent.
    float getHeight() const { return font.getHeight(); }
    float getAscent() const { return font.getAscent(); }
    float getDescent() const { return font.getDescent(); }
    // The face's ratio of full height to character height (0: none).
    float getRatio() const { return face->ratio; }

    // The full height over the ratio, or the full height without a ratio.
    float getCharacterHeight() const;
    // Full height h x ratio (h alone without one), limited as the toolkit
    // limits heights; marks the size as a character height.
    void setCharacterHeight(float h);
    // A full height (limited to 0.1 - 10,000); clears the mark.
    void setHeight(float h);
    // Another face, keeping a character height when one was set.
    void setTypefaceName(const std::string &name);
    void setStyle(bool bold, bool italic);
    void setUnderline(bool on);
    // The face the toolkit draws; the face native text uses (an unknown name
    // is drawn in "Arial" there).
    const t_fontface &toolkitFace() const { return *face; }
    const t_fontface &nativeFace() const;

private:
    void resolve();
    // A copy of the default font, kept for the default name.
    static TextFont defaultFont();

    juce::Font font;
    std::string face_name;
    bool bold = false;
    bool italic = false;
    bool character_height = false;
    const t_fontface *face = nullptr;
};

// The measures of jfont_extents and jfont_text_measure for a font of a
// handle or of a context's state.
void jfont_font_extents(const TextFont &font, t_jgraphics_font_extents *extents);
void jfont_font_text_measure(const TextFont &font, const char *utf8, double *width, double *height);

// The reference-counted font handed to callers.
struct _jfont {
    int32_t reference_count = 1;
    TextFont font;
};

// ---- Native text settings and smoothing rules.
// 1 when the font's character height is above the largest one smoothed with
// subpixel precision, else 2 (greyscale and subpixel, as the toolkit counts).
int jgraphics_antialiasing_type_for_font(const TextFont &font);
// Native text of the colour (components 0 to 1) and character height is
// drawn with subpixel smoothing: dark text (red + green + blue at most 0.5)
// no taller than the limit.
bool jgraphics_native_text_smooths(float red, float green, float blue, float character_height);
