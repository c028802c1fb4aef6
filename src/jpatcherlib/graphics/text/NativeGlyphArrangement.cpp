// Laid-out text in one of two modes fixed when it is made: lines of native
// text, or the toolkit's own glyph arrangement to which every call is handed
// on. Text layouts and text drawing of contexts make them.
#include "jpatcherlib/graphics/text/jtextlayout_internal.h"

#include <algorithm>

#include "jpatcherlib/graphics/text/jfont.h"

using juce::Justification;

// The mode is held by glyphs alone: a non-null pointer means toolkit mode, null means native mode,
// and each method branches on it. Lines are stored only in native mode.
NativeGlyphArrangement::NativeGlyphArrangement(bool forceToolkit)
{
    if (forceToolkit || !jgraphics_getnativetextrendering())
        glyphs = std::make_unique<juce::GlyphArrangement>();
}

// Chooses the mode for one drawing target. Native text needs the setting on and a software target;
// an ARGB image also needs the setting for transparent images.
NativeGlyphArrangement::NativeGlyphArrangement(juce::Graphics &g)
{
    juce::Image::PixelFormat format = juce::Image::UnknownFormat;
    // The order of these tests matters: format is filled in by jgraphics_software_target, so it
    // may be compared only after that call has succeeded.
    bool native = jgraphics_getnativetextrendering() && jgraphics_software_target(g, &format)
                  && (format != juce::Image::ARGB || jgraphics_getnativetextrenderingtotransparentimages());
    if (!native)
        glyphs = std::make_unique<juce::GlyphArrangement>();
}

// A deep copy: the mode follows the source, and each line is duplicated because the arrangement
// owns its lines through unique pointers.
NativeGlyphArrangement::NativeGlyphArrangement(const NativeGlyphArrangement &other)
{
    if (other.glyphs)
        glyphs = std::make_unique<juce::GlyphArrangement>(*other.glyphs);
    for (const auto &line : other.lines)
        lines.push_back(std::make_unique<NativeGlyphArrangementLine>(*line));
}

NativeGlyphArrangement::~NativeGlyphArrangement() = default;

static juce::String toolkit_text(const std::string &text)
{
    return juce::String::fromUTF8(text.data(), (int)text.size());
}

// ---- Adding text.

void NativeGlyphArrangement::addLineOfText(const TextFont &font, const std::string &text, float x, float y)
{
    if (glyphs)
        glyphs->addLineOfText(font.toolkit(), toolkit_text(text), x, y);
    else
        lines.push_back(std::make_unique<NativeGlyphArrangementLine>(text, font, x, y));
}

void NativeGlyphArrangement::addCurtailedLineOfText(const TextFont &font, const std::string &text, float x, float y,
                                                    float width, bool ellipsis)
{
    if (glyphs) {
        glyphs->addCurtailedLineOfText(font.toolkit(), toolkit_text(text), x, y, width, ellipsis);
        return;
    }
    auto line = std::make_unique<NativeGlyphArrangementLine>(text, font, x, y);
    line->curtailLine(width, ellipsis);
    lines.push_back(std::move(line));
}

void NativeGlyphArrangement::addJustifiedText(const TextFont &font, const std::string &text, float x, float y,
                                              float width, int justification)
{
    if (glyphs) {
        glyphs->addJustifiedText(font.toolkit(), toolkit_text(text), x, y, width, Justification(justification));
        return;
    }
    auto line = std::make_unique<NativeGlyphArrangementLine>(text, font, x, y);
    // breakLine cuts the line to the width and hands back what is left over, or null when nothing
    // is, which ends the loop. Justifying comes after the break because it must place the line's
    // final content, and the line is stored before the variable is reused for the rest.
    while (line) {
        auto rest = line->breakLine(width);
        line->horizontalJustify(x, width, justification);
        lines.push_back(std::move(line));
        line = std::move(rest);
    }
}

void NativeGlyphArrangement::addFittedText(const TextFont &font, const std::string &text, float x, float y,
                                           float width, float height, int justification, int maxLines,
                                           float minimumHorizontalScale)
{
    if (glyphs) {
        glyphs->addFittedText(font.toolkit(), toolkit_text(text), x, y, width, height, Justification(justification),
                              maxLines, minimumHorizontalScale);
        return;
    }
    if (maxLines == 1)
        addCurtailedLineOfText(font, text, x, y, width, true);
    else
        addJustifiedText(font, text, x, y, width, justification);
    // Without a vertical flag the text keeps y as its baseline; with one, y and height describe a
    // box and the lines are moved into it.
    if (justification & (Justification::top | Justification::bottom | Justification::verticallyCentred))
        justifyGlyphs(x, y, width, height, justification);
}

// In native mode all the lines move as one block by a single offset, so their positions relative
// to each other are unchanged.
void NativeGlyphArrangement::justifyGlyphs(float x, float y, float width, float height, int justification)
{
    if (glyphs) {
        glyphs->justifyGlyphs(0, glyphs->getNumGlyphs(), x, y, width, height, Justification(justification));
        return;
    }
    if (lines.empty())
        return;
    float l, t, r, b;
    getBoundingBox(l, t, r, b);
    // Right is tested first, then centred, then justified, which leaves x alone; anything else
    // aligns left. With x 10, width 100 and a box from 10 to 50, right moves by 60, centred by 30
    // and left by 0.
    float dx = justification & Justification::right                   ? x + width - r
               : justification & Justification::horizontallyCentred   ? x + (width - (r - l)) / 2 - l
               : justification & Justification::horizontallyJustified ? 0
                                                                      : x - l;
    // Top wins over bottom, and no vertical flag at all means centred. With y 0, height 40 and a
    // box from 5 to 25, top moves by -5, bottom by 15 and centred by 5.
    float dy = justification & Justification::top      ? y - t
               : justification & Justification::bottom ? y + height - b
                                                       : y + (height - (b - t)) / 2 - t;
    for (auto &line : lines) {
        line->x += dx;
        line->y += dy;
    }
}

// ---- Drawing.

void NativeGlyphArrangement::draw(juce::Graphics &g, const juce::FillType &fill) const
{
    draw(g, fill, {});
}

void NativeGlyphArrangement::draw(juce::Graphics &g, const juce::FillType &fill,
                                  const juce::AffineTransform &transform) const
{
    // The toolkit's arrangement draws with the fill already set on g; the fill argument reaches
    // native lines only.
    if (glyphs) {
        if (transform.isIdentity())
            glyphs->draw(g);
        else
            glyphs->draw(g, transform);
        return;
    }
    for (const auto &line : lines)
        juce_drawLineOfTextTransformed(g, fill, line->font, transform, line->text, line->x, line->y);
}

// Empties the content but keeps the mode, since the glyphs object itself stays.
void NativeGlyphArrangement::clear()
{
    if (glyphs)
        glyphs->clear();
    lines.clear();
}

// ---- Asking.

int NativeGlyphArrangement::getNumGlyphs() const
{
    if (glyphs)
        return glyphs->getNumGlyphs();
    // Native mode counts characters, so the index taken by the glyph methods below is a character
    // index running on across the lines.
    int n = 0;
    for (const auto &line : lines)
        n += line->getNumChars();
    return n;
}

void NativeGlyphArrangement::getBoundingBox(float &left, float &top, float &right, float &bottom) const
{
    left = top = right = bottom = 0;
    if (glyphs) {
        if (glyphs->getNumGlyphs() == 0)
            return;
        auto r = glyphs->getBoundingBox(0, -1, true);
        left = r.getX(), top = r.getY(), right = r.getRight(), bottom = r.getBottom();
        return;
    }
    // The first line sets all four edges; merging it with the initial zeros would stretch the box
    // to the origin. Lines spanning 20 to 60 and 30 to 90 give 20 to 90.
    for (size_t i = 0; i < lines.size(); i++) {
        float l, t, r, b;
        lines[i]->getBoundingBox(l, t, r, b);
        left = i ? std::min(left, l) : l;
        top = i ? std::min(top, t) : t;
        right = i ? std::max(right, r) : r;
        bottom = i ? std::max(bottom, b) : b;
    }
}

// Counts changes between neighbours, not distinct values: baselines 10, 10, 24 give 2, while 10,
// 24, 10 give 3. The starting value lies far outside ordinary coordinates, so the first baseline
// counts.
int NativeGlyphArrangement::getNumLinesWithDifferentBaselines() const
{
    float previous = -100000000.0f;
    int count = 0;
    auto next = [&](float baseline) {
        if (baseline != previous)
            count++;
        previous = baseline;
    };
    if (glyphs)
        for (int i = 0; i < glyphs->getNumGlyphs(); i++)
            next(glyphs->getGlyph(i).getBaselineY());
    else
        for (const auto &line : lines)
            next(line->y);
    return count;
}

// Searches native lines only, and first receives the index of the found line's first character. An
// index past the end gets the last line: with lines of 5 and 3 characters, both 6 and 20 give the
// second line with first 5. Null only when there are no lines. The arrangement keeps ownership of
// the line.
const NativeGlyphArrangementLine *NativeGlyphArrangement::getLineWithGlyphIndex(int index, int &first) const
{
    first = 0;
    for (size_t i = 0; i < lines.size(); i++) {
        int n = lines[i]->getNumChars();
        if (index < first + n || i + 1 == lines.size())
            return lines[i].get();
        first += n;
    }
    return nullptr;
}

// The line of a glyph with the glyph's index in it, kept within the line.
static const NativeGlyphArrangementLine *line_of(const NativeGlyphArrangement &a, int index, int &local)
{
    int first = 0;
    const NativeGlyphArrangementLine *line = a.getLineWithGlyphIndex(index, first);
    // An empty line has to be refused here, because the clamp below would otherwise get an upper
    // bound of -1, under its lower one.
    if (!line || line->getNumChars() == 0)
        return nullptr;
    local = std::clamp(index - first, 0, line->getNumChars() - 1);
    return line;
}

float NativeGlyphArrangement::getGlyphLeft(int index) const
{
    if (glyphs)
        return glyphs->getGlyph(index).getLeft();
    int i = 0;
    const NativeGlyphArrangementLine *line = line_of(*this, index, i);
    // Character boxes are relative to the line's start, so x is added; 0 when no character is
    // found.
    return line ? line->x + line->chars[i].box_left : 0;
}

float NativeGlyphArrangement::getGlyphRight(int index) const
{
    if (glyphs)
        return glyphs->getGlyph(index).getRight();
    int i = 0;
    const NativeGlyphArrangementLine *line = line_of(*this, index, i);
    return line ? line->x + line->chars[i].box_right : 0;
}

float NativeGlyphArrangement::getGlyphTop(int index) const
{
    if (glyphs)
        return glyphs->getGlyph(index).getTop();
    int i = 0;
    const NativeGlyphArrangementLine *line = line_of(*this, index, i);
    // Top and bottom come from the font's ascent and descent around the baseline, so they are
    // equal for all characters of a line.
    return line ? line->y - line->font.getAscent() : 0;
}

float NativeGlyphArrangement::getGlyphBottom(int index) const
{
    if (glyphs)
        return glyphs->getGlyph(index).getBottom();
    int i = 0;
    const NativeGlyphArrangementLine *line = line_of(*this, index, i);
    return line ? line->y + line->font.getDescent() : 0;
}

float NativeGlyphArrangement::getGlyphBaselineY(int index) const
{
    if (glyphs)
        return glyphs->getGlyph(index).getBaselineY();
    int i = 0;
    const NativeGlyphArrangementLine *line = line_of(*this, index, i);
    return line ? line->y : 0;
}

void NativeGlyphArrangement::getGlyphBox(int index, float &left, float &top, float &right, float &bottom) const
{
    left = getGlyphLeft(index);
    top = getGlyphTop(index);
    right = getGlyphRight(index);
    bottom = getGlyphBottom(index);
}

juce::juce_wchar NativeGlyphArrangement::getGlyphCharacter(int index) const
{
    if (glyphs)
        return glyphs->getGlyph(index).getCharacter();
    int i = 0;
    const NativeGlyphArrangementLine *line = line_of(*this, index, i);
    return line ? line->charCode(i) : 0;
}

// ---- Removing.

void NativeGlyphArrangement::removeRangeOfGlyphs(int start, int count)
{
    if (glyphs) {
        glyphs->removeRangeOfGlyphs(start, count);
        return;
    }
    int total = getNumGlyphs();
    // A negative start is raised to 0 before the end is worked out, so start -2 with count 3
    // removes characters 0 to 2. A negative count means up to the end.
    start = std::max(start, 0);
    if (count == 0 || start >= total)
        return;
    int end = count < 0 ? total : std::min(total, start + count);
    if (start == 0 && end == total) {
        clear();
        return;
    }
    std::vector<std::unique_ptr<NativeGlyphArrangementLine>> kept;
    int first = 0;
    for (auto &line : lines) {
        int n = line->getNumChars(), last = first + n;
        // An empty line is dropped only when it lies strictly inside the range; at either edge it
        // stays.
        if (n == 0 ? (first <= start || first >= end) : (last <= start || first >= end)) {
            kept.push_back(std::move(line));   // outside the range
        } else if (first < start || last > end) {
            // Cut by the range: what is left stays where it was.
            if (first < start)
                kept.push_back(std::make_unique<NativeGlyphArrangementLine>(*line, 0, start - first));
            // Both pieces can survive: removing 2 characters from index 1 of a 5-character line
            // leaves one line of 1 character and another of 2.
            if (last > end)
                kept.push_back(std::make_unique<NativeGlyphArrangementLine>(*line, end - first, last - end));
        }
        // Positions are counted in the numbering from before the removal, as start and end are.
        first = last;
    }
    // The old vector, now holding the removed and cut lines, is freed on return.
    lines.swap(kept);
}
