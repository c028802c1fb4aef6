// Legacy font numbers and names, old sizes, and legacy text re-encoded to
// UTF-8, checked against the bytes Python's codecs give for the same texts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/kernel/base/charset.h"
#include "core/kernel/base/fontinfo.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/objects/symbol.h"
#include "console_capture.h"

namespace {

std::string converted(long encoding, const std::string &bytes, long *status = nullptr)
{
    char *out = nullptr;
    long r = fontinfo_convert(nullptr, bytes.data(), (long)bytes.size(), encoding, &out);
    if (status)
        *status = r;
    std::string text = out ? out : "<none>";
    sysmem_freeptr(out);
    return text;
}

} // namespace

TEST(FontInfo, NumbersAndNamesOfTheBuiltInTable)
{
    fontinfo_init();
    struct Case {
        long number;
        const char *name;
    };
    const Case cases[] = {
        {3, "Geneva"},        // the last pair takes Arial's slot
        {12077, "Arial Black"},
        {0, "Arial"},
        {2, "Times New Roman"},
        {152, "Baskerville Old Face"},
        {315, "WST_Span"},
        {9999, "Arial"},      // unknown: the fallback
    };
    for (const Case &c : cases)
        EXPECT_EQ(fontinfo_getname(c.number), gensym(c.name)) << c.number;

    struct Back {
        const char *name;
        long number;
    };
    const Back back[] = {
        {"ARIAL", 139}, {"arial", 139}, {"Times New Roman", 140}, {"courier new", 141},
        {"geneva", 3},  {"Arial Black", 12077}, {"No Such Font", 0},
    };
    for (const Back &b : back)
        EXPECT_EQ(fontinfo_getnumber(gensym(b.name)), b.number) << b.name;
}

TEST(FontInfo, AddedPairsAreFoundBothWays)
{
    fontinfo_add(nullptr, 400, gensym("Fontinfo Test Face"));
    EXPECT_EQ(fontinfo_getname(400), gensym("Fontinfo Test Face"));
    EXPECT_EQ(fontinfo_getnumber(gensym("FONTINFO test face")), 400);
    EXPECT_EQ(fontinfo_getsize(12), 12.0);               // no shell: a scale of 1
    EXPECT_EQ(fontinfo_getsize(65536 + 9), 9.0);         // read as 16 bits
    EXPECT_EQ(fontinfo_getencoding(400), 0);
}

// The built-in pairs go in before any added pair: an added pair takes a
// built-in number for good, whether or not the table was read before.
TEST(FontInfo, AnAddedPairTakesABuiltInNumber)
{
    fontinfo_add(nullptr, 152, gensym("Fontinfo Override Face"));
    EXPECT_EQ(fontinfo_getname(152), gensym("Fontinfo Override Face"));
    EXPECT_EQ(fontinfo_getnumber(gensym("fontinfo override face")), 152);
    EXPECT_EQ(fontinfo_getname(315), gensym("WST_Span"));   // the other pairs stay
    fontinfo_add(nullptr, 152, gensym("Baskerville Old Face"));
    EXPECT_EQ(fontinfo_getname(152), gensym("Baskerville Old Face"));
}

TEST(FontInfo, LegacyEncodingsConvertAsPythonsCodecsDo)
{
    struct Case {
        long encoding;
        const char *legacy;
        const char *utf8;
    };
    const Case cases[] = {
        {1, "\x93\xFA\x96\x7B\x8C\xEA", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"},    // shift_jis
        {2, "\xA4\xA4\xA4\xE5", "\xE4\xB8\xAD\xE6\x96\x87"},                        // big5
        {3, "\xC7\xD1\xB1\xDB", "\xED\x95\x9C\xEA\xB8\x80"},                        // euc_kr
        {7, "\x8F\xF0\xE8\xE2\xE5\xF2", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},   // mac_cyrillic
        {25, "\xD6\xD0\xCE\xC4", "\xE4\xB8\xAD\xE6\x96\x87"},                       // gb2312
        {29, "\xE1\x8B\xDE", "\xC5\xA0\xC4\x8D\xC5\x99"},                           // mac_latin2
        {0, "caf\x8E", "caf\xC3\xA9"},                                              // mac_roman
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.encoding);
        long status = -99;
        EXPECT_EQ(converted(c.encoding, c.legacy, &status), c.utf8);
        EXPECT_EQ(status, 0);
        // The same bytes misread as Mac Roman come back right.
        char *roman = charset_macromantoutf8(c.legacy, 0, nullptr);
        ASSERT_NE(roman, nullptr);
        char *again = nullptr;
        EXPECT_EQ(fontinfo_reconvert(nullptr, roman, (long)strlen(roman), c.encoding, &again), 0);
        EXPECT_STREQ(again, c.utf8);
        sysmem_freeptr(again);
        sysmem_freeptr(roman);
    }
}

TEST(FontInfo, MacRomanTakesOneMappingBothWays)
{
    // Every upper byte, 0xC6 and 0xF0 among them, comes back as it went.
    std::string all;
    for (int b = 0x80; b <= 0xFF; b++)
        all += (char)b;
    std::string utf8 = converted(0, all);
    long bytes = 0;
    char *back = charset_utf8tomacroman(utf8.c_str(), (long)utf8.size(), &bytes);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(std::string(back), all);
    sysmem_freeptr(back);
}

TEST(FontInfo, BadTextFallsBackOrFailsWithItsMessage)
{
    long status = 0;
    EXPECT_EQ(converted(1, "ok\x80\xFF", &status).substr(0, 2), "ok");
    EXPECT_EQ(status, FONTINFO_USEDFALLBACKS);

    ConsoleCapture console;
    EXPECT_EQ(converted(12345, "text", &status), "<none>");
    EXPECT_NE(status, 0);
    EXPECT_TRUE(console.contains(1, "error -1 converting text"));
}

TEST(FontInfo, HandlesAreReconvertedInPlaceOrLeftAlone)
{
    // GB2312 text that was read as Mac Roman.
    char *roman = charset_macromantoutf8("\xD6\xD0\xCE\xC4", 0, nullptr);
    ASSERT_NE(roman, nullptr);
    t_handle h = sysmem_newhandle((long)strlen(roman) + 1);
    strcpy(*h, roman);
    EXPECT_EQ(fontinfo_reconverthandle(nullptr, h, 25), 0);
    EXPECT_STREQ(*h, "\xE4\xB8\xAD\xE6\x96\x87");
    EXPECT_EQ(sysmem_handlesize(h), 7);

    ConsoleCapture console;
    std::string before = *h;
    EXPECT_NE(fontinfo_reconverthandle(nullptr, h, 12345), 0);
    EXPECT_EQ(std::string(*h), before);
    sysmem_freehandle(h);
    sysmem_freeptr(roman);
}
