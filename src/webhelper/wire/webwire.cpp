// Writing and reading the lines of the helper's socket: escaping fields,
// cutting the stream into lines no longer than the limit, and checking each
// line against the reader's table of verbs before it is handed out.
#include "webhelper/wire/webwire.h"

#include <cstdlib>

#include "webhelper/wire/webwire_text.h"

namespace {

void append_escaped(std::string &line, std::string_view field)
{
    for (char c : field) {
        switch (c) {
        case '\\':
            line += "\\\\";
            break;
        case '\t':
            line += "\\t";
            break;
        case '\n':
            line += "\\n";
            break;
        case '\r':
            line += "\\r";
            break;
        default:
            line += c;
        }
    }
}

// The field without its escapes; false for a backslash that starts no escape.
bool unescape(std::string_view field, std::string *out)
{
    out->clear();
    out->reserve(field.size());
    for (size_t i = 0; i < field.size(); i++) {
        char c = field[i];
        if (c != '\\') {
            *out += c;
            continue;
        }
        if (++i == field.size())
            return false;
        switch (field[i]) {
        case '\\':
            *out += '\\';
            break;
        case 't':
            *out += '\t';
            break;
        case 'n':
            *out += '\n';
            break;
        case 'r':
            *out += '\r';
            break;
        default:
            return false;
        }
    }
    return true;
}

// A decimal number of 0 to 2^31 - 1 without sign or leading blanks.
bool decimal(std::string_view s, long *value)
{
    if (s.empty() || s.size() > 10)
        return false;
    long v = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    if (v > 0x7fffffffL)
        return false;
    *value = v;
    return true;
}

bool check(WebwireField kind, std::string *field)
{
    long v = 0;
    switch (kind) {
    case WebwireField::id:
        return decimal(*field, &v) && v > 0;
    case WebwireField::count:
        return decimal(*field, &v);
    case WebwireField::flag:
        return *field == "0" || *field == "1";
    case WebwireField::text:
    case WebwireField::long_text:
        // The texts become symbols and C strings: a NUL would end them early.
        if (field->find('\0') != std::string::npos || !webwire_isutf8(*field))
            return false;
        if (kind == WebwireField::text)
            field->resize(webwire_cututf8(*field, k_webwire_maxtext).size());
        return true;
    }
    return false;
}

} // namespace

long WebwireMessage::number(size_t i) const
{
    return i < fields.size() ? strtol(fields[i].c_str(), nullptr, 10) : 0;
}

std::string webwire_line(std::string_view verb, std::initializer_list<std::string_view> fields)
{
    return webwire_line(verb, std::span<const std::string_view>(fields.begin(), fields.size()));
}

std::string webwire_line(std::string_view verb, std::span<const std::string_view> fields)
{
    std::string line(verb);
    for (std::string_view f : fields) {
        line += '\t';
        append_escaped(line, f);
    }
    line += '\n';
    if (line.size() > k_webwire_maxline)
        return {};
    return line;
}

void WebwireReader::feed(const char *data, size_t size)
{
    pending_.append(data, size);
}

bool WebwireReader::next(WebwireMessage *out)
{
    for (;;) {
        size_t end = pending_.find('\n');
        if (end == std::string::npos) {
            // A line that has already outgrown the limit is dropped now,
            // and the rest of it as it arrives.
            if (pending_.size() >= k_webwire_maxline) {
                if (!skipping_)
                    malformed_++;
                skipping_ = true;
                pending_.clear();
            }
            return false;
        }
        std::string line = pending_.substr(0, end);
        pending_.erase(0, end + 1);
        if (skipping_) {
            skipping_ = false;
            continue;
        }
        if (line.size() + 1 > k_webwire_maxline || !parse(line, out)) {
            malformed_++;
            continue;
        }
        return true;
    }
}

bool WebwireReader::parse(std::string_view line, WebwireMessage *out) const
{
    size_t tab = line.find('\t');
    std::string_view verb = line.substr(0, tab);
    const WebwireVerb *known = nullptr;
    for (const WebwireVerb &v : verbs_)
        if (verb == v.name)
            known = &v;
    if (!known)
        return false;
    out->verb.assign(verb);
    out->fields.clear();
    std::string_view rest = tab == std::string_view::npos ? std::string_view() : line.substr(tab + 1);
    bool more = tab != std::string_view::npos;
    for (WebwireField kind : known->fields) {
        if (!more)
            return false;
        size_t next = rest.find('\t');
        std::string field;
        if (!unescape(rest.substr(0, next), &field) || !check(kind, &field))
            return false;
        out->fields.push_back(std::move(field));
        more = next != std::string_view::npos;
        rest = more ? rest.substr(next + 1) : std::string_view();
    }
    return !more;
}
