// Large documents read in parts. The long lists near the top of a document
// (a patcher's boxes and cords: {"patcher": {"boxes": [...]}}) are cut
// between their elements; the runs of elements are read on threads of their
// own while the calling thread reads the rest, and are then joined to their
// lists in order. Each part is read by the same reader, so the document
// read is the same document. A text whose layout the cutting does not
// plainly see through (bytes the reader skips, comments, keys with escapes
// or met twice) is left to the whole reading, and so is any document one of
// whose parts fails.
#include "core/kernel/containers/jsonreader_internal.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "core/kernel/objects/symbol.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// A list that is the value of a member of an object that is itself the
// value of a member of the top object.
struct TopList {
    std::string_view outer_key;   // the top object's member
    std::string_view key;         // the inner object's member
    long open = 0;                // its '['
    long close = -1;              // its ']'
    std::vector<long> commas;     // its own commas, in order
};

struct Frame {
    char kind = '{';             // '{' or '['
    bool key_next = false;       // an object's next string is a key
    long list = -1;              // the TopList it is, or -1
    std::string_view last_key;   // the key of the member being read
};

// The open containers, and the keys so far of the top and inner objects.
struct Layout {
    std::vector<Frame> stack;
    std::vector<std::string_view> keys[2];
};

bool is_blank(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// What 64 bytes hold, one bit a byte.
struct Block {
    uint64_t quotes = 0, backslashes = 0, controls = 0, blanks = 0, opens = 0, closes = 0, commas = 0;
};

#ifdef __SSE2__
inline __m128i eq(__m128i v, char c)
{
    return _mm_cmpeq_epi8(v, _mm_set1_epi8(c));
}

inline uint64_t bits(__m128i m, int chunk)
{
    return (uint64_t)(uint32_t)_mm_movemask_epi8(m) << (16 * chunk);
}
#endif

Block classify(const unsigned char *b)
{
    Block k;
#ifdef __SSE2__
    for (int i = 0; i < 4; i++) {
        const __m128i v = _mm_loadu_si128((const __m128i *)(const void *)(b + 16 * i));
        k.quotes |= bits(eq(v, '"'), i);
        k.backslashes |= bits(eq(v, '\\'), i);
        const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(0x1F)), v);
        if (const uint64_t c = bits(control, i)) {
            k.controls |= c;
            k.blanks |= bits(_mm_or_si128(_mm_or_si128(eq(v, '\t'), eq(v, '\n')), eq(v, '\r')), i);
        }
        // Setting bit 5 turns '[' and ']' into '{' and '}', and no other byte into either.
        const __m128i folded = _mm_or_si128(v, _mm_set1_epi8(0x20));
        k.opens |= bits(eq(folded, '{'), i);
        k.closes |= bits(eq(folded, '}'), i);
        k.commas |= bits(eq(v, ','), i);
    }
#else
    for (int i = 0; i < 64; i++) {
        const unsigned char c = b[i];
        const uint64_t bit = uint64_t(1) << i;
        k.quotes |= c == '"' ? bit : 0;
        k.backslashes |= c == '\\' ? bit : 0;
        k.controls |= c < 0x20 ? bit : 0;
        k.blanks |= c == '\t' || c == '\n' || c == '\r' ? bit : 0;
        k.opens |= c == '{' || c == '[' ? bit : 0;
        k.closes |= c == '}' || c == ']' ? bit : 0;
        k.commas |= c == ',' ? bit : 0;
    }
#endif
    return k;
}

// The bits that are set in m and every bit below them up to the last set
// one, alternately: which bytes lie between quotes.
uint64_t prefix_xor(uint64_t m)
{
    m ^= m << 1;
    m ^= m << 2;
    m ^= m << 4;
    m ^= m << 8;
    m ^= m << 16;
    m ^= m << 32;
    return m;
}

// The bytes a backslash escapes, the byte after the block's last (set in
// carry) included; a backslash escaped itself escapes nothing.
uint64_t escaped_bytes(uint64_t backslashes, bool &carry)
{
    uint64_t escaped = carry ? 1 : 0;
    carry = false;
    for (uint64_t m = backslashes & ~escaped; m; m &= m - 1) {
        const int b = __builtin_ctzll(m);
        if (escaped >> b & 1)
            continue;
        if (b == 63)
            carry = true;
        else
            escaped |= uint64_t(1) << (b + 1);
    }
    return escaped;
}

// The most keys the top and inner objects may have.
constexpr size_t k_most_keys = 128;

// One byte of the layout: a bracket, a comma, or the opening quote of a
// string; false for a layout to refuse.
bool step(const unsigned char *t, long n, long i, Layout &layout, std::vector<TopList> &lists)
{
    std::vector<Frame> &stack = layout.stack;
    const unsigned char c = t[i];
    if (c == '"') {
        if (stack.empty())
            return false;
        Frame &f = stack.back();
        if (f.kind != '{' || !f.key_next)
            return true;
        f.key_next = false;
        if (stack.size() > 2)
            return true;
        // A key of the top or an inner object: plain, and met once.
        const auto *end = (const unsigned char *)memchr(t + i + 1, '"', (size_t)(n - i - 1));
        if (!end)
            return false;
        std::string_view key((const char *)t + i + 1, (size_t)(end - (t + i + 1)));
        for (unsigned char b : key)
            if (b == '\\' || b >= 0x80)
                return false;
        // A top or inner object of many keys is no patcher's: it is read
        // whole, and its keys are not compared one with another.
        std::vector<std::string_view> &keys = layout.keys[stack.size() - 1];
        if (keys.size() >= k_most_keys || std::find(keys.begin(), keys.end(), key) != keys.end())
            return false;
        keys.push_back(key);
        f.last_key = key;
        return true;
    }
    switch (c) {
    case '{':
    case '[': {
        Frame f;
        f.kind = (char)c;
        f.key_next = c == '{';
        if (stack.size() < 2)
            layout.keys[stack.size()].clear();
        if (c == '[' && stack.size() == 2 && stack[0].kind == '{' && stack[1].kind == '{') {
            TopList l;
            l.outer_key = stack[0].last_key;
            l.key = stack[1].last_key;
            l.open = i;
            f.list = (long)lists.size();
            lists.push_back(std::move(l));
        }
        stack.push_back(f);
        return true;
    }
    case '}':
    case ']':
        if (stack.empty() || stack.back().kind != (c == '}' ? '{' : '['))
            return false;
        if (stack.back().list >= 0)
            lists[(size_t)stack.back().list].close = i;
        stack.pop_back();
        return true;
    default:   // ','
        if (stack.empty())
            return false;
        if (stack.back().kind == '{')
            stack.back().key_next = true;
        else if (stack.back().list >= 0)
            lists[(size_t)stack.back().list].commas.push_back(i);
        return true;
    }
}

// The lists near the top of the text, or false when its layout is not
// plain: the text must open with an object and hold no byte the reader
// skips (control bytes other than blanks between tokens).
bool find_top_lists(const unsigned char *t, long n, std::vector<TopList> &lists)
{
    Layout layout;
    long first = 0;
    while (first < n && is_blank(t[first]))
        first++;
    if (first >= n || t[first] != '{')
        return false;
    bool escape_carry = false;
    uint64_t in_string = 0;   // all ones while a string runs on from the last block
    long deep = 0;            // brackets open inside the third level's containers
    unsigned char tail[64];
    for (long base = 0; base < n; base += 64) {
        const unsigned char *b = t + base;
        if (n - base < 64) {
            memset(tail, ' ', sizeof tail);
            memcpy(tail, b, (size_t)(n - base));
            b = tail;
        }
        const Block k = classify(b);
        const uint64_t escaped = k.backslashes || escape_carry ? escaped_bytes(k.backslashes, escape_carry) : 0;
        const uint64_t quotes = k.quotes & ~escaped;
        const uint64_t strings = prefix_xor(quotes) ^ in_string;   // opening quotes and what follows them
        in_string = (uint64_t)((int64_t)strings >> 63);
        if ((k.controls & ~k.blanks) || (k.blanks & strings & ~quotes))
            return false;
        // Brackets outside strings; commas and opening quotes matter only
        // outside the lists' elements.
        const uint64_t opens = k.opens & ~strings, closes = k.closes & ~strings;
        uint64_t brackets = opens | closes;
        uint64_t others = (k.commas & ~strings) | (quotes & strings);
        // Inside an element, a block none of whose closes can end it only
        // moves the depth.
        if (deep > (long)__builtin_popcountll(closes)) {
            deep += __builtin_popcountll(opens) - __builtin_popcountll(closes);
            continue;
        }
        for (;;) {
            const uint64_t m = deep ? brackets : brackets | others;
            if (!m)
                break;
            const int bit = __builtin_ctzll(m);
            const uint64_t through = bit == 63 ? ~uint64_t(0) : (uint64_t(2) << bit) - 1;
            brackets &= ~through;
            others &= ~through;
            const bool open = opens >> bit & 1;
            if (deep || (open && layout.stack.size() >= 3)) {
                // The element itself checks its brackets as it is read.
                deep += open ? 1 : -1;
                continue;
            }
            const long i = base + bit;
            if (!step(t, n, i, layout, lists))
                return false;
            if (layout.stack.empty())
                return i >= first;   // what follows is the reader's to judge
        }
    }
    return false;
}

// A comma between two elements: neither side is empty.
bool separates_elements(const unsigned char *t, long n, long comma)
{
    long before = comma - 1, after = comma + 1;
    while (before >= 0 && is_blank(t[before]))
        before--;
    while (after < n && is_blank(t[after]))
        after++;
    return before >= 0 && after < n && t[before] != ',' && t[before] != '[' && t[after] != ',' &&
           t[after] != ']';
}

// A run of a list's elements, read on its own as the text "[...]".
struct Piece {
    size_t list;   // the TopList it belongs to
    long from;     // the comma before its first element
    long to;       // the comma after its last element, or the list's ']'
    JsonValue value;
    bool ok = false;
};

// The pieces to read apart: each list long enough keeps its first element
// with the rest of the text, and the rest of it is cut at its own commas
// into runs of about the same length; none when no list is long enough.
std::vector<Piece> cut(const unsigned char *t, long n, const std::vector<TopList> &lists, const JsonParts &parts,
                       int readers)
{
    long cuttable = 0;
    for (const TopList &l : lists)
        if (l.close > 0 && !l.commas.empty() && l.close - l.commas.front() >= parts.min_piece)
            cuttable += l.close - l.commas.front();
    std::vector<Piece> pieces;
    if (cuttable == 0)
        return pieces;
    const long target = std::max(parts.min_piece, cuttable / readers);
    for (size_t k = 0; k < lists.size(); k++) {
        const TopList &l = lists[k];
        if (l.close <= 0 || l.commas.empty() || l.close - l.commas.front() < parts.min_piece)
            continue;
        long from = l.commas.front();
        for (size_t c = 1; c < l.commas.size(); c++)
            if (l.commas[c] - from >= target && l.close - l.commas[c] >= parts.min_piece / 2) {
                pieces.push_back(Piece{k, from, l.commas[c], {}});
                from = l.commas[c];
            }
        pieces.push_back(Piece{k, from, l.close, {}});
    }
    for (const Piece &p : pieces)
        if (!separates_elements(t, n, p.from))
            return {};
    return pieces;
}

// Reads one piece as a list of its own, its tables naming the document's
// arena, which takes its blocks once every part is read.
void read_piece(const char *text, Piece &p, DictArena *whole)
{
    std::string list;
    list.reserve((size_t)(p.to - p.from) + 2);
    list += '[';
    list.append(text + p.from + 1, (size_t)(p.to - p.from - 1));
    list += ']';
    t_jsonreader x{};
    p.ok = jsonreader_parse_value(&x, list.data(), (long)list.size(), &p.value) &&
           p.value.value.a_type == DICT_ATOM_ARRAY;
    if (p.ok)
        dict_setarena(dict_array(&p.value.value)->atoms, dict_array(&p.value.value)->count, whole);
}

// The text without its pieces: each cut list keeps its first element.
std::string remainder(const char *text, long length, const std::vector<TopList> &lists,
                      const std::vector<Piece> &pieces)
{
    std::string rest;
    long at = 0;
    for (size_t i = 0; i < pieces.size(); i++) {
        if (i > 0 && pieces[i].list == pieces[i - 1].list)
            continue;
        rest.append(text + at, (size_t)(pieces[i].from - at));
        at = lists[pieces[i].list].close;
    }
    rest.append(text + at, (size_t)(length - at));
    return rest;
}

// The slot of a store's entry under the key's text, or null.
DictSlot *find_slot(DictStore *s, std::string_view key)
{
    t_symbol *sym = gensym(std::string(key).c_str());
    for (uint32_t i = 0; i < s->used; i++)
        if (s->slots[i].key == sym)
            return &s->slots[i];
    return nullptr;
}

// The list of the rest's value a TopList stands for, or null.
DictSlot *list_slot(JsonValue &rest, const TopList &l)
{
    if (rest.value.a_type != DICT_ATOM_STORE)
        return nullptr;
    DictSlot *outer = find_slot(dict_store(&rest.value), l.outer_key);
    if (!outer || outer->value.a_type != DICT_ATOM_STORE)
        return nullptr;
    DictSlot *inner = find_slot(dict_store(&outer->value), l.key);
    return inner && inner->value.a_type == DICT_ATOM_ARRAY ? inner : nullptr;
}

// Joins each cut list's pieces to the element it kept, and makes whole the
// arena of the rest and of the pieces, with all their blocks; false, with
// nothing changed, when a list cannot be found or made.
bool join(JsonValue &rest, const std::vector<TopList> &lists, std::vector<Piece> &pieces, DictArena *whole)
{
    struct Join {
        DictSlot *slot;
        DictArray *joined;
    };
    std::vector<Join> joins;
    for (size_t i = 0; i < pieces.size();) {
        DictSlot *slot = list_slot(rest, lists[pieces[i].list]);
        if (!slot)
            return false;
        size_t end = i;
        size_t count = dict_array(&slot->value)->count;
        for (; end < pieces.size() && pieces[end].list == pieces[i].list; end++)
            count += dict_array(&pieces[end].value.value)->count;
        auto *joined = count <= UINT32_MAX ? (DictArray *)dictarena_alloc(
                                                 whole, offsetof(DictArray, atoms) + count * sizeof(t_atom))
                                           : nullptr;
        if (!joined)
            return false;
        joined->count = 0;
        joined->flags = DICT_BLOCK_EMBEDDED;   // in the arena
        auto add = [&](const DictArray *from) {
            memcpy(joined->atoms + joined->count, from->atoms, from->count * sizeof(t_atom));
            joined->count += from->count;
        };
        add(dict_array(&slot->value));
        for (size_t k = i; k < end; k++)
            add(dict_array(&pieces[k].value.value));
        joins.push_back({slot, joined});
        i = end;
    }
    // The rest's own tables, before its lists hold the pieces' elements.
    dict_setarena(&rest.value, 1, whole);
    if (!dictarena_merge(whole, rest.arena))
        return false;   // never: the rest's reader held its only reference
    rest.arena = whole;
    for (Piece &p : pieces) {
        if (!dictarena_merge(whole, p.value.arena))
            return false;   // never, as above
        rest.stores += p.value.stores;
        p.value = JsonValue{};
    }
    for (const Join &j : joins)
        dict_setinline(&j.slot->value, DICT_ATOM_ARRAY, j.joined);
    return true;
}

int readers_for(const JsonParts &parts)
{
    if (parts.threads >= 0)
        return parts.threads;
    const unsigned cores = std::thread::hardware_concurrency();
    return (int)std::min(3u, cores > 1 ? cores - 1 : 0u);
}

} // namespace

bool jsonreader_parse_inparts(t_jsonreader *x, const char *text, long length, JsonValue *out,
                              const JsonParts &parts)
{
    const int threads = readers_for(parts);
    if (length < parts.min_text || threads <= 0)
        return false;
    const auto *t = (const unsigned char *)text;
    std::vector<TopList> lists;
    if (!find_top_lists(t, length, lists))
        return false;
    std::vector<Piece> pieces = cut(t, length, lists, parts, threads + 1);
    if (pieces.empty())
        return false;
    DictArena *whole = dictarena_new((size_t)length / 8);
    if (!whole)
        return false;
    // The pieces go to whichever reader is free next; this thread joins
    // them once it has read the rest.
    std::atomic<size_t> next{0};
    auto read_pieces = [&] {
        for (size_t i; (i = next.fetch_add(1)) < pieces.size();)
            read_piece(text, pieces[i], whole);
    };
    std::vector<std::thread> readers;
    for (int i = 0; i < threads && (size_t)i < pieces.size(); i++) {
        try {
            readers.emplace_back(read_pieces);
        } catch (const std::system_error &) {
            break;   // fewer readers: this thread reads what they leave
        }
    }
    std::string rest_text = remainder(text, length, lists, pieces);
    t_jsonreader rest_reader{};
    JsonValue rest;
    bool ok = jsonreader_parse_value(&rest_reader, rest_text.data(), (long)rest_text.size(), &rest);
    read_pieces();
    for (std::thread &r : readers)
        r.join();
    ok = ok && std::all_of(pieces.begin(), pieces.end(), [](const Piece &p) { return p.ok; }) &&
         join(rest, lists, pieces, whole);
    if (!ok) {
        for (Piece &p : pieces)
            if (p.ok)
                jsonvalue_release(&p.value);
        const bool rest_holds_whole = rest.arena == whole;
        if (rest.arena)
            jsonvalue_release(&rest);
        if (!rest_holds_whole)
            dictarena_release(whole);
        return false;
    }
    // What the whole reading leaves in the reader, but for where it stopped.
    x->r_text = text;
    x->r_length = (int32_t)length;
    x->r_result = 0;
    x->r_state = rest_reader.r_state;
    x->r_key = rest_reader.r_key;
    x->r_endmode = rest_reader.r_endmode;
    x->r_position = rest_reader.r_position;
    x->r_line = rest_reader.r_line;
    x->r_character = rest_reader.r_character;
    x->r_linebreak = rest_reader.r_linebreak;
    *out = rest;
    return true;
}
