// The JSON reader: a single pass over the bytes driven by a fixed table of
// 30 states by 31 character classes, with an explicit stack of nesting
// levels instead of recursion. What it accepts is exactly the grammar of the
// table, including its few departures from published JSON (bare true, false
// and null leave no value in arrays; strings ";", "," and "$1" become
// separator and dollar atoms), which stored patchers rely on. The common
// tokens of well-formed text (plain strings, numbers, brackets, separators,
// white space) are read ahead of the table by code that takes the same
// actions; the table takes over at anything else. It builds the
// dictionaries' storage directly: texts, lists and nested tables stay
// inline until someone asks for them as objects.
#include "core/kernel/containers/jsonreader.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <charconv>
#include <memory>
#include <new>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/kernel/messages/atom.h"
#include "core/kernel/containers/atomarray.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/containers/dictionary.h"
#include "core/kernel/containers/dictionary_internal.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/base/post.h"
#include "core/kernel/containers/string_object.h"
#include "core/kernel/base/strings.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/objects/symbol_internal.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// ---- character classes ----

enum Cls : int8_t {
    C_SPACE, C_WHITE, C_LCURB, C_RCURB, C_LSQRB, C_RSQRB, C_COLON, C_COMMA, C_QUOTE, C_BACKS, C_SLASH,
    C_PLUS, C_MINUS, C_POINT, C_ZERO, C_DIGIT, C_LOW_A, C_LOW_B, C_LOW_C, C_LOW_D, C_LOW_E, C_LOW_F,
    C_LOW_L, C_LOW_N, C_LOW_R, C_LOW_S, C_LOW_T, C_LOW_U, C_ABCDF, C_E, C_ETC,
    NR_CLASSES,
    C_IGNORED = -1,
};

constexpr std::array<int8_t, 256> make_classes()
{
    std::array<int8_t, 256> t{};
    for (int c = 0; c < 256; c++)
        t[c] = C_ETC;
    for (int c = 1; c < 0x20; c++)
        t[c] = C_IGNORED;
    t['\t'] = t['\n'] = t['\r'] = C_WHITE;
    t[0xA0] = C_WHITE;   // unless it continues a UTF-8 sequence
    t[' '] = C_SPACE;
    t['{'] = C_LCURB, t['}'] = C_RCURB, t['['] = C_LSQRB, t[']'] = C_RSQRB;
    t[':'] = C_COLON, t[','] = C_COMMA, t['"'] = C_QUOTE, t['\\'] = C_BACKS;
    t['/'] = C_SLASH, t['+'] = C_PLUS, t['-'] = C_MINUS, t['.'] = C_POINT;
    t['0'] = C_ZERO;
    for (int c = '1'; c <= '9'; c++)
        t[c] = C_DIGIT;
    t['a'] = C_LOW_A, t['b'] = C_LOW_B, t['c'] = C_LOW_C, t['d'] = C_LOW_D, t['e'] = C_LOW_E;
    t['f'] = C_LOW_F, t['l'] = C_LOW_L, t['n'] = C_LOW_N, t['r'] = C_LOW_R, t['s'] = C_LOW_S;
    t['t'] = C_LOW_T, t['u'] = C_LOW_U;
    t['A'] = t['B'] = t['C'] = t['D'] = t['F'] = C_ABCDF;
    t['E'] = C_E;
    return t;
}

constexpr std::array<int8_t, 256> k_class = make_classes();

// ---- the state table ----

// Actions are negative; every pair not set is an error.
enum Action : int8_t {
    A_ERR = -1, A_COLON = -2, A_COMMA = -3, A_ENDSTR = -4, A_ENDARR = -5, A_BEGARR = -6, A_ENDOBJ = -7,
    A_BEGOBJ = -8, A_ENDEMPTY = -9,
};

constexpr int k_nr_states = 30;
using Table = std::array<std::array<int8_t, NR_CLASSES>, k_nr_states>;

constexpr void set_ws(Table &t, int s, int to)
{
    t[s][C_SPACE] = t[s][C_WHITE] = (int8_t)to;
}

constexpr void set_value_start(Table &t, int s)
{
    t[s][C_LCURB] = A_BEGOBJ, t[s][C_LSQRB] = A_BEGARR, t[s][C_QUOTE] = 3;
    t[s][C_MINUS] = 20, t[s][C_ZERO] = 21, t[s][C_DIGIT] = 22;
    t[s][C_LOW_F] = 13, t[s][C_LOW_N] = 17, t[s][C_LOW_T] = 10;
}

constexpr void set_value_end(Table &t, int s)
{
    set_ws(t, s, 9);
    t[s][C_RCURB] = A_ENDOBJ, t[s][C_RSQRB] = A_ENDARR, t[s][C_COMMA] = A_COMMA;
}

constexpr void set_hex(Table &t, int s, int to)
{
    for (int c : {C_ZERO, C_DIGIT, C_LOW_A, C_LOW_B, C_LOW_C, C_LOW_D, C_LOW_E, C_LOW_F, C_ABCDF, C_E})
        t[s][c] = (int8_t)to;
}

constexpr Table make_table()
{
    Table t{};
    for (auto &row : t)
        for (auto &cell : row)
            cell = A_ERR;
    set_ws(t, 0, 0), t[0][C_LCURB] = A_BEGOBJ, t[0][C_LSQRB] = A_BEGARR;
    set_ws(t, 1, 1), t[1][C_RCURB] = A_ENDEMPTY, t[1][C_QUOTE] = 3;
    set_ws(t, 2, 2), set_value_start(t, 2), t[2][C_RSQRB] = A_ENDARR;
    for (int c = 0; c < NR_CLASSES; c++)
        t[3][c] = 3;
    t[3][C_WHITE] = A_ERR, t[3][C_QUOTE] = A_ENDSTR, t[3][C_BACKS] = 4;
    for (int c : {C_QUOTE, C_BACKS, C_SLASH, C_LOW_B, C_LOW_F, C_LOW_N, C_LOW_R, C_LOW_T})
        t[4][c] = 3;
    t[4][C_LOW_U] = 5;
    set_hex(t, 5, 6), set_hex(t, 6, 7), set_hex(t, 7, 8), set_hex(t, 8, 3);
    set_ws(t, 9, 9), t[9][C_RCURB] = A_ENDOBJ, t[9][C_RSQRB] = A_ENDARR, t[9][C_COMMA] = A_COMMA;
    t[10][C_LOW_R] = 11, t[11][C_LOW_U] = 12, t[12][C_LOW_E] = 9;
    t[13][C_LOW_A] = 14, t[14][C_LOW_L] = 15, t[15][C_LOW_S] = 16, t[16][C_LOW_E] = 9;
    t[17][C_LOW_U] = 18, t[18][C_LOW_L] = 19, t[19][C_LOW_L] = 9;
    t[20][C_ZERO] = 21, t[20][C_DIGIT] = 22;
    set_value_end(t, 21), t[21][C_POINT] = 23;
    set_value_end(t, 22), t[22][C_POINT] = 23, t[22][C_ZERO] = t[22][C_DIGIT] = 22;
    t[22][C_LOW_E] = t[22][C_E] = 24;
    set_value_end(t, 23), t[23][C_ZERO] = t[23][C_DIGIT] = 23, t[23][C_LOW_E] = t[23][C_E] = 24;
    t[24][C_PLUS] = t[24][C_MINUS] = 25, t[24][C_ZERO] = t[24][C_DIGIT] = 26;
    t[25][C_ZERO] = t[25][C_DIGIT] = 26;
    set_value_end(t, 26), t[26][C_ZERO] = t[26][C_DIGIT] = 26;
    set_ws(t, 27, 27), t[27][C_COLON] = A_COLON;
    set_ws(t, 28, 28), set_value_start(t, 28);
    set_ws(t, 29, 29), t[29][C_QUOTE] = 3;
    return t;
}

constexpr Table k_table = make_table();

constexpr bool is_number_state(int s)
{
    return s >= 20 && s <= 26;
}

// Byte 0xA0 continues a UTF-8 sequence when a lead byte before it still
// expects continuation bytes; bytes before the text count as 0.
bool continues_utf8(const unsigned char *text, long pos)
{
    auto at = [&](long i) -> unsigned { return i >= 0 ? text[i] : 0u; };
    unsigned b1 = at(pos - 1), b2 = at(pos - 2), b3 = at(pos - 3);
    auto cont = [](unsigned b) { return b >= 0x80 && b <= 0xBF; };
    if (b1 >= 0xC0 && b1 <= 0xF7)
        return true;
    if (cont(b1) && b2 >= 0xE0 && b2 <= 0xF7)
        return true;
    return cont(b1) && cont(b2) && b3 >= 0xF0 && b3 <= 0xF7;
}

// ---- numbers ----

constexpr float k_pow10f[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};

// A float too large for 32 bits is kept at the largest one of its sign, so
// that no infinity enters the data.
t_atom_float to_float(double v)
{
    if (v > FLT_MAX)
        return FLT_MAX;
    if (v < -FLT_MAX)
        return -FLT_MAX;
    return (t_atom_float)v;
}

// The float nearest to a JSON number's text, never through the locale.
// Short decimals are computed exactly with one float operation (both the
// digits and the power of ten are exact floats); others go to from_chars.
float json_parse_float(const char *s, size_t n)
{
    const char *p = s, *end = s + n;
    bool negative = p < end && *p == '-';
    p += negative;
    // Most numbers in documents are short decimals ("30.5"): at most seven
    // digits with at most one point, read in one pass to the same float.
    if (n <= 8) {
        uint32_t mantissa = 0;
        int fraction = -1;   // digits after the point, -1 before it
        const char *q = p;
        for (; q < end; q++) {
            if (*q >= '0' && *q <= '9') {
                mantissa = mantissa * 10 + (uint32_t)(*q - '0');
                fraction += fraction >= 0;
            } else if (*q == '.' && fraction < 0) {
                fraction = 0;
            } else {
                break;
            }
        }
        if (q == end && end - p - (fraction >= 0) <= 7) {
            float f = fraction > 0 ? (float)mantissa / k_pow10f[fraction] : (float)mantissa;
            return negative ? -f : f;
        }
    }
    uint64_t mantissa = 0;
    int digits = 0, scale = 0;
    for (; p < end && *p >= '0' && *p <= '9'; p++)
        if (digits || *p != '0')
            mantissa = mantissa * 10 + (uint64_t)(*p - '0'), digits += digits < 19 ? 1 : 100;
    if (p < end && *p == '.')
        for (p++; p < end && *p >= '0' && *p <= '9'; p++, scale--)
            if (digits || *p != '0')
                mantissa = mantissa * 10 + (uint64_t)(*p - '0'), digits += digits < 19 ? 1 : 100;
    int exponent = 0;
    bool has_exponent = p < end && (*p == 'e' || *p == 'E');
    if (has_exponent) {
        p++;
        bool minus = p < end && *p == '-';
        p += (p < end && (*p == '-' || *p == '+'));
        for (; p < end && *p >= '0' && *p <= '9'; p++)
            exponent = exponent < 100000 ? exponent * 10 + (*p - '0') : exponent;
        exponent = minus ? -exponent : exponent;
    }
    int power = scale + exponent;
    if (mantissa == 0 && digits == 0)
        return negative ? -0.0f : 0.0f;
    if (digits <= 7 && power >= -10 && power <= 10) {
        float f = (float)mantissa;
        f = power < 0 ? f / k_pow10f[-power] : f * k_pow10f[power];
        return negative ? -f : f;
    }
    float f = 0;
    auto r = std::from_chars(s, end, f);
    if (r.ec == std::errc())
        return f;
    double d = 0;
    if (std::from_chars(s, end, d).ec == std::errc())
        return to_float(d);
    // Beyond even a double: too small reads as zero, too large as the
    // largest float.
    bool tiny = has_exponent && exponent < 0;
    float magnitude = tiny ? 0.0f : FLT_MAX;
    return negative ? -magnitude : magnitude;
}

// ---- the parse ----

// Values read but not yet in a block: a text in the parser's text pool
// (its length, its bytes and a zero) or a closed list in its list pool (an
// atom holding the count, then the atoms), a_w.w_long the offset; or a text
// as it stands in the document, the whole word its offset there times 2^32
// plus its length (a document is shorter than 2^31 bytes).
enum : short {
    PENDING_TEXT = 0x7d11,
    PENDING_ARRAY = 0x7d12,
    PENDING_SOURCE_TEXT = 0x7d13,
};

constexpr bool is_pending_text(short type)
{
    return type == PENDING_TEXT || type == PENDING_SOURCE_TEXT;
}

static_assert(sizeof(word) == sizeof(uint64_t));

t_atom source_text_atom(uint64_t offset, uint64_t length)
{
    t_atom a{};
    a.a_type = PENDING_SOURCE_TEXT;
    uint64_t place = offset << 32 | length;
    memcpy(&a.a_w, &place, sizeof place);
    return a;
}

uint64_t source_text_place(const t_atom &a)
{
    uint64_t place;
    memcpy(&place, &a.a_w, sizeof place);
    return place;
}

// One level of nesting. Entries and elements are gathered in the parser's
// shared lists from first on; the texts and lists read inside it wait in
// the pools from the marks on. When a table closes, all of them become one
// block; a list waits for the table around it.
struct Level {
    int32_t mode;          // JSONREADER_MODE_DONE, _KEY, _OBJECT or _ARRAY
    uint32_t first = 0;    // the level's first slot or atom in the shared lists
    size_t text_mark = 0;
    size_t array_mark = 0;
    size_t pending_bytes = 0;   // block bytes the pending values of this level need
    t_symbol *key = nullptr;
    uint32_t pending_key = 0;   // a key not looked up yet: its place in the pending keys + 1
    bool has_key = false;
    bool has_value = false;  // OBJECT: the member has its value; DONE: the result is read
    bool maybe_duplicate = false;
    bool has_pending_keys = false;   // some gathered entry's key is not looked up yet
    t_atom value{};          // DONE: the whole result
    uint64_t keymask = 0;  // one bit per key hash: a key met twice may be a duplicate
};

// Symbols of keys, looked up by their text without the symbol table for
// the keys a document repeats. A cell keeps the key's first and last eight
// bytes and its length, which tell keys of up to sixteen bytes apart
// without reading the symbol.
class KeyCache {
public:
    // The symbol of the key when it is kept, else null; the text need not
    // end with a zero. Wide: eight bytes may be read from the text's start
    // however short it is.
    t_symbol *find(std::string_view text, bool wide = false)
    {
        Probe p(text, wide);
        Cell &cell = m_cells[p.slot];
        if (cell.sym && cell.head == p.head && cell.tail == p.tail && cell.length == p.length &&
            (p.length <= 16 || !memcmp(cell.sym->s_name, text.data(), p.length)))
            return cell.sym;
        return nullptr;
    }
    // Keeps the symbol the table gave for the key.
    void keep(std::string_view text, t_symbol *s)
    {
        // A name the symbol table cut short is not kept: it would not match.
        if (!s || strlen(s->s_name) != text.size())
            return;
        Probe p(text);
        m_cells[p.slot] = {s, p.head, p.tail, p.length};
    }

private:
    static constexpr size_t k_size = 512;
    struct Probe {
        uint64_t head = 0;
        uint64_t tail = 0;
        size_t length;
        size_t slot;
        explicit Probe(std::string_view text, bool wide = false) : length(text.size())
        {
            if (length >= 8) {
                memcpy(&head, text.data(), 8);
                memcpy(&tail, text.data() + length - 8, 8);   // overlaps the head below sixteen bytes
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
            } else if (wide) {
                // The bytes in the order the loop below puts them, without
                // its branch per byte.
                memcpy(&head, text.data(), 8);
                head &= length ? ~uint64_t(0) >> (64 - 8 * length) : 0;
#endif
            } else {
                for (size_t i = 0; i < length; i++)
                    head |= (uint64_t)(unsigned char)text[i] << (8 * i);
            }
            uint64_t mixed = (head * 0x9E3779B97F4A7C15ull) ^ (tail + length) * 0xC2B2AE3D27D4EB4Full;
            slot = (mixed >> 40) & (k_size - 1);
        }
    };
    struct Cell {
        t_symbol *sym;
        uint64_t head;
        uint64_t tail;
        size_t length;
    };
    Cell m_cells[k_size] = {};
};

// A key not yet looked up: where its text lies in the parser's key texts.
struct PendingKey {
    size_t offset;
    size_t length;
};

// Bytes appended at the end and dropped from a mark on, as a stack; the
// room only grows, so that appending is a copy and no fill.
class TextPool {
public:
    size_t size() const { return m_used; }
    char &operator[](size_t i) { return m_bytes[i]; }
    void resize(size_t n) { m_used = std::min(n, m_used); }   // only ever shrinks
    void clear() { m_used = 0; }
    // Appends a text as its length, its bytes and a zero.
    void append_text(uint32_t length, const char *text)
    {
        size_t n = sizeof length + length + 1;
        if (m_bytes.size() - m_used < n)
            m_bytes.resize(std::max(m_bytes.size() * 2, m_used + n));
        char *to = m_bytes.data() + m_used;
        memcpy(to, &length, sizeof length);
        memcpy(to + sizeof length, text, length);
        to[sizeof length + length] = '\0';
        m_used += n;
    }

private:
    std::vector<char> m_bytes;
    size_t m_used = 0;
};

// The entries of the open objects, as a stack in one block of the C heap,
// so that a large object that fills the whole stack can hand the block to
// its table rather than have it copied.
class SlotList {
public:
    SlotList() = default;
    SlotList(const SlotList &) = delete;
    SlotList &operator=(const SlotList &) = delete;
    ~SlotList() { free(m_slots); }

    size_t size() const { return m_used; }
    size_t capacity() const { return m_capacity; }
    DictSlot *begin() { return m_slots; }
    DictSlot *end() { return m_slots + m_used; }
    void resize(size_t n) { m_used = std::min(n, m_used); }   // only ever shrinks
    void clear() { m_used = 0; }
    // Room for n entries; false without memory (the list is then unchanged).
    bool reserve(size_t n)
    {
        if (n <= m_capacity)
            return true;
        auto *grown = (DictSlot *)realloc(m_slots, n * sizeof(DictSlot));
        if (!grown)
            return false;
        m_slots = grown;
        m_capacity = n;
        return true;
    }
    // A new entry at the top, its fields left to the caller.
    DictSlot &emplace_back()
    {
        if (m_used == m_capacity && !reserve(std::max<size_t>(16, m_capacity * 2)))
            throw std::bad_alloc();
        return m_slots[m_used++];
    }
    // Hands over the block (to be freed with free), leaving the list empty.
    DictSlot *release()
    {
        DictSlot *block = m_slots;
        m_slots = nullptr;
        m_used = m_capacity = 0;
        return block;
    }

private:
    DictSlot *m_slots = nullptr;
    size_t m_used = 0;
    size_t m_capacity = 0;
};

// Objects of at least this many entries that fill the whole entry stack
// take its block as their slots.
constexpr uint32_t k_adopt_entries = 4096;

struct Parser {
    t_jsonreader *x;
    const unsigned char *text;
    long length;
    std::vector<Level> levels;
    SlotList slots;                // entries of the open dictionaries
    std::vector<t_atom> atoms;     // elements of the open arrays
    TextPool textpool;             // pending texts
    std::vector<t_atom> arraypool; // pending lists
    std::vector<t_atom *> work;    // the embedding loop's stack
    // Keys the cache did not know wait here until their table closes, and
    // are then looked up together (see gensym_many).
    std::vector<char> key_texts;
    std::vector<PendingKey> pending_keys;
    std::vector<t_symbol_text> key_names;   // a closing table's pending keys
    std::vector<t_symbol *> key_symbols;
    uint32_t last_pending_key = 0; // the reader's last key while it is pending
    // A pending key's text; never null, so that an empty key is "" even
    // before any key text was kept.
    const char *key_text(const PendingKey &k) const { return k.length ? key_texts.data() + k.offset : ""; }
    std::string token;
    std::string_view number;       // a number read whole from the text, else empty
    bool escaped = false;
    long high_surrogate_end = -1;  // token length just after a lone high surrogate
    unsigned high_surrogate = 0;
    unsigned hex = 0;              // the digits of a \u escape so far
    long stores = 0;               // dictionaries made, counted once at the end
    DictArena *arena = nullptr;    // the document's blocks; the parser holds a reference
    KeyCache keys;

    int32_t top_mode() const { return levels.empty() ? -1 : levels.back().mode; }
    void append(t_atom a);
    void push(int32_t mode);
    bool close_dictionary();
    DictStore *table_for(Level &l, uint32_t count, char *&values);
    bool close_array();
    char *embed(t_atom *values, size_t count, char *to);
    char *embed_list(t_atom *a, char *to);
    char *embed_text(t_atom *a, char *to);
    void store_entry(Level &l, t_atom value);
    void end_member(Level &l);
    void read_key(Level &l, std::string_view text, bool wide = false);
    bool look_up_keys(Level &l);
    void settle_last_key();
    int perform(int action);
    int end_string(std::string_view text, bool wide = false);
    int end_object();
    int end_array();
    int comma();
    int colon();
    void begin_token();
    void end_number(int state);
    t_atom string_atom(std::string_view t);
    uint32_t pending_text_length(const t_atom &a);
    bool token_byte(int state, unsigned char c);
    void store_codepoint(unsigned code);
    void free_all();
};

constexpr size_t align8(size_t n)
{
    return (n + 7) & ~size_t(7);
}

size_t text_block_size(uint32_t length)
{
    return align8(offsetof(DictText, text) + length + 1);
}

size_t array_block_size(size_t count)
{
    return align8(offsetof(DictArray, atoms) + count * sizeof(t_atom));
}

// Files an object member in the level's gathered slots.
[[gnu::always_inline]] inline void Parser::store_entry(Level &l, t_atom value)
{
    l.has_value = true;
    if (!l.key && !l.pending_key)
        return;   // a key the table could not make
    if (!l.key) {
        DictSlot &slot = slots.emplace_back();
        slot = {nullptr, value, 0, l.pending_key, nullptr};
        l.has_pending_keys = true;
        return;
    }
    uint64_t bit = dict_keybit(l.key);
    if ((l.keymask & bit) && !l.maybe_duplicate) {
        // Few entries are compared at once; past that the table sorts it out.
        size_t n = slots.size() - l.first;
        l.maybe_duplicate = n > 16 || std::any_of(slots.begin() + l.first, slots.end(),
                                                   [&](const DictSlot &s) { return s.key == l.key; });
    }
    l.keymask |= bit;
    DictSlot &slot = slots.emplace_back();
    slot.key = l.key;
    slot.value = value;
    slot.flags = 0;
    slot.spare = 0;
    slot.view = nullptr;
}

// A value read goes straight to where it belongs: an array's elements, an
// object's entry under the key just read, or the document's result.
void Parser::append(t_atom a)
{
    Level &l = levels.back();
    if (is_pending_text(a.a_type))
        l.pending_bytes += text_block_size(pending_text_length(a));
    switch (l.mode) {
    case JSONREADER_MODE_ARRAY:
        atoms.push_back(a);
        break;
    case JSONREADER_MODE_OBJECT:
        if (!l.has_value)   // never twice, by the grammar
            store_entry(l, a);
        break;
    case JSONREADER_MODE_DONE:
        if (!l.has_value) {
            l.value = a;
            l.has_value = true;
        }
        break;
    default:
        break;
    }
}

void Parser::push(int32_t mode)
{
    Level &l = levels.emplace_back();
    l.mode = mode;
    l.first = mode == JSONREADER_MODE_ARRAY ? (uint32_t)atoms.size() : (uint32_t)slots.size();
    l.text_mark = textpool.size();
    l.array_mark = arraypool.size();
}

// A key read: its symbol from the cache, or else its text kept for the
// look-up when its table closes.
void Parser::read_key(Level &l, std::string_view text, bool wide)
{
    l.has_key = true;
    l.key = keys.find(text, wide);
    l.pending_key = 0;
    if (l.key || text.size() > UINT32_MAX)
        return;
    pending_keys.push_back({key_texts.size(), text.size()});
    key_texts.insert(key_texts.end(), text.begin(), text.end());
    l.pending_key = (uint32_t)pending_keys.size();
}

// Looks up the pending keys of the level's entries, all at once; an entry
// whose key the table could not make is dropped, as one read without a
// key. The level's keys are the last ones pending: the tables inside it
// looked theirs up when they closed.
bool Parser::look_up_keys(Level &l)
{
    if (!l.has_pending_keys)
        return true;
    key_names.clear();
    uint32_t first_key = 0;
    for (DictSlot *slot = slots.begin() + l.first; slot != slots.end(); slot++) {
        if (!slot->key) {
            const PendingKey &k = pending_keys[slot->spare - 1];
            key_names.push_back({key_text(k), k.length});
            first_key = first_key ? first_key : slot->spare;
        }
    }
    key_symbols.resize(key_names.size());
    gensym_many(key_names.data(), key_names.size(), key_symbols.data());
    size_t next = 0;
    DictSlot *to = slots.begin() + l.first;
    for (DictSlot *slot = to; slot != slots.end(); slot++) {
        if (!slot->key) {
            keys.keep({key_names[next].text, key_names[next].len}, key_symbols[next]);
            if (slot->spare == last_pending_key) {
                x->r_key = key_symbols[next];
                last_pending_key = 0;
            }
            slot->key = key_symbols[next++];
            slot->spare = 0;
            if (!slot->key) {
                dict_release_value(&slot->value);
                continue;
            }
        }
        *to++ = *slot;
    }
    slots.resize((size_t)(to - slots.begin()));
    key_texts.resize(pending_keys[first_key - 1].offset);
    pending_keys.resize(first_key - 1);
    // Keys not seen until now may meet again: few are compared at once,
    // past that the table sorts it out.
    size_t n = slots.size() - l.first;
    for (DictSlot *a = slots.begin() + l.first; !l.maybe_duplicate && a != slots.end(); a++)
        l.maybe_duplicate = n > 16 || std::any_of(a + 1, slots.end(), [&](const DictSlot &b) { return b.key == a->key; });
    return true;
}

// Moves the pending texts and lists among the values into the block from
// to on, marked as embedded; returns the end of what was written.
char *Parser::embed(t_atom *values, size_t count, char *to)
{
    work.clear();
    for (size_t i = 0; i < count; i++)
        work.push_back(&values[i]);
    while (!work.empty()) {
        t_atom *a = work.back();
        work.pop_back();
        if (is_pending_text(a->a_type)) {
            to = embed_text(a, to);
        } else if (a->a_type == PENDING_ARRAY) {
            const t_atom *header = &arraypool[(size_t)a->a_w.w_long];
            auto *array = (DictArray *)(void *)to;
            array->count = (uint32_t)header->a_w.w_long;
            array->flags = DICT_BLOCK_EMBEDDED;
            memcpy(array->atoms, header + 1, (size_t)array->count * sizeof(t_atom));
            to += array_block_size(array->count);
            dict_setinline(a, DICT_ATOM_ARRAY, array);
            for (uint32_t i = 0; i < array->count; i++)
                if (is_pending_text(array->atoms[i].a_type) || array->atoms[i].a_type == PENDING_ARRAY)
                    work.push_back(&array->atoms[i]);
        }
    }
    return to;
}

// Moves one pending list into the block at to, with the pending texts
// among its atoms; returns the end of what was written. A list holding lists
// takes the general way.
char *Parser::embed_list(t_atom *a, char *to)
{
    const t_atom *header = &arraypool[(size_t)a->a_w.w_long];
    const auto count = (uint32_t)header->a_w.w_long;
    for (uint32_t i = 0; i < count; i++)
        if (header[1 + i].a_type == PENDING_ARRAY)
            return embed(a, 1, to);
    auto *array = (DictArray *)(void *)to;
    array->count = count;
    array->flags = DICT_BLOCK_EMBEDDED;
    memcpy(array->atoms, header + 1, (size_t)count * sizeof(t_atom));
    to += array_block_size(count);
    dict_setinline(a, DICT_ATOM_ARRAY, array);
    for (uint32_t i = 0; i < count; i++)
        if (is_pending_text(array->atoms[i].a_type))
            to = embed_text(&array->atoms[i], to);
    return to;
}

uint32_t Parser::pending_text_length(const t_atom &a)
{
    if (a.a_type == PENDING_SOURCE_TEXT)
        return (uint32_t)(source_text_place(a) & UINT32_MAX);
    uint32_t length;
    memcpy(&length, &textpool[(size_t)a.a_w.w_long], sizeof length);
    return length;
}

// Moves one pending text into the block at to; returns the end of it.
char *Parser::embed_text(t_atom *a, char *to)
{
    auto *t = (DictText *)(void *)to;
    t->flags = DICT_BLOCK_EMBEDDED;
    if (a->a_type == PENDING_SOURCE_TEXT) {
        t->length = pending_text_length(*a);
        memcpy(t->text, text + (source_text_place(*a) >> 32), t->length);
        t->text[t->length] = '\0';
    } else {
        const char *from = &textpool[(size_t)a->a_w.w_long];
        memcpy(&t->length, from, sizeof t->length);
        memcpy(t->text, from + sizeof t->length, (size_t)t->length + 1);
    }
    dict_setinline(a, DICT_ATOM_TEXT, t);
    return to + text_block_size(t->length);
}

// A member whose value was true, false or null holds an atom of type none.
void Parser::end_member(Level &l)
{
    if (!l.has_value)
        store_entry(l, t_atom{});
    l.has_value = false;
}

// The table for the level's entries, its slots filled, and in values where
// its pending texts and lists go: in general one block holding all three;
// a large object that fills the entry stack takes the stack's block.
DictStore *Parser::table_for(Level &l, uint32_t count, char *&values)
{
    if (l.first == 0 && count >= k_adopt_entries && slots.capacity() <= UINT32_MAX) {
        DictStore *s = dictstore_new_in(arena, 0, 0);
        values = l.pending_bytes ? (char *)dictarena_alloc(arena, l.pending_bytes) : nullptr;
        if (!s || (l.pending_bytes && !values))
            return nullptr;
        dict_touch(s);   // slots of their own: freeing the document walks it
        s->capacity = (uint32_t)slots.capacity();
        s->slots = slots.release();
        return s;
    }
    DictStore *s = dictstore_new_in(arena, count, l.pending_bytes);
    if (!s)
        return nullptr;
    if (count)
        memcpy(s->slots, slots.begin() + l.first, (size_t)count * sizeof(DictSlot));
    values = (char *)(s->slots + count);
    return s;
}

// The gathered entries become one table, with the texts and lists of its
// values in the same block; a key met again replaces the earlier one and
// goes last.
bool Parser::close_dictionary()
{
    Level &l = levels.back();
    if (!look_up_keys(l))
        return false;
    uint32_t count = (uint32_t)(slots.size() - l.first);
    char *to = nullptr;
    DictStore *s = table_for(l, count, to);
    if (!s)
        return false;
    s->used = s->live = count;
    for (uint32_t i = 0; i < count; i++)
        s->keybits |= dict_keybit(s->slots[i].key);
    if (l.pending_bytes) {
        for (uint32_t i = 0; i < count; i++) {
            t_atom *value = &s->slots[i].value;
            if (is_pending_text(value->a_type))
                to = embed_text(value, to);
            else if (value->a_type == PENDING_ARRAY)
                to = embed_list(value, to);
        }
    }
    bool dedupe = l.maybe_duplicate;
    slots.resize(l.first);
    textpool.resize(l.text_mark);
    arraypool.resize(l.array_mark);
    levels.pop_back();
    stores++;
    if (dedupe)
        dictstore_dedupe(s);
    t_atom a;
    dict_setinline(&a, DICT_ATOM_STORE, s);
    append(a);
    return true;
}

// A closed list waits in the list pool for the table around it; the
// document's own top-level list becomes a block at once.
bool Parser::close_array()
{
    Level &l = levels.back();
    size_t count = atoms.size() - l.first;
    t_atom a;
    if (levels.size() >= 2 && levels[levels.size() - 2].mode != JSONREADER_MODE_DONE) {
        t_atom header{};
        header.a_w.w_long = (t_atom_long)count;
        size_t offset = arraypool.size();
        arraypool.push_back(header);
        arraypool.insert(arraypool.end(), atoms.begin() + l.first, atoms.end());
        atoms.resize(l.first);
        size_t bytes = array_block_size(count) + l.pending_bytes;
        levels.pop_back();
        levels.back().pending_bytes += bytes;
        a.a_type = PENDING_ARRAY;
        a.a_w.w_long = (t_atom_long)offset;
        append(a);
        return true;
    }
    t_atom *values = atoms.data() + l.first;
    if (count > UINT32_MAX)
        return false;
    auto *array = (DictArray *)dictarena_alloc(arena, array_block_size(count) + l.pending_bytes);
    if (!array)
        return false;
    array->count = (uint32_t)count;
    array->flags = DICT_BLOCK_EMBEDDED;   // in the arena
    if (count)
        memcpy(array->atoms, values, count * sizeof(t_atom));
    embed(array->atoms, count, (char *)array + array_block_size(count));
    atoms.resize(l.first);
    textpool.resize(l.text_mark);
    arraypool.resize(l.array_mark);
    levels.pop_back();
    dict_setinline(&a, DICT_ATOM_ARRAY, array);
    append(a);
    return true;
}

// Strings become separator or dollar atoms only in their plain forms.
t_atom Parser::string_atom(std::string_view t)
{
    t_atom a{};
    if (!escaped) {
        if (t.size() == 1 && (t[0] == ';' || t[0] == ',')) {
            a.a_type = t[0] == ';' ? ATOMTYPE_SEMI : ATOMTYPE_COMMA;
            return a;
        }
        bool dollar = t.size() >= 2 && t[0] == '$' && t[1] >= '1' && t[1] <= '9';
        if (dollar && t.size() == 2) {
            a.a_type = ATOMTYPE_DOLLAR;
            a.a_w.w_long = t[1] - '0';
            return a;
        }
        if (dollar && !(t[2] >= '1' && t[2] <= '9')) {
            a.a_type = ATOMTYPE_DOLLSYM;
            a.a_w.w_sym = gensym_len(t.data() + 1, t.size() - 1);
            return a;
        }
    }
    if (t.size() > UINT32_MAX - 64)
        return a;   // beyond any block: read as nothing
    // A text read whole from the document (not gathered in the token) is
    // copied from there once.
    if (t.data() != token.data())
        return source_text_atom((uint64_t)((const unsigned char *)t.data() - text), t.size());
    uint32_t length = (uint32_t)t.size();
    size_t offset = textpool.size();
    textpool.append_text(length, t.data());
    a.a_type = PENDING_TEXT;
    a.a_w.w_long = (t_atom_long)offset;
    return a;
}

// The atom of a number's text that ended in state. Integers outside the
// 32-bit range are kept as floats rather than wrapped.
static inline t_atom number_atom(const char *s, size_t n, int state)
{
    t_atom a{};
    if ((state == 21 || state == 22) && n <= 11) {
        bool negative = s[0] == '-';
        int64_t v = 0;
        for (size_t i = negative; i < n; i++)
            v = v * 10 + (s[i] - '0');
        v = negative ? -v : v;
        if (v >= INT32_MIN && v <= INT32_MAX) {
            a.a_type = ATOMTYPE_LONG;
            a.a_w.w_long = (t_atom_long)v;
            return a;
        }
    }
    a.a_type = ATOMTYPE_FLOAT;
    a.a_w.w_float = json_parse_float(s, n);
    return a;
}

void Parser::end_number(int state)
{
    const char *s = number.empty() ? token.data() : number.data();
    size_t n = number.empty() ? token.size() : number.size();
    number = {};
    append(number_atom(s, n, state));
}

void Parser::store_codepoint(unsigned code)
{
    if (code < 0x80) {
        token += (char)code;
    } else if (code < 0x800) {
        token += (char)(0xC0 | (code >> 6));
        token += (char)(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        token += (char)(0xE0 | (code >> 12));
        token += (char)(0x80 | ((code >> 6) & 0x3F));
        token += (char)(0x80 | (code & 0x3F));
    } else {
        token += (char)(0xF0 | (code >> 18));
        token += (char)(0x80 | ((code >> 12) & 0x3F));
        token += (char)(0x80 | ((code >> 6) & 0x3F));
        token += (char)(0x80 | (code & 0x3F));
    }
}

unsigned hex_digit(unsigned char c)
{
    return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
}

char unescape(unsigned char c)
{
    switch (c) {
    case 'b': return 8;
    case 'f': return 12;
    case 'n': return 10;
    case 'r': return 13;
    case 't': return 9;
    default: return (char)c;
    }
}

// A byte that belongs to the string or number being read; false for the
// escape \u0000, which no key or string can hold: it would cut the text
// short, so that two different keys could meet as one.
bool Parser::token_byte(int state, unsigned char c)
{
    if (state == 8) {
        unsigned code = hex;
        if (code == 0)
            return false;
        // A high surrogate directly followed by its low half is one
        // character: the pair is stored as one 4-byte sequence.
        if (code >= 0xDC00 && code <= 0xDFFF && high_surrogate_end == (long)token.size()) {
            token.resize(token.size() - 3);
            code = 0x10000 + ((high_surrogate - 0xD800) << 10) + (code - 0xDC00);
            high_surrogate_end = -1;
            store_codepoint(code);
        } else {
            store_codepoint(code);
            high_surrogate_end = (code >= 0xD800 && code <= 0xDBFF) ? (long)token.size() : -1;
            high_surrogate = code;
        }
        escaped = true;
        return true;
    }
    if (state != 3 && state != 4 && !is_number_state(state))
        begin_token();
    if (state == 4)
        token += unescape(c);
    else if (c != '"' || state == 3)
        token += (char)c;
    return true;
}

// Performs an action; the new state, or -1 when the action fails.
int Parser::perform(int action)
{
    switch (action) {
    case A_BEGOBJ:
        push(JSONREADER_MODE_KEY);
        return 1;
    case A_ENDEMPTY:
        if (top_mode() != JSONREADER_MODE_KEY)
            return -1;
        x->r_key = levels.back().has_key ? levels.back().key : nullptr;
        last_pending_key = 0;
        return close_dictionary() ? 9 : -1;
    case A_ENDOBJ:
        return end_object();
    case A_BEGARR:
        push(JSONREADER_MODE_ARRAY);
        return 2;
    case A_ENDARR:
        return end_array();
    case A_ENDSTR:
        return end_string(token);
    case A_COMMA:
        return comma();
    case A_COLON:
        return colon();
    default:
        return -1;
    }
}

int Parser::end_object()
{
    if (top_mode() != JSONREADER_MODE_OBJECT)
        return -1;
    end_member(levels.back());
    return close_dictionary() ? 9 : -1;
}

int Parser::end_array()
{
    if (top_mode() != JSONREADER_MODE_ARRAY)
        return -1;
    return close_array() ? 9 : -1;
}

int Parser::comma()
{
    int32_t mode = top_mode();
    if (mode == JSONREADER_MODE_OBJECT) {
        Level &l = levels.back();
        end_member(l);
        l.mode = JSONREADER_MODE_KEY;
        l.key = nullptr;
        l.pending_key = 0;
        l.has_key = false;
        return 29;
    }
    return mode == JSONREADER_MODE_ARRAY ? 28 : -1;
}

int Parser::colon()
{
    if (top_mode() != JSONREADER_MODE_KEY)
        return -1;
    Level &l = levels.back();
    x->r_key = l.has_key ? l.key : nullptr;
    last_pending_key = l.pending_key;
    l.mode = JSONREADER_MODE_OBJECT;
    return 28;
}

// A string opens: what the table does with its quote.
void Parser::begin_token()
{
    token.clear();
    escaped = false;
    high_surrogate_end = -1;
}

// The string just read ends: a key (always a symbol) or a value. The new
// state, or -1 when no string may stand here. Wide: see KeyCache::find.
int Parser::end_string(std::string_view text, bool wide)
{
    int32_t mode = top_mode();
    if (mode == JSONREADER_MODE_KEY) {
        read_key(levels.back(), text, wide);
        return 27;
    }
    if (mode != JSONREADER_MODE_OBJECT && mode != JSONREADER_MODE_ARRAY)
        return -1;
    append(string_atom(text));
    return 9;
}

// The reader's last key, when its table did not close.
void Parser::settle_last_key()
{
    if (last_pending_key) {
        const PendingKey &k = pending_keys[last_pending_key - 1];
        x->r_key = gensym_len(key_text(k), k.length);
    }
    last_pending_key = 0;
}

// After a failure nothing that was built survives: tables closed inside
// the document are the only blocks made so far (pending values own none).
void Parser::free_all()
{
    dict_count_instances(stores);
    stores = 0;
    for (Level &l : levels)
        if (l.has_value)
            dict_release_value(&l.value);
    levels.clear();
    for (DictSlot &s : slots)
        dict_release_value(&s.value);
    slots.clear();
    for (t_atom &a : atoms)
        dict_release_value(&a);
    atoms.clear();
    for (t_atom &a : arraypool)
        if (a.a_type == DICT_ATOM_STORE)
            dict_release_value(&a);
    arraypool.clear();
    textpool.clear();
}

// Bytes a string takes as they are: everything but quotes, backslashes,
// control bytes and 0xA0 (which may be white space).
constexpr std::array<bool, 256> make_plain()
{
    std::array<bool, 256> t{};
    for (int c = 0x20; c < 256; c++)
        t[c] = c != '"' && c != '\\' && c != 0xA0;
    return t;
}
constexpr std::array<bool, 256> k_plain = make_plain();

// States in which white space leads back to the same state.
constexpr bool skips_white(int state)
{
    return state == 0 || state == 1 || state == 2 || state == 9 || state == 27 || state == 28 || state == 29;
}

} // namespace

// ---- parsing ----

// Eight bytes at a time: a mask with the high bit of each byte that is
// zero (exact, no false marks).
static inline uint64_t zero_bytes(uint64_t w)
{
    constexpr uint64_t low7 = 0x7f7f7f7f7f7f7f7full;
    return ~(((w & low7) + low7) | w | low7);
}

static inline uint64_t repeat_byte(unsigned char c)
{
    return 0x0101010101010101ull * c;
}

// The length of the run of bytes from p on (at most end) for which stop
// marks no byte; stop takes eight bytes in memory order, low byte first.
template <typename Stop, typename Byte>
static inline long run_length(const unsigned char *p, const unsigned char *end, Stop stop, Byte byte_stops)
{
    const unsigned char *q = p;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    for (; end - q >= 8; q += 8) {
        uint64_t w;
        memcpy(&w, q, 8);
        if (uint64_t m = stop(w))
            return (long)(q - p) + __builtin_ctzll(m) / 8;
    }
#endif
    while (q < end && !byte_stops(*q))
        q++;
    return (long)(q - p);
}

// Blanks (spaces and tabs) from p on. Most runs between tokens are one
// blank or none, which two plain tests settle.
static inline long blank_run(const unsigned char *p, const unsigned char *end)
{
    auto byte_stops = [](unsigned char c) { return c != ' ' && c != '\t'; };
    if (p == end || byte_stops(p[0]))
        return 0;
    if (p + 1 == end || byte_stops(p[1]))
        return 1;
    return 2 + run_length(
                   p + 2, end,
                   [](uint64_t w) {
                       return ~(zero_bytes(w ^ repeat_byte(' ')) | zero_bytes(w ^ repeat_byte('\t'))) &
                              repeat_byte(0x80);
                   },
                   byte_stops);
}

// Bytes a string takes as they are (see k_plain) from p on. The first mark
// of "below 0x20" is exact; later ones may be false, which does not matter.
static inline long plain_run(const unsigned char *p, const unsigned char *end)
{
#ifdef __SSE2__
    // Sixteen bytes at a time while sixteen remain.
    const unsigned char *q = p;
    for (; end - q >= 16; q += 16) {
        __m128i v = _mm_loadu_si128((const __m128i *)(const void *)q);
        __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(0x1F)), v);
        __m128i stops = _mm_or_si128(_mm_or_si128(control, _mm_cmpeq_epi8(v, _mm_set1_epi8('"'))),
                                     _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\\')),
                                                  _mm_cmpeq_epi8(v, _mm_set1_epi8((char)0xA0))));
        if (int m = _mm_movemask_epi8(stops))
            return (long)(q - p) + __builtin_ctz((unsigned)m);
    }
    const long before = (long)(q - p);
    p = q;
#else
    const long before = 0;
#endif
    return before + run_length(
        p, end,
        [](uint64_t w) {
            uint64_t control = (w - repeat_byte(0x20)) & ~w & repeat_byte(0x80);
            return control | zero_bytes(w ^ repeat_byte('"')) | zero_bytes(w ^ repeat_byte('\\')) |
                   zero_bytes(w ^ repeat_byte(0xA0));
        },
        [](unsigned char c) { return !k_plain[c]; });
}

// Blanks and line ends leave a state that skips white space as it is: they
// are passed over here, lines and characters counted as the table's loop
// counts them. Returns the position of the first other byte. Most runs are
// one blank, or a line end and a few tabs of indent: eight bytes are tested
// at once, and each place that skips white space has its own copy, so that
// its runs teach the branch predictor their own shape.
[[gnu::always_inline]] static inline long skip_white(t_jsonreader *x, const unsigned char *text, long from,
                                                     long length, long &character)
{
    long to = from;
    for (;;) {
        if (to >= length)
            return to;
        const unsigned char c = text[to];
        if (c > ' ')
            return to;
        if (c == '\n' || c == '\r') {
            if (c == '\r' || to == 0 || text[to - 1] != '\r')
                x->r_line++;
            x->r_linebreak = (int32_t)to;
            character = 1;
            to++;
        } else if (c != ' ' && c != '\t') {
            return to;
        }
        long blanks = 0;
#ifdef __SSE2__
        if (length - to >= 16) {
            __m128i v = _mm_loadu_si128((const __m128i *)(const void *)(text + to));
            __m128i white = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\t')));
            unsigned stops = ~(unsigned)_mm_movemask_epi8(white) & 0xFFFF;
            blanks = stops ? __builtin_ctz(stops) : 16 + blank_run(text + to + 16, text + length);
        } else
#endif
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        if (length - to >= 8) {
            uint64_t w;
            memcpy(&w, text + to, 8);
            uint64_t stops = ~(zero_bytes(w ^ repeat_byte(' ')) | zero_bytes(w ^ repeat_byte('\t'))) &
                             repeat_byte(0x80);
            blanks = stops ? __builtin_ctzll(stops) / 8 : 8 + blank_run(text + to + 8, text + length);
        } else
#endif
        {
            blanks = blank_run(text + to, text + length);
        }
        to += blanks;
        character += blanks;
    }
}

// One byte through the table; false when the parse fails there, with the
// state left as the error report reads it. Skipped bytes keep the state.
static bool step(Parser &p, int &state, long pos, long &character)
{
    t_jsonreader *x = p.x;
    unsigned char c = p.text[pos];
    int cls = k_class[c];
    if (cls == C_IGNORED)
        return true;
    if (c == '\r' || c == '\n') {
        x->r_linebreak = (int32_t)pos;
        character = 1;
        if (c == '\r' || pos == 0 || p.text[pos - 1] != '\r')
            x->r_line++;
    } else if (c == 0xA0 && continues_utf8(p.text, pos)) {
        cls = C_ETC;
    }
    int next = k_table[state][cls];
    if (is_number_state(state) && !is_number_state(next)) {
        p.end_number(state);
        state = next;
    }
    if (next < 0) {
        int after = p.perform(next);
        if (after < 0) {
            x->r_result = -1;
            return false;
        }
        state = after;
        return true;
    }
    // Hex digits are gathered as they come: skipped control bytes may
    // stand between them in the text.
    if (state >= 5 && state <= 8)
        p.hex = (state == 5 ? 0 : p.hex * 16) + hex_digit(c);
    if ((next == 3 || is_number_state(next)) && !p.token_byte(state, c)) {
        x->r_result = -1;
        return false;
    }
    state = next;
    return true;
}

// What the table does with the bytes that follow one another in most
// documents, without the table: the new state, -1 when the parse fails
// there (the state then stays), or -2 when the byte takes the table's way.
static inline int structural_step(Parser &p, int &state, unsigned char c)
{
    if (state >= 21 && state <= 26 && state != 24 && state != 25) {
        // The end of a complete number; a failing action is the state then.
        int action = c == ',' ? A_COMMA : c == '}' ? A_ENDOBJ : c == ']' ? A_ENDARR : 0;
        if (action == 0 && c != ' ' && c != '\t')
            return -2;
        p.end_number(state);
        if (action == 0)
            return 9;
        state = action;
        return action == A_COMMA ? p.comma() : action == A_ENDOBJ ? p.end_object() : p.end_array();
    }
    if (state == 9) {
        if (c == ',')
            return p.comma();
        if (c == '}')
            return p.end_object();
        if (c == ']')
            return p.end_array();
    } else if (state == 27) {
        if (c == ':')
            return p.colon();
    } else if (state == 28 || state == 29 || state == 1 || state == 2) {
        if (c == '"') {
            p.begin_token();
            return 3;
        }
        // A number's first byte: the number is taken from the text once
        // its end is found (see run).
        if (state == 28 || state == 2) {
            if (c == '-')
                return 20;
            if (c == '0')
                return 21;
            if (c >= '1' && c <= '9')
                return 22;
        }
        if (c == '{' && state != 29 && state != 1) {
            p.push(JSONREADER_MODE_KEY);
            return 1;
        }
        if (c == '[' && state != 29 && state != 1) {
            p.push(JSONREADER_MODE_ARRAY);
            return 2;
        }
    }
    return -2;
}

static inline bool is_digit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

// A number as scan_number read it: its digits as one integer (meaningful
// for the short forms only) and how many of them follow the point.
struct ScannedNumber {
    uint64_t digits = 0;
    int fraction = 0;
};

// The number from p on as far as the table reads it to a complete state
// (21, 22, 23 or 26): that state, with stop just past the number; 0 when
// the bytes reach no complete state.
static inline int scan_number(const unsigned char *p, const unsigned char *end, const unsigned char *&stop,
                              ScannedNumber &number)
{
    const unsigned char *q = p + (*p == '-');
    if (q == end || !is_digit(*q))
        return 0;
    uint64_t digits = 0;
    int fraction = 0;
    int state = 22;
    if (*q == '0') {
        q++;
        state = 21;
    } else {
        for (; q < end && is_digit(*q); q++)
            digits = digits * 10 + (uint64_t)(*q - '0');
    }
    if (q < end && *q == '.') {
        const unsigned char *point = q;
        for (q++; q < end && is_digit(*q); q++)
            digits = digits * 10 + (uint64_t)(*q - '0');
        fraction = (int)(q - point - 1);
        state = 23;
    }
    if (state != 21 && q < end && (*q == 'e' || *q == 'E')) {
        q++;
        q += q < end && (*q == '+' || *q == '-');
        if (q == end || !is_digit(*q))
            return 0;
        while (q < end && is_digit(*q))
            q++;
        state = 26;
    }
    number.digits = digits;
    number.fraction = fraction;
    stop = q;
    return state;
}

// The atom of a number scan_number read, as number_atom makes it: the
// integers and short decimals of most documents from the digits already
// read, anything else from the text again.
static inline t_atom scanned_number_atom(const char *s, size_t n, int state, const ScannedNumber &number)
{
    const bool negative = s[0] == '-';
    t_atom a{};
    if ((state == 21 || state == 22) && n <= 11) {
        const int64_t v = negative ? -(int64_t)number.digits : (int64_t)number.digits;
        if (v >= INT32_MIN && v <= INT32_MAX) {
            a.a_type = ATOMTYPE_LONG;
            a.a_w.w_long = (t_atom_long)v;
            return a;
        }
    } else if (state == 23 && n <= 8 && n - negative - 1 <= 7) {
        // Exactly json_parse_float's short decimals: one float operation.
        const float f = number.fraction > 0 ? (float)number.digits / k_pow10f[number.fraction] : (float)number.digits;
        a.a_type = ATOMTYPE_FLOAT;
        a.a_w.w_float = negative ? -f : f;
        return a;
    }
    return number_atom(s, n, state);
}

// The bytes of well-formed documents token by token, each state with its
// own code, so that the way from one token to the next is a jump rather
// than a test of the state: plain strings and keys, numbers ended by a
// separator, brackets, separators and white space. Anything else (escapes,
// skipped control bytes, literals, empty tables, errors) is left at pos,
// not yet counted, for the table's loop; the actions taken are exactly the
// ones that loop takes for the same bytes. False when an action failed at
// pos, with the byte counted and the state as the table's loop leaves it.
static bool read_plain_tokens(Parser &p, int &state, long &pos, long &character)
{
    t_jsonreader *x = p.x;
    const unsigned char *text = p.text;
    const unsigned char *end = text + p.length;
    const long length = p.length;
    long i = pos;
    long ch = character;
    int s = state;
    bool ok = true;
    unsigned char c = 0;
    int32_t mode = 0;
    int next = 0;
    long to = 0;
    const unsigned char *stop = nullptr;
    ScannedNumber scanned;

    switch (s) {
    case 9:
        goto after_value;
    case 27:
        goto after_key;
    case 2:
    case 28:
        goto value;
    case 1:
    case 29:
        goto key;
    default:
        goto out;
    }

value:   // state 28, or 2 (the start of an array)
    i = skip_white(x, text, i, length, ch);
    if (i >= length)
        goto out;
    c = text[i];
    mode = p.top_mode();
    if (mode != JSONREADER_MODE_OBJECT && mode != JSONREADER_MODE_ARRAY)
        goto out;
    if (c == '"') {
        to = i + 1 + plain_run(text + i + 1, end);
        if (to >= length || text[to] != '"')
            goto out;
        p.begin_token();
        ch += to + 1 - i;
        s = p.end_string({(const char *)text + i + 1, (size_t)(to - i - 1)});
        i = to + 1;
        goto after_value;
    }
    if (c == '-' || is_digit(c)) {
        next = scan_number(text + i, end, stop, scanned);
        if (!next || stop == end)
            goto out;
        c = *stop;
        if (c == ',' || c == '}' || c == ']') {
            int32_t wanted = c == '}' ? JSONREADER_MODE_OBJECT : c == ']' ? JSONREADER_MODE_ARRAY : mode;
            if (mode != wanted)
                goto out;
            p.append(scanned_number_atom((const char *)text + i, (size_t)(stop - (text + i)), next, scanned));
            ch += stop - (text + i) + 1;
            i = stop - text;
            int after = c == ',' ? p.comma() : c == '}' ? p.end_object() : p.end_array();
            if (after < 0) {
                s = c == ',' ? A_COMMA : c == '}' ? A_ENDOBJ : A_ENDARR;
                ok = false;
                goto out;
            }
            s = after;
            i++;
            if (s == 9)
                goto after_value;
            if (s == 28)
                goto value;
            goto key;
        }
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
            goto out;
        p.append(scanned_number_atom((const char *)text + i, (size_t)(stop - (text + i)), next, scanned));
        ch += stop - (text + i);
        i = stop - text;
        s = 9;
        goto after_value;
    }
    if (c == '{') {
        p.push(JSONREADER_MODE_KEY);
        s = 1;
        i++, ch++;
        goto key;
    }
    if (c == '[') {
        p.push(JSONREADER_MODE_ARRAY);
        s = 2;
        i++, ch++;
        goto value;
    }
    goto out;

after_value:   // state 9
    i = skip_white(x, text, i, length, ch);
    if (i >= length)
        goto out;
    c = text[i];
    mode = p.top_mode();
    if (c == ',') {
        if (mode != JSONREADER_MODE_OBJECT && mode != JSONREADER_MODE_ARRAY)
            goto out;
        s = p.comma();
        i++, ch++;
        if (s == 28)
            goto value;
        goto key;
    }
    if ((c == '}' && mode == JSONREADER_MODE_OBJECT) || (c == ']' && mode == JSONREADER_MODE_ARRAY)) {
        ch++;
        if ((c == '}' ? p.end_object() : p.end_array()) < 0) {
            ok = false;
            goto out;
        }
        i++;
        goto after_value;
    }
    goto out;

after_key:   // state 27
    i = skip_white(x, text, i, length, ch);
    if (i >= length || text[i] != ':' || p.top_mode() != JSONREADER_MODE_KEY)
        goto out;
    s = p.colon();
    i++, ch++;
    goto value;

key:   // state 29, or 1 (the start of a table)
    i = skip_white(x, text, i, length, ch);
    if (i >= length || text[i] != '"' || p.top_mode() != JSONREADER_MODE_KEY)
        goto out;
    to = i + 1 + plain_run(text + i + 1, end);
    if (to >= length || text[to] != '"')
        goto out;
    p.begin_token();
    ch += to + 1 - i;
    s = p.end_string({(const char *)text + i + 1, (size_t)(to - i - 1)}, length - (i + 1) >= 8);
    i = to + 1;
    goto after_key;

out:
    pos = i;
    character = ch;
    state = s;
    return ok;
}

// The table's loop, with short cuts for what takes the same path through
// the table byte after byte: runs of plain string bytes (and the quote that
// ends them), of digits, and of blanks and line ends between tokens.
static void run(Parser &p)
{
    t_jsonreader *x = p.x;
    const unsigned char *text = p.text;
    const long length = p.length;
    long pos = 0;
    int state = 0;
    long character = 1;
    for (; pos < length; pos++) {
        if (!read_plain_tokens(p, state, pos, character)) {
            x->r_result = -1;
            break;
        }
        if (pos >= length)
            break;
        character++;
        const unsigned char c = text[pos];
        if (c == 0)
            break;
        const int before = state;
        const int quick = structural_step(p, state, c);
        if (quick == -1) {
            x->r_result = -1;
            break;
        }
        if (quick >= 0)
            state = quick;
        else if (!step(p, state, pos, character))
            break;
        long to = pos + 1;
        if (state == 3) {
            to += plain_run(text + to, text + length);
            std::string_view run((const char *)text + pos + 1, (size_t)(to - pos - 1));
            character += to - pos - 1;
            // A string read whole from its opening quote is taken from the
            // text itself; anything else gathers in the token.
            const bool whole = (before < 3 || before > 8) && to < length && text[to] == '"';
            if (!whole)
                p.token.append(run);
            if (to >= length || text[to] != '"') {
                pos = to - 1;
                continue;
            }
            // The closing quote, as the table takes it.
            pos = to++;
            character++;
            int after = p.end_string(whole ? run : std::string_view(p.token));
            if (after < 0) {
                x->r_result = -1;
                break;
            }
            state = after;
        } else if (is_number_state(state)) {
            // The rest of the number, as far as the table keeps to its states;
            // a skipped control byte takes the table's way.
            bool skipped = false;
            for (; to < length; to++) {
                const int cls = k_class[text[to]];
                skipped = cls == C_IGNORED;
                if (skipped)
                    break;
                int next = k_table[state][cls];
                if (!is_number_state(next))
                    break;
                state = next;
            }
            if (is_number_state(before)) {
                p.token.append((const char *)text + pos + 1, (size_t)(to - pos - 1));
            } else if (!skipped) {
                p.number = {(const char *)text + pos, (size_t)(to - pos)};
            } else {
                p.begin_token();
                p.token.assign((const char *)text + pos, (size_t)(to - pos));
            }
        }
        if (skips_white(state))
            to = skip_white(x, text, to, length, character);
        else
            character += to - pos - 1;
        pos = to - 1;
    }
    x->r_state = state;
    x->r_character = (int32_t)character;
    x->r_position = (int32_t)pos;
}

t_err jsonreader_parse_len(t_object *ob, const char *text, long length, t_atom *result)
{
    auto *x = (t_jsonreader *)ob;
    if (!x || !text || !result)
        return ERR_GENERIC;
    if (length > 0 && text[length - 1] == 0)
        length--;
    if (length < 0)
        length = 0;
    x->r_text = text;
    x->r_length = (int32_t)length;
    x->r_result = 0;
    x->r_position = 0;
    x->r_line = 1;
    x->r_character = 1;
    x->r_linebreak = 0;
    x->r_key = nullptr;
    x->r_state = 0;
    auto p = std::make_unique<Parser>();
    p->x = x;
    p->text = (const unsigned char *)text;
    p->length = length;
    // Tables and lists take somewhat more room than their text.
    p->arena = dictarena_new((size_t)length * 3);
    if (!p->arena) {
        x->r_result = -1;
        return x->r_result;
    }
    p->token.reserve(8192);
    // An entry takes at least four bytes of text ("a":1): room reserved for
    // one per sixteen bytes is only address space until it is used, and
    // spares most documents the copies of a growing list.
    if (!p->slots.reserve((size_t)length / 16 + 16)) {
        x->r_result = -1;
        dictarena_release(p->arena);
        return x->r_result;
    }
    p->push(JSONREADER_MODE_DONE);
    run(*p);
    p->settle_last_key();
    bool ok = x->r_result == 0 && x->r_state == 9 && p->levels.size() == 1 &&
              p->levels[0].mode == JSONREADER_MODE_DONE;
    if (ok && !p->levels[0].has_value) {
        post("jsonreader_parse: done but e->s_argc != 1");
        ok = false;
    }
    x->r_endmode = p->top_mode();
    if (!ok) {
        x->r_result = -1;
        p->free_all();
        dictarena_release(p->arena);
        return x->r_result;
    }
    // The top level is handed out as an object: a dictionary, or an atom
    // array with everything inside it made objects.
    t_atom value = p->levels[0].value;
    p->levels.clear();
    dict_count_instances(p->stores);
    bool made;
    if (value.a_type == DICT_ATOM_STORE) {
        t_dictionary *d = dictionary_wrapstore(dict_store(&value), true);
        if (d)
            atom_setobj(&value, d);
        made = d != nullptr;
    } else {
        made = dict_materialize(&value);
    }
    if (!made) {
        dict_release_value(&value);
        x->r_result = -1;
    } else {
        *result = value;
    }
    dictarena_release(p->arena);
    return x->r_result;
}

t_err jsonreader_parse(t_object *x, const char *text, t_atom *result)
{
    if (!x || !text || !result)
        return ERR_GENERIC;
    return jsonreader_parse_len(x, text, (long)strlen(text), result);
}

// ---- error text ----

static const char *mode_word(int32_t mode)
{
    static const char *const k_words[] = {"unknown", "done", "dictionary", "key", "string", "dictvalue",
                                          "value", "number", "string", "array"};
    return (mode >= 0 && mode <= 9) ? k_words[mode] : "unknown";
}

// The text before the stop, white space runs folded to one space.
static std::string excerpt(const t_jsonreader *x, const char *text)
{
    std::string out;
    long stop = x->r_position;
    long start = stop > 64 ? stop - 64 : 0;
    bool in_space = false;
    for (long i = start; i <= stop && i < x->r_length && text[i]; i++) {
        char c = text[i];
        bool space = c == ' ' || c == '\t' || c == '\n' || c == '\r';
        if (space && in_space)
            continue;
        out += space ? ' ' : c;
        in_space = space;
    }
    return out;
}

static std::string state_description(const t_jsonreader *x)
{
    int s = x->r_state;
    int32_t mode = x->r_endmode;
    std::string key = x->r_key ? x->r_key->s_name : "<unknown>";
    if (key.size() > 100)
        key.resize(100);   // the whole description must fit the caller's buffer
    static const char *const k_unexpected[] = {
        "'{' character unexpected", "'}' character unexpected", "'[' character unexpected",
        "']' character unexpected", "'\"' character unexpected", "',' character unexpected",
        "':' character unexpected"};
    if (s == 0)
        return "parsing object, possible missing initial '{' character";
    if (s == 1)
        return "parsing object";
    if (s == 2)
        return "parsing array";
    if (s == 3 || s == 4)
        return mode == JSONREADER_MODE_KEY ? "parsing key, possible missing quote"
                                           : "parsing string, possible missing quote";
    if (s >= 5 && s <= 8)
        return "parsing unicode escape";
    if (s == 9) {
        if (mode == JSONREADER_MODE_OBJECT)
            return "',' or '}' character expected after value for key '" + key + "'";
        if (mode == JSONREADER_MODE_ARRAY)
            return "',' or ']' character expected in array";
        return "',' or ']' or '}' character expected";
    }
    if (s >= 10 && s <= 16)
        return "parsing boolean";
    if (s >= 17 && s <= 19)
        return "parsing null";
    if (s >= 20 && s <= 26)
        return "parsing number";
    if (s == 27)
        return (mode == JSONREADER_MODE_KEY || mode == JSONREADER_MODE_OBJECT) ? "':' character expected after key"
                                                                              : "':' character expected";
    if (s == 28) {
        if (mode == JSONREADER_MODE_OBJECT)
            return "value expected for key '" + key + "'";
        if (mode == JSONREADER_MODE_ARRAY)
            return "value expected in array, possible extra comma or missing ']'";
        return "value expected, possible extra comma";
    }
    if (s == 29)
        return "key expected, possible extra comma or missing '}'";
    if (s == A_ENDEMPTY)
        return "'}' character unexpected (empty)";
    if (s >= A_BEGOBJ && s <= A_COLON)
        return k_unexpected[s - A_BEGOBJ];
    if (s == A_ERR) {
        if (mode == JSONREADER_MODE_OBJECT)
            return "syntax error in value for key '" + key + "'";
        return std::string("syntax error in ") + mode_word(mode);
    }
    return "state=" + std::to_string(s);
}

t_err jsonreader_errorstring(t_object *ob, const char *text, char *buffer)
{
    auto *x = (t_jsonreader *)ob;
    if (!x || !buffer)
        return ERR_GENERIC;
    if (x->r_result == 0) {
        strncpy_zero(buffer, "error: none", 256);
        return ERR_NONE;
    }
    std::string ex = text ? excerpt(x, text) : std::string();
    snprintf_zero(buffer, 256, "%s: line=%ld, char=%ld, text='...%s'", state_description(x).c_str(),
                  (long)x->r_line, (long)x->r_character, ex.c_str());
    return ERR_NONE;
}

// ---- section skipping ----

const char *json_skipsection(const char *text, char open, char close)
{
    if (!text || *text != open)
        return nullptr;
    long depth = 1;
    bool in_string = false;
    for (const char *p = text + 1; *p; p++) {
        if (in_string) {
            if (*p == '"')
                in_string = false;
            continue;
        }
        if (*p == '"')
            in_string = true;
        else if (*p == open)
            depth++;
        else if (*p == close && --depth == 0)
            return p + 1;
    }
    return nullptr;
}

const char *json_skipobject(const char *text)
{
    return json_skipsection(text, '{', '}');
}

const char *json_skiparray(const char *text)
{
    return json_skipsection(text, '[', ']');
}

// ---- the class ----

static t_class *s_jsonreader_class = nullptr;

t_object *jsonreader_new(void)
{
    jsonreader_initclass();
    auto *x = (t_jsonreader *)object_alloc(s_jsonreader_class);
    if (!x)
        return nullptr;
    x->r_line = 1;
    x->r_character = 1;
    x->r_endmode = -1;
    return (t_object *)x;
}

// The mode stack lives only during a parse, so nothing is left to free.
void jsonreader_free(t_jsonreader *)
{
}

void jsonreader_initclass(void)
{
    static bool making = false;
    if (s_jsonreader_class || making)
        return;
    making = true;
    dictionary_initclass();
    t_class *c = class_new("jsonreader", as_method(jsonreader_new), as_method(jsonreader_free),
                           (long)sizeof(t_jsonreader), nullptr, 0);
    if (c) {
        class_addmethod(c, as_method(jsonreader_parse), "parse", ATOMTYPE_CANT, 0);
        class_addmethod(c, as_method(jsonreader_parse_len), "parse_len", ATOMTYPE_CANT, 0);
        class_addmethod(c, as_method(jsonreader_errorstring), "errorstring", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), c);
    }
    s_jsonreader_class = c;
    making = false;
}
