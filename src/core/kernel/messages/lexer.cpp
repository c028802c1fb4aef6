// The text lexer: the current reader of message text and the older one for
// old-format patchers, which differs in its quoting. Both read tokens, then
// decide whether a token is a separator, a placeholder, a number or a symbol.
#include "core/kernel/messages/lexer.h"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/lexer_internal.h"
#include "core/kernel/objects/symbol.h"

namespace {

std::atomic<bool> s_old_lexer{false};

constexpr unsigned char k_old_open_quote = 212;    // Mac Roman left single curly quote
constexpr unsigned char k_old_close_quote = 213;   // Mac Roman right single curly quote

// A NUL byte cannot live in a symbol's text: outside quotes it separates
// tokens like white space, inside a token it is dropped.
bool is_gap(unsigned char c)
{
    return c == 0 || lex_is_white(c);
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_digit19(char c) { return c >= '1' && c <= '9'; }

bool is_hex(char c)
{
    return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int hex_value(char c)
{
    if (is_digit(c))
        return c - '0';
    return (c | 0x20) - 'a' + 10;
}

// Bytes a UTF-8 sequence starting with this byte takes (1 for others).
long utf8_length(unsigned char c)
{
    if (c >= 0xF0)
        return 4;
    if (c >= 0xE0)
        return 3;
    if (c >= 0xC0)
        return 2;
    return 1;
}

// The token being collected into the caller's buffer.
struct Token {
    char *buf;
    long n = 0;

    bool full() const { return n >= LEXER_TOKEN_MAX; }
    // A multi-byte character is never split at the token limit, so that
    // every token of a UTF-8 text is UTF-8 too.
    bool fits(unsigned char c) const { return n + utf8_length(c) <= LEXER_TOKEN_MAX; }
    void put(char c)
    {
        if (c && !full())
            buf[n++] = c;
    }
};

// Saturates to the 32-bit range, as the C library's conversion does.
t_atom_long decimal_value(const char *s, size_t n)
{
    bool negative = n && s[0] == '-';
    int64_t v = 0;
    for (size_t i = negative ? 1 : 0; i < n; i++) {
        v = v * 10 + (s[i] - '0');
        if (v > (int64_t)INT32_MAX + 1)
            break;
    }
    if (negative)
        return v > (int64_t)INT32_MAX + 1 ? INT32_MIN : (t_atom_long)-v;
    return v > INT32_MAX ? INT32_MAX : (t_atom_long)v;
}

// Hexadecimal longs are 32-bit patterns (0xFFFFFFFF is -1); larger values
// saturate to all bits set.
t_atom_long hex_value(const char *s, size_t n)
{
    uint64_t v = 0;
    for (size_t i = 2; i < n; i++) {
        v = (v << 4) | (uint64_t)hex_value(s[i]);
        if (v > UINT32_MAX) {
            v = UINT32_MAX;
            break;
        }
    }
    return (t_atom_long)(uint32_t)v;
}

// Out-of-range values become the largest finite float of their sign, so
// that they write back as numbers; "-." reads as 0.
double float_value(const char *s, size_t n)
{
    double v = 0;
    auto [end, ec] = std::from_chars(s, s + n, v, std::chars_format::fixed);
    if (ec == std::errc::result_out_of_range) {
        bool negative = n && s[0] == '-';
        // Too small to represent is 0; too large is the largest float.
        v = 0;
        for (size_t i = negative ? 1 : 0; i < n && s[i] != '.'; i++)
            if (s[i] != '0')
                v = FLT_MAX;
        return negative ? -v : v;
    }
    if (ec != std::errc() || end != s + n)
        return 0;
    if (v > FLT_MAX)
        return FLT_MAX;
    if (v < -FLT_MAX)
        return -FLT_MAX;
    return v;
}

// Decides what a collected token is. A forced token (closed quotes) is a
// symbol whatever it looks like.
void classify(const Token &t, bool dollar, bool forced, t_atom *a)
{
    const char *s = t.buf;
    if (!forced) {
        if (dollar && t.n >= 2 && is_digit(s[1])) {
            if (t.n == 2) {
                a->a_type = ATOMTYPE_DOLLAR;
                a->a_w.w_long = s[1] - '0';
                return;
            }
            if (!is_digit19(s[2])) {
                a->a_type = ATOMTYPE_DOLLSYM;
                a->a_w.w_sym = gensym(s + 1);
                return;
            }
        }
        switch (lex_number_kind(s, (size_t)t.n)) {
        case LexNumber::Long:
            atom_setlong(a, decimal_value(s, (size_t)t.n));
            return;
        case LexNumber::Hex:
            atom_setlong(a, hex_value(s, (size_t)t.n));
            return;
        case LexNumber::Float:
            atom_setfloat(a, float_value(s, (size_t)t.n));
            return;
        case LexNumber::None:
            break;
        }
    }
    atom_setsym(a, gensym(s));
}

// Skips white space; true when a token starts at *pos.
bool skip_gaps(const char *text, long *pos, long length)
{
    while (*pos < length && is_gap((unsigned char)text[*pos]))
        (*pos)++;
    return *pos < length;
}

// A separator at the start of a token is an atom by itself.
bool read_separator(char *buffer, const char *text, long *pos, t_atom *a)
{
    char c = text[*pos];
    if (c != ';' && c != ',')
        return false;
    a->a_type = c == ';' ? ATOMTYPE_SEMI : ATOMTYPE_COMMA;
    a->a_w.w_long = 0;
    buffer[0] = c;
    buffer[1] = 0;
    (*pos)++;
    return true;
}

// A backslash takes the next byte literally; a lone one at the end is
// dropped. False when the escaped character does not fit.
bool take_escape(Token &t, const char *text, long *pos, long length)
{
    if (*pos + 1 >= length) {
        (*pos)++;
        return true;
    }
    unsigned char c = (unsigned char)text[*pos + 1];
    if (!t.fits(c))
        return false;
    t.put((char)c);
    *pos += 2;
    return true;
}

struct Collected {
    bool closed = false;   // a pair of quotes was closed
};

// Current rules: quotes are dropped and make white space and separators
// part of the token.
Collected collect_new(Token &t, const char *text, long *pos, long length)
{
    Collected r;
    bool quoting = false;
    while (*pos < length && !t.full()) {
        unsigned char c = (unsigned char)text[*pos];
        if (c == '\\') {
            if (!take_escape(t, text, pos, length))
                break;
            continue;
        }
        if (c == '"') {
            quoting = !quoting;
            r.closed |= !quoting;
            (*pos)++;
            continue;
        }
        if (!quoting && (is_gap(c) || c == ';' || c == ','))
            break;
        if (!t.fits(c))
            break;
        t.put((char)c);
        (*pos)++;
    }
    return r;
}

// Old rules: a quoted part without white space keeps its quote characters;
// separators end the token even inside quotes. The curly quotes count only
// where they cannot be part of a UTF-8 character.
bool old_quote_byte(const char *text, long pos, long length, unsigned char quote)
{
    if ((unsigned char)text[pos] != quote)
        return false;
    if (quote == '"')
        return true;
    return pos + 1 >= length || ((unsigned char)text[pos + 1] & 0xC0) != 0x80;
}

Collected collect_old(Token &t, const char *text, long *pos, long length)
{
    Collected r;
    bool quoting = false, white_inside = false, last_opened = false;
    long open_at = 0;
    while (*pos < length && !t.full()) {
        unsigned char c = (unsigned char)text[*pos];
        bool opens = !quoting && (old_quote_byte(text, *pos, length, '"') ||
                                  old_quote_byte(text, *pos, length, k_old_open_quote));
        bool closes = quoting && (old_quote_byte(text, *pos, length, '"') ||
                                  old_quote_byte(text, *pos, length, k_old_close_quote));
        last_opened = false;
        if (c == '\\') {
            if (!take_escape(t, text, pos, length))
                break;
        } else if (opens) {
            open_at = t.n;
            t.put((char)c);
            quoting = true;
            white_inside = false;
            last_opened = true;
            (*pos)++;
        } else if (closes) {
            quoting = false;
            r.closed = true;
            if (white_inside) {
                std::copy(t.buf + open_at + 1, t.buf + t.n, t.buf + open_at);
                t.n--;
            } else {
                t.put((char)c);
            }
            (*pos)++;
        } else if (c == ';' || c == ',' || (!quoting && is_gap(c)) || !t.fits(c)) {
            break;
        } else {
            white_inside |= quoting && lex_is_white(c);
            t.put((char)c);
            (*pos)++;
        }
    }
    if (quoting && !r.closed && last_opened)
        t.put(' ');
    return r;
}

template <bool Old> long read_one(char *buffer, char **text, long *position, long length, t_atom *a)
{
    if (!buffer || !text || !*text || !position || !a || *position < 0)
        return 0;
    const char *s = *text;
    long pos = *position;
    for (;;) {
        if (!skip_gaps(s, &pos, length)) {
            *position = pos;
            return 0;
        }
        if (read_separator(buffer, s, &pos, a)) {
            *position = pos;
            return 1;
        }
        bool dollar = s[pos] == '$';
        Token t{buffer};
        Collected c = Old ? collect_old(t, s, &pos, length) : collect_new(t, s, &pos, length);
        buffer[t.n] = 0;
        // A token of nothing but dropped bytes is no atom; go on after it.
        if (t.n == 0 && !c.closed)
            continue;
        classify(t, dollar, !Old && c.closed, a);
        *position = pos;
        return 1;
    }
}

} // namespace

LexNumber lex_number_kind(const char *s, size_t n)
{
    if (n >= 3 && s[0] == '0' && s[1] == 'x') {
        for (size_t i = 2; i < n; i++)
            if (!is_hex(s[i]))
                return LexNumber::None;
        return LexNumber::Hex;
    }
    size_t i = n && s[0] == '-' ? 1 : 0;
    if (i == n)
        return LexNumber::None;
    size_t points = 0;
    for (size_t k = i; k < n; k++) {
        if (s[k] == '.')
            points++;
        else if (!is_digit(s[k]))
            return LexNumber::None;
    }
    if (points == 0)
        return LexNumber::Long;
    if (points > 1 || n == 1)
        return LexNumber::None;
    return LexNumber::Float;
}

long readatom_new(char *buffer, char **text, long *position, long length, t_atom *atom)
{
    return read_one<false>(buffer, text, position, length, atom);
}

long readatom_old(char *buffer, char **text, long *position, long length, t_atom *atom)
{
    return read_one<true>(buffer, text, position, length, atom);
}

long readatom(char *buffer, char **text, long *position, long length, t_atom *atom)
{
    if (s_old_lexer.load(std::memory_order_relaxed))
        return readatom_old(buffer, text, position, length, atom);
    return readatom_new(buffer, text, position, length, atom);
}

long cmdlex_setoldreadatom(long on)
{
    return s_old_lexer.exchange(on != 0) ? 1 : 0;
}

void strtoatoms(const char *text, long *count, t_atom *atoms)
{
    if (!count)
        return;
    *count = 0;
    if (!text || !atoms)
        return;
    std::vector<char> buffer((size_t)LEXER_BUFFER_SIZE);
    char *p = const_cast<char *>(text);
    long length = (long)strlen(text);
    long pos = 0;
    while (readatom(buffer.data(), &p, &pos, length, atoms + *count))
        (*count)++;
}
