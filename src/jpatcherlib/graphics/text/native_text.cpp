// Native text: one line measured and drawn by the platform's text engine
// (Pango shaping with HarfBuzz over the program's font configuration, cairo
// drawing). Lines of native layouts and the font measure call it.
//
// Characters are the engine's user-perceived characters, so a letter with
// its combining marks, a character beyond 16 bits or a CR LF pair is one
// character with one box. Lines are drawn aside into an image, which the
// toolkit then draws into the Graphics: that honours every clip, however
// many rectangles it has.
#include "jpatcherlib/graphics/text/jtextlayout_internal.h"

#include "jpatcherlib/graphics/native_libs_internal.h"

#include <algorithm>
#include <climits>

namespace {

constexpr float k_unit = 1.0f / PANGO_SCALE;

// A layout of the text in the font, released with the object.
class Layout {
public:
    Layout(PangoContext *context, const TextFont &font, const char *text, int length, bool underline = false)
        : layout(native_text().pango_layout_new(context))
    {
        const NativeText &pango = native_text();
        describe(layout, font);
        if (underline) {
            PangoAttrList *attrs = pango.pango_attr_list_new();
            pango.pango_attr_list_insert(attrs, pango.pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
            pango.pango_layout_set_attributes(layout, attrs);
            pango.pango_attr_list_unref(attrs);
        }
        pango.pango_layout_set_text(layout, text, length);
    }
    ~Layout() { native_glib().g_object_unref(layout); }
    Layout(const Layout &) = delete;
    Layout &operator=(const Layout &) = delete;
    operator PangoLayout *() const { return layout; }

    // Sets the layout's font: the native face, style and character height.
    static void describe(PangoLayout *layout, const TextFont &font)
    {
        const NativeText &pango = native_text();
        const t_fontface &face = font.nativeFace();
        PangoFontDescription *d = pango.pango_font_description_new();
        pango.pango_font_description_set_family_static(d, face.family.c_str());
        pango.pango_font_description_set_weight(d, font.isBold() ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
        pango.pango_font_description_set_style(d, font.isItalic() ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
        pango.pango_font_description_set_absolute_size(d, (double)font.getCharacterHeight() * PANGO_SCALE);
        pango.pango_layout_set_font_description(layout, d);
        pango.pango_font_description_free(d);
    }

private:
    PangoLayout *layout;
};

// The layout every measure on this thread reuses: made once, given the
// font only when it changes, and then the text.
PangoLayout *measuring_layout(const TextFont &font, const std::string &text)
{
    struct Kept {
        PangoLayout *layout = nullptr;
        const t_fontface *face = nullptr;
        bool bold = false, italic = false;
        float height = -1;
        ~Kept()
        {
            if (layout)
                native_glib().g_object_unref(layout);
        }
    };
    const NativeText &pango = native_text();
    thread_local Kept kept;
    if (!kept.layout)
        kept.layout = pango.pango_layout_new(jfont_platform_context(false));
    const t_fontface *face = &font.nativeFace();
    float height = font.getCharacterHeight();
    if (face != kept.face || font.isBold() != kept.bold || font.isItalic() != kept.italic || height != kept.height) {
        Layout::describe(kept.layout, font);
        kept.face = face;
        kept.bold = font.isBold();
        kept.italic = font.isItalic();
        kept.height = height;
    }
    pango.pango_layout_set_text(kept.layout, text.data(), (int)text.size());
    return kept.layout;
}

// The code points' widths and where each is drawn, line by line of the
// engine (it starts a line at each line break, which takes no room itself).
struct CodePoints {
    std::vector<int> offset;     // the byte of each, and the end
    std::vector<int> width;      // in the engine's units
    std::vector<int> left;       // from its engine line's left
    std::vector<int> line;       // its engine line, -1 for a line break
    std::vector<int> line_first; // each engine line's first code point
};

void measure_code_points(PangoLayout *layout, const std::string &text, int n, CodePoints &cp, bool &bidi)
{
    const NativeText &pango = native_text();
    const NativeGlib &glib = native_glib();
    cp.offset.resize(n + 1);
    const char *p = text.data();
    for (int i = 0; i < n; i++) {
        cp.offset[i] = (int)(p - text.data());
        p = glib.utf8_next_char(p);
    }
    cp.offset[n] = (int)text.size();
    cp.width.assign(n, 0);
    cp.left.assign(n, 0);
    cp.line.assign(n, -1);
    cp.line_first.clear();
    auto at = [&](int byte) { return (int)(std::lower_bound(cp.offset.begin(), cp.offset.end(), byte) - cp.offset.begin()); };
    std::vector<int> widths;
    int line = 0;
    for (GSList *l = pango.pango_layout_get_lines_readonly(layout); l; l = l->next, line++) {
        auto *pl = (PangoLayoutLine *)l->data;
        cp.line_first.push_back(at(pl->start_index));
        int run_x = 0;
        for (GSList *r = pl->runs; r; r = r->next) {
            auto *run = (PangoGlyphItem *)r->data;
            int first = at(run->item->offset), count = run->item->num_chars;
            widths.assign(count, 0);
            pango.pango_glyph_item_get_logical_widths(run, text.c_str(), widths.data());
            int run_width = pango.pango_glyph_string_get_width(run->glyphs);
            bool rtl = run->item->analysis.level & 1;
            bidi = bidi || rtl;
            // Runs come in drawing order; a right-to-left run's first character is at its right.
            for (int i = 0, along = 0; i < count && first + i < n; along += widths[i], i++) {
                cp.width[first + i] = widths[i];
                cp.left[first + i] = rtl ? run_x + run_width - along - widths[i] : run_x + along;
                cp.line[first + i] = line;
            }
            run_x += run_width;
        }
    }
}

}   // namespace

std::string jgraphics_valid_utf8(const char *text)
{
    if (!text)
        return {};
    // Plain ASCII is valid as it stands; it needs no library, so a headless
    // start whose texts are all ASCII never opens one.
    const char *c = text;
    while (*c && (unsigned char)*c < 0x80)
        c++;
    if (!*c)
        return text;
    const NativeGlib &glib = native_glib();
    if (glib.g_utf8_validate(text, -1, nullptr))
        return text;
    gchar *valid = glib.g_utf8_make_valid(text, -1);
    std::string out(valid);
    glib.g_free(valid);
    return out;
}

void juce_getStringCharacterWidths(const TextFont &font, const std::string &text, std::vector<t_native_char> &chars,
                                   bool &bidi)
{
    chars.clear();
    bidi = false;
    if (text.empty())
        return;
    PangoLayout *layout = measuring_layout(font, text);
    int attrs_count = 0;
    const PangoLogAttr *attrs = native_text().pango_layout_get_log_attrs_readonly(layout, &attrs_count);
    int n = attrs_count - 1;
    thread_local CodePoints cp;
    measure_code_points(layout, text, n, cp, bidi);

    // Text order gives the widths so far; an engine line starts where the
    // width of everything before it ends.
    std::vector<int> before(n + 1, 0);
    for (int i = 0; i < n; i++)
        before[i + 1] = before[i] + cp.width[i];
    for (int i = 0; i < n;) {
        int j = i + 1;
        while (j < n && !attrs[j].is_cursor_position)
            j++;
        int lo = INT_MAX, hi = INT_MIN;
        for (int k = i; k < j; k++)
            if (cp.line[k] >= 0) {
                int base = before[cp.line_first[cp.line[k]]];
                lo = std::min(lo, base + cp.left[k]);
                hi = std::max(hi, base + cp.left[k] + cp.width[k]);
            }
        if (lo > hi)
            lo = hi = before[j];   // line breaks sit where the text before them ends
        chars.push_back({cp.offset[i], cp.offset[j] - cp.offset[i], before[j] * k_unit, lo * k_unit, hi * k_unit});
        i = j;
    }
}

float juce_getStringWidth(const TextFont &font, const std::string &text)
{
    thread_local std::vector<t_native_char> chars;
    bool bidi = false;
    juce_getStringCharacterWidths(font, text, chars, bidi);
    return chars.empty() ? 0 : chars.back().right;
}

// ---- Drawing.

namespace {

// Reaches the state of the toolkit's software renderer (its image and
// origin) through the renderer's own protected member: the toolkit offers
// no call for it.
struct RendererAccess : juce::LowLevelGraphicsSoftwareRenderer {
    static juce::RenderingHelpers::SoftwareRendererSavedState &state(juce::LowLevelGraphicsSoftwareRenderer &r)
    {
        auto stack = &RendererAccess::stack;
        return *(r.*stack);
    }
};

juce::LowLevelGraphicsSoftwareRenderer *software_renderer(juce::Graphics &g)
{
    return dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer *>(&g.getInternalContext());
}

// Copies what lies beneath area (in the Graphics' space) into the scratch
// image; true when all of it is opaque, so that subpixel smoothing onto it
// is right. False when the pixels cannot be reached.
bool copy_opaque_background(juce::Graphics &g, juce::Rectangle<int> area, juce::Image &scratch)
{
    auto *renderer = software_renderer(g);
    if (!renderer)
        return false;
    auto &state = RendererAccess::state(*renderer);
    if (!state.transform.isOnlyTranslated || !state.image.isValid())
        return false;
    juce::Rectangle<int> source = area.translated(state.transform.offset.x, state.transform.offset.y);
    if (!state.image.getBounds().contains(source))
        return false;
    juce::Image::BitmapData from(state.image, source.getX(), source.getY(), source.getWidth(), source.getHeight(),
                                 juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData to(scratch, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < source.getHeight(); y++)
        for (int x = 0; x < source.getWidth(); x++) {
            juce::Colour c = from.getPixelColour(x, y);
            if (c.getAlpha() != 255)
                return false;
            to.setPixelColour(x, y, c);
        }
    return true;
}

// Renders the layout, its top left at (left, top) in user space, through
// the transform into the scratch image whose first pixel is origin.
void render(juce::Image &scratch, juce::Point<int> origin, PangoLayout *layout, const juce::AffineTransform &t,
            float left, float top, juce::Colour colour)
{
    const NativeText &pango = native_text();
    juce::Image::BitmapData data(scratch, juce::Image::BitmapData::readWrite);
    cairo_surface_t *surface = pango.cairo_image_surface_create_for_data(data.data, CAIRO_FORMAT_ARGB32, data.width,
                                                                   data.height, data.lineStride);
    cairo_t *cr = pango.cairo_create(surface);
    pango.cairo_translate(cr, -origin.x, -origin.y);
    cairo_matrix_t m;
    pango.cairo_matrix_init(&m, t.mat00, t.mat10, t.mat01, t.mat11, t.mat02, t.mat12);
    pango.cairo_transform(cr, &m);
    pango.cairo_move_to(cr, left, top);
    pango.cairo_set_source_rgba(cr, colour.getFloatRed(), colour.getFloatGreen(), colour.getFloatBlue(),
                          colour.getFloatAlpha());
    pango.pango_cairo_show_layout(cr, layout);
    pango.cairo_destroy(cr);
    pango.cairo_surface_flush(surface);
    pango.cairo_surface_destroy(surface);
}

// Draws one piece of text without line breaks; returns its width.
float draw_piece(juce::Graphics &g, const juce::FillType &fill, const TextFont &font, const juce::AffineTransform &t,
                 const char *text, int length, float x, float y)
{
    Layout grey(jfont_platform_context(false), font, text, length, font.isUnderlined());
    PangoRectangle ink, logical;
    native_text().pango_layout_get_extents(grey, &ink, &logical);
    float top = y - native_text().pango_layout_get_baseline(grey) * k_unit;
    auto box = [&](const PangoRectangle &r) {
        return juce::Rectangle<float>(r.x * k_unit, r.y * k_unit, r.width * k_unit, r.height * k_unit).translated(x, top);
    };
    float width = logical.width * k_unit;
    juce::Rectangle<int> area = box(ink)
                                    .getUnion(box(logical))
                                    .expanded(2)
                                    .transformedBy(t)
                                    .getSmallestIntegerContainer()
                                    .getIntersection(g.getClipBounds());
    if (area.isEmpty())
        return width;

    juce::Image scratch(juce::Image::ARGB, area.getWidth(), area.getHeight(), true);
    bool solid = fill.isColour();
    juce::Colour colour = solid ? fill.colour : juce::Colours::white;
    bool subpixel = solid
                    && jgraphics_native_text_smooths(colour.getFloatRed(), colour.getFloatGreen(), colour.getFloatBlue(),
                                                     font.getCharacterHeight())
                    && copy_opaque_background(g, area, scratch);
    if (subpixel) {
        Layout smooth(jfont_platform_context(true), font, text, length, font.isUnderlined());
        render(scratch, area.getPosition(), smooth, t, x, top, colour);
    } else {
        scratch.clear(scratch.getBounds());
        render(scratch, area.getPosition(), grey, t, x, top, colour);
    }

    g.saveState();
    if (solid) {
        g.setOpacity(1.0f);
        g.drawImageAt(scratch, area.getX(), area.getY());
    } else {
        // Other fills paint through the text's coverage.
        g.reduceClipRegion(scratch, juce::AffineTransform::translation((float)area.getX(), (float)area.getY()));
        g.setFillType(fill);
        g.fillRect(area);
    }
    g.restoreState();
    return width;
}

bool is_break(char c)
{
    return c == '\r' || c == '\n';
}

}   // namespace

bool jgraphics_software_target(juce::Graphics &g, juce::Image::PixelFormat *format)
{
    auto *renderer = software_renderer(g);
    if (!renderer)
        return false;
    const juce::Image &image = RendererAccess::state(*renderer).image;
    if (!image.isValid())
        return false;
    if (format)
        *format = image.getFormat();
    return true;
}

void juce_drawLineOfTextTransformed(juce::Graphics &g, const juce::FillType &fill, const TextFont &font,
                                    const juce::AffineTransform &transform, const std::string &text, float x, float y)
{
    // Line breaks take no room: the pieces between them follow each other
    // on the one baseline, as they were measured.
    size_t at = 0;
    while (at < text.size()) {
        size_t end = at;
        while (end < text.size() && !is_break(text[end]))
            end++;
        if (end > at)
            x += draw_piece(g, fill, font, transform, text.data() + at, (int)(end - at), x, y);
        while (end < text.size() && is_break(text[end]))
            end++;
        at = end;
    }
}

void juce_drawLineOfText(juce::Graphics &g, const juce::FillType &fill, const TextFont &font, const std::string &text,
                         float x, float y)
{
    juce_drawLineOfTextTransformed(g, fill, font, {}, text, x, y);
}
