// Typefaces the program reads from font files: every character's outline,
// advance and kerning must be what the toolkit's own reader of the same
// bytes gives, since boxes are sized and text drawn from them.
#include "jpatcherlib/graphics/text/FileTypeface.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Characters of Latin, Greek, Cyrillic and punctuation that fonts kern,
// and a few that the faces lack (drawn with their missing-glyph box).
std::vector<juce::juce_wchar> sample_characters()
{
    std::vector<juce::juce_wchar> out;
    for (juce::juce_wchar c = 0x20; c < 0x180; c++)
        out.push_back(c);
    for (juce::juce_wchar c = 0x391; c < 0x3CA; c++)
        out.push_back(c);
    for (juce::juce_wchar c = 0x410; c < 0x450; c++)
        out.push_back(c);
    for (juce::juce_wchar c : {0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x2026, 0x2192, 0x20AC, 0x6F22, 0xFFFD})
        out.push_back(c);
    return out;
}

// The font's bytes with its kerning table claiming more subtables than it
// holds: the font reader still kerns with the ones there, but the table is
// no longer plainly laid out.
bool overcount_kerning_subtables(juce::MemoryBlock &data)
{
    auto *b = (uint8_t *)data.getData();
    auto at = [&](size_t i) { return (uint32_t)(b[i] << 24 | b[i + 1] << 16 | b[i + 2] << 8 | b[i + 3]); };
    const unsigned tables = (unsigned)(b[4] << 8 | b[5]);
    for (unsigned t = 0; t < tables; t++) {
        const size_t record = 12 + 16 * (size_t)t;
        if (at(record) == ('k' << 24 | 'e' << 16 | 'r' << 8 | 'n')) {
            const uint32_t kern = at(record + 8);
            b[kern + 2] = 0;
            b[kern + 3] = 33;
            return true;
        }
    }
    return false;
}

juce::String text_of(const std::vector<juce::juce_wchar> &characters)
{
    juce::String s;
    for (juce::juce_wchar c : characters)
        s += juce::String::charToString(c);
    return s;
}

TEST(FileTypeface, GivesEveryCharacterWhatTheToolkitsReaderGives)
{
    struct Case {
        const char *file;
        bool required;   // from the fonts the program depends on
        bool overcounted = false;
    };
    const Case cases[] = {
        {"/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf", true},   // a kerning table
        {"/usr/share/fonts/truetype/liberation2/LiberationSerif-BoldItalic.ttf", true},
        {"/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf", true, true},
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", true},
        {"/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", true},
        {"/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf", false},   // cubic outlines
        {"/usr/share/fonts/X11/Type1/NimbusRoman-Italic.pfb", false},   // not a table-based font
    };
    const std::vector<juce::juce_wchar> characters = sample_characters();
    int compared = 0;
    for (const Case &k : cases) {
        SCOPED_TRACE(k.file);
        juce::MemoryBlock data;
        if (!juce::File(k.file).loadFileAsData(data)) {
            EXPECT_FALSE(k.required) << "the font file is installed";
            continue;
        }
        SCOPED_TRACE(k.overcounted ? "kerning subtables overcounted" : "as installed");
        if (k.overcounted) {
            ASSERT_TRUE(overcount_kerning_subtables(data));
        }
        juce::Typeface::Ptr toolkit = juce::Typeface::createSystemTypefaceFor(data.getData(), data.getSize());
        int fallbacks = 0;
        juce::Typeface::Ptr ours = FileTypeface::make(data.getData(), data.getSize(), [&] { fallbacks++; });
        ASSERT_NE(ours, nullptr);
        EXPECT_EQ(ours->getName(), toolkit->getName());
        EXPECT_EQ(ours->getStyle(), toolkit->getStyle());
        EXPECT_EQ(ours->getAscent(), toolkit->getAscent());
        for (juce::juce_wchar c : characters) {
            juce::Path mine, theirs;
            EXPECT_EQ(ours->getOutlineForGlyph((int)c, mine), toolkit->getOutlineForGlyph((int)c, theirs)) << (int)c;
            EXPECT_TRUE(mine == theirs) << "the outline of " << (int)c;
        }
        // Each character before and after every other: its advance with
        // each kerning, in one string.
        for (juce::juce_wchar left : characters) {
            std::vector<juce::juce_wchar> pairs;
            for (juce::juce_wchar right : characters)
                pairs.insert(pairs.end(), {left, right});
            juce::String text = text_of(pairs);
            juce::Array<int> glyphs[2];
            juce::Array<float> offsets[2];
            ours->getGlyphPositions(text, glyphs[0], offsets[0]);
            toolkit->getGlyphPositions(text, glyphs[1], offsets[1]);
            ASSERT_TRUE(glyphs[0] == glyphs[1]) << "the glyphs around " << (int)left;
            ASSERT_TRUE(offsets[0] == offsets[1]) << "the advances and kerning around " << (int)left;
        }
        EXPECT_EQ(fallbacks, 0) << "every sample character has a glyph that draws";
        compared++;
    }
    EXPECT_GE(compared, 5);
}

// A typeface read from its file in place is the one made from the file's
// bytes; a file that holds no face, or none at all, gives none.
TEST(FileTypeface, ReadFromAFileIsWhatItsBytesGive)
{
    const std::string file = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
    juce::MemoryBlock data;
    ASSERT_TRUE(juce::File(file).loadFileAsData(data));
    juce::Typeface::Ptr bytes = FileTypeface::make(data.getData(), data.getSize(), {});
    juce::ReferenceCountedObjectPtr<FileTypeface> read = FileTypeface::make_from_file(file, {});
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->getName(), bytes->getName());
    EXPECT_EQ(read->getAscent(), bytes->getAscent());
    EXPECT_FLOAT_EQ(read->height_ratio(), (1854.0f + 434.0f) / 2048.0f) << "ascender plus descender over the em";
    const juce::String text = juce::String::fromUTF8("AVATAR To, \"Wa\" y\xC3\xA9 \xCE\xA9\xD0\x96 \xE6\xBC\xA2");
    juce::Array<int> glyphs[2];
    juce::Array<float> offsets[2];
    read->getGlyphPositions(text, glyphs[0], offsets[0]);
    bytes->getGlyphPositions(text, glyphs[1], offsets[1]);
    EXPECT_TRUE(glyphs[0] == glyphs[1]);
    EXPECT_TRUE(offsets[0] == offsets[1]) << "the same advances and kerning";
    for (juce::juce_wchar c : {0x41, 0x67, 0x416}) {
        juce::Path mine, theirs;
        read->getOutlineForGlyph((int)c, mine);
        bytes->getOutlineForGlyph((int)c, theirs);
        EXPECT_TRUE(mine == theirs) << (int)c;
    }

    const juce::File junk = juce::File::createTempFile(".ttf");
    ASSERT_TRUE(junk.replaceWithText("not a font at all, though long enough to look at"));
    for (const std::string &none : {junk.getFullPathName().toStdString(), std::string("/nonexistent/font.ttf"),
                                    std::string("/usr/share/fonts")})
        EXPECT_EQ(FileTypeface::make_from_file(none, {}), nullptr) << none;
    junk.deleteFile();
}

TEST(FileTypeface, BytesThatHoldNoFaceGiveNoTypeface)
{
    const char junk[] = "not a font at all, though long enough to look at";
    EXPECT_EQ(FileTypeface::make(junk, sizeof junk, {}), nullptr);
    EXPECT_EQ(FileTypeface::make(junk, 0, {}), nullptr);
}

} // namespace
