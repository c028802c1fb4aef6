// The texts both sides of the helper's socket treat alike: UTF-8 checks and
// cuts, percent decoding, completed addresses and the policy of links.
#include "webhelper/wire/webwire_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(WebwireText, Utf8IsCheckedStrictly)
{
    struct Case {
        // The bytes come from literals, which end at their first NUL; the overlong NUL fits in a
        // row because its bytes, C0 80, contain none.
        std::string bytes;
        bool valid;
    } cases[] = {
        {"plain", true},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb5", true},
        {"\xc0\x80", false},              // an overlong NUL
        {"\xe0\x80\xaf", false},          // an overlong slash
        {"\xed\xa0\x80", false},          // a surrogate
        {"\xf4\x90\x80\x80", false},      // past U+10FFFF
        {"\xe2\x82", false},              // cut short
        {"\x80", false},                  // a lone continuation byte
        {"\xca", false},                  // Mac OS Roman's no-break space is no UTF-8
    };
    // PrintToString escapes the bytes, so a failing row stays readable even when it is not valid
    // text.
    for (const Case &c : cases)
        EXPECT_EQ(webwire_isutf8(c.bytes), c.valid) << testing::PrintToString(c.bytes);
}

TEST(WebwireText, CutsEndOnACharacterBoundary)
{
    std::string euros;
    for (int i = 0; i < 400; i++)
        euros += "\xe2\x82\xac";   // three bytes each: 1,200 in all
    // 1,023 is 3 times 341, so this limit falls exactly between two characters.
    std::string_view cut = webwire_cututf8(euros, 1023);
    EXPECT_EQ(cut.size(), 1023u);   // 341 whole characters
    EXPECT_TRUE(webwire_isutf8(cut));
    // The accented letter takes bytes 2 and 3. A limit of 2 would split it, so it is dropped whole
    // and one byte remains; a limit of 3 keeps it.
    EXPECT_EQ(webwire_cututf8("a\xc3\xa9", 2), "a");
    EXPECT_EQ(webwire_cututf8("a\xc3\xa9", 3), "a\xc3\xa9");
    EXPECT_EQ(webwire_cututf8("short", 1023), "short");
}

TEST(WebwireText, PercentEscapesDecode)
{
    struct Case {
        const char *text;
        // When set, an escaped slash stays as written, down to the case of its hex digits, so it
        // can still be told from a real separator; other escapes, such as %20, are decoded all the
        // same.
        bool keep_slash;
        const char *decoded;   // null: refused
    } cases[] = {
        {"a%2Fb", true, "a%2Fb"},
        {"a%2fb", true, "a%2fb"},
        {"a%2Fb", false, "a/b"},
        {"%E2%82%ac", false, "\xe2\x82\xac"},
        {"a%20b", true, "a b"},
        {"no escapes", false, "no escapes"},
        {"%zz", false, nullptr},
        {"%4", false, nullptr},
        {"100%", false, nullptr},
        {"%ff", false, nullptr},        // not UTF-8
        {"%C3", false, nullptr},        // half a character
        {"a%00b", false, nullptr},      // would end the text
    };
    for (const Case &c : cases) {
        std::optional<std::string> d = webwire_percentdecode(c.text, c.keep_slash);
        if (!c.decoded) {
            EXPECT_FALSE(d) << c.text;
            continue;
        }
        // ASSERT rather than EXPECT, because the next check dereferences the optional, which is
        // undefined when it is empty.
        ASSERT_TRUE(d) << c.text;
        EXPECT_EQ(*d, c.decoded) << c.text;
    }
}

// The scheme and the ending are added separately: foo gains both, a.b only the scheme,
// localhost:8000 only the ending. An address that already has a scheme is left as it is.
TEST(WebwireText, TypedAddressesAreCompleted)
{
    struct Case {
        const char *typed;
        const char *loaded;
    } cases[] = {
        {"", "about:blank"},
        {"foo", "http://foo.com"},
        {"localhost:8000", "localhost:8000.com"},
        {"a.b", "http://a.b"},
        {"https://example.org/x", "https://example.org/x"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(webwire_complete_address(c.typed), c.loaded) << c.typed;
}

TEST(WebwireText, MessageLinksFollowTheirPolicy)
{
    using N = WebwireNavigation;
    // A zun: request becomes a link, with flag 0, from a file: main frame but not from a web page
    // or an empty one; zunmessage: does so from a web or blank page, with flag 1. Both schemes
    // match in lower case only: ZUN: is ignored, not loaded.
    struct Case {
        const char *request;
        const char *main_frame;
        N decision;
        int flag;
        const char *text;
    } cases[] = {
        {"zun:openfilefront/metro.zunhelp/x", "file:///docs/a.zunvig.xml", N::link, 0,
         "openfilefront/metro.zunhelp/x"},
        // Every escape but that of the slash is decoded here.
        {"zun:openfilefront/a%2Fb/c%20d", "file:///docs/a.html", N::link, 0, "openfilefront/a%2Fb/c d"},
        {"zun:openfilefront/x", "http://example.com/", N::ignore, 0, ""},
        {"zun:openfilefront/x", "", N::ignore, 0, ""},
        {"ZUN:openfilefront/x", "file:///docs/a.html", N::ignore, 0, ""},
        {"zun:%ff", "file:///docs/a.html", N::ignore, 0, ""},
        {"zunmessage:set/1/2.5/abc", "http://example.com/", N::link, 1, "set/1/2.5/abc"},
        {"zunmessage:a%20b", "about:blank", N::link, 1, "a b"},
        {"Zunmessage:a", "about:blank", N::ignore, 0, ""},
        {"http://example.com/", "file:///docs/a.html", N::use, 0, ""},
        {"file:///tmp/page.html", "http://example.com/", N::use, 0, ""},
        {"about:blank", "", N::use, 0, ""},
    };
    for (const Case &c : cases) {
        // Starts at a value no row expects, so a link decision that leaves the flag unset fails
        // below.
        int flag = -1;
        std::string text;
        N got = webwire_navigation(c.request, c.main_frame, &flag, &text);
        EXPECT_EQ(got, c.decision) << c.request << " from " << c.main_frame;
        if (got == N::link) {
            EXPECT_EQ(flag, c.flag) << c.request;
            EXPECT_EQ(text, c.text) << c.request;
        }
    }
}

} // namespace
