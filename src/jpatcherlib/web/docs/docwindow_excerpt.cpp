// The excerpt of a search hit: a piece of the page's text around the first
// occurrence of the search text, in characters (the page's text is UTF-8;
// bytes that are not are taken as the old platform's encoding), with every
// occurrence emphasised. The result is safe inside an element of a result
// page: the page's own text is escaped, only the emphasis is markup.
#include "jpatcherlib/web/docs/docwindow_internal.h"

#include <string>
#include <vector>

namespace {

// How far back a capital letter may start the excerpt, and how long it runs
// before it is cut at the next blank.
constexpr size_t k_lookback = 50;
constexpr size_t k_length = 150;

// The characters of the old platform's encoding for the bytes 128 to 255 that
// excerpts treat specially; the other bytes that are not UTF-8 stand for
// themselves as Latin-1 characters would.
char32_t old_platform(unsigned char b)
{
    switch (b) {
    case 202:
        return 0x00a0;   // no-break space
    case 209:
        return 0x2014;   // em dash
    case 210:
        return 0x201c;
    case 211:
        return 0x201d;
    case 212:
        return 0x2018;
    case 213:
        return 0x2019;
    default:
        return b;
    }
}

std::u32string decode(std::string_view s)
{
    std::u32string out;
    out.reserve(s.size());
    const auto *p = reinterpret_cast<const unsigned char *>(s.data());
    size_t n = s.size();
    for (size_t i = 0; i < n;) {
        unsigned char c = p[i];
        size_t len = c < 0x80 ? 1 : c >= 0xc2 && c <= 0xdf ? 2 : c >= 0xe0 && c <= 0xef ? 3 : c >= 0xf0 && c <= 0xf4 ? 4 : 0;
        char32_t cp = len == 1 ? c : len == 2 ? c & 0x1f : len == 3 ? c & 0x0f : c & 0x07;
        bool ok = len > 0 && i + len <= n;
        for (size_t k = 1; ok && k < len; k++) {
            ok = (p[i + k] & 0xc0) == 0x80;
            cp = (cp << 6) | (p[i + k] & 0x3f);
        }
        if (ok && ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10ffff)) ||
                   (cp >= 0xd800 && cp <= 0xdfff)))
            ok = false;
        if (!ok) {
            out += old_platform(c);
            i++;
            continue;
        }
        out += cp;
        i += len;
    }
    return out;
}

void encode(char32_t c, std::string &out)
{
    if (c < 0x80) {
        out += (char)c;
    } else if (c < 0x800) {
        out += (char)(0xc0 | (c >> 6));
        out += (char)(0x80 | (c & 0x3f));
    } else if (c < 0x10000) {
        out += (char)(0xe0 | (c >> 12));
        out += (char)(0x80 | ((c >> 6) & 0x3f));
        out += (char)(0x80 | (c & 0x3f));
    } else {
        out += (char)(0xf0 | (c >> 18));
        out += (char)(0x80 | ((c >> 12) & 0x3f));
        out += (char)(0x80 | ((c >> 6) & 0x3f));
        out += (char)(0x80 | (c & 0x3f));
    }
}

// One character as the page shows it: tabs, line feeds and no-break spaces
// as blanks, dashes and curly quotes plain, the characters of markup
// escaped, and control characters (which XML forbids) left out.
void put(char32_t c, std::string &out)
{
    switch (c) {
    case '\t':
    case '\n':
    case 0x00a0:
        out += ' ';
        return;
    case 0x2014:
        out += '-';
        return;
    case 0x201c:
    case 0x201d:
        out += '"';
        return;
    case 0x2018:
    case 0x2019:
        out += '\'';
        return;
    case '&':
        out += "&amp;";
        return;
    case '<':
        out += "&lt;";
        return;
    case '>':
        out += "&gt;";
        return;
    default:
        if (c < 0x20 || c == 0xfffe || c == 0xffff)
            return;
        encode(c, out);
    }
}

} // namespace

std::string docwindow_excerpt(std::string_view content_bytes, std::string_view text_bytes)
{
    std::u32string content = decode(content_bytes), text = decode(text_bytes);
    size_t found = text.empty() ? std::u32string::npos : content.find(text);
    size_t occurrence = found == std::u32string::npos ? 0 : found;
    // From the nearest capital at most 50 characters back, the occurrence's own first included.
    size_t start = occurrence;
    size_t earliest = occurrence >= k_lookback - 1 ? occurrence - (k_lookback - 1) : 0;
    for (size_t i = occurrence + 1; i-- > earliest;)
        if (i < content.size() && content[i] >= 'A' && content[i] <= 'Z') {
            start = i;
            break;
        }
    // Up to the first blank at or after the 150th character from the occurrence.
    size_t end = content.size();
    if (end - start >= k_length && occurrence + k_length - 1 < content.size()) {
        size_t blank = content.find(U' ', occurrence + k_length - 1);
        if (blank != std::u32string::npos)
            end = blank;
    }
    std::u32string piece = content.substr(start, end - start);
    bool cut = piece.size() > k_length;
    std::string out;
    out.reserve(piece.size() + 64);
    for (size_t i = 0; i < piece.size();) {
        if (!text.empty() && piece.compare(i, text.size(), text) == 0) {
            out += "<strong>";
            for (char32_t c : text)
                put(c, out);
            out += "</strong>";
            i += text.size();
            continue;
        }
        put(piece[i++], out);
    }
    if (cut)
        out += " ...";
    return out;
}
