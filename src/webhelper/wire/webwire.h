// The lines the program and its web view helper exchange over their socket
// pair: one message a line, a verb and its fields separated by tabs, each
// field escaped so that it holds no tab or line feed. A reader takes the
// bytes as they arrive, keeps no line longer than 64 KB, and hands out only
// messages whose verb it knows, with the right fields: numbers where numbers
// belong, texts that are UTF-8, cut to 1,023 bytes at a character boundary.
// Anything else is dropped and counted. Plain C++, for the program and the
// helper alike; not offered to plug-ins. C++ only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The longest line either side reads or writes, line feed included.
inline constexpr size_t k_webwire_maxline = 64 * 1024;
// The longest text a message carries to the program, in bytes.
inline constexpr size_t k_webwire_maxtext = 1023;

// What a field must hold.
enum class WebwireField : uint8_t {
    id,     // a view's number: 1 to 2^31 - 1, in decimal
    count,  // 0 to 2^31 - 1, in decimal
    flag,   // "0" or "1"
    text,   // UTF-8, cut to k_webwire_maxtext bytes
    long_text,   // UTF-8, as long as the line allows (addresses and paths for the helper)
};

// One verb the reader accepts, with its fields in order.
struct WebwireVerb {
    const char *name;
    std::initializer_list<WebwireField> fields;
};

// A message read: its verb and its fields, unescaped and checked.
struct WebwireMessage {
    std::string verb;
    std::vector<std::string> fields;
    // The field as a number (for id, count and flag fields).
    long number(size_t i) const;
};

// One line: the verb, then each field escaped ("\\", "\t", "\n", "\r"),
// ended by a line feed. An empty string when the line would be longer than
// k_webwire_maxline.
std::string webwire_line(std::string_view verb, std::span<const std::string_view> fields);
std::string webwire_line(std::string_view verb, std::initializer_list<std::string_view> fields);

// Reads messages out of the bytes of a stream. Not thread-safe: one reader
// per stream, used by one thread.
class WebwireReader {
public:
    // Accepts only the verbs of the table (which must outlive the reader).
    explicit WebwireReader(std::span<const WebwireVerb> verbs) : verbs_(verbs) {}

    // Adds bytes as they arrived.
    void feed(const char *data, size_t size);
    // The next well-formed message into *out: true, or false when the bytes
    // fed so far hold no further complete line.
    bool next(WebwireMessage *out);
    // Lines dropped so far: too long, of an unknown verb, with the wrong
    // fields, or with a field that is no number, flag or UTF-8 text.
    size_t malformed() const { return malformed_; }

private:
    bool parse(std::string_view line, WebwireMessage *out) const;

    std::span<const WebwireVerb> verbs_;
    std::string pending_;       // bytes after the last complete line
    bool skipping_ = false;     // inside a line already too long: dropped up to its line feed
    size_t malformed_ = 0;
};
