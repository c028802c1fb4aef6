// The JSON writer: one TAB per nesting level, " : " between key and value,
// dictionary entries in insertion order, arrays on one line. Its output is
// read back by the JSON reader, so every value is written in a form that
// reader turns into the same atom. Nesting is walked with a stack of its
// own, never by recursion, and numbers never follow the process locale. An
// object value answering "getsize" and "getindex" is written as an array,
// each element asked for only when the one before it is written.
#include "core/kernel/containers/jsonwriter.h"

#include <array>
#include <bit>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/kernel/messages/atom.h"
#include "core/kernel/containers/atomarray.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/containers/dictionary.h"
#include "core/kernel/containers/dictionary_internal.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/base/post.h"
#include "core/kernel/containers/string_object.h"
#include "core/kernel/objects/symbol.h"

static t_class *s_jsonwriter_class = nullptr;

static constexpr long k_max_indent = 511;

namespace {

// ---- appending ----

// The output handle while one call writes into it. It grows to twice what
// is needed; a failed resize marks the text as incomplete instead of
// writing past the block. The text is zero-terminated when the call ends.
class Out {
public:
    explicit Out(t_jsonwriter *x)
        : m_x(x), m_text(*x->w_output), m_length(x->w_length), m_size(sysmem_handlesize(x->w_output))
    {
    }
    ~Out()
    {
        m_x->w_length = (int32_t)m_length;
        m_text[m_length] = 0;
    }
    Out(const Out &) = delete;
    Out &operator=(const Out &) = delete;

    // Inlined: most of the writer's work is many of these.
    [[gnu::always_inline]] void put(const char *text, long n)
    {
        if (m_length + n + 1 > m_size && !grow(n))
            return;
        copy(m_text + m_length, text, n);
        m_length += n;
    }
    void put(char c)
    {
        if (m_length + 2 > m_size && !grow(1))
            return;
        m_text[m_length++] = c;
    }
    // What fill writes at the end, at most `most` bytes (64 at most): in
    // place when the room is there, so that numbers are not copied twice.
    template <typename Fill> void put_formatted(long most, Fill fill)
    {
        if (m_length + most + 1 <= m_size) {
            m_length += (long)fill(m_text + m_length);
            return;
        }
        char buf[64];
        put(buf, (long)fill(buf));
    }
    // Room for n bytes written in place and then kept with wrote(n); null
    // when the text cannot grow.
    char *room(long n)
    {
        if (m_length + n + 1 > m_size && !grow(n))
            return nullptr;
        return m_text + m_length;
    }
    void wrote(long n) { m_length += n; }
    template <size_t N> void put_literal(const char (&text)[N]) { put(text, (long)N - 1); }
    void indent(long level)
    {
        static constexpr std::array<char, k_max_indent> tabs = [] {
            std::array<char, k_max_indent> t{};
            t.fill('\t');
            return t;
        }();
        if (level < 0 || level > k_max_indent)
            level = k_max_indent;
        if (level)
            put(tabs.data(), level);
    }
    bool failed() const { return m_x->w_failed != 0; }

    // The pieces written are mostly a few bytes (tabs, keys, numbers):
    // those are copied without a call. The source never lies in the text.
    [[gnu::always_inline]] static void copy(char *to, const char *from, long n)
    {
        if (n > 32) {
            memcpy(to, from, (size_t)n);
        } else if (n >= 16) {
            memcpy(to, from, 16);
            memcpy(to + n - 16, from + n - 16, 16);
        } else if (n >= 8) {
            memcpy(to, from, 8);
            memcpy(to + n - 8, from + n - 8, 8);
        } else if (n >= 4) {
            memcpy(to, from, 4);
            memcpy(to + n - 4, from + n - 4, 4);
        } else if (n > 0) {
            to[0] = from[0];
            to[n / 2] = from[n / 2];
            to[n - 1] = from[n - 1];
        }
    }

private:
    bool grow(long n)
    {
        if (m_x->w_failed)
            return false;
        if (m_x->w_flush && m_length > 0) {
            if (m_x->w_flush(m_x->w_flusharg, m_text, m_length) != 0) {
                m_x->w_failed = 1;
                return false;
            }
            m_length = 0;
            if (n + 1 <= m_size)
                return true;
        }
        long need = m_length + n + 1;
        long size = need > INT32_MAX / 2 ? need : need * 2;
        if (need > INT32_MAX || sysmem_resizehandle(m_x->w_output, size) != 0) {
            m_x->w_failed = 1;
            return false;
        }
        m_text = *m_x->w_output;
        m_size = size;
        return true;
    }

    t_jsonwriter *m_x;
    char *m_text;
    long m_length;
    long m_size;
};

// ---- strings ----

// The escape of each byte: 0 for none, 1 for a \u escape, else the letter
// after the backslash. Control bytes without a letter go out as \u escapes:
// written raw, the reader would drop them.
constexpr std::array<char, 256> make_escapes()
{
    std::array<char, 256> t{};
    for (int c = 0; c < 0x20; c++)
        t[c] = 1;
    t['"'] = '"', t['\\'] = '\\', t['\n'] = 'n', t['\r'] = 'r', t['\t'] = 't', t[8] = 'b', t[12] = 'f';
    return t;
}
constexpr std::array<char, 256> k_escapes = make_escapes();

void put_unicode_escape(Out &out, unsigned char c)
{
    static const char k_hex[] = "0123456789abcdef";
    char buf[6] = {'\\', 'u', '0', '0', k_hex[c >> 4], k_hex[c & 15]};
    out.put(buf, 6);
}

// The bytes of a text, escaped.
void put_escaped(Out &out, const unsigned char *p, const unsigned char *end)
{
    const unsigned char *run = p;
    for (; p < end; p++) {
        char e = k_escapes[*p];
        if (!e)
            continue;
        out.put((const char *)run, p - run);
        if (e == 1) {
            put_unicode_escape(out, *p);
        } else {
            char pair[2] = {'\\', e};
            out.put(pair, 2);
        }
        run = p + 1;
    }
    out.put((const char *)run, end - run);
}

// The text between quotes, escaped; the first byte is written as a \u
// escape when asked (the reader then keeps the text as a string).
void put_string(Out &out, const char *text, size_t length, bool escape_first = false)
{
    // Most texts need no escape: they go out in one copy with their quotes.
    if (!escape_first) {
        const auto *p = (const unsigned char *)text;
        size_t i = 0;
        while (i < length && !k_escapes[p[i]])
            i++;
        if (i == length) {
            char *to = out.room((long)length + 2);
            if (!to)
                return;
            to[0] = '"';
            Out::copy(to + 1, text, (long)length);
            to[length + 1] = '"';
            out.wrote((long)length + 2);
            return;
        }
    }
    out.put('"');
    const auto *p = (const unsigned char *)text;
    const unsigned char *end = p + length;
    if (escape_first && p < end)
        put_unicode_escape(out, *p++);
    put_escaped(out, p, end);
    out.put('"');
}

// Texts the reader would turn into a separator or a dollar atom: ";", ","
// and "$" with a digit from 1 to 9 not followed by another.
bool reads_as_other_atom(const char *t)
{
    if ((t[0] == ';' || t[0] == ',') && !t[1])
        return true;
    return t[0] == '$' && t[1] >= '1' && t[1] <= '9' && !(t[2] >= '1' && t[2] <= '9');
}

// A string value, so that it reads back as a string with the same text.
void put_text_value(Out &out, const char *text, size_t length)
{
    put_string(out, text, length, reads_as_other_atom(text));
}

void put_symbol(Out &out, t_symbol *s)
{
    if (!s) {
        out.put_literal("\"\"");
        return;
    }
    const char *name = s->s_name;
    bool lone_dollar = name[0] == '$' && !name[1];
    put_string(out, name, strlen(name), lone_dollar || reads_as_other_atom(name));
}

// ---- numbers ----

bool illegalfloat(double f)
{
    return std::isnan(f) || std::isinf(f);
}

void put_long(Out &out, long v)
{
    out.put_formatted(24, [v](char *to) { return std::to_chars(to, to + 24, v).ptr - to; });
}

// Cuts trailing zeros after the point, keeping one digit after it.
size_t trim_zeros(char *buf, size_t n)
{
    const char *point = (const char *)memchr(buf, '.', n);
    if (!point)
        return n;
    while (n > (size_t)(point - buf) + 2 && buf[n - 1] == '0')
        n--;
    return n;
}

// The value rounded to a multiple of 1e-6 and scaled by 1e6 (exactly what
// "%f" prints), when it fits 64 bits; and whether that decimal reads back
// as the same float. Floats are m * 2^e with m below 2^24.
bool fixed_scaled(float v, uint64_t *scaled, bool *exact)
{
    uint32_t bits = std::bit_cast<uint32_t>(v);
    int exponent = (int)((bits >> 23) & 0xff);
    uint64_t m = bits & 0x7fffff;
    int e = exponent ? exponent - 150 : -149;
    if (exponent)
        m |= 0x800000;
    uint64_t num = m * 1000000u;
    if (e >= 0) {
        if (e > 19)
            return false;
        *scaled = num << e;
        *exact = true;
        return true;
    }
    int shift = -e;
    if (shift >= 64) {
        *scaled = 0;
        *exact = m == 0;
        return true;
    }
    uint64_t q = num >> shift;
    uint64_t r = num & ((uint64_t(1) << shift) - 1);
    uint64_t half = uint64_t(1) << (shift - 1);
    if (r > half || (r == half && (q & 1)))
        q++;
    *scaled = q;
    // The decimal reads back as v when it lies within half a step of v;
    // below a power of two the step down is half as large.
    __int128 diff = ((__int128)q << shift) - (__int128)num;
    bool below = diff < 0;
    if (below)
        diff = -diff;
    __int128 limit = (m == 0x800000 && exponent > 1 && below) ? 250000 : 500000;
    *exact = diff < limit || (diff == limit && !(m & 1));
    return true;
}

// "%f" of the float widened to double, trailing zeros cut. Values that
// text would round (tiny ones to 0.0) get the fewest significant digits
// that read back the same, and stay floats for the reader.
size_t float_text(float v, char *buf, size_t size)
{
    // Whole numbers, which most saved values are (positions, sizes, colour
    // parts), print as their digits and ".0".
    float magnitude = std::fabs(v);
    if (magnitude < 1e18f && magnitude == std::trunc(magnitude)) {
        size_t n = 0;
        if (std::signbit(v))
            buf[n++] = '-';
        auto r = std::to_chars(buf + n, buf + size, (uint64_t)magnitude);
        n = (size_t)(r.ptr - buf);
        buf[n++] = '.';
        buf[n++] = '0';
        return n;
    }
    uint64_t scaled = 0;
    bool exact = false;
    size_t n = 0;
    if (fixed_scaled(v, &scaled, &exact)) {
        if (std::signbit(v))
            buf[n++] = '-';
        auto r = std::to_chars(buf + n, buf + size, scaled / 1000000u);
        n = (size_t)(r.ptr - buf);
        buf[n++] = '.';
        uint64_t frac = scaled % 1000000u;
        for (int i = 5; i >= 0; i--, frac /= 10)
            buf[n + (size_t)i] = (char)('0' + frac % 10);
        n = trim_zeros(buf, n + 6);
    } else {
        auto r = std::to_chars(buf, buf + size, (double)v, std::chars_format::fixed, 6);
        n = trim_zeros(buf, (size_t)(r.ptr - buf));
        float back = 0;
        exact = std::from_chars(buf, buf + n, back).ec == std::errc() && back == v;
    }
    if (exact)
        return n;
    for (int digits = 6; digits <= 9; digits++) {
        auto r = std::to_chars(buf, buf + size, (double)v, std::chars_format::general, digits);
        n = (size_t)(r.ptr - buf);
        float back = 0;
        if (std::from_chars(buf, buf + n, back).ec == std::errc() && back == v)
            break;
    }
    if (!memchr(buf, '.', n) && !memchr(buf, 'e', n)) {
        buf[n++] = '.';
        buf[n++] = '0';
    }
    return n;
}

void put_float(Out &out, t_atom_float v)
{
    if (illegalfloat(v)) {
        object_warn(nullptr, "detected out-of-range float value (inf or nan) when writing JSON file, replacing with 0");
        out.put_literal("0.");
        return;
    }
    out.put_formatted(64, [v](char *to) { return float_text(v, to, 64); });
}

// ---- the walk ----

t_symbol *sym_dictionary()
{
    static t_symbol *const s = gensym("dictionary");
    return s;
}
t_symbol *sym_atomarray()
{
    static t_symbol *const s = gensym("atomarray");
    return s;
}
t_symbol *sym_string()
{
    static t_symbol *const s = gensym("string");
    return s;
}

// One open dictionary or array.
struct Frame {
    enum Kind : uint8_t { DICT, LIST, OTHER_LIST } kind;
    int32_t saved_written = 0;            // DICT: the entry-written flag outside it
    DictStore *store = nullptr;           // DICT
    DictMutex *lock = nullptr;            // DICT of a dictionary object: held while open
    uint32_t pos = 0;
    const t_atom *atoms = nullptr;        // LIST
    t_object *object = nullptr;           // OTHER_LIST: answers "getsize" and "getindex"
    method writeindex = nullptr;          // OTHER_LIST: its "writeindex", if any
    long count = 0;
};

class Walk {
public:
    explicit Walk(t_jsonwriter *x) : m_x(x), m_out(x) {}
    ~Walk()
    {
        for (Frame &f : m_stack)
            if (f.lock)
                f.lock->unlock();
    }

    // Writes one value and everything inside it; -1 when the value itself
    // is an object with no JSON form, or the output could not grow.
    t_err run(const t_atom *a)
    {
        t_err err = value(a);
        t_err done = finish();
        return done ? done : err;
    }
    void open_dictionary(t_dictionary *d)
    {
        if (!d) {
            open_store(nullptr, nullptr);
            return;
        }
        d->d_lock->lock();
        open_store(d->d_store, d->d_lock);
    }
    void open_list(t_object *array)
    {
        if (owned_classname(array) == sym_atomarray()) {
            long count = 0;
            t_atom *atoms = nullptr;
            atomarray_getatoms((t_atomarray *)array, &count, &atoms);
            open_atoms(atoms, count);
            return;
        }
        static t_symbol *const writeindex = gensym("writeindex");
        Frame f{Frame::OTHER_LIST};
        f.object = array;
        f.writeindex = zgetfn(array, writeindex);
        f.count = (long)(t_ptr_int)object_method(array, gensym("getsize"));
        begin_list(f);
    }
    t_err finish()
    {
        while (!m_stack.empty())
            step();
        return m_out.failed() ? ERR_GENERIC : ERR_NONE;
    }

private:
    void open_store(DictStore *s, DictMutex *lock)
    {
        m_out.indent(m_x->w_level);
        m_out.put_literal("{\n");
        Frame f{Frame::DICT};
        f.saved_written = m_x->w_entrywritten;
        f.store = s;
        f.lock = lock;
        m_stack.push_back(f);
        m_x->w_level++;
        m_x->w_entrywritten = 0;
    }
    void open_atoms(const t_atom *atoms, long count)
    {
        Frame f{Frame::LIST};
        f.atoms = atoms;
        f.count = count;
        begin_list(f);
    }
    void begin_list(Frame &f)
    {
        m_out.put_literal("[ ");
        m_x->w_level++;
        m_stack.push_back(f);
    }

    t_err object_value(t_object *o)
    {
        t_symbol *cls = owned_classname(o);   // values are held alive by their container
        if (cls == sym_dictionary()) {
            open_dictionary((t_dictionary *)o);
        } else if (cls == sym_atomarray()) {
            open_list(o);
        } else if (cls == sym_string()) {
            const char *text = string_getptr((t_string *)o);
            text = text ? text : "";
            put_text_value(m_out, text, strlen(text));
        } else if (is_list_object(o)) {
            open_list(o);
        } else {
            m_out.put_literal("null");
            return ERR_GENERIC;
        }
        return ERR_NONE;
    }

    // An object that hands out its elements one at a time ("getsize",
    // "getindex"), as a patcher's save does with its boxes.
    static bool is_list_object(t_object *o)
    {
        static t_symbol *const getsize = gensym("getsize");
        static t_symbol *const getindex = gensym("getindex");
        return zgetfn(o, getsize) && zgetfn(o, getindex);
    }

    t_err value(const t_atom *a)
    {
        switch (a->a_type) {
        case ATOMTYPE_NONE: m_out.put_literal("null"); break;
        case ATOMTYPE_LONG: put_long(m_out, (long)a->a_w.w_long); break;
        case ATOMTYPE_FLOAT: put_float(m_out, a->a_w.w_float); break;
        case ATOMTYPE_SYMBOL: put_symbol(m_out, a->a_w.w_sym); break;
        case ATOMTYPE_OBJECT: return object_value(a->a_w.w_obj);
        case ATOMTYPE_SEMI: m_out.put_literal("\";\""); break;
        case ATOMTYPE_COMMA: m_out.put_literal("\",\""); break;
        case ATOMTYPE_DOLLAR:
            m_out.put_literal("\"$");
            put_long(m_out, (long)a->a_w.w_long);
            m_out.put('"');
            break;
        case ATOMTYPE_DOLLSYM: {
            const char *name = a->a_w.w_sym ? a->a_w.w_sym->s_name : "";
            m_out.put_literal("\"$");
            put_escaped(m_out, (const unsigned char *)name, (const unsigned char *)name + strlen(name));
            m_out.put('"');
            break;
        }
        case DICT_ATOM_TEXT: {
            DictText *t = dict_text(a);
            put_text_value(m_out, t->text, t->length);
            break;
        }
        case DICT_ATOM_ARRAY: {
            DictArray *array = dict_array(a);
            open_atoms(array->atoms, array->count);
            break;
        }
        case DICT_ATOM_STORE: open_store(dict_store(a), nullptr); break;
        default:
            post("jsonwriter_writeatom: unsupported atom type: %d", (int)a->a_type);
            m_out.put_literal("null");
            break;
        }
        return ERR_NONE;
    }

    // Writes the next entry or element of the innermost frame, or closes it.
    void step()
    {
        Frame &f = m_stack.back();
        if (f.kind == Frame::DICT) {
            DictStore *s = f.store;
            while (s && f.pos < s->used && !s->slots[f.pos].key)
                f.pos++;
            if (!s || f.pos >= s->used) {
                close_dictionary();
                return;
            }
            const DictSlot &slot = s->slots[f.pos++];
            if (m_x->w_entrywritten)
                m_out.put_literal(",\n");
            else
                m_x->w_entrywritten = 1;
            m_out.indent(m_x->w_level);
            put_key(slot.key);
            value(&slot.value);
            return;
        }
        if ((long)f.pos >= f.count) {
            m_x->w_level--;
            m_out.put_literal(" ]");
            m_stack.pop_back();
            return;
        }
        long i = f.pos++;
        if (i)
            m_out.put_literal(", ");
        if (f.kind == Frame::LIST) {
            value(&f.atoms[i]);
            return;
        }
        // The element may push frames of its own: f is not used again.
        t_object *list = f.object;
        if (method write = f.writeindex) {
            JsonStream out(this);
            if (((long (*)(t_object *, long, JsonStream *))write)(list, i, &out))
                return;
        }
        t_atom a{};
        static t_symbol *const getindex = gensym("getindex");
        object_method(list, getindex, i, &a);
        value(&a);
    }

public:
    // ---- what a JsonStream writes: the same steps as the dictionary walk

    void stream_begin_dictionary()
    {
        m_out.indent(m_x->w_level);
        m_out.put_literal("{\n");
        m_streamed.push_back(m_x->w_entrywritten);
        m_x->w_level++;
        m_x->w_entrywritten = 0;
    }
    void stream_end_dictionary()
    {
        m_x->w_level--;
        m_x->w_entrywritten = m_streamed.back();
        m_streamed.pop_back();
        m_out.put('\n');
        m_out.indent(m_x->w_level);
        m_out.put_literal("}\n");
    }
    void stream_key(t_symbol *key)
    {
        // The separator, the indentation and the key, kept together for
        // the key at its level: one copy, from after the separator for
        // the first entry.
        // Two places for each: two keys of one record that fall on one place
        // (or one key at two levels) do not push each other out.
        const long level = m_x->w_level;
        const size_t at = ((uintptr_t)key >> 4) % k_keys;
        LineKey *line = &m_linekeys[at];
        if (!(line->key == key && line->level == level)) {
            LineKey &other = m_linekeys[at ^ 1];
            if ((other.key == key && other.level == level) || line->key)
                line = &other;
        }
        if ((line->key == key && line->level == level) || cache_linekey(*line, key, level)) {
            long skip = m_x->w_entrywritten ? 0 : 2;
            m_x->w_entrywritten = 1;
            m_out.put(line->text + skip, (long)line->length - skip);
            return;
        }
        if (m_x->w_entrywritten)
            m_out.put_literal(",\n");
        else
            m_x->w_entrywritten = 1;
        m_out.indent(m_x->w_level);
        put_key(key);
    }
    // A value and all it holds, before the call returns.
    void stream_atom(const t_atom *a)
    {
        size_t depth = m_stack.size();
        value(a);
        while (m_stack.size() > depth) [[unlikely]]
            step();
    }
    // As a list frame writes it, without the frame: an element that opens
    // one of its own is written whole before the next.
    void stream_atoms(long count, const t_atom *atoms)
    {
        m_out.put_literal("[ ");
        m_x->w_level++;
        for (long i = 0; i < count; i++) {
            if (i)
                m_out.put_literal(", ");
            stream_atom(&atoms[i]);
        }
        m_x->w_level--;
        m_out.put_literal(" ]");
    }
    void stream_text(const char *text, size_t length) { put_text_value(m_out, text, length); }

private:

    void close_dictionary()
    {
        Frame f = m_stack.back();
        m_stack.pop_back();
        if (f.lock)
            f.lock->unlock();
        m_x->w_level--;
        m_x->w_entrywritten = f.saved_written;
        m_out.put('\n');
        m_out.indent(m_x->w_level);
        m_out.put_literal("}\n");
    }

    struct KeyText;
    // A key with its quotes, escapes and the colon after it. A document
    // repeats a few dozen keys many times: each is formatted once, then
    // copied from the cache.
    void put_key(t_symbol *key)
    {
        KeyText &k = m_keys[((uintptr_t)key >> 4) % k_keys];
        if (k.key != key && !cache_key(k, key)) {
            const char *name = key->s_name;
            put_string(m_out, name, strlen(name));
            m_out.put_literal(" : ");
            return;
        }
        m_out.put(k.text, (long)k.length);
    }
    // The key as put_string and " : " write it, kept in k; false for a key
    // too long for the cache or with bytes that take \u escapes.
    static bool cache_key(KeyText &k, t_symbol *key)
    {
        k.key = nullptr;
        size_t n = 0;
        k.text[n++] = '"';
        for (const auto *p = (const unsigned char *)key->s_name; *p; p++) {
            char e = k_escapes[*p];
            if (e == 1 || n + 2 + 4 > sizeof k.text)
                return false;
            if (e)
                k.text[n++] = '\\';
            k.text[n++] = e ? e : (char)*p;
        }
        memcpy(k.text + n, "\" : ", 4);
        k.length = (uint32_t)(n + 4);
        k.key = key;
        return true;
    }

    struct KeyText {
        t_symbol *key = nullptr;
        uint32_t length = 0;
        char text[52];
    };
    // ",\n", the tabs of a level and a key as the cache above keeps it.
    struct LineKey {
        t_symbol *key = nullptr;
        long level = -1;
        uint32_t length = 0;
        char text[80];
    };
    // False for a key the key cache does not take or a level too deep.
    bool cache_linekey(LineKey &line, t_symbol *key, long level)
    {
        line.key = nullptr;
        KeyText &k = m_keys[((uintptr_t)key >> 4) % k_keys];
        if (level < 0 || (k.key != key && !cache_key(k, key)) || 2 + level + (long)k.length > (long)sizeof line.text)
            return false;
        line.text[0] = ',';
        line.text[1] = '\n';
        memset(line.text + 2, '\t', (size_t)level);
        memcpy(line.text + 2 + level, k.text, k.length);
        line.length = (uint32_t)(2 + level + k.length);
        line.key = key;
        line.level = level;
        return true;
    }
    static constexpr size_t k_keys = 64;

    t_jsonwriter *m_x;
    Out m_out;
    std::vector<Frame> m_stack;
    std::vector<int32_t> m_streamed;   // the entry-written flags outside streamed dictionaries
    std::array<KeyText, k_keys> m_keys;
    std::array<LineKey, k_keys> m_linekeys;
};

Walk *walk_of(void *w)
{
    return static_cast<Walk *>(w);
}

} // namespace

void JsonStream::begin_dictionary()
{
    walk_of(m_walk)->stream_begin_dictionary();
}

void JsonStream::end_dictionary()
{
    walk_of(m_walk)->stream_end_dictionary();
}

void JsonStream::key(t_symbol *key)
{
    walk_of(m_walk)->stream_key(key);
}

void JsonStream::atom(const t_atom *a)
{
    walk_of(m_walk)->stream_atom(a);
}

void JsonStream::atoms(long count, const t_atom *atoms)
{
    walk_of(m_walk)->stream_atoms(count, atoms);
}

void JsonStream::text(const char *text, size_t length)
{
    walk_of(m_walk)->stream_text(text, length);
}

t_err jsonwriter_writeatom(t_object *ob, const t_atom *a)
{
    auto *x = (t_jsonwriter *)ob;
    if (!x || !a)
        return ERR_GENERIC;
    if (x->w_failed)
        return ERR_GENERIC;
    Walk walk(x);
    return walk.run(a);
}

t_err jsonwriter_writedictionary(t_object *ob, t_object *d)
{
    auto *x = (t_jsonwriter *)ob;
    if (!x)
        return ERR_GENERIC;
    if (x->w_failed)
        return ERR_GENERIC;
    Walk walk(x);
    walk.open_dictionary((t_dictionary *)d);
    return walk.finish();
}

// Atom arrays are read directly; any other object answering "getsize" and
// "getindex" is written the same way.
t_err jsonwriter_writeatomarray(t_object *ob, t_object *array)
{
    auto *x = (t_jsonwriter *)ob;
    if (!x || !array)
        return ERR_GENERIC;
    if (x->w_failed)
        return ERR_GENERIC;
    Walk walk(x);
    walk.open_list(array);
    return walk.finish();
}

// ---- output ----

t_err jsonwriter_setflush(t_object *ob, long (*flush)(void *arg, const char *text, long length), void *arg,
                          long room)
{
    auto *x = (t_jsonwriter *)ob;
    if (!x)
        return ERR_GENERIC;
    if (room > sysmem_handlesize(x->w_output) && sysmem_resizehandle(x->w_output, room) != 0)
        return ERR_GENERIC;
    x->w_flush = flush;
    x->w_flusharg = arg;
    return ERR_NONE;
}

t_err jsonwriter_flush(t_object *ob)
{
    auto *x = (t_jsonwriter *)ob;
    if (!x || x->w_failed)
        return ERR_GENERIC;
    if (x->w_flush && x->w_length > 0) {
        if (x->w_flush(x->w_flusharg, *x->w_output, x->w_length) != 0) {
            x->w_failed = 1;
            return ERR_GENERIC;
        }
        x->w_length = 0;
        (*x->w_output)[0] = 0;
    }
    return ERR_NONE;
}

t_err jsonwriter_getoutput(t_object *ob, t_handle *out)
{
    auto *x = (t_jsonwriter *)ob;
    if (!x || !out)
        return ERR_GENERIC;
    sysmem_resizehandle(x->w_output, (long)x->w_length + 1);   // shrinking keeps the text
    *out = x->w_output;
    return ERR_NONE;
}

t_err jsonwriter_detachoutput(t_object *ob, long flag)
{
    auto *x = (t_jsonwriter *)ob;
    if (!x)
        return ERR_GENERIC;
    x->w_detached = flag ? 1 : 0;
    return ERR_NONE;
}

// ---- the class ----

t_object *jsonwriter_new(void)
{
    jsonwriter_initclass();
    auto *x = (t_jsonwriter *)object_alloc(s_jsonwriter_class);
    if (!x)
        return nullptr;
    x->w_output = sysmem_newhandleclear(1);
    if (!x->w_output) {
        object_free(x);
        return nullptr;
    }
    return (t_object *)x;
}

void jsonwriter_free(t_jsonwriter *x)
{
    if (x && x->w_output && !x->w_detached)
        sysmem_freehandle(x->w_output);
    if (x)
        x->w_output = nullptr;
}

void jsonwriter_initclass(void)
{
    static bool making = false;
    if (s_jsonwriter_class || making)
        return;
    making = true;
    dictionary_initclass();
    t_class *c = class_new("jsonwriter", as_method(jsonwriter_new), as_method(jsonwriter_free),
                           (long)sizeof(t_jsonwriter), nullptr, 0);
    if (c) {
        class_addmethod(c, as_method(jsonwriter_writedictionary), "writedictionary", ATOMTYPE_CANT, 0);
        class_addmethod(c, as_method(jsonwriter_writeatomarray), "writeatomarray", ATOMTYPE_CANT, 0);
        class_addmethod(c, as_method(jsonwriter_writeatom), "writeatom", ATOMTYPE_CANT, 0);
        class_addmethod(c, as_method(jsonwriter_getoutput), "getoutput", ATOMTYPE_CANT, 0);
        class_addmethod(c, as_method(jsonwriter_detachoutput), "detachoutput", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), c);
    }
    s_jsonwriter_class = c;
    making = false;
}
