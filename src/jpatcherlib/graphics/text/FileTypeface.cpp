// Toolkit typefaces read from font files by the program: glyph outlines,
// advances and kerning exactly as the toolkit's reader of the same bytes
// gives them. The kerning of a glyph is found from the pairs its font's
// kerning table lists for it, rather than by asking the font reader about
// every character of the face.
#include "jpatcherlib/graphics/text/FileTypeface.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

namespace {

// Opening and closing faces of one reader library is not safe on two
// threads at once.
std::mutex s_library_lock;

FT_Library library()
{
    static FT_Library l = [] {
        FT_Library made = nullptr;
        return FT_Init_FreeType(&made) == 0 ? made : nullptr;
    }();
    return l;
}

uint16_t u16(const FT_Byte *p)
{
    return (uint16_t)((p[0] << 8) | p[1]);
}

// Every (left, right) glyph pair of the horizontal pair subtables of a
// kerning table, as left << 16 | right, sorted; false when the table is
// not laid out plainly enough to be sure that no pair is missed.
bool kerning_pairs(const std::vector<FT_Byte> &table, std::vector<uint32_t> &pairs)
{
    const FT_Byte *p = table.data(), *end = p + table.size();
    if (table.size() < 4 || u16(p) != 0)
        return false;
    unsigned count = u16(p + 2);
    if (count > 32)
        return false;
    p += 4;
    for (unsigned t = 0; t < count; t++) {
        if (end - p < 14)
            return false;
        long length = u16(p + 2);
        unsigned coverage = u16(p + 4);
        if (length <= 14 || length > end - p)
            return false;
        if ((coverage >> 8) == 0) {
            long n = u16(p + 6);
            if (14 + 6 * n > length)
                return false;
            for (const FT_Byte *q = p + 14; n-- > 0; q += 6)
                pairs.push_back((uint32_t)u16(q) << 16 | u16(q + 2));
        }
        p += length;
    }
    std::sort(pairs.begin(), pairs.end());
    pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
    return true;
}

} // namespace

struct FileTypeface::Face {
    juce::MemoryBlock data;
    FT_Face face = nullptr;
    // The face's characters by glyph then character, and where each
    // glyph's begin (one more entry than glyphs, the last the end); filled
    // at the first kerning.
    std::vector<FT_ULong> characters;
    std::vector<uint32_t> glyph_first;
    // The kerning table's pairs; every_character when kerning must be asked
    // of each character of the face.
    std::vector<uint32_t> pairs;
    bool every_character = false;
    bool indexed = false;

    ~Face()
    {
        std::lock_guard<std::mutex> guard(s_library_lock);
        if (face)
            FT_Done_Face(face);
    }

    void index()
    {
        indexed = true;
        FT_ULong size = 0;
        std::vector<FT_Byte> table;
        if (face->num_glyphs > 0xFFFF || !FT_IS_SFNT(face)
            || FT_Load_Sfnt_Table(face, TTAG_kern, 0, nullptr, &size) != 0 || size == 0)
            every_character = true;
        else {
            table.resize(size);
            every_character = FT_Load_Sfnt_Table(face, TTAG_kern, 0, table.data(), &size) != 0
                              || !kerning_pairs(table, pairs);
        }
        if (every_character)
            return;
        // The characters come in their own order: counted for each glyph,
        // then placed, which keeps each glyph's in that order. Only glyphs
        // a pair can name are kept.
        std::vector<std::pair<FT_ULong, FT_UInt>> mapped;
        mapped.reserve(face->num_glyphs > 0 ? (size_t)face->num_glyphs : 0);
        FT_UInt glyph = 0, glyphs = 0;
        for (FT_ULong c = FT_Get_First_Char(face, &glyph); glyph != 0; c = FT_Get_Next_Char(face, c, &glyph))
            if (glyph <= 0xFFFF) {
                mapped.emplace_back(c, glyph);
                glyphs = std::max(glyphs, glyph + 1);
            }
        glyph_first.assign((size_t)glyphs + 1, 0);
        for (const auto &m : mapped)
            glyph_first[m.second + 1]++;
        for (size_t g = 1; g < glyph_first.size(); g++)
            glyph_first[g] += glyph_first[g - 1];
        characters.resize(mapped.size());
        std::vector<uint32_t> next(glyph_first.begin(), glyph_first.end() - 1);
        for (const auto &m : mapped)
            characters[next[m.second]++] = m.first;
    }

    // The characters of the glyph, in their order.
    std::pair<const FT_ULong *, const FT_ULong *> characters_of(FT_UInt glyph) const
    {
        if ((size_t)glyph + 1 >= glyph_first.size())
            return {nullptr, nullptr};
        return {characters.data() + glyph_first[glyph], characters.data() + glyph_first[glyph + 1]};
    }
};

juce::Typeface::Ptr FileTypeface::make(const void *data, size_t size, std::function<void()> before_fallback)
{
    auto face = std::make_unique<Face>();
    face->data = juce::MemoryBlock(data, size);
    {
        std::lock_guard<std::mutex> guard(s_library_lock);
        if (!library()
            || FT_New_Memory_Face(library(), (const FT_Byte *)face->data.getData(), (FT_Long)face->data.getSize(), 0,
                                  &face->face)
                   != 0)
            face->face = nullptr;
    }
    return of_face(std::move(face), std::move(before_fallback));
}

juce::ReferenceCountedObjectPtr<FileTypeface> FileTypeface::make_from_file(const std::string &file,
                                                                          std::function<void()> before_fallback)
{
    auto face = std::make_unique<Face>();
    {
        std::lock_guard<std::mutex> guard(s_library_lock);
        if (!library() || FT_New_Face(library(), file.c_str(), 0, &face->face) != 0)
            face->face = nullptr;
    }
    return of_face(std::move(face), std::move(before_fallback));
}

juce::ReferenceCountedObjectPtr<FileTypeface> FileTypeface::of_face(std::unique_ptr<Face> face,
                                                                    std::function<void()> before_fallback)
{
    FT_Face f = face->face;
    if (!f)
        return nullptr;
    if (FT_Select_Charmap(f, FT_ENCODING_UNICODE) != 0 && f->num_charmaps > 0)
        FT_Set_Charmap(f, f->charmaps[0]);
    return new FileTypeface(std::move(face), std::move(before_fallback));
}

FileTypeface::FileTypeface(std::unique_ptr<Face> face, std::function<void()> before_fallback)
    : face_(std::move(face)), before_fallback_(std::move(before_fallback))
{
    FT_Face f = face_->face;
    setCharacteristics(juce::String(f->family_name), juce::String(f->style_name),
                       f->ascender / (float)(f->ascender - f->descender), L' ');
}

FileTypeface::~FileTypeface() = default;

float FileTypeface::height_ratio() const
{
    const FT_Face f = face_->face;
    return f->units_per_EM > 0 ? (float)(f->ascender - f->descender) / (float)f->units_per_EM : 0;
}

namespace {

// The glyph's outline as the toolkit's path, in units of the face's height
// with y downwards; false when it holds a cubic segment the path cannot
// take (two control points then a point on the curve).
bool outline_path(const FT_Outline &o, float scale, juce::Path &path)
{
    auto at = [&](int i) { return std::pair<float, float>(scale * (float)o.points[i].x, -scale * (float)o.points[i].y); };
    auto tag = [&](int i) { return FT_CURVE_TAG(o.tags[i]); };
    for (int c = 0; c < o.n_contours; c++) {
        const int first = c == 0 ? 0 : o.contours[c - 1] + 1, last = o.contours[c];
        for (int p = first; p <= last; p++) {
            auto [x, y] = at(p);
            if (p == first) {
                auto [x0, y0] = tag(p) == FT_CURVE_TAG_CONIC ? at(last) : std::pair<float, float>(x, y);
                if (tag(p) == FT_CURVE_TAG_CONIC && tag(last) != FT_CURVE_TAG_ON) {
                    x0 = (x + x0) * 0.5f;
                    y0 = (y + y0) * 0.5f;
                }
                path.startNewSubPath(x0, y0);
            }
            if (tag(p) == FT_CURVE_TAG_ON) {
                if (p != first)
                    path.lineTo(x, y);
            } else if (tag(p) == FT_CURVE_TAG_CONIC) {
                const int next = p == last ? first : p + 1;
                auto [x2, y2] = at(next);
                if (tag(next) == FT_CURVE_TAG_CONIC) {
                    x2 = (x + x2) * 0.5f;
                    y2 = (y + y2) * 0.5f;
                } else
                    p++;
                path.quadraticTo(x, y, x2, y2);
            } else if (tag(p) == FT_CURVE_TAG_CUBIC) {
                const int next = p + 1, after = p == last - 1 ? first : p + 2;
                if (p >= last || tag(next) != FT_CURVE_TAG_CUBIC || tag(after) != FT_CURVE_TAG_ON)
                    return false;
                auto [x2, y2] = at(next);
                auto [x3, y3] = at(after);
                path.cubicTo(x, y, x2, y2, x3, y3);
                p += 2;
            }
        }
        path.closeSubPath();
    }
    return true;
}

} // namespace

bool FileTypeface::loadGlyphIfPossible(juce::juce_wchar character)
{
    FT_Face f = face_->face;
    const FT_UInt glyph = FT_Get_Char_Index(f, (FT_ULong)character);
    const float height = (float)(f->ascender - f->descender), scale = 1.0f / height;
    juce::Path path;
    if (FT_Load_Glyph(f, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP | FT_LOAD_IGNORE_TRANSFORM | FT_LOAD_NO_HINTING) != 0
        || f->glyph->format != FT_GLYPH_FORMAT_OUTLINE || !outline_path(f->glyph->outline, scale, path)) {
        if (before_fallback_)
            before_fallback_();
        return false;
    }
    addGlyph(character, path, (float)f->glyph->metrics.horiAdvance * scale);
    if ((f->face_flags & FT_FACE_FLAG_KERNING) == 0)
        return true;
    if (!face_->indexed)
        face_->index();
    // The characters of the glyphs that may kern after this one, in the
    // face's character order.
    std::vector<std::pair<FT_ULong, FT_UInt>> after;
    if (face_->every_character) {
        FT_UInt right = 0;
        for (FT_ULong c = FT_Get_First_Char(f, &right); right != 0; c = FT_Get_Next_Char(f, c, &right))
            after.emplace_back(c, right);
    } else {
        const auto &pairs = face_->pairs;
        for (auto p = std::lower_bound(pairs.begin(), pairs.end(), (uint32_t)glyph << 16);
             p != pairs.end() && (*p >> 16) == glyph; ++p) {
            const FT_UInt right = *p & 0xFFFF;
            auto [c, end] = face_->characters_of(right);
            for (; c != end; ++c)
                after.emplace_back(*c, right);
        }
        std::sort(after.begin(), after.end());
    }
    for (auto [c, right] : after) {
        FT_Vector kerning;
        if (FT_Get_Kerning(f, glyph, right, FT_KERNING_UNSCALED, &kerning) == 0 && kerning.x != 0)
            addKerningPair(character, (juce::juce_wchar)c, (float)kerning.x / height);
    }
    return true;
}
