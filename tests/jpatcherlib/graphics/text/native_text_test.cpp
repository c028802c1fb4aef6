// Native text: character edges against HarfBuzz's own shaping of the font
// file (hb-shape), smoothing by colour and size, drawing through clips of
// any size and with patterns, and pixels that are the same in every run.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../graphics_fixture.h"
#include "jpatcherlib/graphics/jgraphics_toolkit.h"
#include "jpatcherlib/graphics/text/jtextlayout_internal.h"
#include "../text_fixture.h"

namespace {

// ---- Edges against hb-shape.

struct ShapedGlyph {
    int cluster;     // the code point it comes from (the first of its cluster)
    double advance;  // pixels
};

// hb-shape's glyphs of the text in the file at the character height, in
// drawing order. Advances come in 64ths of a pixel.
std::vector<ShapedGlyph> hb_shape(const std::string &file, const std::string &text, double height)
{
    // The font size is passed as height * 64, so 12 becomes 768 and hb-shape's whole numbers are
    // 64ths of a pixel. File and text stand between single quotes in the shell command, so neither
    // may contain one.
    std::string command = "hb-shape --output-format=json --no-glyph-names --font-size=" +
                          std::to_string((int)(height * 64)) + " '" + file + "' '" + text + "'";
    std::string json = command_output(command);
    // Each glyph reads "cl":N,"dx":N,"dy":N,"ax":N.
    std::vector<ShapedGlyph> out;
    // A small scan takes the place of a JSON parser: it jumps from one "cl" key to the next and
    // keeps a glyph only if all four numbers are read in this exact order. An empty output gives
    // an empty list, which the caller checks for.
    for (size_t at = json.find("\"cl\":"); at != std::string::npos; at = json.find("\"cl\":", at + 1)) {
        int cluster = 0, dx = 0, dy = 0, ax = 0;
        if (sscanf(json.c_str() + at, "\"cl\":%d,\"dx\":%d,\"dy\":%d,\"ax\":%d", &cluster, &dx, &dy, &ax) == 4)
            out.push_back({cluster, ax / 64.0});
    }
    return out;
}

// The code point index of each byte offset of UTF-8 text.
int code_point_at(const std::string &text, int byte)
{
    int n = 0;
    // UTF-8 continuation bytes have the top bits 10 and are not counted, so n is the number of
    // code points that begin before the offset. In "e", 0xCC, 0x81, "x" the x is at byte 3 and
    // gets index 2.
    for (int i = 0; i < byte; i++)
        n += ((unsigned char)text[i] & 0xC0) != 0x80;
    return n;
}

struct EdgeCase {
    const char *description;
    const char *family;
    const char *text;
    int characters;   // user-perceived
};

class NativeEdges : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(NativeEdges, AgreeWithHarfBuzzWithinAPixel)
{
    const EdgeCase &c = GetParam();
    if (!tool_installed("hb-shape") || !tool_installed("fc-match"))
        GTEST_SKIP() << "hb-shape or fc-match is not installed (scripts/install-deps.sh installs them)";
    TextFont font(c.family, false, false);
    // The same height of 12 is passed to hb_shape below; edges can be compared in pixels only if
    // both sides shape at one size.
    font.setCharacterHeight(12);
    // fc-match under the program's own configuration, not the machine's.
    std::string file = command_output(std::string("FONTCONFIG_FILE='") + ZUN_SOURCE_DIR +
                                      "/src/jpatcherlib/graphics/text/jfont_aliases.conf' fc-match -f '%{file}' '" +
                                      c.family + "'");
    // Advances are comparable only if both sides read the same font file, so a difference in face
    // is reported here before the edges are looked at.
    EXPECT_EQ(file, font.nativeFace().file) << "fc-match and the program agree on the face";

    std::vector<t_native_char> chars;
    bool bidi = false;
    juce_getStringCharacterWidths(font, c.text, chars, bidi);
    // This stops the test on a wrong count, because the code below takes chars.back() and needs at
    // least one character.
    ASSERT_EQ((int)chars.size(), c.characters);

    // Each character spans the glyphs of its code points where they are drawn.
    std::vector<ShapedGlyph> glyphs = hb_shape(file, c.text, 12);
    ASSERT_FALSE(glyphs.empty());
    std::string text = c.text;
    double total = 0;
    for (const t_native_char &ch : chars) {
        // The program gives byte ranges while the clusters count code points, so both ends are
        // converted. In "cafe" with a combining accent, the last letter starts at byte 3 with
        // length 3, which becomes code points 3 up to but not including 5.
        int first = code_point_at(text, ch.start), end = code_point_at(text, ch.start + ch.length);
        // The pen x restarts at 0 for each character and passes over all glyphs in drawing order,
        // so right-to-left text needs no special case. lo and hi start the wrong way round, so a
        // character that no glyph belongs to fails the check after the loop.
        double x = 0, lo = 1e9, hi = -1e9;
        for (const ShapedGlyph &g : glyphs) {
            // A character can own several glyphs, such as a letter and its mark, so the span is
            // widened over each one whose cluster falls in its range.
            if (g.cluster >= first && g.cluster < end) {
                lo = std::min(lo, x);
                hi = std::max(hi, x + g.advance);
            }
            x += g.advance;
        }
        ASSERT_LE(lo, hi) << "character at byte " << ch.start << " has glyphs";
        EXPECT_NEAR(ch.box_left, lo, 1.0) << "left of the character at byte " << ch.start;
        EXPECT_NEAR(ch.box_right, hi, 1.0) << "right of the character at byte " << ch.start;
        total = x;
    }
    // For the last character in text order, right holds the width of the whole line, even when its
    // box is drawn at the left end as in the Hebrew case.
    EXPECT_NEAR(chars.back().right, total, 1.0) << "the line's width";
}

// The last number counts what a reader sees: "café naïve", with both marks as separate code
// points, is 12 code points but 10 characters. One literal is split before its b because b is a
// hexadecimal digit and would otherwise be read as part of the escape.
const EdgeCase k_edges[] = {
    {"Latin with kerning", "Arial", "AVA Wave, Today.", 16},
    {"combining marks", "DejaVu Sans", "cafe\xcc\x81 nai\xcc\x88ve", 10},
    {"characters beyond 16 bits", "DejaVu Math TeX Gyre", "a\xf0\x9d\x90\x80" "b\xf0\x9d\x90\x81", 4},
    {"right to left", "DejaVu Sans", "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d \xd7\xa2\xd7\x95\xd7\x9c\xd7\x9d", 9},
};

// Googletest allows only letters, digits and underscores in these names, so the descriptions go
// through case_name first.
INSTANTIATE_TEST_SUITE_P(Cases, NativeEdges, ::testing::ValuesIn(k_edges),
                         [](const auto &info) { return case_name(info.param.description); });

// Text made valid for the text engine: plain ASCII, control characters
// included, and valid UTF-8 stay as they are; each bad byte becomes U+FFFD,
// wherever it stands after plain ASCII.
TEST(NativeText, ValidTextStaysAndEachBadByteBecomesAReplacementCharacter)
{
    struct Case {
        std::string text, valid;
    };
    // Replacement works byte by byte: the case with two bad bytes has 4 bytes and gives 8, because
    // each U+FFFD takes three bytes in UTF-8.
    const Case cases[] = {
        {"", ""},
        {"loadbang 1 2", "loadbang 1 2"},
        {"\x01\x1f\x7f tab\t", "\x01\x1f\x7f tab\t"},
        {"\xc3\xbc \xe2\x86\x92 \xf0\x9d\x90\x80", "\xc3\xbc \xe2\x86\x92 \xf0\x9d\x90\x80"},
        {"\xff", "\xef\xbf\xbd"},
        {"abc\xff", "abc\xef\xbf\xbd"},
        {"a\x80" "b\xfe", "a\xef\xbf\xbd" "b\xef\xbf\xbd"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(jgraphics_valid_utf8(c.text.c_str()), c.valid) << c.text;
    // A null pointer is accepted and treated like empty text.
    EXPECT_EQ(jgraphics_valid_utf8(nullptr), "");
}

TEST(NativeEdges, RightToLeftCharactersRunFromTheRight)
{
    TextFont font("DejaVu Sans", false, false);
    font.setCharacterHeight(12);
    std::vector<t_native_char> chars;
    bool bidi = false;
    juce_getStringCharacterWidths(font, "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d", chars, bidi);
    ASSERT_EQ(chars.size(), 4u);
    EXPECT_TRUE(bidi);
    EXPECT_NEAR(chars[0].box_right, chars.back().right, 0.01) << "the first character is at the right end";
    // The boxes run leftwards without gaps: each character's right edge is the left edge of the
    // one before it in the text.
    for (size_t i = 1; i < chars.size(); i++)
        EXPECT_NEAR(chars[i].box_right, chars[i - 1].box_left, 0.01) << i;
}

// ---- Drawing.

// An opaque surface of one colour with a context on it.
struct Page : Canvas {
    Page(long width, long height, const t_jrgba &background) : Canvas(width, height)
    {
        // The background is painted over the whole surface when the page is built. It stays the
        // context's source afterwards, which does not matter for draw_text because its layout has
        // a text colour of its own.
        jgraphics_set_source_jrgba(g, &background);
        jgraphics_paint(g);
    }
    // Pixels whose colour components differ (subpixel smoothing colours them).
    long coloured() const
    {
        // This tells something only with grey, black or white text on such a ground: ordinary
        // smoothing then mixes equal components, and unequal ones can come only from smoothing
        // each component separately.
        return count([](Rgba8 c) { return c.r != c.g || c.g != c.b; });
    }
    // Pixels that are no longer the colour of the top left corner.
    long changed() const
    {
        // The corner pixel serves as the reference, so text must not reach it; draw_text starts at
        // (2, 2) by default for that.
        Rgba8 ground = at(0, 0);
        return count([&](Rgba8 c) { return !(c == ground); });
    }
    template <typename F>
    long count(F f) const
    {
        long n = 0;
        for (long y = 0; y < jgraphics_image_surface_get_height(surface); y++)
            for (long x = 0; x < jgraphics_image_surface_get_width(surface); x++)
                n += f(at(x, y));
        return n;
    }
};

void draw_text(t_jgraphics *g, const char *text, double height, const t_jrgba &colour, double x = 2, double y = 2,
               double width = 400)
{
    // The font and layout exist only for this call, so each drawing starts from a new layout. The
    // default width of 400 is wider than the pages used here, so the surface rather than the
    // layout's box limits the text.
    t_jfont *font = jfont_create("Arial", JGRAPHICS_FONT_SLANT_NORMAL, JGRAPHICS_FONT_WEIGHT_NORMAL, height);
    t_jtextlayout *layout = jtextlayout_create();
    jtextlayout_settextcolor(layout, &colour);
    jtextlayout_set(layout, text, font, x, y, width, 100, JGRAPHICS_TEXT_JUSTIFICATION_LEFT,
                    JGRAPHICS_TEXTLAYOUT_NOWRAP);
    jtextlayout_draw(layout, g);
    jtextlayout_destroy(layout);
    jfont_destroy(font);
}

TEST(NativeDrawing, SmoothsDarkSmallTextOnOpaqueGroundOnly)
{
    NativeText on;
    const t_jrgba white = {1, 1, 1, 1}, black = {0, 0, 0, 1}, clear = {0, 0, 0, 0};
    // The first three cases show that the height limit is inclusive: 16 is smoothed and 20 is not.
    // The others keep a height of 12 and change one other condition: the text is too light, or the
    // ground is transparent.
    struct Case {
        const char *description;
        t_jrgba ground, text;
        double height;
        bool smoothed;
    } cases[] = {
        {"black text of height 12", white, black, 12, true},
        {"black text of height 16, the limit", white, black, 16, true},
        {"black text of height 20", white, black, 20, false},
        {"white text of height 12", black, white, 12, false},
        {"grey text just too light", white, {0.2, 0.2, 0.2, 1}, 12, false},
        {"black text on a transparent ground", clear, black, 12, false},
    };
    for (const Case &c : cases) {
        Page page(200, 40, c.ground);
        draw_text(page.g, "Smooth text", c.height, c.text);
        // Without this check, a case that expects no smoothing would also pass if no text were
        // drawn.
        EXPECT_GT(page.changed(), 20) << c.description << ": something is drawn";
        EXPECT_EQ(page.coloured() > 0, c.smoothed) << c.description;
    }
    // The limit is not tied to a context, so it applies to pages created afterwards. At 24, the
    // height of 20 that was refused above is now within it.
    jgraphics_setmaxcharheightforsubpixelantialiasing(24);
    Page raised(200, 40, white);
    draw_text(raised.g, "Smooth text", 20, black);
    EXPECT_GT(raised.coloured(), 0) << "a raised limit smooths height 20";
    // The setting outlives this test, so it goes back to 16, the limit that the cases above rely
    // on.
    jgraphics_setmaxcharheightforsubpixelantialiasing(16);
}

TEST(NativeDrawing, AClipOfManyRectanglesIsHonouredWhole)
{
    NativeText on;
    juce::Image image(juce::Image::ARGB, 1300, 30, true);
    juce::RectangleList<int> stripes;
    // Rectangle i covers only column 2 * i, up to column 1198. Adding without merging keeps 600
    // separate rectangles in the list.
    for (int i = 0; i < 600; i++)
        stripes.addWithoutMerging({i * 2, 0, 1, 30});   // every even column
    {
        juce::Graphics graphics(image);
        graphics.reduceClipRegion(stripes);
        t_jgraphics *g = jgraphics_create_internal(graphics, {}, 1300, 30);
        // The run of letters has to be long enough to pass column 1000, or the late stripes would
        // have no ink to count.
        std::string text(120, 'M');
        draw_text(g, text.c_str(), 20, {0, 0, 0, 1}, 0, 2, 1300);
        // The context draws through the Graphics object, so it is destroyed first, while that
        // object still exists. Both are gone before the pixels are read.
        jgraphics_destroy(g);
    }
    long inside_late_stripes = 0, outside = 0;
    for (int y = 0; y < 30; y++)
        for (int x = 0; x < 1300; x++) {
            // Column 1000 belongs to rectangle 500, and odd columns belong to none, so any ink
            // there has escaped the clip.
            bool ink = image.getPixelAt(x, y).getAlpha() > 0;
            if (x % 2)
                outside += ink;
            else if (x >= 1000)
                inside_late_stripes += ink;
        }
    EXPECT_GT(inside_late_stripes, 100) << "text inside the 500th rectangle and beyond is drawn";
    EXPECT_EQ(outside, 0) << "nothing outside the clip";
}

TEST(NativeDrawing, PatternsFillTheText)
{
    NativeText on;
    Canvas canvas(120, 30);
    t_jpattern *p = jgraphics_pattern_create_linear(0, 0, 120, 0);
    jgraphics_pattern_add_color_stop_rgba(p, 0, 1, 0, 0, 1);
    jgraphics_pattern_add_color_stop_rgba(p, 1, 0, 0, 1, 1);
    jgraphics_set_source(canvas.g, p);
    // The caller's handle is given up before anything is drawn, so the context has to keep the
    // pattern alive as its source.
    jgraphics_pattern_destroy(p);
    jgraphics_set_font_size(canvas.g, 24);
    jgraphics_move_to(canvas.g, 0, 24);
    jgraphics_show_text(canvas.g, "MMMMMMMM");
    Box box = canvas.painted_box();
    // The two samples below are 20 columns wide, one from column 0 and one ending at the right
    // edge of the ink. Past column 60 they cannot overlap, and the right one lies well along the
    // gradient.
    ASSERT_GT(box.right, 60);
    // Pixels at glyph edges are faint, so the most opaque one in the columns from x0 up to but not
    // including x1 stands for the colour there. If nothing is painted, the result is clear and the
    // comparisons below fail.
    auto strongest = [&](long x0, long x1) {
        Rgba8 best = k_clear;
        for (long y = 0; y < 30; y++)
            for (long x = x0; x < x1; x++)
                if (canvas.at(x, y).a > best.a)
                    best = canvas.at(x, y);
        return best;
    };
    Rgba8 left = strongest(0, 20), right = strongest(box.right - 20, box.right);
    EXPECT_GT(left.r, left.b) << "red at the start";
    EXPECT_GT(right.b, right.r) << "blue towards the end";
}

// ---- The same pixels in every run.

const char *const k_stable_text = "Stable text, \xc3\xa9 \xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d 123";

std::string render_bytes(bool native)
{
    // One page covers several paths: black text at 12, which is within the smoothing limit, and
    // coloured text at 18, which is above it, both mixing Latin, an accented letter, Hebrew and
    // digits.
    NativeText mode(native);
    Page page(220, 60, {1, 1, 1, 1});
    draw_text(page.g, k_stable_text, 12, {0, 0, 0, 1});
    draw_text(page.g, k_stable_text, 18, {0.2, 0.4, 0.8, 1}, 2, 24);
    long stride = 0;
    const unsigned char *p = jgraphics_image_surface_lockpixels_readonly(page.surface, 0, 0, 220, 60, &stride, nullptr);
    // The bytes are copied while the pixels are still locked, since the pointer is not to be used
    // after the unlock. Whole rows of stride bytes are taken.
    std::string bytes((const char *)p, (size_t)(stride * 60));
    jgraphics_image_surface_unlockpixels_readonly(page.surface, p);
    return bytes;
}

// Run only as the child of PixelsAreTheSameInAFreshProcess: writes its
// rendering to the file the parent names.
TEST(NativeDrawing, ChildRendering)
{
    // In an ordinary run the variable is not set and the test skips itself, so only the parent's
    // command makes it write a file.
    const char *out = std::getenv("ZUN_TEXT_RENDER_TO");
    if (!out)
        GTEST_SKIP() << "run by PixelsAreTheSameInAFreshProcess";
    // The native rendering comes first and the toolkit's second, the same order in which the
    // parent joins its own two.
    std::ofstream(out, std::ios::binary) << render_bytes(true) << render_bytes(false);
}

TEST(NativeDrawing, PixelsAreTheSameInAFreshProcess)
{
    // Rendering twice in this process first separates the causes: a difference here comes from
    // state left by earlier drawing, while one found only below comes from starting a new process.
    std::string here = render_bytes(true) + render_bytes(false);
    EXPECT_EQ(here, render_bytes(true) + render_bytes(false)) << "the same in one process";

    char self[4096] = {};
    // readlink adds no terminating zero, so the buffer starts zeroed and its last byte is held
    // back.
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    std::string file = std::string(std::getenv("HOME")) + "/rendering.bin";
    // The child is this same executable, and the filter limits it to the one rendering test, so it
    // does not start children of its own.
    std::string command = "ZUN_TEXT_RENDER_TO='" + file + "' '" + self +
                          "' --gtest_filter=NativeDrawing.ChildRendering >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(file, std::ios::binary);
    std::stringstream there;
    there << in.rdbuf();
    EXPECT_EQ(there.str().size(), here.size());
    // The strings are compared inside EXPECT_TRUE so that a failure prints the message and not the
    // binary contents of both renderings.
    EXPECT_TRUE(there.str() == here) << "a fresh process draws the same pixels";
}

}   // namespace
