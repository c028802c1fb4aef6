// The text message format of message buffers: reading text into a buffer
// (through the lexer) and writing a buffer as text that reads back as the
// same atoms, with the escaping, quoting and float formatting this needs.
#include <charconv>
#include <cstring>
#include <memory>
#include <vector>

#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/binbuf_internal.h"
#include "core/kernel/base/charset.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/messages/lexer.h"
#include "core/kernel/messages/lexer_internal.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/base/strings.h"
#include "core/kernel/objects/symbol.h"

long g_zun_floatdisplaycorrection = 1;

namespace {

// The quoted text of a symbol is cut here, so that it fits a token.
constexpr size_t k_quoted_max = 32765;

bool is_special(char c)
{
    return c == ';' || c == ',' || c == '\\' || c == '"';
}

const char *symbol_text(const t_symbol *s)
{
    return s && s->s_name ? s->s_name : "";
}

// ---- Reading

// Text that is not UTF-8 is taken as Mac Roman; its curly single quotes,
// which old texts used as quote marks, become double quotes.
std::string_view decoded(const char *text, long length, std::string &storage)
{
    if (charset_isvalidutf8(text, length, nullptr))
        return {text, (size_t)length};
    long n = 0;
    char *converted = charset_macromantoutf8(text, length, &n);
    if (!converted)
        return {text, (size_t)length};
    storage.assign(converted, (size_t)n);
    sysmem_freeptr(converted);
    for (const char *curly : {"\xE2\x80\x98", "\xE2\x80\x99"})
        for (size_t at = storage.find(curly); at != std::string::npos; at = storage.find(curly, at))
            storage.replace(at, 3, "\"");
    return storage;
}

bool flush(t_binbuf *b, std::vector<t_atom> &batch)
{
    long err = binbuf_insq(b, (long)batch.size(), batch.data(), 1, 1);
    batch.clear();
    return err == 0;
}

long read_text(t_binbuf *b, const char *text, long length, bool separators_as_symbols)
{
    g_binbuf_error = 0;
    if (!b || !text || length <= 0)
        return 0;
    std::string storage;
    std::string_view src = decoded(text, length, storage);
    // Not zero-filled: the lexer writes each token and its end itself.
    auto token = std::make_unique_for_overwrite<char[]>((size_t)LEXER_BUFFER_SIZE);
    std::vector<t_atom> batch;
    batch.reserve((size_t)BINBUF_MAXATOMS);
    char *p = const_cast<char *>(src.data());
    long pos = 0;
    t_atom a;
    bool ok = true;
    while (ok && readatom(token.get(), &p, &pos, (long)src.size(), &a)) {
        if (separators_as_symbols && (a.a_type == ATOMTYPE_SEMI || a.a_type == ATOMTYPE_COMMA))
            atom_setsym(&a, gensym(a.a_type == ATOMTYPE_SEMI ? ";" : ","));
        batch.push_back(a);
        if ((long)batch.size() == BINBUF_MAXATOMS)
            ok = flush(b, batch);
    }
    if (ok && !batch.empty())
        ok = flush(b, batch);
    if (ok)
        return 0;
    binbuf_clear(b);
    return 1;
}

// ---- Writing

// Adds one to a text of decimal digits (with an optional sign).
std::string moved_away_from_zero(std::string whole)
{
    size_t first = whole[0] == '-' ? 1 : 0;
    size_t i = whole.size();
    while (i > first && whole[i - 1] == '9')
        whole[--i] = '0';
    if (i > first)
        whole[i - 1]++;
    else
        whole.insert(first, 1, '1');
    return whole;
}

// Hides the float's binary rounding where "%f" shows it (2.299999 is
// written 2.3); values whose integer part is -1, 0 or 1 are left alone.
void correct_display(std::string &t)
{
    size_t point = t.find('.');
    if (point == std::string::npos || t.size() - point - 1 <= 4)
        return;
    std::string_view whole(t.data(), point);
    if (whole == "0" || whole == "-0" || whole == "1" || whole == "-1")
        return;
    char *d = &t[point + 1];
    if (d[1] != '9' && d[2] == '9' && (d[3] == '8' || d[3] == '9')) {
        d[1]++;
        t.resize(point + 3);
    } else if (d[1] == '9' && d[2] == '9') {
        if (d[0] == '9') {
            t = moved_away_from_zero(std::string(whole)) + ".";
        } else {
            d[0]++;
            t.resize(point + 2);
        }
    } else if ((d[2] == '0' && d[3] == '0') || (d[1] == '0' && d[2] == '0')) {
        t.resize(point + (d[1] != '0' ? 3 : d[0] != '0' ? 2 : 1));
    }
}

void append_float(std::string &out, double v)
{
    char buf[512];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 6);
    std::string t(buf, r.ec == std::errc() ? r.ptr : buf);
    if (t.find('.') != std::string::npos)
        t.erase(t.find_last_not_of('0') + 1);
    if (g_zun_floatdisplaycorrection)
        correct_display(t);
    out += t;
}

// A symbol text must be quoted when it would otherwise read back as
// something else: a number, several atoms, or nothing at all.
bool needs_quotes(std::string_view escaped)
{
    if (escaped.empty())
        return true;
    for (char c : escaped)
        if (lex_is_white((unsigned char)c))
            return true;
    return lex_number_kind(escaped.data(), escaped.size()) != LexNumber::None;
}

// Inside quotes only a backslash and a double quote still need escaping.
void append_quoted(std::string &out, std::string_view escaped)
{
    out += '"';
    size_t written = 0;
    for (size_t i = 0; i < escaped.size(); i++) {
        char c = escaped[i];
        if (c == '\\' && i + 1 == escaped.size())
            break;   // a lone trailing backslash would escape the closing quote
        if (c == '\\') {
            char next = escaped[++i];
            bool keep = next == '\\' || next == '"';
            if (written + (keep ? 2 : 1) > k_quoted_max)
                break;
            if (keep) {
                out += '\\';
                written++;
            }
            out += next;
            written++;
            continue;
        }
        if (written + 1 > k_quoted_max)
            break;
        out += c;
        written++;
    }
    out += '"';
}

void append_symbol(std::string &out, const char *text)
{
    std::string escaped;
    std::string_view s = binbuf_escape(text, escaped) ? std::string_view(escaped) : std::string_view(text);
    if (needs_quotes(s))
        append_quoted(out, s);
    else
        out += s;
}

// A dollar-symbol cannot be quoted (it would read back as a symbol), so its
// white space is escaped instead.
void append_dollsym(std::string &out, const char *text)
{
    std::string escaped;
    std::string_view s = binbuf_escape(text, escaped) ? std::string_view(escaped) : std::string_view(text);
    out += '$';
    for (char c : s) {
        if (lex_is_white((unsigned char)c))
            out += '\\';
        out += c;
    }
}

void append_object(std::string &out, t_object *o)
{
    out += '(';
    out += o && object_isalive(o) ? symbol_text(object_classname(o)) : "?";
    out += ')';
}

// Writes atoms one after another with the format's spacing: a space before
// each atom except the first, one after a semicolon, and separators.
struct TextWriter {
    std::string &out;
    bool first = true;
    bool after_semi = false;

    void add(const t_atom &a)
    {
        bool separator = a.a_type == ATOMTYPE_SEMI || a.a_type == ATOMTYPE_COMMA;
        if (!first && !after_semi && !separator)
            out += ' ';
        first = false;
        after_semi = a.a_type == ATOMTYPE_SEMI;
        write(a);
    }

    void write(const t_atom &a)
    {
        switch (a.a_type) {
        case ATOMTYPE_LONG:
            out += std::to_string(a.a_w.w_long);
            return;
        case ATOMTYPE_FLOAT:
            append_float(out, a.a_w.w_float);
            return;
        case ATOMTYPE_SYMBOL:
            append_symbol(out, symbol_text(a.a_w.w_sym));
            return;
        case ATOMTYPE_OBJECT:
            append_object(out, a.a_w.w_obj);
            return;
        case ATOMTYPE_DOLLAR:
            out += '$';
            out += std::to_string(a.a_w.w_long);
            return;
        case ATOMTYPE_DOLLSYM:
            append_dollsym(out, symbol_text(a.a_w.w_sym));
            return;
        case ATOMTYPE_SEMI:
            out += ";\r";
            return;
        case ATOMTYPE_COMMA:
            out += ',';
            return;
        default:
            out += "???";
            return;
        }
    }
};

} // namespace

bool binbuf_escape(std::string_view text, std::string &out)
{
    // A leading "$" and digit would read back as a placeholder; the four
    // special characters would end the atom or open quotes.
    bool dollar = text.size() >= 2 && text[0] == '$' && text[1] >= '0' && text[1] <= '9';
    bool special = false;
    for (char c : text)
        special |= is_special(c);
    if (!dollar && !special)
        return false;
    out.clear();
    if (dollar)
        out += '\\';
    for (char c : text) {
        if (is_special(c))
            out += '\\';
        out += c;
    }
    return true;
}

std::string binbuf_unescape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); i++) {
        if (text[i] == '\\') {
            if (++i >= text.size())
                break;
        }
        out += text[i];
    }
    return out;
}

void binbuf_atoms_totext(std::string &out, long n, const t_atom *atoms)
{
    TextWriter w{out};
    for (long i = 0; atoms && i < n; i++)
        w.add(atoms[i]);
}

long binbuf_text(t_binbuf *b, char **text, long length)
{
    binbuf_clear(b);
    return read_text(b, text ? *text : nullptr, length, false);
}

long binbuf_addtext(t_binbuf *b, char **text, long length)
{
    return read_text(b, text ? *text : nullptr, length, true);
}

long binbuf_totext(t_binbuf *b, t_handle h, long *length)
{
    if (!h || !length)
        return 1;
    std::string text;
    TextWriter w{text};
    long tp = 0, vp = 0;
    t_atom a;
    while (b && binbuf_getatom(b, &tp, &vp, &a) == 0)
        w.add(a);
    if (sysmem_resizehandle(h, (long)text.size()) != 0) {
        sysmem_resizehandle(h, 1);
        *length = 0;
        return 1;
    }
    memcpy(*h, text.data(), text.size());
    *length = (long)text.size();
    return 0;
}

long slash(char *out, long size, const char *text)
{
    std::string escaped;
    if (!text || !binbuf_escape(text, escaped))
        return 0;
    if (out)
        strncpy_zero(out, escaped.c_str(), size);
    return 1;
}

void unslash(t_symbol **s)
{
    if (!s || !*s || !strchr(symbol_text(*s), '\\'))
        return;
    *s = gensym(binbuf_unescape(symbol_text(*s)).c_str());
}

long requote(char *text, long size)
{
    if (!text || size < 1 || !needs_quotes(text))
        return 0;
    std::string quoted;
    append_quoted(quoted, text);
    strncpy_zero(text, quoted.c_str(), size);
    return 1;
}
