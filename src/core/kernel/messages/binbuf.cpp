// Message buffers: the class, the storage of typed atoms (a type area and a
// value area in one handle), appending with the symbol parsing of message
// boxes, reading atoms back, table files and the file entry points.
#include "core/kernel/messages/binbuf.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/binbuf_internal.h"
#include "core/kernel/seams/files_seam.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/base/post.h"
#include "core/kernel/base/strings.h"
#include "core/kernel/objects/symbol.h"

long g_binbuf_error = 0;
long g_binbuf_readformat = 0;
t_binbuf_binaryfile g_binbuf_binread = binbuf_binary_read;
t_binbuf_binaryfile g_binbuf_binwrite = binbuf_binary_write;

namespace {

t_class *s_binbuf_class = nullptr;
std::once_flag s_class_once;

// The type of the text files buffers write: 'TEXT'.
constexpr uint32_t k_text_file_type = 0x54455854;

long round4(long n)
{
    return (n + 3) & ~3L;
}

char *types_of(const t_binbuf *b)
{
    return *b->b_storage;
}

char *values_of(const t_binbuf *b)
{
    return *b->b_storage + b->b_valoffset;
}

long value_bytes(const t_binbuf *b)
{
    return b->b_used - b->b_valoffset;
}

void make_class()
{
    t_class *c = class_new("binbuf", as_method(binbuf_new), as_method(binbuf_free), sizeof(t_binbuf),
                           nullptr, 0);
    if (!c)
        return;
    c->c_tiny = 1;
    class_addmethod(c, as_method(binbuf_set), "set", ATOMTYPE_GIMME, 0);
    class_addmethod(c, as_method(binbuf_append), "append", ATOMTYPE_GIMME, 0);
    class_register(gensym("nobox"), c);
    s_binbuf_class = c;
}

// Writes one value at p; the caller has checked the type.
void put_value(char *p, const t_atom &a)
{
    switch (a.a_type) {
    case ATOMTYPE_LONG:
    case ATOMTYPE_DOLLAR:
        memcpy(p, &a.a_w.w_long, sizeof(t_atom_long));
        return;
    case ATOMTYPE_FLOAT: {
        double d = a.a_w.w_float;
        memcpy(p, &d, sizeof d);
        return;
    }
    case ATOMTYPE_SYMBOL:
    case ATOMTYPE_DOLLSYM:
        memcpy(p, &a.a_w.w_sym, sizeof(t_symbol *));
        return;
    case ATOMTYPE_OBJECT:
        memcpy(p, &a.a_w.w_obj, sizeof(t_object *));
        return;
    default:
        return;
    }
}

t_atom get_value(const char *p, short type)
{
    t_atom a{};
    a.a_type = type;
    switch (type) {
    case ATOMTYPE_LONG:
    case ATOMTYPE_DOLLAR:
        memcpy(&a.a_w.w_long, p, sizeof(t_atom_long));
        break;
    case ATOMTYPE_FLOAT: {
        double d;
        memcpy(&d, p, sizeof d);
        a.a_w.w_float = (t_atom_float)d;
        break;
    }
    case ATOMTYPE_SYMBOL:
    case ATOMTYPE_DOLLSYM:
        memcpy(&a.a_w.w_sym, p, sizeof(t_symbol *));
        break;
    case ATOMTYPE_OBJECT:
        memcpy(&a.a_w.w_obj, p, sizeof(t_object *));
        break;
    default:
        break;
    }
    return a;
}

// Sets the storage size; reports a failure the way appends do.
bool resize_storage(t_binbuf *b, long size)
{
    if (sysmem_resizehandle(b->b_storage, size) == 0)
        return true;
    zun::warn("couldn't grow binbuf to %ld", size);
    g_binbuf_error = 1;
    return false;
}

// Sums the value bytes of the atoms; -1 when one cannot be held.
long values_needed(long n, const t_atom *atoms)
{
    long total = 0;
    for (long i = 0; i < n; i++) {
        long size = binbuf_valuesize(atoms[i].a_type);
        if (size < 0) {
            bug("binbuf: atom of type %d cannot be stored", (int)atoms[i].a_type);
            return -1;
        }
        total += size;
    }
    return total;
}

// Appends the atoms and a semicolon in one step.
long insert_message(t_binbuf *b, long n, const t_atom *atoms)
{
    std::vector<t_atom> message(atoms, atoms + n);
    t_atom semi{};
    semi.a_type = ATOMTYPE_SEMI;
    message.push_back(semi);
    return binbuf_insq(b, (long)message.size(), message.data(), 1, 1);
}

// "#1" becomes the placeholder 1, "#1-foo" the dollar-symbol "1-foo".
void pound_to_dollar(t_atom *a)
{
    if (a->a_type != ATOMTYPE_SYMBOL || !a->a_w.w_sym)
        return;
    const char *s = a->a_w.w_sym->s_name;
    if (s[0] != '#' || s[1] < '0' || s[1] > '9')
        return;
    if (!s[2]) {
        a->a_type = ATOMTYPE_DOLLAR;
        a->a_w.w_long = s[1] - '0';
    } else if (s[2] < '0' || s[2] > '9') {
        a->a_type = ATOMTYPE_DOLLSYM;
        a->a_w.w_sym = gensym(s + 1);
    }
}

} // namespace

void binbuf_parse_symbol(t_atom *a)
{
    if (a->a_type != ATOMTYPE_SYMBOL || !a->a_w.w_sym)
        return;
    const char *s = a->a_w.w_sym->s_name;
    if (s[0] == ';' || s[0] == ',') {
        a->a_type = s[0] == ';' ? ATOMTYPE_SEMI : ATOMTYPE_COMMA;
        a->a_w.w_long = 0;
        return;
    }
    bool dollar_digit = s[0] == '$' && s[1] >= '1' && s[1] <= '9';
    if (dollar_digit && !s[2]) {
        a->a_type = ATOMTYPE_DOLLAR;
        a->a_w.w_long = s[1] - '0';
        return;
    }
    if (dollar_digit && (s[2] < '1' || s[2] > '9')) {
        a->a_type = ATOMTYPE_DOLLSYM;
        a->a_w.w_sym = gensym(s + 1);
    }
    unslash(&a->a_w.w_sym);
}

namespace {

std::vector<t_atom> all_atoms(t_binbuf *b)
{
    std::vector<t_atom> out;
    out.reserve((size_t)b->b_count);
    long tp = 0, vp = 0;
    t_atom a;
    while (binbuf_getatom(b, &tp, &vp, &a) == 0)
        out.push_back(a);
    return out;
}

// The saveable form of one atom of a box's text.
bool saveable(const t_atom &a, t_atom *out)
{
    std::string escaped;
    switch (a.a_type) {
    case ATOMTYPE_LONG:
    case ATOMTYPE_FLOAT:
        *out = a;
        return true;
    case ATOMTYPE_SYMBOL:
        *out = a;
        if (a.a_w.w_sym && binbuf_escape(a.a_w.w_sym->s_name, escaped))
            atom_setsym(out, gensym(escaped.c_str()));
        return true;
    case ATOMTYPE_SEMI:
    case ATOMTYPE_COMMA:
        atom_setsym(out, gensym(a.a_type == ATOMTYPE_SEMI ? ";" : ","));
        return true;
    case ATOMTYPE_DOLLAR:
        atom_setsym(out, gensym(("$" + std::to_string(a.a_w.w_long)).c_str()));
        return true;
    case ATOMTYPE_DOLLSYM: {
        const char *text = a.a_w.w_sym ? a.a_w.w_sym->s_name : "";
        atom_setsym(out, gensym(("$" + (binbuf_escape(text, escaped) ? escaped : text)).c_str()));
        return true;
    }
    default:
        bug("binbuf_dump");
        return false;
    }
}

} // namespace

bool binbuf_atoms_match(const t_atom &a, const t_atom &b)
{
    if (a.a_type != b.a_type)
        return false;
    switch (a.a_type) {
    case ATOMTYPE_LONG:
    case ATOMTYPE_DOLLAR:
        return a.a_w.w_long == b.a_w.w_long;
    case ATOMTYPE_FLOAT:
        return a.a_w.w_float == b.a_w.w_float;
    case ATOMTYPE_SYMBOL:
    case ATOMTYPE_DOLLSYM:
        return a.a_w.w_sym == b.a_w.w_sym;
    case ATOMTYPE_OBJECT:
        return a.a_w.w_obj == b.a_w.w_obj;
    default:
        return true;
    }
}

long binbuf_valuesize(long type)
{
    switch (type) {
    case ATOMTYPE_LONG:
    case ATOMTYPE_DOLLAR:
        return (long)sizeof(t_atom_long);
    case ATOMTYPE_FLOAT:
        return (long)sizeof(double);
    case ATOMTYPE_SYMBOL:
    case ATOMTYPE_DOLLSYM:
    case ATOMTYPE_OBJECT:
        return (long)sizeof(void *);
    case ATOMTYPE_SEMI:
    case ATOMTYPE_COMMA:
        return 0;
    default:
        return -1;
    }
}

long binbuf_init(void)
{
    std::call_once(s_class_once, make_class);
    return s_binbuf_class ? 0 : -1;
}

// ---- Making and filling

t_binbuf *binbuf_new(void)
{
    binbuf_init();
    if (!s_binbuf_class)
        return nullptr;
    auto *b = (t_binbuf *)object_alloc(s_binbuf_class);
    if (!b)
        return nullptr;
    b->b_storage = sysmem_newhandleclear(BINBUF_EMPTY_SIZE);
    if (!b->b_storage) {
        object_free(b);
        return nullptr;
    }
    b->b_valoffset = BINBUF_EMPTY_SIZE;
    b->b_count = 0;
    b->b_used = BINBUF_EMPTY_SIZE;
    return b;
}

void binbuf_free(t_binbuf *b)
{
    if (!b || !b->b_storage)
        return;
    sysmem_freehandle(b->b_storage);
    b->b_storage = nullptr;
    b->b_count = 0;
}

void binbuf_zero(t_binbuf *b)
{
    if (!b || !b->b_storage)
        return;
    b->b_count = 0;
    b->b_used = b->b_valoffset;
    types_of(b)[0] = 0;
}

void binbuf_clear(t_binbuf *b)
{
    if (!b || !b->b_storage)
        return;
    sysmem_resizehandle(b->b_storage, BINBUF_EMPTY_SIZE);   // shrinking cannot fail
    b->b_valoffset = BINBUF_EMPTY_SIZE;
    b->b_used = BINBUF_EMPTY_SIZE;
    b->b_count = 0;
    types_of(b)[0] = 0;
}

long binbuf_insq(t_binbuf *b, long n, const t_atom *atoms, long headroom, long growonly)
{
    if (!b || !b->b_storage || n < 0 || (n && !atoms))
        return -1;
    long values = values_needed(n, atoms);
    if (values < 0)
        return -1;
    long typearea = round4(b->b_count + n + 1);
    long newoffset = b->b_valoffset;
    if (typearea > b->b_valoffset)
        newoffset = typearea + (headroom ? (typearea / 4) & ~3L : 0);
    long growth = newoffset - b->b_valoffset;
    long used = b->b_used + values + growth;
    if ((!growonly || used >= sysmem_handlesize(b->b_storage)) && !resize_storage(b, used))
        return -1;

    char *base = *b->b_storage;
    if (growth)
        memmove(base + newoffset, base + b->b_valoffset, (size_t)value_bytes(b));
    char *value = base + b->b_used + growth;
    for (long i = 0; i < n; i++) {
        base[b->b_count + i] = (char)atoms[i].a_type;
        put_value(value, atoms[i]);
        value += binbuf_valuesize(atoms[i].a_type);
    }
    base[b->b_count + n] = 0;
    b->b_count += n;
    b->b_valoffset = newoffset;
    b->b_used = used;
    return 0;
}

long binbuf_insert(t_binbuf *b, t_symbol *, long n, t_atom *atoms)
{
    if (!b || n <= 0 || !atoms)
        return 0;
    if (n > BINBUF_MAXATOMS) {
        zun::warn("message too long");
        n = BINBUF_MAXATOMS;
    }
    for (long i = 0; i < n; i++)
        pound_to_dollar(atoms + i);
    return insert_message(b, n, atoms);
}

void binbuf_append(t_binbuf *b, t_symbol *, long n, t_atom *atoms)
{
    if (!b || n <= 0 || !atoms)
        return;
    for (long i = 0; i < n; i++)
        binbuf_parse_symbol(atoms + i);
    binbuf_insq(b, n, atoms, 1, 1);
}

void binbuf_set(t_binbuf *b, t_symbol *s, long n, t_atom *atoms)
{
    binbuf_clear(b);
    binbuf_append(b, s, n, atoms);
}

void binbuf_addsym(t_binbuf *b, t_symbol *s)
{
    t_atom a;
    atom_setsym(&a, s);
    binbuf_append(b, nullptr, 1, &a);
}

void binbuf_inshandle(t_binbuf *b, t_handle h, long n)
{
    if (!b || !h || !*h || n <= 0)
        return;
    n = std::min(n, sysmem_handlesize(h) / (long)sizeof(t_atom_long));
    constexpr long chunk = 128;
    t_atom atoms[chunk];
    for (long done = 0; done < n;) {
        long k = std::min(chunk, n - done);
        for (long i = 0; i < k; i++) {
            t_atom_long v;
            memcpy(&v, *h + (done + i) * sizeof(t_atom_long), sizeof v);
            atom_setlong(atoms + i, v);
        }
        if (binbuf_insq(b, k, atoms, 1, 1) != 0)
            return;
        done += k;
    }
}

void binbuf_version(t_binbuf *b)
{
    t_atom atoms[2];
    atom_setsym(atoms, gensym("zun"));
    atom_setsym(atoms + 1, gensym("v2"));
    binbuf_insert(b, nullptr, 2, atoms);
}

std::vector<t_atom> binbuf_boxline_head(t_symbol *classname, long left, long top, long width, long font,
                                        long hidden, long user)
{
    std::vector<t_atom> line(1);
    atom_setsym(&line[0], gensym("#P"));
    auto add_symbol = [&](t_symbol *s) { line.emplace_back(); atom_setsym(&line.back(), s); };
    auto add_long = [&](t_atom_long v) { line.emplace_back(); atom_setlong(&line.back(), v); };
    if (hidden)
        add_symbol(gensym("hidden"));
    if (user)
        add_symbol(gensym("user"));
    add_symbol(classname ? classname : gensym(""));
    add_long((short)left);
    add_long((short)top);
    add_long((short)width);
    add_long((t_atom_long)font);
    return line;
}

long binbuf_savebox(t_binbuf *source, t_binbuf *dest, t_symbol *classname, long left, long top,
                    long width, long font, long hidden, long user)
{
    std::vector<t_atom> line = binbuf_boxline_head(classname, left, top, width, font, hidden, user);
    std::vector<t_atom> atoms = source ? all_atoms(source) : std::vector<t_atom>();
    if ((long)atoms.size() > BINBUF_MAXATOMS) {
        zun::warn("binbuf_savebox: buffer truncated");
        atoms.resize(BINBUF_MAXATOMS);
    }
    for (const t_atom &a : atoms) {
        t_atom saved;
        if (saveable(a, &saved))
            line.push_back(saved);
    }
    return binbuf_insert(dest, nullptr, (long)line.size(), line.data());
}

// ---- Reading atoms

long binbuf_getatom(t_binbuf *b, long *typepos, long *valuepos, t_atom *atom)
{
    if (atom) {
        atom->a_type = ATOMTYPE_NONE;
        atom->a_w.w_long = 0;
    }
    if (!b || !b->b_storage || !typepos || !valuepos || !atom)
        return 1;
    if (*typepos < 0 || *typepos >= b->b_count || *valuepos < 0)
        return 1;
    short type = (unsigned char)types_of(b)[*typepos];
    long size = binbuf_valuesize(type);
    if (size < 0 || *valuepos + size > value_bytes(b))
        return 1;
    *atom = get_value(values_of(b) + *valuepos, type);
    (*typepos)++;
    *valuepos += size;
    return 0;
}

// Reads the next atom only when it has the wanted type; the positions stay
// otherwise, so that a caller may try another reading.
static bool take_typed(t_binbuf *b, long *typepos, long *valuepos, short type, t_atom *a)
{
    if (!typepos || !valuepos)
        return false;
    long tp = *typepos, vp = *valuepos;
    if (binbuf_getatom(b, &tp, &vp, a) != 0 || a->a_type != type)
        return false;
    *typepos = tp;
    *valuepos = vp;
    return true;
}

long binbuf_getlong(t_binbuf *b, long *typepos, long *valuepos, t_atom_long *value)
{
    t_atom a;
    if (!take_typed(b, typepos, valuepos, ATOMTYPE_LONG, &a))
        return 1;
    if (value)
        *value = a.a_w.w_long;
    return 0;
}

long binbuf_getsemi(t_binbuf *b, long *typepos, long *valuepos)
{
    t_atom a;
    return take_typed(b, typepos, valuepos, ATOMTYPE_SEMI, &a) ? 0 : 1;
}

long binbuf_firstatom(t_binbuf *b, t_atom *atom)
{
    long tp = 0, vp = 0;
    return binbuf_getatom(b, &tp, &vp, atom);
}

long binbuf_issym(t_binbuf *b, t_symbol *s)
{
    t_atom a;
    return binbuf_firstatom(b, &a) == 0 && a.a_type == ATOMTYPE_SYMBOL && a.a_w.w_sym == s;
}

long binbuf_countatoms(t_binbuf *b)
{
    return b ? b->b_count : 0;
}

long binbuf_misc(t_binbuf *b)
{
    if (!b || !b->b_storage)
        return 0;
    long result = 0;
    if (binbuf_issym(b, gensym("patcher")) || binbuf_issym(b, gensym("p")))
        result |= 1;
    const char *types = types_of(b);
    for (long i = 0; i < b->b_count; i++)
        if (types[i] == ATOMTYPE_SEMI || types[i] == ATOMTYPE_COMMA)
            return result | 2;
    return result;
}

long binbuf_subset(t_binbuf *b, t_binbuf *other)
{
    if (!other || other->b_count == 0)
        return 1;
    if (!b)
        return 0;
    std::vector<t_atom> hay = all_atoms(b), needle = all_atoms(other);
    for (size_t start = 0; start + needle.size() <= hay.size(); start++) {
        size_t k = 0;
        while (k < needle.size() && binbuf_atoms_match(hay[start + k], needle[k]))
            k++;
        if (k == needle.size())
            return 1;
    }
    return 0;
}

void binbuf_delete(t_binbuf *b, long typestart, long typeend, long valuestart, long valueend)
{
    if (!b || !b->b_storage)
        return;
    bool types_ok = 0 <= typestart && typestart <= typeend && typeend <= b->b_count;
    long span = 0;
    for (long i = typestart; types_ok && i < typeend; i++)
        span += binbuf_valuesize((unsigned char)types_of(b)[i]);
    if (!types_ok || valuestart < 0 || valueend - valuestart != span || valueend > value_bytes(b)) {
        bug("binbuf_delete: positions do not describe atoms of the buffer");
        return;
    }
    char *types = types_of(b);
    memmove(types + typestart, types + typeend, (size_t)(b->b_count - typeend));
    b->b_count -= typeend - typestart;
    types[b->b_count] = 0;
    char *values = values_of(b);
    memmove(values + valuestart, values + valueend, (size_t)(value_bytes(b) - valueend));
    b->b_used -= span;
    sysmem_resizehandle(b->b_storage, std::max(b->b_used, BINBUF_EMPTY_SIZE));
}

void binbuf_print(t_binbuf *b)
{
    post("prbuf:");
    if (!b)
        return;
    std::vector<t_atom> atoms = all_atoms(b);
    for (size_t i = 0; i < atoms.size(); i += 8) {
        std::string line;
        for (size_t k = i; k < atoms.size() && k < i + 8; k++) {
            if (k > i)
                line += ' ';
            binbuf_atoms_totext(line, 1, &atoms[k]);
        }
        post("%s", line.c_str());
    }
}

// ---- Loading

long binbuf_chkload(t_binbuf *b)
{
    for (const char *name : {"zun", "#N", "new", "table"})
        if (binbuf_issym(b, gensym(name)))
            return 1;
    return 0;
}

long binbuf_gethandle(t_binbuf *b, t_handle *h, long *count, t_symbol *s)
{
    if (!binbuf_issym(b, s) || !h || !count)
        return 1;
    std::vector<t_atom> atoms = all_atoms(b);
    size_t end = 1;
    while (end < atoms.size() && atoms[end].a_type == ATOMTYPE_LONG)
        end++;
    if (end < atoms.size())
        zun::warn("extra baggage after table");
    long n = (long)(end - 1);
    t_handle block = sysmem_newhandle(std::max(n, 1L) * (long)sizeof(t_atom_long));
    if (!block) {
        debug_printf("no space for table");
        return 1;
    }
    for (long i = 0; i < n; i++)
        memcpy(*block + i * sizeof(t_atom_long), &atoms[(size_t)i + 1].a_w.w_long, sizeof(t_atom_long));
    *h = block;
    *count = n;
    return 0;
}

// ---- Files

long readtohandle(const char *name, short path, t_handle *h, long *size)
{
    if (!name || !h || !size)
        return 1;
    t_handle block = nullptr;
    long length = 0;
    long err = kernel_readfile(name, path, &block, &length);
    if (err == ERR_OUT_OF_MEM) {
        zun::error("Not enough memory to open %s", name);
        return 1;
    }
    if (err) {
        zun::error("%s: can't open", name);
        return 1;
    }
    *h = block;
    *size = length;
    return 0;
}

void read_dispose(t_handle h)
{
    sysmem_freehandle(h);
}

long binbuf_read(t_binbuf *b, const char *name, short path, long binary)
{
    if (!b || !name)
        return 1;
    binbuf_clear(b);
    if (binary) {
        if (g_binbuf_binread)
            return g_binbuf_binread(b, name, path);
        zun::error("%s: error reading file", name);
        return 1;
    }
    g_binbuf_readformat = 0;
    t_handle bytes = nullptr;
    long length = 0;
    long err = kernel_readfile(name, path, &bytes, &length);
    if (err == ERR_OUT_OF_MEM) {
        zun::error("%s: can't load, out of memory", name);
        return 1;
    }
    if (err) {
        zun::error("%s: can't load, error %ld", name, err);
        return 1;
    }
    char *text = *bytes;
    err = binbuf_text(b, &text, length);
    sysmem_freehandle(bytes);
    if (err != 0) {
        zun::error("%s: can't load, out of memory", name);
        return 1;
    }
    return 0;
}

long binbuf_write(t_binbuf *b, const char *name, short path, long binary)
{
    if (!b || !name)
        return 1;
    if (binary) {
        if (g_binbuf_binwrite)
            return g_binbuf_binwrite(b, name, path);
        zun::error("%s: error %d writing file", name, -1);
        return 1;
    }
    t_handle h = sysmem_newhandle(0);
    long length = 0;
    if (!h || binbuf_totext(b, h, &length) != 0) {
        sysmem_freehandle(h);
        zun::error("%s: out of memory before writing file", name);
        return 1;
    }
    // Messages end in carriage returns; text files get the platform's line breaks.
    std::replace(*h, *h + length, '\r', '\n');
    long err = kernel_writefile(name, path, *h, length, k_text_file_type);
    sysmem_freehandle(h);
    if (err) {
        zun::error("%s: error %ld creating file", name, err);
        return 1;
    }
    return 0;
}
