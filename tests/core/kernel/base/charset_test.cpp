// Tests of text encodings: conversions between the named encodings checked
// against iconv itself, refusal of text an encoding cannot hold, UTF-8
// checks and measuring, the encoding guess and the UTF-16 conversions.
#include <gtest/gtest.h>

#include <iconv.h>

#include <cstring>
#include <string>
#include <vector>

#include "console_capture.h"
#include "core/kernel/base/charset.h"
#include "core/kernel/base/console.h"
#include "core/kernel/base/post.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/memory/sysmem.h"

namespace {

// The reference: iconv called directly. False when iconv refuses the text.
bool reference(const char *to, const char *from, const std::string &in, std::string &out)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == (iconv_t)-1)
        return false;
    out.assign(in.size() * 4 + 8, '\0');
    char *ip = const_cast<char *>(in.data());
    size_t il = in.size();
    char *op = out.data();
    size_t ol = out.size();
    size_t r = iconv(cd, &ip, &il, &op, &ol);
    iconv_close(cd);
    out.resize(out.size() - ol);
    return r == 0;
}

// charset_convert as a caller uses it; the result as a string, or the code.
long convert(const char *from, const std::string &in, const char *to, std::string &out)
{
    char *buf = nullptr;
    long len = -1;
    long err = charset_convert(gensym(from), in.data(), (long)in.size(), gensym(to), &buf, &len);
    out.clear();
    if (err == 0) {
        EXPECT_NE(buf, nullptr);
        out.assign(buf, (size_t)len);
        sysmem_freeptr(buf);
    } else {
        EXPECT_EQ(buf, nullptr);
        EXPECT_EQ(len, 0);
    }
    return err;
}

struct Enc { const char *name; const char *iconv; };
const Enc k_encodings[] = {
    {"utf-8", "UTF-8"},       {"utf-16", "UTF-16BE"},     {"utf-16be", "UTF-16BE"},
    {"utf-16le", "UTF-16LE"}, {"iso-8859-1", "ISO-8859-1"}, {"us-ascii", "US-ASCII"},
    {"ms-ansi", "CP1252"},    {"macroman", "MACINTOSH"},  {"shift_jis", "SHIFT_JIS"},
};

} // namespace

TEST(Charset_Names, KnownEncodingsMapToIconvNames)
{
    for (const Enc &e : k_encodings) {
        t_symbol *s = gensym(e.name);
        EXPECT_EQ(charset_encoding_checkvalid(s), s);
        EXPECT_STREQ(charset_encoding_sym2enc(s), e.iconv);
    }
    for (const char *bad : {"UTF-8", "latin1", "utf8", ""}) {
        EXPECT_EQ(charset_encoding_checkvalid(gensym(bad)), nullptr) << bad;
        EXPECT_EQ(charset_encoding_sym2enc(gensym(bad)), nullptr) << bad;
    }
    EXPECT_EQ(charset_encoding_checkvalid(nullptr), nullptr);
}

// Every pair of encodings that can both hold a sample converts it exactly as
// iconv does, and converting back gives the original bytes.
TEST(Charset_Convert, RoundTripsEveryEncodingPairAgainstIconv)
{
    const std::string samples[] = {"plain text 123", "caf\xC3\xA9 na\xC3\xAFve", "\xE2\x82\xAC 5",
                                   "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", "\xF0\x9F\x98\x80 smile"};
    long pairs = 0;
    for (const std::string &utf8 : samples) {
        for (const Enc &a : k_encodings) {
            std::string in;
            if (!reference(a.iconv, "UTF-8", utf8, in))
                continue;   // a cannot hold this sample
            for (const Enc &b : k_encodings) {
                std::string raw;
                if (!reference(b.iconv, a.iconv, in, raw))
                    continue;
                std::string expected = raw;
                if (expected.empty() || expected.back() != 0)
                    expected.push_back('\0');
                std::string out;
                ASSERT_EQ(convert(a.name, in, b.name, out), 0) << a.name << " -> " << b.name;
                EXPECT_EQ(out, expected) << a.name << " -> " << b.name << ": " << utf8;

                std::string back;
                ASSERT_EQ(convert(b.name, raw, a.name, back), 0) << b.name << " -> " << a.name;
                std::string original = in;
                if (original.back() != 0)
                    original.push_back('\0');
                EXPECT_EQ(back, original) << b.name << " -> " << a.name << ": " << utf8;
                pairs++;
            }
        }
    }
    EXPECT_GT(pairs, 150);   // the table really covered the encodings
}

TEST(Charset_Convert, ConverterGivesExactlyTheProducedBytes)
{
    t_charset_converter *x = charset_converter_new(gensym("utf-8"), gensym("utf-16le"));
    ASSERT_NE(x, nullptr);
    char *out = nullptr;
    long len = 0;
    ASSERT_EQ(charset_converter_convert(x, "hi", 2, &out, &len), 0);
    EXPECT_EQ(std::string(out, (size_t)len), std::string("h\0i\0", 4));
    sysmem_freeptr(out);
    // A failed call leaves the kept descriptor usable for the next one.
    EXPECT_EQ(charset_converter_convert(x, "\xC3", 1, &out, &len), -1);
    ASSERT_EQ(charset_converter_convert(x, "\xC3\xA9", 2, &out, &len), 0);
    EXPECT_EQ(std::string(out, (size_t)len), std::string("\xE9\0", 2));
    sysmem_freeptr(out);

    EXPECT_EQ(charset_converter_convert(x, "hi", 0, &out, &len), -1);
    EXPECT_EQ(charset_converter_convert(x, nullptr, 2, &out, &len), -1);
    EXPECT_EQ(charset_converter_convert(x, "hi", 2, nullptr, &len), -1);
    EXPECT_EQ(charset_converter_convert(nullptr, "hi", 2, &out, &len), -1);
    object_free(x);
}

TEST(Charset_Convert, ConvertTerminatesAndCountsTheZero)
{
    std::string out;
    ASSERT_EQ(convert("utf-8", "caf\xC3\xA9", "macroman", out), 0);
    EXPECT_EQ(out, std::string("caf\x8E\0", 5));
    ASSERT_EQ(convert("utf-8", std::string("ok\0", 3), "macroman", out), 0);
    EXPECT_EQ(out, std::string("ok\0", 3));   // no second zero

    char *buf = (char *)1;
    EXPECT_EQ(charset_convert(nullptr, "x", 1, gensym("utf-8"), &buf, nullptr), -1);
    EXPECT_EQ(charset_convert(gensym("utf-8"), nullptr, 1, gensym("utf-8"), &buf, nullptr), -1);
    EXPECT_EQ(charset_convert(gensym("utf-8"), "x", 1, gensym("utf-8"), nullptr, nullptr), -1);
}

TEST(Charset_Convert, InvalidInputFailsWithTheErrorAndNoResult)
{
    struct Case { const char *from; std::string in; const char *to; };
    const Case cases[] = {
        {"utf-8", "ab\xC3(", "utf-16le"},                    // bad continuation
        {"utf-8", "\xFF", "macroman"},                       // not a UTF-8 byte
        {"utf-8", "\xED\xA0\x80", "utf-16be"},               // an encoded surrogate
        {"utf-16le", std::string("\x00\xD8" "A\x00", 4), "utf-8"},   // lone high surrogate
        {"utf-16be", std::string("\xDC\x00\x00" "A", 4), "utf-8"},   // lone low surrogate
        {"utf-16be", std::string("\x00" "A\x00", 3), "utf-8"},       // odd byte count
        {"utf-16le", "A", "utf-8"},                          // a single byte
        {"utf-8", "caf\xC3\xA9", "us-ascii"},                // ASCII cannot hold it
        {"utf-8", "caf\xC3\xA9", "shift_jis"},               // Shift-JIS cannot hold it
        {"utf-8", "\xE2\x82\xAC", "iso-8859-1"},             // nor Latin-1 the euro
        {"us-ascii", "\x80", "utf-8"},                       // not ASCII
        {"shift_jis", "\x81", "utf-8"},                      // lead byte without its trail
    };
    for (const Case &c : cases) {
        ConsoleCapture console;
        std::string out;
        EXPECT_EQ(convert(c.from, c.in, c.to, out), -1) << c.from << " -> " << c.to;
        ASSERT_EQ(console.texts(POST_KIND_ERROR).size(), 1u) << c.from << " -> " << c.to;
        EXPECT_EQ(console.texts(POST_KIND_ERROR)[0], "charset: error -1 converting character encodings");
    }
}

TEST(Charset_Convert, ConverterNewRefusesUnknownEncodings)
{
    struct Case { t_symbol *from; t_symbol *to; };
    const Case cases[] = {{gensym("klingon"), gensym("utf-8")}, {gensym("utf-8"), nullptr}, {nullptr, nullptr}};
    for (const Case &c : cases) {
        ConsoleCapture console;
        EXPECT_EQ(charset_converter_new(c.from, c.to), nullptr);
        ASSERT_EQ(console.texts(POST_KIND_ERROR).size(), 1u);
        EXPECT_EQ(console.texts(POST_KIND_ERROR)[0],
                  "charset: could not create new converter (bad or no character set supplied)");
    }
    ConsoleCapture console;
    std::string out;
    EXPECT_EQ(convert("utf-8", "x", "klingon", out), -1);
    EXPECT_EQ(console.texts(POST_KIND_ERROR).size(), 1u);
}

TEST(Charset_Utf8, ValidityFollowsTheLeadByteRanges)
{
    struct Case { std::string text; long len; long valid; long ascii; };
    const Case cases[] = {
        {"\xC3\xA9", 0, 1, 0},
        {"plain", 0, 1, 1},
        {"\xC0\x80", 0, 0, 0},
        {"\xE0\xA4\xA4", 0, 1, 0},
        {"\xF4\x8F\xBF\xBF", 0, 1, 0},
        {"\xF5\x80\x80\x80", 0, 0, 0},
        {"\xE0\xA4", 0, 0, 0},                    // cut by the terminating zero
        {"\xE0\xA4\xA4", 2, 0, 0},                // cut by the length
        {std::string("ab\0", 3), 3, 1, 1},        // a counted terminator is fine
        {std::string("a\0b", 3), 3, 0, 1},        // a zero inside is not
        {"abc\x80", 3, 1, 1},                     // only len bytes are looked at
        {"\x80", 0, 0, 0},
    };
    for (const Case &c : cases) {
        long ascii = -1;
        EXPECT_EQ(charset_isvalidutf8(c.text.c_str(), c.len, &ascii), c.valid) << testing::PrintToString(c.text);
        EXPECT_EQ(ascii, c.ascii) << testing::PrintToString(c.text);
    }
    EXPECT_EQ(charset_isvalidutf8(nullptr, 0, nullptr), 0);
}

TEST(Charset_Utf8, CountAndOffsetStepByCharacters)
{
    long bytes = -1;
    EXPECT_EQ(charset_utf8_count("\xE0\xA4\xA4" "A", &bytes), 2);
    EXPECT_EQ(bytes, 4);
    EXPECT_EQ(charset_utf8_count("a\xE0", &bytes), 2);   // a cut lead byte stops at the zero
    EXPECT_EQ(bytes, 2);
    EXPECT_EQ(charset_utf8_count("\x80\x80", &bytes), 2);   // stray bytes count one each
    EXPECT_EQ(charset_utf8_count(nullptr, &bytes), 0);

    const char *text = "a\xC3\xA9\xE2\x82\xAC" "b";
    char *p = charset_utf8_offset(text, 3, &bytes);
    EXPECT_EQ(p, text + 6);
    EXPECT_EQ(bytes, 6);
    p = charset_utf8_offset(text, 10, &bytes);   // stops at the zero
    EXPECT_EQ(p, text + 7);
    EXPECT_EQ(bytes, 7);
    p = charset_utf8_offset(text + 6, -2, &bytes);
    EXPECT_EQ(p, text + 1);
    EXPECT_EQ(bytes, -5);
    EXPECT_EQ(charset_utf8_offset(nullptr, 1, &bytes), nullptr);
}

TEST(Charset_Utf8, ACutEndsOnACharacterBoundary)
{
    const char *text = "a\xC3\xA9\xE2\x82\xAC" "b";   // a, two bytes, three bytes, b
    struct Case {
        long max, length;
    };
    for (const Case &c : {Case{7, 7}, Case{9, 7}, Case{6, 6}, Case{5, 3}, Case{4, 3}, Case{2, 1}, Case{1, 1},
                          Case{0, 0}})
        EXPECT_EQ(charset_utf8_cut(text, 7, c.max), c.length) << c.max;
    EXPECT_EQ(charset_utf8_cut(nullptr, 7, 3), 0);
}

TEST(Charset_Guess, WhichEncodingReadsMarksAndZeroBytes)
{
    std::string le_text, be_text;
    for (int i = 0; i < 30; i++) {
        le_text += std::string("x\0", 2);
        be_text += std::string("\0x", 2);
    }
    struct Case { std::string bytes; const char *encoding; };
    const Case cases[] = {
        {"\xFF\xFE" "A\x00", "utf-16le"},
        {"\xFE\xFF\x00" "A", "utf-16be"},
        {std::string("\0A\0B", 4), "utf-16be"},
        {"\x8E" "A", "macroman"},
        {"caf\xC3\xA9", "utf-8"},
        {"\xE9", "macroman"},
        {le_text, "utf-16le"},
        {be_text, "utf-16be"},
        {std::string("\x8E\x8E\x8E", 3), "macroman"},   // odd length: no pair past the end
        {std::string("\x8E\x8E\0\0A\0", 6), "macroman"},   // two zeros end the search
    };
    for (const Case &c : cases)
        EXPECT_STREQ(charset_whichencoding(c.bytes.data(), (long)c.bytes.size(), nullptr)->s_name, c.encoding)
            << testing::PrintToString(c.bytes);
    EXPECT_STREQ(charset_whichencoding(nullptr, 4, nullptr)->s_name, "macroman");
}

TEST(Charset_MacRoman, KeptConvertersAndSymbols)
{
    long len = 0;
    char *utf8 = charset_macromantoutf8("caf\x8E", 0, &len);
    ASSERT_NE(utf8, nullptr);
    EXPECT_EQ(std::string(utf8, (size_t)len), std::string("caf\xC3\xA9\0", 6));
    char *mac = charset_utf8tomacroman(utf8, 0, &len);
    ASSERT_NE(mac, nullptr);
    EXPECT_EQ(std::string(mac, (size_t)len), std::string("caf\x8E\0", 5));
    sysmem_freeptr(utf8);
    sysmem_freeptr(mac);
    {
        ConsoleCapture console;
        EXPECT_EQ(charset_utf8tomacroman("\xE6\x97\xA5", 0, &len), nullptr);   // not in Mac Roman
        EXPECT_EQ(console.texts(POST_KIND_ERROR).size(), 1u);
    }

    t_symbol *ascii = gensym("plain");
    EXPECT_EQ(charset_macromantoutf8_sym(ascii), ascii);
    EXPECT_EQ(charset_utf8tomacroman_sym(ascii), ascii);
    EXPECT_EQ(charset_macromantoutf8_sym(gensym("caf\x8E")), gensym("caf\xC3\xA9"));
    EXPECT_EQ(charset_utf8tomacroman_sym(gensym("caf\xC3\xA9")), gensym("caf\x8E"));
    t_symbol *invalid = gensym("caf\x8E");
    EXPECT_EQ(charset_utf8tomacroman_sym(invalid), invalid);
}

TEST(Charset_Utf16, UnicodeConversionsRoundTripAndRepair)
{
    const char *text = "a\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80";
    long count = -1;
    unsigned short *units = charset_utf8tounicode(text, &count);
    ASSERT_NE(units, nullptr);
    const unsigned short expected[] = {0x61, 0xE9, 0x65E5, 0xD83D, 0xDE00, 0};
    ASSERT_EQ(count, 5);
    EXPECT_EQ(memcmp(units, expected, sizeof expected), 0);
    long converted = -1;
    char *back = charset_unicodetoutf8(units, 0, &converted);
    EXPECT_STREQ(back, text);
    EXPECT_EQ(converted, 5);
    sysmem_freeptr(back);
    back = charset_unicodetoutf8(units, 2, &converted);
    EXPECT_STREQ(back, "a\xC3\xA9");
    EXPECT_EQ(converted, 2);
    sysmem_freeptr(back);
    sysmem_freeptr(units);

    // Lone surrogates become U+FFFD; the pair stays one character.
    const unsigned short lone[] = {0x41, 0xD800, 0x42, 0xDC00, 0xD83D, 0};
    back = charset_unicodetoutf8(lone, 0, &converted);
    EXPECT_STREQ(back, "A\xEF\xBF\xBD" "B\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(converted, 5);
    sysmem_freeptr(back);

    {
        ConsoleCapture console;
        units = charset_utf8tounicode("a\xFF" "b", &count);
        const unsigned short starred[] = {'a', '*', 'b', 0};
        ASSERT_NE(units, nullptr);
        EXPECT_EQ(count, 3);
        EXPECT_EQ(memcmp(units, starred, sizeof starred), 0);
        sysmem_freeptr(units);
        ASSERT_EQ(console.texts(POST_KIND_ERROR).size(), 1u);
        EXPECT_EQ(console.texts(POST_KIND_ERROR)[0], "Attempting to convert non UTF-8 characters");
    }
    // Passes the byte check but iconv refuses it: only the zero unit.
    units = charset_utf8tounicode("\xED\xA0\x80", &count);
    ASSERT_NE(units, nullptr);
    EXPECT_EQ(units[0], 0);
    EXPECT_EQ(count, 0);
    sysmem_freeptr(units);
}
