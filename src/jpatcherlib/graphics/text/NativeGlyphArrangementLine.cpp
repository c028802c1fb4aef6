// Lines of native text: their characters measured once, then broken to a
// width, cut with an ellipsis, split and justified from those measures.
// Native arrangements call them.
#include "jpatcherlib/graphics/text/jtextlayout_internal.h"

#include "jpatcherlib/graphics/native_libs_internal.h"

#include <algorithm>

// Holds a line's text beside one measure per character, whose byte range and right edge let the
// line be cut, split or moved without measuring again. Characters are measured on construction,
// and keep() then trims text and measures together so that they stay in step. breakLine() shortens
// its line and hands back the remainder, so a caller can wrap text by breaking each remainder in
// turn. Text is measured anew only when a bidirectional line is broken or a line is curtailed.
static bool is_line_break(const std::string &s)
{
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c == '\r' || c == '\n'; });
}

static bool is_white(const std::string &s)
{
    const NativeGlib &glib = native_glib();
    return s.size() == 1 ? glib.ascii_isspace(s[0])
                         : is_line_break(s) || glib.g_unichar_isspace(glib.g_utf8_get_char(s.c_str()));
}

NativeGlyphArrangementLine::NativeGlyphArrangementLine(const std::string &text_, const TextFont &font_, float x_,
                                                       float y_)
    : text(text_), font(font_), x(x_), y(y_)
{
    // Trailing CRs and LFs go before measuring, so a text of nothing else becomes an empty line.
    size_t end = text.find_last_not_of("\r\n");
    text.resize(end == std::string::npos ? 0 : end + 1);
    measure();
}

NativeGlyphArrangementLine::NativeGlyphArrangementLine(const NativeGlyphArrangementLine &line, int index, int count)
    : NativeGlyphArrangementLine(line)
{
    int n = getNumChars();
    // The inner max keeps the clamp's upper bound from falling below 0 when the line is empty.
    index = std::clamp(index, 0, std::max(n - 1, 0));
    count = std::clamp(count, 0, n - index);
    keep(index, count);
    chopTrailingCRLFChars();
}

// Must run after any change to text that does not go through keep(), or the byte offsets in chars
// go stale.
void NativeGlyphArrangementLine::measure()
{
    juce_getStringCharacterWidths(font, text, chars, bidi);
}

// Keeps count characters from first, where they were.
void NativeGlyphArrangementLine::keep(int first, int count)
{
    if (count <= 0) {
        // An empty result still moves x to where the cut would have begun.
        x += first > 0 && first <= getNumChars() ? chars[first - 1].right : 0;
        text.clear();
        chars.clear();
        return;
    }
    // Right edges count from x, so what is taken off them is added to x. With right edges 10, 20,
    // 30, keeping two from index 1 gives 10, 20 and moves x by 10.
    float base = first > 0 ? chars[first - 1].right : 0;
    int from = chars[first].start, to = chars[first + count - 1].start + chars[first + count - 1].length;
    std::vector<t_native_char> kept(chars.begin() + first, chars.begin() + first + count);
    for (t_native_char &c : kept) {
        c.start -= from;
        c.right -= base;
        c.box_left -= base;
        c.box_right -= base;
    }
    chars.swap(kept);
    text = text.substr((size_t)from, (size_t)(to - from));
    x += base;
}

void NativeGlyphArrangementLine::chopTrailingCRLFChars()
{
    int n = getNumChars();
    while (n > 0 && is_line_break(charText(n - 1)))
        n--;
    if (n < getNumChars())
        keep(0, n);
}

std::string NativeGlyphArrangementLine::charText(int i) const
{
    return text.substr((size_t)chars[i].start, (size_t)chars[i].length);
}

// Decodes only the first code point of the character, even when it spans several.
juce::juce_wchar NativeGlyphArrangementLine::charCode(int i) const
{
    return (juce::juce_wchar)native_glib().g_utf8_get_char(text.c_str() + chars[i].start);
}

void NativeGlyphArrangementLine::getBoundingBox(float &left, float &top, float &right, float &bottom) const
{
    left = x;
    top = y - font.getAscent();
    right = getRight();
    bottom = y + font.getDescent();
}

std::unique_ptr<NativeGlyphArrangementLine> NativeGlyphArrangementLine::splitLine(int index)
{
    int n = getNumChars();
    if (index < 0 || index >= n - 1)
        return nullptr;
    // The remainder is copied before keep() drops its characters from this line.
    auto rest = std::make_unique<NativeGlyphArrangementLine>(*this, index + 1, n - index - 1);
    keep(0, index + 1);
    return rest;
}

// Returns null when nothing is left for a next line. With right edges 10 to 50 for "ab cd" and
// width 35, "d" overflows, the last white is at index 2, and the line splits into "ab " and "cd".
std::unique_ptr<NativeGlyphArrangementLine> NativeGlyphArrangementLine::breakLine(float width)
{
    int n = getNumChars();
    if (n == 0)
        return nullptr;
    int at = 0, white = -1;
    if (!is_line_break(charText(0))) {
        // Starting at 1 keeps at least one character on the line however narrow the width, so
        // repeated breaking always advances.
        for (int j = 1;; j++) {
            if (j == n)
                return nullptr;   // the line fits
            std::string c = charText(j);
            // Noted before the width test, so a space that itself overflows stays at the end of
            // this line.
            if (is_white(c))
                white = j;
            if (is_line_break(c)) {
                at = j;
                break;
            }
            if (chars[j].right > width) {
                at = j - 1;
                break;
            }
        }
    }
    // A CR followed by its LF is split after the LF. The measure makes the
    // pair one character, but a CR may stand alone with an LF after it.
    int last = at;
    if (charText(at) == "\r" && at + 1 < n && charText(at + 1) == "\n")
        last = at + 1;
    else if (white >= 1)
        last = white;
    if (last >= n - 1)
        return nullptr;

    std::unique_ptr<NativeGlyphArrangementLine> rest;
    float below = y + font.getHeight();
    if (bidi) {
        // Right-to-left runs reorder when cut: both parts are measured anew.
        std::string tail = text.substr((size_t)chars[last + 1].start);
        rest = std::make_unique<NativeGlyphArrangementLine>(tail, font, x, below);
        text.resize((size_t)chars[last + 1].start);
        measure();
    } else {
        rest = std::make_unique<NativeGlyphArrangementLine>(*this, last + 1, n - last - 1);
        // The copy's x was moved to where its first character stood, so it is set back to the
        // line's left edge.
        rest->x = x;
        rest->y = below;
        keep(0, last + 1);
    }
    chopTrailingCRLFChars();
    return rest;
}

void NativeGlyphArrangementLine::horizontalJustify(float left, float width, int justification)
{
    float w = getWidth();
    if (justification & (juce::Justification::left | juce::Justification::horizontallyJustified))
        return;
    if (justification & juce::Justification::horizontallyCentred)
        x = left + (width - w) / 2;
    else if (justification & juce::Justification::right)
        x = left + width - w;
}

void NativeGlyphArrangementLine::curtailLine(float width, bool ellipsis)
{
    int n = getNumChars(), j = -1;
    for (int i = 0; i < n && chars[i].right <= width; i++)
        j = i;
    if (j < 0 || j == n - 1)
        return;
    // The ellipsis replaces the last character that fits, unless only one does. For "abcd" with
    // right edges 10 to 40 and width 35, the result is "ab...", or "abc" without the ellipsis.
    int count = ellipsis && j > 0 ? j : j + 1;
    text = text.substr(0, (size_t)(chars[count - 1].start + chars[count - 1].length));
    if (ellipsis)
        text += "...";
    measure();
}
