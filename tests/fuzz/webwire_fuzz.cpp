// fuzz: -max_len=200000
// Feeds arbitrary bytes, in pieces whose sizes the input's first byte
// chooses, to the readers of both ends of the web view helper's socket.
// Every message handed out must have a verb of its table with the right
// number of fields, numbers that read back, texts that are UTF-8 and no
// longer than their bound; written again as a line and read by a fresh
// reader, it must come back the same. Built by scripts/fuzz.sh.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "webhelper/wire/webwire.h"
#include "webhelper/wire/webwire_text.h"
#include "webhelper/wire/webwire_verbs.h"

namespace {

const WebwireVerb *verb_of(std::span<const WebwireVerb> verbs, const std::string &name)
{
    for (const WebwireVerb &v : verbs)
        if (name == v.name)
            return &v;
    return nullptr;
}

void check(std::span<const WebwireVerb> verbs, const WebwireMessage &m)
{
    const WebwireVerb *v = verb_of(verbs, m.verb);
    if (!v || m.fields.size() != v->fields.size())
        abort();
    size_t i = 0;
    for (WebwireField f : v->fields) {
        const std::string &field = m.fields[i];
        switch (f) {
        case WebwireField::id:
            if (m.number(i) < 1)
                abort();
            break;
        case WebwireField::count:
            if (m.number(i) < 0)
                abort();
            break;
        case WebwireField::flag:
            if (field != "0" && field != "1")
                abort();
            break;
        case WebwireField::text:
            if (field.size() > k_webwire_maxtext || !webwire_isutf8(field))
                abort();
            break;
        case WebwireField::long_text:
            if (!webwire_isutf8(field))
                abort();
            break;
        }
        i++;
    }
    // Written again and read back: the same message.
    std::vector<std::string_view> fields(m.fields.begin(), m.fields.end());
    std::string line = webwire_line(m.verb, fields);
    if (line.empty())
        abort();
    WebwireReader again(verbs);
    again.feed(line.data(), line.size());
    WebwireMessage back;
    if (!again.next(&back) || back.verb != m.verb || back.fields != m.fields || again.next(&back))
        abort();
}

void read_all(std::span<const WebwireVerb> verbs, const uint8_t *data, size_t size, size_t piece)
{
    WebwireReader reader(verbs);
    WebwireMessage m;
    for (size_t at = 0; at < size; at += piece) {
        size_t n = size - at < piece ? size - at : piece;
        reader.feed((const char *)data + at, n);
        while (reader.next(&m))
            check(verbs, m);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    size_t piece = 1 + (size_t)data[0] * 97;
    read_all(webwire_to_program(), data + 1, size - 1, piece);
    read_all(webwire_to_helper(), data + 1, size - 1, piece);
    return 0;
}
