// The texts of web views that both sides of the helper's socket must treat
// alike: UTF-8 checked and cut at a character boundary, percent escapes
// decoded, addresses completed as a typed address is, and the policy for
// the links whose schemes are messages ("zun:" to the program's zun object,
// "zunmessage:" out of the box). Plain functions; not offered to plug-ins.
// C++ only.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates
// or code points beyond U+10FFFF).
bool webwire_isutf8(std::string_view text);
// The longest start of a UTF-8 text of at most max bytes that ends on a
// character boundary.
std::string_view webwire_cututf8(std::string_view text, size_t max);

// The text with every percent escape replaced by its byte; with keep_slash,
// the escape of "/" ("%2F" or "%2f") stays as it is. Null when an escape is
// not "%" and two hexadecimal digits, or when the result is not UTF-8.
std::optional<std::string> webwire_percentdecode(std::string_view text, bool keep_slash);

// An address as a view loads it: the empty text is "about:blank"; a text
// without a colon gets "http://" in front, then a text without a dot gets
// ".com" at its end ("foo" is "http://foo.com", "localhost:8000" is
// "localhost:8000.com", "a.b" is "http://a.b").
std::string webwire_complete_address(std::string_view address);

// What a view does with a navigation.
enum class WebwireNavigation {
    use,      // load it
    ignore,   // stay where the page is; nothing is reported
    link,     // stay where the page is and report the link
};

// The decision for a navigation to request, asked by a page whose main
// frame shows main_frame. "zun:" links are reported only from pages loaded
// from a local file ("file:" main frame) and only with that exact prefix;
// "zunmessage:" links from any page; other schemes load. For a link, *flag
// becomes 0 ("zun") or 1 ("zunmessage") and *text the text after the
// prefix, decoded but for the escape of "/". A link whose text does not
// decode is ignored.
WebwireNavigation webwire_navigation(std::string_view request, std::string_view main_frame, int *flag,
                                     std::string *text);

// The scheme of an address in lower case ("" when it has none).
std::string webwire_scheme(std::string_view address);
