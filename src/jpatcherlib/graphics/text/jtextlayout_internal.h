// Laid-out text as the drawing library keeps it (C++ only): the native text
// engine's measuring and drawing of one line, the lines of native text and
// the arrangement that holds them or, in the toolkit's mode, the toolkit's
// own glyph arrangement. Not offered to plug-ins and may change; only the
// library's own files and its tests include it.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "jpatcherlib/graphics/text/jfont_internal.h"

// ---- Native measuring and drawing of one line.
// One character of a measured line: a user-perceived character (a cluster
// of code points: a letter with its marks, a character beyond 16 bits, a
// line break of CR and LF). Positions are from the line's start.
struct t_native_char {
    int32_t start;       // its bytes in the line's UTF-8 text
    int32_t length;
    float right;         // the width of this and all earlier characters (in text order)
    float box_left;      // where it is drawn: the same as the previous right and
    float box_right;     // its own right in left-to-right text; apart in right-to-left runs
};

// A measured line's characters (cleared first); bidi is set when the line
// has right-to-left runs. The text must be valid UTF-8.
void juce_getStringCharacterWidths(const TextFont &font, const std::string &text, std::vector<t_native_char> &chars,
                                   bool &bidi);
// The width of the text as one line.
float juce_getStringWidth(const TextFont &font, const std::string &text);
// Draws one line with its baseline starting at (x, y), through the transform
// and then the Graphics' own, in the fill: rendered aside into an image of
// the part the clip lets through and drawn into the Graphics with it, so
// every clip is honoured. Dark, small text of a solid colour is smoothed with
// subpixel precision where what lies beneath is opaque.
void juce_drawLineOfTextTransformed(juce::Graphics &g, const juce::FillType &fill, const TextFont &font,
                                    const juce::AffineTransform &transform, const std::string &text, float x, float y);
void juce_drawLineOfText(juce::Graphics &g, const juce::FillType &fill, const TextFont &font, const std::string &text,
                         float x, float y);
// The Graphics draws with the toolkit's software renderer into an image; its
// pixel format then goes into format.
bool jgraphics_software_target(juce::Graphics &g, juce::Image::PixelFormat *format);
// Makes text valid UTF-8, each bad byte becoming U+FFFD.
std::string jgraphics_valid_utf8(const char *text);

// ---- A line of native text.
class NativeGlyphArrangementLine {
public:
    // Copies the text and font, drops trailing CR and LF, and measures what is left.
    NativeGlyphArrangementLine(const std::string &text, const TextFont &font, float x, float y);
    // Characters index to index + count - 1 of the line (index limited to its
    // last character, count to what is left; trailing CR and LF dropped),
    // where they were: their edges copied, at the same baseline.
    NativeGlyphArrangementLine(const NativeGlyphArrangementLine &line, int index, int count);

    // The characters after index become a new line (returned) where they
    // were; this line keeps 0 to index. Null when index is the last or beyond.
    std::unique_ptr<NativeGlyphArrangementLine> splitLine(int index);
    // Breaks the line to the width (at a line break, else after the last
    // white space that fits, else before the character that does not): the
    // rest is returned as a new line one full font height lower; null when
    // the line fits.
    std::unique_ptr<NativeGlyphArrangementLine> breakLine(float width);
    // Moves the line within (x, width) by the horizontal justification bits.
    void horizontalJustify(float x, float width, int justification);
    // Cuts the line after the last character that fits the width, with "..."
    // when asked; unchanged when it fits or nothing fits.
    void curtailLine(float width, bool ellipsis);
    void chopTrailingCRLFChars();

    int getNumChars() const { return (int)chars.size(); }
    float getWidth() const { return chars.empty() ? 0 : chars.back().right; }
    float getRight() const { return x + getWidth(); }
    // (x, baseline - ascent, right, baseline + descent).
    void getBoundingBox(float &left, float &top, float &right, float &bottom) const;
    // The text of character i, and its first code point.
    std::string charText(int i) const;
    juce::juce_wchar charCode(int i) const;

    std::string text;                  // UTF-8, without trailing CR and LF
    TextFont font;
    float x;                           // left edge
    float y;                           // baseline
    std::vector<t_native_char> chars;
    bool bidi = false;                 // has right-to-left runs: pieces are measured anew

private:
    void measure();
    void keep(int first, int count);
};

// ---- Laid-out text: native lines or the toolkit's glyph arrangement.
class NativeGlyphArrangement {
public:
    // Native when forceToolkit is false and native text is on.
    explicit NativeGlyphArrangement(bool forceToolkit = false);
    // For drawing into g: native when native text is on and g draws with the
    // software renderer into an image without transparency, or with it when
    // native text in transparent images is on.
    explicit NativeGlyphArrangement(juce::Graphics &g);
    NativeGlyphArrangement(const NativeGlyphArrangement &other);
    NativeGlyphArrangement &operator=(const NativeGlyphArrangement &) = delete;
    ~NativeGlyphArrangement();

    bool isNative() const { return !glyphs; }

    void addLineOfText(const TextFont &font, const std::string &text, float x, float y);
    void addCurtailedLineOfText(const TextFont &font, const std::string &text, float x, float y, float width,
                                bool ellipsis);
    void addJustifiedText(const TextFont &font, const std::string &text, float x, float y, float width,
                          int justification);
    void addFittedText(const TextFont &font, const std::string &text, float x, float y, float width, float height,
                       int justification, int maxLines, float minimumHorizontalScale);
    // Moves all lines by one offset into the box.
    void justifyGlyphs(float x, float y, float width, float height, int justification);
    // Draws in the fill (native lines) or the Graphics' own (the toolkit's).
    void draw(juce::Graphics &g, const juce::FillType &fill) const;
    void draw(juce::Graphics &g, const juce::FillType &fill, const juce::AffineTransform &transform) const;
    void clear();

    int getNumGlyphs() const;
    // The box round everything (white space included); all 0 when empty.
    void getBoundingBox(float &left, float &top, float &right, float &bottom) const;
    int getNumLinesWithDifferentBaselines() const;
    // The line of a glyph and the index of its first glyph; the last line for
    // an index past the end. Native mode only; null without lines.
    const NativeGlyphArrangementLine *getLineWithGlyphIndex(int index, int &first) const;
    float getGlyphLeft(int index) const;
    float getGlyphRight(int index) const;
    float getGlyphTop(int index) const;
    float getGlyphBottom(int index) const;
    float getGlyphBaselineY(int index) const;
    void getGlyphBox(int index, float &left, float &top, float &right, float &bottom) const;
    juce::juce_wchar getGlyphCharacter(int index) const;
    // Removes count glyphs from start (negative: to the end); parts of cut
    // lines stay where they were as lines of their own.
    void removeRangeOfGlyphs(int start, int count);

    const std::vector<std::unique_ptr<NativeGlyphArrangementLine>> &getLines() const { return lines; }

private:
    std::unique_ptr<juce::GlyphArrangement> glyphs;
    std::vector<std::unique_ptr<NativeGlyphArrangementLine>> lines;
};

// ---- The text layout handed to callers.
struct _jtextlayout {
    std::unique_ptr<NativeGlyphArrangement> arrangement;
    t_jrgba text_color = {0, 0, 0, 1};
};
