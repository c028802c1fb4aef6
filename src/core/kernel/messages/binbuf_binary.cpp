// The binary message format: the encoder and decoder of its records, the
// process-wide writer and reader that plug-ins and old code drive atom by
// atom, the binary branch of binbuf_read and binbuf_write, buffers read from
// and written to images in memory, and the fast loaders that the patcher
// loader evaluates files and images with.
#include "core/kernel/messages/binbuf_binary.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/kernel/base/charset.h"
#include "core/kernel/base/post.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/atombuf.h"
#include "core/kernel/messages/binbuf.h"
#include "core/kernel/messages/binbuf_eval.h"
#include "core/kernel/messages/binbuf_internal.h"
#include "core/kernel/messages/toolfile_internal.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"

namespace {

// Record tags: the high nibble is the kind, the low nibble a small value or
// the size of the value that follows.
enum : long {
    TAG_LONG = 0x10,       // + 1, 2 or 4: a long of that many bytes
    TAG_FLOAT = 0x24,      // 4 bytes, IEEE single
    TAG_SYMBOL = 0x30,     // + size: a symbol number of that many bytes
    TAG_SMALLLONG = 0x50,  // + value 0 to 15
    TAG_SMALLSYM = 0x70,   // + symbol number 0 to 15
    TAG_SMALLDSYM = 0x90,  // + dollar-symbol number 0 to 15
    TAG_SEMI = 0xA0,
    TAG_COMMA = 0xB0,
    TAG_DOLLAR = 0xC0,     // + placeholder 0 to 15
    TAG_DSYMBOL = 0xD0,    // + size: a dollar-symbol number of that many bytes
};

constexpr uint32_t k_type_binary = 0x7A756E62;   // 'zunb'
constexpr long k_header_size = 4;
// Bytes of a symbol's name that count; the rest up to the zero is skipped.
constexpr size_t k_name_max = 4095;
// Atoms a fast load gathers at first.
constexpr size_t k_first_atoms = 1024;

// ---- Encoding

class Encoder {
public:
    void start(t_toolfile *t)
    {
        file_ = t;
        index_.clear();
    }
    t_toolfile *file() const { return file_; }
    void stop()
    {
        file_ = nullptr;
        index_.clear();
    }

    void header()
    {
        put32(BINARY_FORMAT_VERSION);
    }

    // The smallest form of an integer: in the tag, or 1, 2 or 4 bytes.
    void number(long kind, long shortkind, long v)
    {
        if (v >= 0 && v <= 15) {
            put(shortkind + v);
        } else if (v >= 16 && v <= 255) {
            put(kind + 1);
            put(v);
        } else if (v >= -32768 && v <= 32767) {
            put(kind + 2);
            put(v & 0xFF);
            put((v >> 8) & 0xFF);
        } else {
            put(kind + 4);
            put32(v);
        }
    }

    // The symbol's number; new symbols take the next one.
    long index(t_symbol *s, bool *fresh = nullptr)
    {
        auto [it, added] = index_.try_emplace(s, (long)index_.size());
        if (fresh)
            *fresh = added;
        return it->second;
    }

    void atom(const t_atom &a)
    {
        switch (a.a_type) {
        case ATOMTYPE_LONG:
            number(TAG_LONG, TAG_SMALLLONG, a.a_w.w_long);
            return;
        case ATOMTYPE_FLOAT: {
            uint32_t bits;
            memcpy(&bits, &a.a_w.w_float, sizeof bits);
            put(TAG_FLOAT);
            put32((long)bits);
            return;
        }
        case ATOMTYPE_SYMBOL:
            symbol(a.a_w.w_sym, TAG_SYMBOL, TAG_SMALLSYM);
            return;
        case ATOMTYPE_DOLLSYM:
            symbol(a.a_w.w_sym, TAG_DSYMBOL, TAG_SMALLDSYM);
            return;
        case ATOMTYPE_SEMI:
            put(TAG_SEMI);
            return;
        case ATOMTYPE_COMMA:
            put(TAG_COMMA);
            return;
        case ATOMTYPE_DOLLAR:
            if (a.a_w.w_long >= 0 && a.a_w.w_long <= 15) {
                put(TAG_DOLLAR + a.a_w.w_long);
                return;
            }
            break;
        default:
            break;
        }
        bug("bf_putatom");
    }

private:
    void put(long byte) { toolfile_putc(file_, byte & 0xFF); }
    void put32(long v)
    {
        for (int shift = 0; shift < 32; shift += 8)
            put((long)(((uint32_t)v >> shift) & 0xFF));
    }
    void symbol(t_symbol *s, long kind, long shortkind)
    {
        if (!s) {
            bug("bf_putatom");
            return;
        }
        bool fresh = false;
        number(kind, shortkind, index(s, &fresh));
        if (fresh)
            toolfile_fwrite(file_, s->s_name, (long)strlen(s->s_name) + 1);
    }

    t_toolfile *file_ = nullptr;
    std::unordered_map<t_symbol *, long> index_;
};

// ---- Decoding

// Bytes from a tool file, or from an image in memory.
struct FileBytes {
    t_toolfile *t;
    long get() { return toolfile_getc(t); }
};
struct MemoryBytes {
    const unsigned char *p, *end;
    long get() { return p < end ? *p++ : -1; }
};

enum class Step { atom, end, refused };

// Reads records one atom at a time. A record that cannot be read ends the
// data; a symbol number that names no symbol of the file refuses the file.
template <typename Bytes> class Decoder {
public:
    Decoder(Bytes bytes, std::vector<t_symbol *> &symbols, const char *who, bool macroman)
        : bytes_(bytes), symbols_(symbols), who_(who), macroman_(macroman)
    {
    }

    Step next(t_atom &a)
    {
        a = t_atom{};
        long tag = bytes_.get();
        if (tag < 0)
            return Step::end;
        long low = tag & 0x0F;
        bool ok = true;
        switch (tag >> 4) {
        case 0x1:
            atom_setlong(&a, (t_atom_long)number(low, ok));
            break;
        case 0x2:
            if (low != 4)
                zun::error("unknown floating-point size");
            a.a_type = ATOMTYPE_FLOAT;   // the bits as stored, never through a double
            a.a_w.w_float = floatvalue(ok);
            break;
        case 0x3:
            return symbol(number(low, ok), ok, ATOMTYPE_SYMBOL, a);
        case 0x5:
            atom_setlong(&a, (t_atom_long)low);
            break;
        case 0x7:
            return symbol(low, ok, ATOMTYPE_SYMBOL, a);
        case 0x9:
            return symbol(low, ok, ATOMTYPE_DOLLSYM, a);
        case 0xA:
            a.a_type = ATOMTYPE_SEMI;
            break;
        case 0xB:
            a.a_type = ATOMTYPE_COMMA;
            break;
        case 0xC:
            a.a_type = ATOMTYPE_DOLLAR;
            a.a_w.w_long = (t_atom_long)low;
            break;
        case 0xD:
            return symbol(number(low, ok), ok, ATOMTYPE_DOLLSYM, a);
        default:
            zun::error("bad file byte %ld", tag);
            return Step::end;
        }
        return ok ? Step::atom : cut(a);
    }

    // A value of size bytes, little-endian: 1 unsigned, 2 sign-extended, 4.
    long number(long size, bool &ok)
    {
        if (size != 1 && size != 2 && size != 4) {
            zun::error("bf_getlong: data size error %ld", size);
            return 0;
        }
        uint32_t v = 0;
        for (long i = 0; i < size; i++) {
            long byte = bytes_.get();
            if (byte < 0) {
                ok = false;
                return 0;
            }
            v |= (uint32_t)byte << (8 * i);
        }
        if (size == 1)
            return (long)v;
        if (size == 2)
            return (long)(int16_t)v;
        return (long)(int32_t)v;
    }

    // A zero-terminated name; null when the data ends inside it.
    t_symbol *name()
    {
        std::string text;
        for (long byte; (byte = bytes_.get()) != 0;) {
            if (byte < 0)
                return nullptr;
            if (text.size() < k_name_max)
                text.push_back((char)byte);
        }
        t_symbol *s = gensym(text.c_str());
        if (macroman_ && !charset_isvalidutf8(text.c_str(), (long)text.size(), nullptr))
            s = charset_macromantoutf8_sym(s);
        return s;
    }

private:
    float floatvalue(bool &ok)
    {
        uint32_t bits = (uint32_t)number(4, ok);
        float f;
        memcpy(&f, &bits, sizeof f);
        return f;
    }

    Step symbol(long n, bool ok, short type, t_atom &a)
    {
        if (!ok)
            return cut(a);
        t_symbol *s = nullptr;
        if (n >= 0 && n < (long)symbols_.size()) {
            s = symbols_[(size_t)n];
        } else if (n == (long)symbols_.size()) {
            s = name();
            if (!s)
                return cut(a);
            symbols_.push_back(s);
        } else {
            zun::error("%s: bad symbol number %ld", who_, n);
            a = t_atom{};
            return Step::refused;
        }
        a.a_type = type;
        a.a_w.w_sym = s;
        return Step::atom;
    }

    // The data ended inside a record: read as the end.
    Step cut(t_atom &a)
    {
        zun::error("%s: file ends inside an item", who_);
        a = t_atom{};
        return Step::end;
    }

    Bytes bytes_;
    std::vector<t_symbol *> &symbols_;
    const char *who_;
    bool macroman_;
};

// Reads the 4-byte header's version; -1 when the data is shorter.
template <typename Bytes> long header_version(Bytes &bytes)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; i++) {
        long byte = bytes.get();
        if (byte < 0)
            return -1;
        v |= (uint32_t)byte << (8 * i);
    }
    return (long)(int32_t)v;
}

// Every atom up to the end of the data; false when the file was refused or
// memory ran out (out_of_memory is then set).
template <typename Bytes>
bool read_atoms(Bytes bytes, const char *who, bool macroman, std::vector<t_atom> &atoms, bool &out_of_memory)
{
    std::vector<t_symbol *> symbols;
    Decoder<Bytes> d(bytes, symbols, who, macroman);
    try {
        atoms.reserve(k_first_atoms);
        t_atom a;
        for (Step step; (step = d.next(a)) != Step::end;) {
            if (step == Step::refused)
                return false;
            atoms.push_back(a);
        }
        return true;
    } catch (const std::bad_alloc &) {
        out_of_memory = true;
        return false;
    }
}

// Evaluates the atoms of a fast load; a table gives null.
void *evaluate(std::vector<t_atom> &atoms, long argc, t_atom *argv)
{
    t_handle table = nullptr;
    long count = 0;
    if (atombuf_gethandle((long)atoms.size(), atoms.data(), &table, &count, gensym("table")) == 0) {
        // No table maker exists here: the values have nowhere to go.
        sysmem_freehandle(table);
        return nullptr;
    }
    return aeval((long)atoms.size(), atoms.data(), argc, argv, nullptr);
}

// ---- The process-wide writer and reader

struct WriterState {
    Encoder encoder;
    bool binary = true;
};
WriterState s_writer;

struct ReaderState {
    t_toolfile *file = nullptr;
    std::vector<t_symbol *> symbols;
};
ReaderState s_reader;

Decoder<FileBytes> reader_decoder()
{
    return Decoder<FileBytes>(FileBytes{s_reader.file}, s_reader.symbols, "bf_getatom", false);
}

void writer_begin(t_toolfile *t, long binary)
{
    if (t_toolfile *old = s_writer.encoder.file())
        freeobject((t_object *)old);
    s_writer.binary = binary != 0;
    s_writer.encoder.start(t);
    s_writer.encoder.header();
}

} // namespace

// ---- Writing

long bf_opentowrite(const char *name, short path, long binary)
{
    if (!name)
        return 1;
    t_toolfile *t = toolfile_newreplacing(name, path, k_type_binary);
    if (!t) {
        zun::error("%s: error %ld creating file", name, (long)ERR_OUT_OF_MEM);
        return 1;
    }
    writer_begin(t, binary);
    return 0;
}

long bf_writetohandle(t_handle block)
{
    t_toolfile *t = toolfile_tohandle(block);
    if (!t)
        return 1;
    writer_begin(t, 1);
    return 0;
}

void bf_putatom(const t_atom *atom)
{
    if (!atom || !s_writer.encoder.file())
        return;
    if (!s_writer.binary) {
        zun::error("no text yet");
        return;
    }
    s_writer.encoder.atom(*atom);
}

void bf_putlong(long kind, long shortkind, long value)
{
    if (s_writer.encoder.file())
        s_writer.encoder.number(kind, shortkind, value);
}

long bf_closewrite(void)
{
    t_toolfile *t = s_writer.encoder.file();
    if (!t)
        return 0;
    toolfile_flush(t);
    long err = toolfile_error(t);
    freeobject((t_object *)t);
    bs_quit(err);
    return err;
}

void bs_start(void)
{
    s_writer.encoder.start(s_writer.encoder.file());
}

long bs_index(t_symbol *s)
{
    return s ? s_writer.encoder.index(s) : -1;
}

void bs_quit(long error)
{
    (void)error;
    s_writer.encoder.stop();
}

// ---- Reading

namespace {

// Opens the file for reading and tests its first bytes: the tool file, at
// its start, and in *newformat 0 for the old binary format, else 1; *whole
// tells whether a whole header was there. Null after posting that the file
// could not be opened.
t_toolfile *open_and_test(const char *name, short path, long *newformat, bool &whole)
{
    t_toolfile *t = name ? toolfile_new(name, path, 0) : nullptr;
    if (!t) {
        if (name)
            zun::error("%s: error %ld opening file", name, toolfile_openerror());
        return nullptr;
    }
    unsigned char head[k_header_size] = {};
    whole = toolfile_fread(t, head, k_header_size) == k_header_size;
    if (newformat)
        *newformat = head[3] != 1;
    toolfile_seek(t, 0);
    return t;
}

} // namespace

t_toolfile *bf_chktype(const char *name, short path, long *newformat)
{
    bool whole = false;
    t_toolfile *t = open_and_test(name, path, newformat, whole);
    if (t && !whole) {
        zun::error("%s: error %ld reading file", name, -1L);
        freeobject((t_object *)t);
        return nullptr;
    }
    return t;
}

long bf_newformat(const char *name, short path, long *newformat)
{
    bool whole = false;
    t_toolfile *t = open_and_test(name, path, newformat, whole);
    if (!t)
        return 1;
    freeobject((t_object *)t);
    return 0;
}

long bin_chktype(const char *block, long length, long *newformat)
{
    if (!block || length < k_header_size)
        return 1;
    if (newformat)
        *newformat = block[3] != 1;
    return 0;
}

long bf_openfromtoolfile(t_toolfile *t, long binary)
{
    (void)binary;
    if (!t)
        return 1;
    FileBytes bytes{t};
    if (toolfile_check(t, header_version(bytes)) != 0)
        return 1;
    bf_closeread();
    s_reader.file = t;
    return 0;
}

long bf_opentoread(const char *name, short path, long binary)
{
    t_toolfile *t = name ? toolfile_new(name, path, 0) : nullptr;
    if (!t)
        return 1;
    if (bf_openfromtoolfile(t, binary) != 0) {
        freeobject((t_object *)t);
        return 1;
    }
    return 0;
}

long bf_getatom(t_atom *atom)
{
    t_atom a{};
    Step step = Step::end;
    if (s_reader.file) {
        step = reader_decoder().next(a);
        if (step == Step::refused)
            bf_closeread();
    }
    if (atom)
        *atom = a;
    return step == Step::atom ? 0 : -1;
}

long bf_getlong(long size)
{
    if (!s_reader.file)
        return 0;
    bool ok = true;
    return reader_decoder().number(size, ok);
}

t_symbol *bf_getsym(void)
{
    t_symbol *s = s_reader.file ? reader_decoder().name() : nullptr;
    return s ? s : gensym("");
}

void bf_closeread(void)
{
    if (s_reader.file)
        freeobject((t_object *)s_reader.file);
    s_reader.file = nullptr;
    s_reader.symbols.clear();
}

long bf_makehandle(t_handle *block, long *count, const char *name)
{
    if (!block || !count)
        return 1;
    const char *who = name ? name : "";
    std::vector<t_atom_long> longs;
    t_atom a;
    try {
        while (bf_getatom(&a) == 0) {
            if (a.a_type == ATOMTYPE_LONG) {
                longs.push_back(a.a_w.w_long);
                continue;
            }
            zun::error("%s: bad item in file %s", atom_string(&a), who);
        }
    } catch (const std::bad_alloc &) {
        longs.clear();
        longs.shrink_to_fit();
        zun::error("%s: not enough space for file", who);
        return 1;
    }
    t_handle h = sysmem_newhandle(std::max(1L, (long)(longs.size() * sizeof(t_atom_long))));
    if (!h) {
        zun::error("%s: not enough space for file", who);
        return 1;
    }
    memcpy(*h, longs.data(), longs.size() * sizeof(t_atom_long));
    *block = h;
    *count = (long)longs.size();
    return 0;
}

// ---- Message buffers

long binbuf_binary_read(t_binbuf *b, const char *name, short path)
{
    long newformat = 0;
    t_toolfile *t = bf_chktype(name, path, &newformat);
    if (!t)
        return 1;
    if (!newformat) {
        g_binbuf_readformat = 1;
        freeobject((t_object *)t);
        zun::error("%s: can't read old format files", name);
        return 1;
    }
    FileBytes bytes{t};
    if (toolfile_check(t, header_version(bytes)) != 0) {
        freeobject((t_object *)t);
        zun::error("%s: bad magic number", name);
        return -1;
    }
    std::vector<t_atom> atoms;
    bool out_of_memory = false;
    bool complete = read_atoms(bytes, name, false, atoms, out_of_memory);
    freeobject((t_object *)t);
    if (complete && binbuf_insq(b, (long)atoms.size(), atoms.data(), 0, 0) == 0) {
        g_binbuf_readformat = 2;
        return 0;
    }
    binbuf_clear(b);
    if (complete || out_of_memory)
        zun::error("%s: can't load, out of memory", name);
    return 1;
}

namespace {

// The header and every atom of the buffer into t, which is then freed; the
// tool file's error (0 when all was written).
long write_buffer(t_binbuf *b, t_toolfile *t)
{
    Encoder e;
    e.start(t);
    e.header();
    long typepos = 0, valuepos = 0;
    for (t_atom a; binbuf_getatom(b, &typepos, &valuepos, &a) == 0;)
        e.atom(a);
    toolfile_flush(t);
    long err = toolfile_error(t);
    freeobject((t_object *)t);
    return err;
}

} // namespace

long binbuf_binary_write(t_binbuf *b, const char *name, short path)
{
    t_toolfile *t = toolfile_newreplacing(name, path, k_type_binary);
    if (!t) {
        zun::error("%s: error %ld creating file", name, (long)ERR_OUT_OF_MEM);
        return 1;
    }
    long err = write_buffer(b, t);
    if (err) {
        zun::error("%s: error %ld writing file", name, err);
        return 1;
    }
    return 0;
}

long binbuf_newread(t_binbuf *b, const char *name, t_handle h, long length)
{
    const char *who = name ? name : "";
    if (!b)
        return 1;
    length = h && *h ? std::min(std::max(length, 0L), sysmem_handlesize(h)) : 0;
    const auto *image = h ? (const unsigned char *)*h : nullptr;
    MemoryBytes bytes{image, image + length};
    std::vector<t_atom> atoms;
    bool out_of_memory = false;
    // A refused header, a bad symbol number or no memory: nothing is kept.
    if (toolfile_check(nullptr, header_version(bytes)) != 0 ||
        !read_atoms(bytes, who, false, atoms, out_of_memory) ||
        binbuf_insq(b, (long)atoms.size(), atoms.data(), 1, 1) != 0) {
        binbuf_clear(b);
        zun::error("%s: error reading file", who);
        return 1;
    }
    return 0;
}

long binbuf_writetohandle(t_binbuf *b, t_handle h)
{
    if (!b || !h)
        return ERR_GENERIC;
    t_toolfile *t = toolfile_tohandle(h);
    if (!t)
        return ERR_OUT_OF_MEM;
    return write_buffer(b, t);
}

// ---- Fast loaders

void *bf_fastload(const char *name, short path, long binary, long argc, t_atom *argv)
{
    (void)binary;
    if (!name)
        return nullptr;
    t_toolfile *t = toolfile_new(name, path, 0);
    if (!t) {
        zun::error("%s: can't open, error %ld", name, toolfile_openerror());
        return nullptr;
    }
    toolfile_burp(t);
    FileBytes bytes{t};
    if (toolfile_check(t, header_version(bytes)) != 0) {
        freeobject((t_object *)t);
        zun::error("%s: can't open, bad header.", name);
        return nullptr;
    }
    std::vector<t_atom> atoms;
    bool out_of_memory = false;
    bool complete = read_atoms(bytes, name, true, atoms, out_of_memory);
    freeobject((t_object *)t);
    if (out_of_memory)
        zun::error("%s: can't read, out of memory", name);
    if (!complete)
        return nullptr;
    return evaluate(atoms, argc, argv);
}

void *bf_singlefast(const char *block, long length, long argc, t_atom *argv)
{
    if (!block || length < k_header_size)
        return nullptr;
    MemoryBytes bytes{(const unsigned char *)block, (const unsigned char *)block + length};
    if (toolfile_check(nullptr, header_version(bytes)) != 0)
        return nullptr;
    std::vector<t_atom> atoms;
    bool out_of_memory = false;
    if (!read_atoms(bytes, "binary image", false, atoms, out_of_memory))
        return nullptr;
    return evaluate(atoms, argc, argv);
}
