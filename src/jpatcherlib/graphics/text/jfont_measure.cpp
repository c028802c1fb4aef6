// Text measured as text fields lay it out, with the measures made lately (and
// fonts) remembered on each thread: a box is measured again and again while
// it is made and fitted, mostly with what it had the time before.
#include "jpatcherlib/graphics/text/jfont_measure.h"

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "jpatcherlib/graphics/text/jfont.h"

namespace {

// What every font and "M" depend on besides the box's font.
struct Surroundings {
    double scale = 0;
    bool native = false;
    unsigned long names = 0;
};

// Everything the font and the "M" depend on.
struct FontKey {
    std::string family;
    long slant = 0, weight = 0;
    double size = 0, scale = 0;
    bool underline = false, native = false;
    unsigned long names = 0;

    bool same(const t_box_font &f, bool u, const Surroundings &now) const
    {
        return slant == f.slant && weight == f.weight && size == f.size && underline == u && scale == now.scale &&
               native == now.native && names == now.names && family == f.family;
    }
};

struct FontDeleter {
    void operator()(t_jfont *font) const { jfont_destroy(font); }
};

} // namespace

struct t_field_font {
    FontKey key;
    std::unique_ptr<t_jfont, FontDeleter> font;
    double mwidth = 0, mheight = 0;
    unsigned long serial = 0; // tells this font from the slot's earlier ones
};

namespace {

struct Measure {
    const t_field_font *font = nullptr; // null: an empty slot
    unsigned long font_serial = 0;      // the font's serial then
    std::string text;
    double wrap = 0;
    long maxlines = 0;
    double width = 0, height = 0;
    long lines = 0;
};

// Measures are kept in sets of a few, a text's set found from a hash of
// what it is measured with: fitting a box to a number of lines measures it
// at a dozen widths, box after box, and every one of them is found again.
// They are made on a thread's first measure: every thread has this memo,
// and most never measure.
constexpr size_t k_measure_sets = 32, k_measure_ways = 4;

struct MeasureSet {
    std::array<Measure, k_measure_ways> ways;
    size_t next = 0;   // the way filled next
};

struct Memo {
    std::array<t_field_font, 4> fonts;
    size_t next_font = 0;
    size_t last_font = 0;   // the one found last, asked first
    unsigned long serial = 0;
    std::unique_ptr<std::array<MeasureSet, k_measure_sets>> measures;

    // The font for the key, made (and its "M" measured) when none kept is.
    size_t font_for(const t_box_font &f, bool underline, const Surroundings &now)
    {
        if (fonts[last_font].font && fonts[last_font].key.same(f, underline, now))
            return last_font;
        for (size_t i = 0; i < fonts.size(); i++)
            if (fonts[i].font && fonts[i].key.same(f, underline, now))
                return last_font = i;
        size_t i = next_font;
        next_font = (next_font + 1) % fonts.size();
        t_field_font &m = fonts[i];
        m.key.scale = now.scale;
        m.key.native = now.native;
        m.key.names = now.names;
        m.key.family = f.family;
        m.key.slant = f.slant;
        m.key.weight = f.weight;
        m.key.size = f.size;
        m.key.underline = underline;
        m.font.reset(
            jfont_create(f.family, (t_jgraphics_font_slant)f.slant, (t_jgraphics_font_weight)f.weight, f.size));
        if (underline)
            jfont_set_underline(m.font.get(), 1);
        m.mwidth = m.mheight = 0;
        jfont_text_measure(m.font.get(), "M", &m.mwidth, &m.mheight);
        m.serial = ++serial;
        return last_font = i;
    }
};

thread_local Memo t_memo;

} // namespace

const t_field_font *jfont_field_font(const t_box_font &font, bool underline, double *mwidth, double *mheight)
{
    Memo &memo = t_memo;
    Surroundings now;
    now.scale = jgraphics_getfontscale();
    now.native = jgraphics_getnativetextrendering() != 0;
    now.names = jfont_fallback_names_generation();
    const t_field_font &made = memo.fonts[memo.font_for(font, underline, now)];
    *mwidth = made.mwidth;
    *mheight = made.mheight;
    return &made;
}

void jfont_field_measure(const t_field_font *font, const char *text, double wrap, long maxlines, double *width,
                         double *height, long *lines)
{
    Memo &memo = t_memo;
    // The text's length once, not once for each measure kept.
    const std::string_view shown(text);
    size_t hash = std::hash<std::string_view>()(shown) ^ std::hash<double>()(wrap) * 31 ^ (size_t)maxlines * 131 ^
                  (size_t)font->serial * 8191;
    if (!memo.measures)
        memo.measures = std::make_unique<std::array<MeasureSet, k_measure_sets>>();
    MeasureSet &set = (*memo.measures)[hash % k_measure_sets];
    for (const Measure &m : set.ways)
        if (m.font == font && m.font_serial == font->serial && m.wrap == wrap && m.maxlines == maxlines &&
            m.text == shown) {
            *width = m.width;
            *height = m.height;
            *lines = m.lines;
            return;
        }
    Measure &m = set.ways[set.next];
    set.next = (set.next + 1) % set.ways.size();
    m.font = font;
    m.font_serial = font->serial;
    m.text = shown;
    m.wrap = wrap;
    m.maxlines = maxlines;
    m.width = m.height = 0;
    m.lines = 0;
    jfont_text_measure_wrapped(font->font.get(), text, wrap, maxlines, &m.width, &m.height, &m.lines);
    *width = m.width;
    *height = m.height;
    *lines = m.lines;
}
