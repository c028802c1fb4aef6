// Tests of the kernel's text functions: bounded copies, folding, quoting,
// number texts and length-prefixed texts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/kernel/base/strings.h"
#include "core/kernel/memory/sysmem.h"

namespace {

// Ten characters plus the closing zero need 11 bytes, so in the tests below a size of 11 keeps the
// whole text and a size of 10 is the first that cuts it.
const char *const k_digits = "0123456789";

// A length-prefixed text from a C++ string.
std::string P(const std::string &s)
{
    // The length goes into one byte, so s must hold at most 255 characters; 256 would wrap round
    // to a length of 0.
    return std::string(1, (char)s.size()) + s;
}

std::string pstr(const unsigned char *p)
{
    // The length byte sets how much is read, so the bytes after it need no closing zero and
    // whatever an earlier, longer text left behind is ignored.
    return std::string((const char *)p + 1, p[0]);
}

} // namespace

TEST(Strings_Bounded, CopiesAndFormatsAlwaysEndWithinTheSize)
{
    // The buffer is larger than the sizes passed below, so the bytes just past a size can be
    // checked for stray writes.
    char buf[16];
    EXPECT_EQ(strncpy_zero(buf, k_digits, 11), buf);
    EXPECT_STREQ(buf, k_digits);
    strncpy_zero(buf, k_digits, 10);
    EXPECT_STREQ(buf, "012345678");

    // The 'x' fill makes untouched bytes visible: with size 0 there is no room even for a closing
    // zero, so the call returns null and writes nothing.
    memset(buf, 'x', sizeof buf);
    EXPECT_EQ(strncpy_zero(buf, k_digits, 0), nullptr);
    EXPECT_EQ(buf[0], 'x');
    strncpy_zero(buf, "ab", 6);   // the rest up to size-1 is zero-filled
    // Both strings are built with an explicit length of 6, as a plain C string compare would stop
    // at the first zero and miss the fill.
    EXPECT_EQ(std::string(buf, 6), std::string("ab\0\0\0\0", 6));
    EXPECT_EQ(buf[6], 'x');

    struct Case { long size; const char *text; };
    // The text is cut to size - 1 characters, so size 5 gives "0123", but the result stays 10, the
    // length of the uncut text. A caller finds a cut by comparing the result with the size.
    for (Case c : {Case{11, "0123456789"}, Case{10, "012345678"}, Case{5, "0123"}}) {
        memset(buf, 'x', sizeof buf);
        EXPECT_EQ(snprintf_zero(buf, (size_t)c.size, "%s", k_digits), 10);
        EXPECT_STREQ(buf, c.text);
    }
    buf[0] = 'x';
    // Size 0 gives 0 here, where the standard snprintf would still report 10.
    EXPECT_EQ(snprintf_zero(buf, 0, "%s", k_digits), 0);
    EXPECT_EQ(buf[0], 'x');
}

TEST(Strings_Bounded, CatAppendsWithinSizeAndRefusesAFullDestination)
{
    char buf[16] = "";
    // The last argument is the whole size of the destination, not the room left. After "01234" a
    // size of 10 leaves room for four characters and the zero, so "56789" adds only "5678".
    EXPECT_EQ(strncat_zero(buf, "01234", 10), buf);
    EXPECT_EQ(strncat_zero(buf, "56789", 10), buf);
    EXPECT_STREQ(buf, "012345678");
    EXPECT_EQ(strncat_zero(buf, "x", 10), nullptr);   // already fills size-1
    EXPECT_STREQ(buf, "012345678");
    EXPECT_EQ(strncat_zero(buf, "x", 0), nullptr);

    // An unterminated destination is not read past its size.
    char raw[4] = {'a', 'b', 'c', 'd'};
    // None of the four bytes is zero, so there is no end to append at; the call returns null and
    // leaves the last byte alone.
    EXPECT_EQ(strncat_zero(raw, "x", 4), nullptr);
    EXPECT_EQ(raw[3], 'd');
}

TEST(Strings_Case, InPlaceEditsFollowTheirRules)
{
    struct Case { void (*fn)(char *); const char *in; const char *out; };
    // The edge rows fix the less obvious rules: a text of only spaces keeps one, zeros are cut
    // even without a decimal point ("100" becomes "1") though a lone "0" stays, and closing
    // brackets go only when an opening one leads the text.
    const Case cases[] = {
        {upper_string, "abZ9", "ABZ9"},
        {lower_string, "ABz9", "abz9"},
        {despace, " a b  c ", "abc"},
        {eattrailingspaces, "ab  ", "ab"},
        {eattrailingspaces, "   ", " "},
        {truncate_zeros, "1.500000", "1.5"},
        {truncate_zeros, "0", "0"},
        {truncate_zeros, "100", "1"},
        {debracket, "[[a b]]", "a b"},
        {debracket, "[", ""},
        {debracket, "[]", ""},
        {debracket, "a]", "a]"},
    };
    for (const Case &c : cases) {
        std::string s = c.in;
        // The functions edit the buffer behind the string's back, so s.size() is stale afterwards
        // and the result must be read as a C string.
        c.fn(s.data());
        EXPECT_STREQ(s.c_str(), c.out) << "input '" << c.in << "'";
    }
    char low[8];
    lowstrcpy(low, "AbC-\xC9");   // only ASCII letters fold
    EXPECT_STREQ(low, "abc-\xC9");
}

TEST(Strings_Case, ComparisonsIgnoreAsciiCase)
{
    struct Case { const char *a; const char *b; int sign; };
    const Case cases[] = {
        {"abc", "ABCD", -1}, {"abc", "ABC", 0}, {"ABCD", "abc", 1},
        {"b", "A", 1},       {"", "", 0},        {"a\x80", "A\x01", -1},
    };
    // For lowstrcmp only the sign of the result is checked, while stringcasecmp must return
    // exactly -1, 0 or 1.
    auto sign = [](long v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); };
    for (const Case &c : cases)
        EXPECT_EQ(stringcasecmp(c.a, c.b), c.sign) << c.a << " / " << c.b;
    for (const Case &c : cases) {
        // Testing the first character keeps the empty text from being read past its zero. The
        // skipped row differs in the bytes 0x80 and 0x01: signed that is -128 against 1, unsigned
        // 128 against 1, so the sign flips.
        if (c.a[0] && (unsigned char)c.a[1] >= 0x80)
            continue;   // stringcasecmp compares signed bytes, lowstrcmp unsigned
        EXPECT_EQ(sign(lowstrcmp(c.a, c.b)), c.sign) << c.a << " / " << c.b;
    }
    EXPECT_GT(lowstrcmp("a\x80", "A\x01"), 0);
}

TEST(Strings_Case, LowstrcmpComparesTextsOfAnyLength)
{
    // The texts differ only in case until the last character is changed, so a compare that stopped
    // early would wrongly report them as equal.
    std::string a(5000, 'Q');
    std::string b(5000, 'q');
    EXPECT_EQ(lowstrcmp(a.c_str(), b.c_str()), 0);
    b.back() = 'r';
    EXPECT_LT(lowstrcmp(a.c_str(), b.c_str()), 0);
    // Now the first 5000 characters match again and only the extra "Z" is left, which makes the
    // longer text the greater one.
    a += "Z";
    b.back() = 'q';
    EXPECT_GT(lowstrcmp(a.c_str(), b.c_str()), 0);
}

TEST(Strings_Quote, QuotestringWrapsOnlyTextsWithWhiteSpace)
{
    const char *plain = "abc";
    // This compares pointers: a text without white space comes back as the caller's own pointer,
    // not as a copy.
    EXPECT_EQ(quotestring(plain), plain);
    EXPECT_STREQ(quotestring("a\tb"), "\"a\tb\"");

    std::string long_text(10000, 'x');
    long_text[5000] = ' ';
    EXPECT_EQ(std::string(quotestring(long_text.c_str())), "\"" + long_text + "\"");
}

TEST(Strings_Quote, QuotestringCopyAndEnquote)
{
    struct Case { const char *in; long always; const char *out; };
    // A non-zero third argument quotes plain texts too. In the last row "a b" is quoted for its
    // space first and then again as a whole, so the inner quotes get backslashes.
    const Case cases[] = {
        {"abc", 0, "abc"},
        {"a b", 0, "\"a b\""},
        {"abc", 1, "\"abc\""},
        {"a b", 1, "\"\\\"a b\\\"\""},
    };
    for (const Case &c : cases) {
        char buf[32];
        quotestring_copy(c.in, buf, c.always);
        EXPECT_STREQ(buf, c.out);
    }

    char *out = nullptr;
    long size = 0;
    ASSERT_EQ(enquote_text("say \"hi\"", &out, &size), 0);
    EXPECT_STREQ(out, "say \\\"hi\\\"");
    // The size counts the closing zero: 8 characters, 2 backslashes and the zero make 11.
    EXPECT_EQ(size, 11);
    sysmem_freeptr(out);
    EXPECT_EQ(enquote_text(nullptr, &out, &size), -1);
    EXPECT_EQ(enquote_text("x", nullptr, &size), -1);
}

TEST(Strings_Numbers, ParseDigitsAndNameNotes)
{
    EXPECT_EQ(atoul("123abc"), 123ul);
    // A leading space ends the number before it starts, unlike strtoul, which skips white space.
    EXPECT_EQ(atoul(" 12"), 0ul);
    EXPECT_EQ(atosl("-42x"), -42);
    EXPECT_EQ(atosl("42"), 42);

    struct Case { long note; const char *name; };
    // Octaves begin at -2, so note 60 is 60 / 12 - 2 = 3, and 23 is the last note of octave -1.
    const Case notes[] = {{60, "C3"}, {0, "C-2"}, {127, "G8"}, {61, "C#3"}, {23, "B-1"}, {-1, "C#-2"}};
    for (const Case &c : notes) {
        unsigned char p[32];
        NumToNote(c.note, p);
        EXPECT_EQ(pstr(p), c.name) << c.note;
    }
    char s[40];
    struct CCase { long note; long shift; const char *text; };
    // The shift is added to the octave, turning C3 into C4. Notes outside 0 to 127 give only a
    // sign.
    for (CCase c : {CCase{128, 0, "+"}, CCase{-1, 0, "-"}, CCase{60, 1, "C4"}, CCase{127, 1, "G9"}}) {
        cnote2str(c.note, s, c.shift);
        EXPECT_STREQ(s, c.text) << c.note;
    }

    NumToCOctal(0, s);
    EXPECT_STREQ(s, "11");
    // Each octal digit is written one higher: 9 is 11 in octal and prints as "22", and 0 prints as
    // "11".
    NumToCOctal(9, s);
    EXPECT_STREQ(s, "22");
    NumToCBinary(0, s);
    EXPECT_STREQ(s, "0");
    NumToCBinary(5, s);
    EXPECT_STREQ(s, "101");
    // Negative numbers show their 32 bits, so the buffer needs at least 33 bytes.
    NumToCBinary(-1, s);
    EXPECT_EQ(std::string(s), std::string(32, '1'));
    EXPECT_EQ(LineCount("ignored", 3), 3);
    EXPECT_EQ(LineCount("ignored", -2), 0);
}

TEST(Strings_Text, CopiesCodesAndEllipsis)
{
    char *copy = newstr("hello");
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy, "hello");
    freestring(copy);

    EXPECT_STREQ(OSTypeString(0x54455854), "TEXT");

    char buf[8];
    // The result is the length of the source, not of the copy. A cut text gets one extra mark
    // byte, so a limit of 3 fills five bytes with the closing zero.
    EXPECT_EQ(firstNChars(buf, 3, "abcdef"), 6);
    EXPECT_STREQ(buf, "abc\xC9");
    EXPECT_EQ(firstNChars(buf, 6, "abcdef"), 6);
    EXPECT_STREQ(buf, "abcdef");
}

TEST(Strings_Text, GettextlineReadsKeyValueLines)
{
    // The three lines end in a newline, a carriage return and nothing, and the first has spaces
    // after its tabs, which are dropped from the value. The array must be writable because the
    // reader changes line ends in it.
    char text[] = "name\t\t  zun\nsize\t12\rtail\tno end";
    long len = (long)strlen(text);
    short pos = 0;
    char key[32], value[32];
    ASSERT_EQ(gettextline(text, len, &pos, key, value), 1);
    EXPECT_STREQ(key, "name");
    EXPECT_STREQ(value, "zun");
    EXPECT_EQ(text[pos - 1], '\r');   // the line end is left as a carriage return
    ASSERT_EQ(gettextline(text, len, &pos, key, value), 1);
    EXPECT_STREQ(key, "size");
    EXPECT_STREQ(value, "12");
    // An unfinished line leaves the position alone, so the caller still knows where the rest
    // begins.
    short before = pos;
    EXPECT_EQ(gettextline(text, len, &pos, key, value), 0);   // no line end before the buffer ends
    EXPECT_EQ(pos, before);
}

TEST(Strings_Pascal, CopyAppendInsertAndCompare)
{
    // One length byte and 255 characters fill 256 bytes, the most a length-prefixed text can take.
    unsigned char d[256];
    char c[300];
    std::string src = P("abc");
    ptoccpy(c, (const unsigned char *)src.data());
    EXPECT_STREQ(c, "abc");
    std::string longc(300, 'y');
    ctopcpy(d, longc.c_str());
    EXPECT_EQ(d[0], 255);

    // The argument order differs: pstrcpy and pstrapp take the source first, pstrcat and
    // pstrinsert the destination. Each temporary made by P lives to the end of its statement, long
    // enough for the call.
    pstrcpy((const unsigned char *)P("ab").data(), d);
    pstrapp((const unsigned char *)P("cd").data(), d);
    pstrcat(d, (const unsigned char *)P("ef").data());
    pstrinsert(d, (const unsigned char *)P("<").data());
    EXPECT_EQ(pstr(d), "<abcdef");

    // Results stay within the 255 bytes the length byte can say.
    std::string big(200, 'z');
    pstrcpy((const unsigned char *)P(big).data(), d);
    // Only 55 of the second 200 characters fit behind the first 200.
    pstrapp((const unsigned char *)P(big).data(), d);
    EXPECT_EQ(pstr(d), std::string(255, 'z'));
    pstrcpy((const unsigned char *)P("tail").data(), d);
    pstrinsert(d, (const unsigned char *)P(big).data());
    EXPECT_EQ(pstr(d), big + "tail");
    pstrcpy((const unsigned char *)P(std::string(255, 'v')).data(), d);
    // The insert goes in front and pushes the old text back, so the last two of the 255 characters
    // fall off.
    pstrinsert(d, (const unsigned char *)P("ab").data());
    EXPECT_EQ(pstr(d), "ab" + std::string(253, 'v'));

    // The sign is the reverse of strcmp: 1 means that the first text sorts before the second, as
    // "ab" does before "abc".
    struct Case { const char *a; const char *b; long result; };
    for (Case k : {Case{"abc", "abc", 0}, Case{"ab", "abc", 1}, Case{"abd", "abc", -1}, Case{"", "a", 1}}) {
        EXPECT_EQ(pstrcmp((const unsigned char *)P(k.a).data(), (const unsigned char *)P(k.b).data()),
                  k.result)
            << k.a << " / " << k.b;
    }
}

TEST(Strings_Pascal, VolumeAndPathParts)
{
    struct Case { void (*fn)(const unsigned char *, unsigned char *); const char *in; const char *out; };
    // The first colon is the border. One function copies up to and including it, the other from it
    // onwards; without a colon the first adds one and the second gives only ":".
    const Case cases[] = {
        {pstrvolcpy, "Disk:folder:file", "Disk:"},
        {pstrvolcpy, "Disk", "Disk:"},
        {pstrnovolcpy, "Disk:folder:file", ":folder:file"},
        {pstrnovolcpy, "file", ":"},
    };
    for (const Case &c : cases) {
        unsigned char d[256];
        c.fn((const unsigned char *)P(c.in).data(), d);
        EXPECT_EQ(pstr(d), c.out) << c.in;
    }
    struct DCase { const char *in; const char *out; };
    // What follows the last colon stays, less its leading spaces, so a path that ends in a colon
    // becomes empty.
    for (DCase c : {DCase{"Disk:folder:  file", "file"}, DCase{"nopath", "nopath"}, DCase{"a:", ""}}) {
        std::string s = P(c.in);
        DePath((unsigned char *)s.data());
        EXPECT_EQ(pstr((const unsigned char *)s.data()), c.out) << c.in;
    }
}

TEST(Strings_Pascal, IndStringCopyPicksTheNthText)
{
    // The block holds a two-byte count followed by the texts end to end, so finding the nth means
    // stepping over those before it. The explicit length 2 keeps the leading zero byte.
    std::string list = std::string("\0\3", 2) + P("one") + P("") + P("three");
    char *block = list.data();
    char buf[32];
    struct Case { long n; const char *text; };
    for (Case c : {Case{1, "one"}, Case{2, ""}, Case{3, "three"}, Case{4, ""}, Case{0, ""}}) {
        // The old content shows that the numbers 0 and 4, which lie outside the list, really write
        // an empty text.
        strcpy(buf, "junk");
        IndStringCopy(&block, c.n, buf);
        EXPECT_STREQ(buf, c.text) << c.n;
    }
}
