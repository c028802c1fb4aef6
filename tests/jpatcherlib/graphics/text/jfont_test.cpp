// Fonts: sizes as character heights, the names the system uses resolving to
// installed faces, the fonts of boxes, measuring, the installed-font list
// and its filter, and the text settings with the rules they decide.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/attr.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/class_attr.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/messages/atom.h"
#include "jpatcherlib/graphics/text/jfont_measure.h"
#include "jpatcherlib/graphics/text/jtextlayout.h"
#include "../graphics_fixture.h"
#include "jpatcherlib/graphics/jgraphics_toolkit.h"
#include "../text_fixture.h"

namespace {

// ---- Character heights.

TEST(FontSize, IsACharacterHeightTimesTheFontScale)
{
    // The size passed is the height of the characters, not of the line. For this face the ratio is
    // 2288 / 2048 = 1.1171875, so 12 becomes a full height of 13.40625.
    t_jfont *f = jfont_create("Arial", JGRAPHICS_FONT_SLANT_NORMAL, JGRAPHICS_FONT_WEIGHT_NORMAL, 12);
    // Liberation Sans: ascender 1,854 and descender 434 of 2,048 units.
    const double ratio = (1854.0 + 434.0) / 2048.0;
    EXPECT_NEAR(jfont_get_heighttocharheightratio(f), ratio, 1e-6);
    EXPECT_NEAR(jfont_get_juce_font(f)->getHeight(), 12 * ratio, 1e-4);
    EXPECT_NEAR(f->font.getCharacterHeight(), 12, 1e-4);

    // The scale is applied when a size is set: 10 times 1.5 gives characters 15 high. It is shared
    // by all fonts, so it goes back to 1 straight after.
    jgraphics_setfontscale(1.5);
    jfont_set_font_size(f, 10);
    EXPECT_NEAR(f->font.getCharacterHeight(), 15, 1e-4);
    jgraphics_setfontscale(1.0);

    t_jgraphics_font_extents e = {};
    jfont_extents(f, &e);
    // The extents divide the full height between ascent and descent. The ascent's share is 1854 /
    // 2288, about 0.81, at whatever size.
    EXPECT_NEAR(e.ascent + e.descent, e.height, 1e-4);
    EXPECT_NEAR(e.ascent / e.height, 1854.0 / 2288.0, 1e-4);
    EXPECT_EQ(e.max_x_advance, 0);
    EXPECT_EQ(jfont_get_heighttocharheightratio(nullptr), 1.0);
    // jfont_destroy returns how many references are left. The extra reference makes two, so the
    // first call gives 1 and the second 0; f must not be used after that.
    EXPECT_EQ(jfont_destroy(jfont_reference(f)), 1);
    EXPECT_EQ(jfont_destroy(f), 0);
}

TEST(FontSize, AChangeOfFaceKeepsACharacterHeightButNotAPlainHeight)
{
    TextFont f("Arial", false, false);
    // A font remembers which kind of height it was given. Set as a character height, 12 is held
    // when the face changes and the full height is worked out again from the new ratio.
    f.setCharacterHeight(12);
    f.setTypefaceName("Geneva");   // DejaVu Sans, another ratio
    EXPECT_NEAR(f.getCharacterHeight(), 12, 1e-4);
    EXPECT_NEAR(f.getHeight(), 12 * f.getRatio(), 1e-4);
    f.setStyle(true, true);
    EXPECT_NEAR(f.getCharacterHeight(), 12, 1e-4);

    // A plain height ends the character height, so the next change of face leaves the full height
    // at 14 whatever the ratio.
    f.setHeight(14);
    EXPECT_FALSE(f.hasCharacterHeight());
    f.setTypefaceName("Arial");
    EXPECT_FLOAT_EQ(f.getHeight(), 14);
    // One million is cut to 10000, the upper limit, instead of being refused.
    f.setHeight(1e6f);
    EXPECT_FLOAT_EQ(f.getHeight(), 10000) << "heights are limited as the toolkit limits them";
}

// ---- Names.

TEST(FontNames, TheSystemsNamesResolveToInstalledFaces)
{
    // The expected style is the name the installed face itself uses: DejaVu calls its upright face
    // "Book" where Liberation says "Regular". The last case shows that letter case does not matter
    // when a name is matched.
    struct Case {
        const char *name;
        bool bold, italic;
        const char *family, *style;
    } cases[] = {
        {"Arial", false, false, "Liberation Sans", "Regular"},
        {"Arial", true, true, "Liberation Sans", "Bold Italic"},
        {"Helvetica", false, false, "Liberation Sans", "Regular"},
        {"Courier", false, false, "Liberation Mono", "Regular"},
        {"Times New Roman", true, false, "Liberation Serif", "Bold"},
        {"Geneva", false, false, "DejaVu Sans", "Book"},
        {"Lucida Grande", false, false, "DejaVu Sans", "Book"},
        {"Monaco", false, false, "DejaVu Sans Mono", "Book"},
        {"dejavu serif", false, false, "DejaVu Serif", "Book"},
    };
    for (const Case &c : cases) {
        const t_fontface &face = jfont_platform_match(c.name, c.bold, c.italic);
        EXPECT_EQ(face.family, c.family) << c.name;
        EXPECT_EQ(face.style, c.style) << c.name;
        EXPECT_TRUE(face.known) << c.name;
        EXPECT_TRUE(jfont_platform_typeface(face)) << c.name << ": the toolkit draws the file";
    }
}

TEST(FontNames, UnknownNamesFallBack)
{
    // A font has two matched faces, one for the toolkit and one for native text, and an unknown
    // name is resolved separately for each. Both end at the same family here only because no
    // fallback name is set yet.
    TextFont f("No Such Face", false, false);
    EXPECT_FALSE(f.toolkitFace().known);
    EXPECT_EQ(f.nativeFace().family, "Liberation Sans") << "native text uses Arial";
    EXPECT_EQ(f.toolkitFace().family, "Liberation Sans") << "the last resort without a fallback name";

    jfont_set_juce_fallback_fontname("Courier");
    // A new font is made after the fallback is named, so its match is done with that name in
    // force.
    TextFont g("No Such Face", false, false);
    EXPECT_EQ(g.toolkitFace().family, "Liberation Mono") << "the toolkit uses its fallback face";
    EXPECT_EQ(juce::Font::getFallbackFontName(), "Liberation Mono");
    char name[64];
    jfont_copy_juce_fallback_fontname(name, sizeof name);
    // The copy gives the name as it was set, "Courier", whereas the toolkit has been told the
    // family it resolves to, "Liberation Mono".
    EXPECT_STREQ(name, "Courier");
    // Null takes the fallback away again, so later tests see unknown names resolve as at the start
    // of this one.
    jfont_set_juce_fallback_fontname(nullptr);
}

TEST(FontNames, TheDefaultNameIsKeptAndCopied)
{
    // Eight bytes hold seven characters and the terminating zero.
    char name[8];
    jfont_copy_juce_default_fontname(name, sizeof name);
    EXPECT_STREQ(name, "Liberat") << "cut to the buffer, zero-terminated";
    jfont_set_juce_default_fontname("Geneva");
    EXPECT_EQ(TextFont().toolkitFace().family, "DejaVu Sans") << "fonts without a name use the default";
    // The array starts with other text, so the comparison passes only if the copy really wrote the
    // changed name. A null buffer of size 0 is accepted too.
    char platform[128] = "stale";
    jfont_copy_juce_platform_fontname(nullptr, 0);
    jfont_copy_juce_platform_fontname(platform, sizeof platform);
    EXPECT_STREQ(platform, "Geneva");
    jfont_set_juce_default_fontname(nullptr);
    jfont_copy_juce_platform_fontname(nullptr, 0);
}

// The preferences may change the default name and the text settings on
// another thread while fonts are made.
TEST(FontNames, TheDefaultNameAndSettingsMayChangeOnAnotherThread)
{
    // Atomic because one thread writes it while the other reads it; with a plain bool that would
    // be a data race.
    std::atomic<bool> stop{false};
    std::thread preferences([&] {
        for (int i = 0; !stop; i++) {
            jfont_set_juce_default_fontname(i % 2 ? "Geneva" : "Arial");
            jgraphics_setmaxcharheightforsubpixelantialiasing(i % 2 ? 12.0f : 16.0f);
            jgraphics_setnativetextrenderingtotransparentimages(i % 2);
        }
    });
    // Only EXPECT is used while the thread runs. An ASSERT would leave the function with the
    // thread still joinable, and destroying a joinable std::thread ends the program.
    for (int i = 0; i < 200; i++) {
        std::string family = TextFont().toolkitFace().family;
        // Either name may be in force at this moment, so both families are right. Anything else
        // would mean a name read while half changed.
        EXPECT_TRUE(family == "DejaVu Sans" || family == "Liberation Sans") << family;
        // Even rounds pass no name and so read the default name while the other thread changes it.
        // Odd rounds use a name of their own.
        t_jfont *f = jfont_create(i % 2 ? "Times" : nullptr, JGRAPHICS_FONT_SLANT_NORMAL, JGRAPHICS_FONT_WEIGHT_NORMAL,
                                  10 + i % 5);
        // The height limit may be 12 or 16 just now, so the answer for a given size can differ;
        // the test only asks that there is one.
        EXPECT_GT(jgraphics_antialiasing_type_for_font(f->font), 0);
        jfont_destroy(f);
    }
    // The flag has to be set before the join, which would otherwise wait for ever. The settings
    // are put back only after the join, or the thread could overwrite them again.
    stop = true;
    preferences.join();
    jfont_set_juce_default_fontname(nullptr);
    jgraphics_setmaxcharheightforsubpixelantialiasing(16);
    jgraphics_setnativetextrenderingtotransparentimages(1);
}

// The default font is matched once per default name and then copied: what
// is kept must be the face of the name it is kept for, also when the name
// changed on another thread while it was matched.
TEST(FontNames, TheKeptDefaultFontIsTheFaceOfItsName)
{
    const std::pair<const char *, const char *> faces[] = {{"Geneva", "DejaVu Sans"}, {"Arial", "Liberation Sans"}};
    // The clash needs the name to change during a match, which a single round may not hit, so it
    // is tried many times.
    for (int round = 0; round < 1000; round++) {
        std::atomic<bool> stop{false};
        std::thread preferences([&] {
            for (int i = 0; !stop; i++)
                jfont_set_juce_default_fontname(faces[i % 2].first);
        });
        // Each temporary font asks for the default, so a match may be under way while the name
        // changes.
        for (int i = 0; i < 20; i++)
            TextFont();
        stop = true;
        preferences.join();
        // Either name may be the one kept: the first asked for is the test.
        for (int k = 0; k < 2; k++) {
            // Even rounds ask for Geneva first and odd rounds for Arial. Asking for the second
            // name may replace what is kept, so only the first question in a round meets what the
            // race left behind, and swapping the order covers both names.
            auto [name, family] = faces[(round + k) % 2];
            jfont_set_juce_default_fontname(name);
            EXPECT_EQ(TextFont().toolkitFace().family, family) << name << ", round " << round;
        }
    }
    jfont_set_juce_default_fontname(nullptr);
}

TEST(FontNames, OldFontNumbersWithoutANameUseCourier)
{
    // The number 4 stands for no name here, so the font falls to Courier, whose installed face is
    // Liberation Mono. The 9 is a character height, as with jfont_create.
    t_jfont *f = jfont_create_from_zunfont(4, 9);
    EXPECT_EQ(f->font.toolkitFace().family, "Liberation Mono");
    EXPECT_NEAR(f->font.getCharacterHeight(), 9, 1e-4);
    jfont_destroy(f);
}

TEST(FontNames, HasGlyphAnswersByTheNativeSetting)
{
    NativeText off(false);
    // With native text off, the name is compared with its exact case: "Arial" has glyphs and
    // "arial" has not.
    EXPECT_EQ(jgraphics_fontname_hasglyph("Arial"), 1);
    EXPECT_EQ(jgraphics_fontname_hasglyph("arial"), 0);
    EXPECT_EQ(jgraphics_fontname_hasglyph("Geneva"), 0);
    EXPECT_EQ(jgraphics_fontname_hasglyph(nullptr), 0);
    // Turned on inside the scope of the first guard; the two are undone in reverse order at the
    // end of the test.
    NativeText on;
    EXPECT_EQ(jgraphics_fontname_hasglyph("Geneva"), 1);
}

// ---- The font list.

struct FilterCase {
    const char *description;
    std::vector<std::string> names, kept;
};

class FontListFilter : public ::testing::TestWithParam<FilterCase> {};

TEST_P(FontListFilter, DropsStyleVariantsOfListedFaces)
{
    // A copy is needed because the filter changes the list in place and the parameter is const.
    std::vector<std::string> names = GetParam().names;
    jfont_filter_style_variants(names);
    EXPECT_EQ(names, GetParam().kept);
}

// A name goes when it ends in a style suffix and what comes before is listed, either by itself or
// with "Plain" added. "F Bold Oblique" is "F" plus a suffix and goes, but "Oblique" alone is no
// suffix. "F BOLD" stays beside "f", since the suffix matches in any case but the base "F" is not
// listed. "F Bold Bold" goes although "F Bold" is itself dropped.
const FilterCase k_filters[] = {
    {"a bold variant of a listed face", {"F", "F Bold", "G"}, {"F", "G"}},
    {"an italic variant of a face listed as plain", {"F Plain", "F Italic"}, {"F Plain"}},
    {"oblique alone is kept", {"F", "F Oblique"}, {"F", "F Oblique"}},
    {"bold oblique goes", {"F", "F Bold Oblique", "F BoldOblique"}, {"F"}},
    {"suffixes ignore case, bases do not", {"f", "F BOLD", "G", "g bold"}, {"f", "F BOLD", "G", "g bold"}},
    {"plain ignores case", {"F PLAIN", "F bold italic", "F BoldItalic"}, {"F PLAIN"}},
    {"spaces before the suffix", {"F", "F  Bold"}, {"F"}},
    {"a variant without its face stays", {"F Bold", "F Italic"}, {"F Bold", "F Italic"}},
    {"variants of variants go while their base is listed", {"F", "F Bold", "F Bold Bold"}, {"F"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, FontListFilter, ::testing::ValuesIn(k_filters),
                         [](const auto &info) { return case_name(info.param.description); });

TEST(FontList, ListsInstalledFacesWithoutTheirVariants)
{
    // Both are results of the call; the -1 and the null show whether they were set.
    long count = -1;
    t_symbol **list = nullptr;
    ASSERT_EQ(jfont_getfontlist(&count, &list), ERR_NONE);
    ASSERT_GT(count, 0);
    std::vector<std::string> names;
    for (long i = 0; i < count; i++)
        names.push_back(list[i]->s_name);
    // The array belongs to the caller and is freed with the kernel's own call. The names have been
    // copied into strings by then, and the symbols it points to are not freed.
    sysmem_freeptr(list);
    auto has = [&](const char *n) { return std::find(names.begin(), names.end(), n) != names.end(); };
    EXPECT_TRUE(has("Liberation Sans"));
    EXPECT_TRUE(has("DejaVu Sans"));
    // Kept by the rule that oblique alone is not a variant to drop, while the bold oblique face
    // below is dropped.
    EXPECT_TRUE(has("DejaVu Sans Oblique"));
    EXPECT_FALSE(has("Liberation Sans Bold"));
    EXPECT_FALSE(has("Liberation Sans Bold Italic"));
    EXPECT_FALSE(has("DejaVu Sans Bold Oblique"));
}

// ---- Measuring.

TEST(FontMeasure, TheToolkitAndTheNativeEngineAgree)
{
    t_jfont *f = jfont_create("Arial", JGRAPHICS_FONT_SLANT_NORMAL, JGRAPHICS_FONT_WEIGHT_NORMAL, 12);
    double toolkit = 0, native = 0, height = 0;
    {
        // Each guard lives in its own block, so that the font is measured once with native text
        // off and once with it on.
        NativeText off(false);
        jfont_text_measure(f, "Hello, world", &toolkit, &height);
    }
    {
        NativeText on;
        // The height may be null when only the width is wanted.
        jfont_text_measure(f, "Hello, world", &native, nullptr);
    }
    EXPECT_NEAR(toolkit, native, 0.5);
    EXPECT_GT(toolkit, 50);
    // The height is the font's full height, not the character height of 12 and not the height of
    // the letters in this text.
    EXPECT_FLOAT_EQ(height, jfont_get_juce_font(f)->getHeight());
    double untouched = -1;
    jfont_text_measure(f, nullptr, &untouched, &height);
    EXPECT_EQ(untouched, -1) << "no text leaves the width alone";
    jfont_destroy(f);
}

TEST(FontMeasure, WrappedTextCountsItsLines)
{
    for (bool native : {false, true}) {
        NativeText mode(native);
        t_jfont *f = jfont_create("Courier", JGRAPHICS_FONT_SLANT_NORMAL, JGRAPHICS_FONT_WEIGHT_NORMAL, 10);
        double width = 0, height = 0;
        long lines = 0;
        // A width of 1.5 advances holds one letter, and the space after it does not start a line
        // of its own: "a", "b" and "c" take a line each. The height is then three full font
        // heights.
        jfont_text_measure_wrapped(f, "a b c", 1.5 * k_mono_advance, 0, &width, &height, &lines);
        EXPECT_EQ(lines, 3) << (native ? "native" : "toolkit");
        EXPECT_NEAR(height, 3 * jfont_get_juce_font(f)->getHeight(), 0.01);
        jfont_destroy(f);
    }
}

// Measures follow one another in one layout kept for the thread: each must
// give what a layout of its own gives, whatever was measured before it and
// with native text turned on or off between them.
TEST(FontMeasure, EachWrappedMeasureIsWhatANewLayoutGives)
{
    struct Case {
        const char *text;
        double wrap;
        bool native;
    };
    // The order matters, as each case follows one that could leave something behind: the empty
    // text comes after wrapped lines, and the same texts return with native text switched. A width
    // of 1000 leaves the line feeds as the only breaks.
    const Case cases[] = {{"several words wrapped in a narrow box", 60, false},
                          {"AV To Wa", 1000, false},
                          {"several words wrapped in a narrow box", 60, true},
                          {"", 60, true},
                          {"one\ntwo\nthree", 1000, false},
                          {"AV To Wa", 1000, true}};
    t_jfont *f = jfont_create("Arial", JGRAPHICS_FONT_SLANT_NORMAL, JGRAPHICS_FONT_WEIGHT_NORMAL, 12);
    for (const Case &c : cases) {
        NativeText mode(c.native);
        double width = 0, height = 0;
        long lines = 0;
        jfont_text_measure_wrapped(f, c.text, c.wrap, 0, &width, &height, &lines);
        // Made under the same text mode and with the same font and width as the kept layout, so
        // the results must be equal exactly, without a tolerance.
        t_jtextlayout *fresh = jtextlayout_create();
        jtextlayout_set(fresh, c.text, f, 0, 0, c.wrap, 100, JGRAPHICS_TEXT_JUSTIFICATION_LEFT,
                        (t_jgraphics_textlayout_flags)0);
        double fresh_width = 0, fresh_height = 0;
        long fresh_lines = 0;
        jtextlayout_measure(fresh, 0, -1, 1, &fresh_width, &fresh_height, &fresh_lines);
        jtextlayout_destroy(fresh);
        EXPECT_EQ(width, fresh_width) << c.text;
        EXPECT_EQ(height, fresh_height) << c.text;
        EXPECT_EQ(lines, fresh_lines) << c.text;
    }
    jfont_destroy(f);
}

// ---- Settings and the rules they decide.

TEST(TextSettings, StartAsDocumented)
{
    // These are starting values, so they hold only while each test that changes a setting puts it
    // back, as the tests here do with the limit of 16 and the scale of 1.
    EXPECT_EQ(jgraphics_getnativetextrendering(), 0);
    EXPECT_EQ(jgraphics_getnativetextrenderingtotransparentimages(), 1);
    EXPECT_EQ(jgraphics_getmaxcharheightforsubpixelantialiasing(), 16.0f);
    EXPECT_EQ(jgraphics_system_canantialiastexttotransparentbg(), 1);
    EXPECT_EQ(jgraphics_getfontscale(), 1.0);
}

TEST(TextSettings, SmoothingRules)
{
    // Two rules are checked side by side. The antialiasing type follows the height alone: 2 up to
    // and including 16, and 1 above. Smoothing needs a dark colour as well, so white at 12 has
    // type 2 and is not smoothed. Darkness is not judged by the strongest component: 0.5 of red
    // alone passes, while 0.17 of all three does not.
    struct Case {
        const char *description;
        float red, green, blue, height;
        bool smooths;
        int antialiasing;
    } cases[] = {
        {"black, height 12", 0, 0, 0, 12, true, 2},
        {"black, height 16", 0, 0, 0, 16, true, 2},
        {"black, height 16.5", 0, 0, 0, 16.5f, false, 1},
        {"black, height 20", 0, 0, 0, 20, false, 1},
        {"white, height 12", 1, 1, 1, 12, false, 2},
        {"dark red, height 12", 0.5f, 0, 0, 12, true, 2},
        {"dark grey just over", 0.17f, 0.17f, 0.17f, 12, false, 2},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(jgraphics_native_text_smooths(c.red, c.green, c.blue, c.height), c.smooths) << c.description;
        TextFont f("Arial", false, false);
        f.setCharacterHeight(c.height);
        EXPECT_EQ(jgraphics_antialiasing_type_for_font(f), c.antialiasing) << c.description;
    }
    // Height 20 failed in the table above under the limit of 16; with the limit at 20 it passes,
    // so the limit itself is included.
    jgraphics_setmaxcharheightforsubpixelantialiasing(20);
    EXPECT_TRUE(jgraphics_native_text_smooths(0, 0, 0, 20));
    jgraphics_setmaxcharheightforsubpixelantialiasing(16);
}

// ---- Fonts of boxes.

struct FontBox {
    // The object header has to come first, because the kernel handles a box through a t_object
    // pointer to its start.
    t_object ob;
    t_symbol *fontname;
    char fontface;
    double fontsize;
};

// A box class with the three font fields; a "fontsize" getter of its own
// when one is given.
t_class *make_font_box_class(const char *name, method fontsize_getter)
{
    // Called before any attribute is made, as the attributes are objects of the kernel's own.
    attr_init();
    // The size given here is what object_alloc reserves, so it must cover the font fields after
    // the header.
    t_class *k = class_new(name, nullptr, nullptr, sizeof(FontBox), nullptr, 0);
    class_addattr(k, (t_object *)attr_offset_new("fontname", gensym("symbol"), 0, nullptr, nullptr,
                                                 offsetof(FontBox, fontname)));
    class_addattr(k, (t_object *)attr_offset_new("fontface", gensym("char"), 0, nullptr, nullptr,
                                                 offsetof(FontBox, fontface)));
    // The type name has to agree with the field: "float64" for the double here, "char" for the
    // face and "symbol" for the name, since the attribute reads the bytes at the offset as that
    // type. Without a getter the field is read as it stands.
    class_addattr(k, (t_object *)attr_offset_new("fontsize", gensym("float64"), 0, fontsize_getter, nullptr,
                                                 offsetof(FontBox, fontsize)));
    class_register(gensym("nobox"), k);
    return k;
}

t_class *font_box_class()
{
    // A static in the function, so the class is made and registered once, on first use, and later
    // calls get the same one.
    static t_class *c = make_font_box_class("jfonttest_box", nullptr);
    return c;
}

// A box class whose "fontsize" has a getter of its own: reads go through it.
t_err owned_fontsize(t_object *, t_attr *, long *ac, t_atom **av)
{
    // The caller may bring its own atoms. If there is none, one is allocated and left to the
    // caller to free; otherwise the first one given is overwritten.
    if (!*av || *ac < 1) {
        *av = (t_atom *)sysmem_newptr(sizeof(t_atom));
        if (!*av)
            return ERR_OUT_OF_MEM;
    }
    *ac = 1;
    // Always 31, whatever the field holds, so a test with 14 in the field can tell whether the
    // getter was used.
    atom_setfloat(*av, 31);
    return ERR_NONE;
}

t_class *owned_font_box_class()
{
    static t_class *c = make_font_box_class("jfonttest_ownedbox", (method)owned_fontsize);
    return c;
}

// A box class whose attributes live in another object, which its
// "attr_gettarget" method names.
FontBox s_font_target{};

void *font_target(t_object *, t_symbol *)
{
    // A static object, so the pointer stays valid however long a box of this class lives.
    return &s_font_target;
}

t_class *targeted_font_box_class()
{
    static t_class *c = [] {
        t_class *k = make_font_box_class("jfonttest_targetedbox", nullptr);
        // Registered as ATOMTYPE_CANT because it takes and returns pointers and is called from C,
        // not by a message with typed arguments.
        class_addmethod(k, (method)font_target, "attr_gettarget", ATOMTYPE_CANT, 0);
        s_font_target.fontname = gensym("Times");
        s_font_target.fontface = 3;
        // Only the size differs from what the test puts into the box, so 31 shows that the font
        // came from here and not from the box's own fields.
        s_font_target.fontsize = 31;
        return k;
    }();
    return c;
}

// The box's font read from plain fields, and through the accessors of a
// class that has its own or keeps its attributes elsewhere; a size is read
// as an atom's float.
TEST(BoxFonts, TheFontOfABoxIsWhatItsAttributesGive)
{
    struct Case {
        t_class *c;
        double size, expected;
    };
    // 10.1 has no exact value in binary, so passing through a float changes the double slightly;
    // the cast gives the expected number the same loss. The first case is repeated last, after the
    // classes with other ways of reading, to show that none of them affects a plain box.
    const Case cases[] = {{font_box_class(), 14, 14}, {font_box_class(), 10.1, (float)10.1},
                          {owned_font_box_class(), 14, 31}, {targeted_font_box_class(), 14, 31},
                          {font_box_class(), 14, 14}};
    for (const Case &k : cases) {
        auto *box = (FontBox *)object_alloc(k.c);
        box->fontname = gensym("Times");
        // Face 3 sets both bits, 1 for bold and 2 for italic, which gives weight 1 and slant 1.
        box->fontface = 3;
        box->fontsize = k.size;
        t_box_font f = jbox_font_of((t_object *)box);
        EXPECT_STREQ(f.family, "Times");
        EXPECT_EQ(f.weight, 1);
        EXPECT_EQ(f.slant, 1);
        EXPECT_EQ(f.size, k.expected) << k.size;
        object_free(box);
    }
}

// The font read last is not kept past a change to the class's attributes,
// nor for a box of another class.
TEST(BoxFonts, AnAttributeStoredInTheClassLaterIsRead)
{
    // A class of its own rather than the shared one, because the test replaces an attribute in it,
    // which would change every later box.
    t_class *k = make_font_box_class("jfonttest_changedbox", nullptr);
    auto *box = (FontBox *)object_alloc(k);
    auto *other = (FontBox *)object_alloc(owned_font_box_class());
    for (FontBox *b : {box, other}) {
        b->fontname = gensym("Times");
        b->fontface = 0;
        b->fontsize = 14;
    }
    // Switching between the two classes and back shows that a font read for one is not handed to
    // the other: 14 from the field, 31 from the getter, 14 again.
    EXPECT_EQ(jbox_font_of((t_object *)box).size, 14);
    EXPECT_EQ(jbox_font_of((t_object *)other).size, 31);
    EXPECT_EQ(jbox_font_of((t_object *)box).size, 14);
    // Adding a second attribute named "fontsize" takes the place of the first. The box already
    // exists and its field still holds 14, yet it must now be read through the getter.
    class_addattr(k, (t_object *)attr_offset_new("fontsize", gensym("float64"), 0, (method)owned_fontsize, nullptr,
                                                 offsetof(FontBox, fontsize)));
    EXPECT_EQ(jbox_font_of((t_object *)box).size, 31);
    object_free(other);
    object_free(box);
}

TEST(BoxFonts, FaceSizeAndNameComeFromTheBox)
{
    auto *box = (FontBox *)object_alloc(font_box_class());
    box->fontname = gensym("Times");
    box->fontsize = 14;
    // Bit 1 gives the weight and bit 2 the slant. Face 4 sets neither, so other bits must not turn
    // into bold or italic.
    struct Case {
        char face;
        long weight, slant;
    } cases[] = {{0, 0, 0}, {1, 1, 0}, {2, 0, 1}, {3, 1, 1}, {4, 0, 0}};
    for (const Case &c : cases) {
        box->fontface = c.face;
        // Starting at -1, which is no valid answer, shows that both are written even when the
        // result is 0.
        long weight = -1, slant = -1;
        // The slant comes back twice, as the return value and through the pointer.
        EXPECT_EQ(jbox_fontface_to_weight_slant((t_object *)box, &weight, &slant), c.slant) << (int)c.face;
        EXPECT_EQ(weight, c.weight) << (int)c.face;
        EXPECT_EQ(slant, c.slant) << (int)c.face;
        EXPECT_EQ(jbox_get_font_weight((t_object *)box), c.weight);
        EXPECT_EQ(jbox_get_font_slant((t_object *)box), c.slant);
    }
    box->fontface = 1;
    // The new font belongs to the caller, who destroys it. It is matched by name like any other,
    // so "Times" gives Liberation Serif, and the box's size of 14 is a character height.
    t_jfont *f = jbox_createfont((t_object *)box);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->font.toolkitFace().family, "Liberation Serif");
    EXPECT_TRUE(f->font.isBold());
    EXPECT_NEAR(f->font.getCharacterHeight(), 14, 1e-4);
    jfont_destroy(f);
    EXPECT_EQ(jbox_createfont(nullptr), nullptr);
    object_free(box);
}

}   // namespace
