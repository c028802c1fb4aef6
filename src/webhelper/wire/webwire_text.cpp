// Texts of web views: UTF-8 checks and cuts, percent decoding, completing
// typed addresses and deciding what a navigation to a message link does.
// The helper decides links with these; the program checks and completes
// what it sends and receives with them.
#include "webhelper/wire/webwire_text.h"

#include <cctype>

namespace {

// Gives 0 to 15 for a digit of either case and -1 for any other character, so
// webwire_percentdecode can test for a negative value before it joins two digits.
int hex(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool starts_with(std::string_view s, std::string_view prefix)
{
    return s.substr(0, prefix.size()) == prefix;
}

} // namespace

bool webwire_isutf8(std::string_view text)
{
    const auto *s = reinterpret_cast<const unsigned char *>(text.data());
    size_t n = text.size(), i = 0;
    while (i < n) {
        unsigned char c = s[i];
        if (c < 0x80) {
            i++;
            continue;
        }
        size_t len;
        unsigned long cp;
        // The lead bytes 0xc0 and 0xc1 could only begin overlong forms, and those above 0xf4 only
        // code points past U+10FFFF. They fall to the last branch, as does a continuation byte
        // without a lead byte.
        if (c >= 0xc2 && c <= 0xdf) {
            len = 2;
            cp = c & 0x1f;
        } else if (c >= 0xe0 && c <= 0xef) {
            len = 3;
            cp = c & 0x0f;
        } else if (c >= 0xf0 && c <= 0xf4) {
            len = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        // A character cut short by the end of the text is refused before its missing bytes would
        // be read.
        if (i + len > n)
            return false;
        for (size_t k = 1; k < len; k++) {
            if ((s[i + k] & 0xc0) != 0x80)
                return false;
            // Each continuation byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
            cp = (cp << 6) | (s[i + k] & 0x3f);
        }
        // Overlong forms, surrogates and code points past U+10FFFF.
        if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10ffff)) ||
            (cp >= 0xd800 && cp <= 0xdfff))
            return false;
        i += len;
    }
    return true;
}

std::string_view webwire_cututf8(std::string_view text, size_t max)
{
    if (text.size() <= max)
        return text;
    // The text is longer than max here, so text[cut] exists and is the first byte left out. While
    // that is a continuation byte the cut would split a character, so it moves back to the lead
    // byte. With max 2, the bytes 61 E2 82 AC are cut to 61 alone.
    size_t cut = max;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xc0) == 0x80)
        cut--;
    return text.substr(0, cut);
}

std::optional<std::string> webwire_percentdecode(std::string_view text, bool keep_slash)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); i++) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Both digits must lie inside the text: "%4" fails because 0 + 2 reaches its size of 2.
        if (i + 2 >= text.size())
            return std::nullopt;
        int hi = hex(text[i + 1]), lo = hex(text[i + 2]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        char byte = static_cast<char>(hi * 16 + lo);
        // A NUL would end the text early wherever it goes next.
        if (byte == '\0')
            return std::nullopt;
        // The three characters are copied as written, so "%2f" keeps its case and the reader can
        // still tell an escaped slash from a plain one.
        if (keep_slash && byte == '/')
            out.append(text.substr(i, 3));
        else
            out += byte;
        // Skips the two digits; the loop's own step passes the "%". Decoded bytes are not scanned
        // again, so "%2541" becomes "%41" and not "A".
        i += 2;
    }
    // Only the whole result can be checked, because one character may be spread over several
    // escapes, as in "%C3%A9".
    if (!webwire_isutf8(out))
        return std::nullopt;
    return out;
}

std::string webwire_complete_address(std::string_view address)
{
    if (address.empty())
        return "about:blank";
    std::string a(address);
    // Any colon counts, also one before a port. The test looks at the text as given, since the
    // added prefix brings a colon of its own.
    if (a.find(':') == std::string::npos)
        a.insert(0, "http://");
    if (a.find('.') == std::string::npos)
        a += ".com";
    return a;
}

std::string webwire_scheme(std::string_view address)
{
    size_t colon = address.find(':');
    // The casts matter: isalpha and its kin are undefined for negative values other than EOF,
    // which a plain char above 0x7f may be.
    if (colon == std::string_view::npos || colon == 0 || !isalpha(static_cast<unsigned char>(address[0])))
        return {};
    std::string scheme;
    for (size_t i = 0; i < colon; i++) {
        unsigned char c = static_cast<unsigned char>(address[i]);
        if (!isalnum(c) && c != '+' && c != '-' && c != '.')
            return {};
        scheme += static_cast<char>(tolower(c));
    }
    return scheme;
}

WebwireNavigation webwire_navigation(std::string_view request, std::string_view main_frame, int *flag,
                                     std::string *text)
{
    std::string scheme = webwire_scheme(request);
    std::string_view prefix;
    if (scheme == "zun") {
        // Only the program's own pages, read from files, may talk to the
        // zun object.
        if (webwire_scheme(main_frame) != "file")
            return WebwireNavigation::ignore;
        // The flag is written before the prefix and the escapes are checked, so it may change
        // although the link is then ignored; it means something only when the result is a link.
        prefix = "zun:";
        *flag = 0;
    } else if (scheme == "zunmessage") {
        prefix = "zunmessage:";
        *flag = 1;
    } else {
        return WebwireNavigation::use;
    }
    // The scheme was compared in lower case but the prefix is not: "ZUN:x" reaches this test,
    // fails it and is ignored instead of being loaded.
    if (!starts_with(request, prefix))
        return WebwireNavigation::ignore;
    std::optional<std::string> decoded = webwire_percentdecode(request.substr(prefix.size()), true);
    if (!decoded)
        return WebwireNavigation::ignore;
    *text = std::move(*decoded);
    return WebwireNavigation::link;
}
