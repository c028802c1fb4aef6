// Atom builders: plain arrays to atoms and back, atoms from text, message
// buffers and object values, and the format builder and unpacker that the
// typed call, creation and attribute families build their value-source
// variants on.
#include "core/kernel/messages/atom_build.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/atom_build_internal.h"
#include "core/kernel/messages/binbuf.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/messages/lexer.h"
#include "core/kernel/messages/lexer_internal.h"
#include "core/kernel/base/numberlocale_internal.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/base/strings.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/messages/atom_build_runtime.h"

namespace {

// Most atoms atom_setparse allocates for one text.
constexpr long k_parse_max = 1048576;
// The format builder's own array when the caller gives none.
constexpr long k_format_max = 2048;

// Decides between filling the caller's array and allocating. A pointer with a count of 0 counts as
// no array, and a source that yields atoms then replaces the pointer.
bool caller_array(const long *ac, t_atom *const *av)
{
    return *ac > 0 && *av;
}

// Gives null for a count of 0 or less as well as for a failed allocation, so callers deal with the
// empty case before they treat null as an error. The division keeps the byte size from
// overflowing.
t_atom *new_atoms(long n)
{
    if (n <= 0 || n > LONG_MAX / (long)sizeof(t_atom))
        return nullptr;
    return (t_atom *)sysmem_newptr(n * (long)sizeof(t_atom));
}

// Converts min(ac, count) values with the setter; -1 when values were left over.
template <typename T, typename Set> t_err set_array(long ac, t_atom *av, long count, const T *vals, Set set)
{
    // Bad pointers and empty counts skip the loop without an error of their own; the result
    // depends on the counts alone.
    if (ac > 0 && count > 0 && av && vals)
        for (long i = 0, n = std::min(ac, count); i < n; i++)
            set(av + i, vals[i]);
    // With 5 values and room for 3, three are converted and -1 is returned. With 3 values and room
    // for 5, the last two atoms keep their old content and the result is 0.
    return count > ac ? ERR_GENERIC : ERR_NONE;
}

// Converts min(ac, count) atoms with the getter; -1 when atoms were left over.
template <typename T, typename Get> t_err get_array(long ac, const t_atom *av, long count, T *vals, Get get)
{
    if (ac > 0 && count > 0 && av && vals)
        for (long i = 0, n = std::min(ac, count); i < n; i++)
            vals[i] = get(av + i);
    // The test runs the other way from set_array, because here the atoms are the source: 5 atoms
    // into 3 values is the case that loses something.
    return ac > count ? ERR_GENERIC : ERR_NONE;
}

// The unsigned parameter matters: the byte 200 becomes the long 200, not -56. These small
// functions give set_array, get_array and the format code one uniform shape to call.
void set_char(t_atom *a, unsigned char v) { atom_setlong(a, v); }
void set_long(t_atom *a, t_atom_long v) { atom_setlong(a, v); }
void set_float(t_atom *a, double v) { atom_setfloat(a, v); }
void set_sym(t_atom *a, t_symbol *v) { atom_setsym(a, v); }
void set_obj(t_atom *a, t_object *v) { atom_setobj(a, v); }
void set_atom(t_atom *a, const t_atom &v) { *a = v; }
// A null text still produces an atom, so the positions of the atoms after it do not shift.
void set_text(t_atom *a, const char *v) { atom_setsym(a, gensym(v ? v : "<NULL>")); }

// Keeps the low 8 bits without clamping: 300 gives 44 and -1 gives 255.
unsigned char get_char(const t_atom *a) { return (unsigned char)atom_getlong(a); }
t_atom_long get_long(const t_atom *a) { return atom_getlong(a); }
float get_float(const t_atom *a) { return (float)atom_getfloat(a); }
double get_double(const t_atom *a) { return atom_getfloat(a); }
t_symbol *get_sym(const t_atom *a) { return atom_getsym(a); }
t_object *get_obj(const t_atom *a) { return (t_object *)atom_getobj(a); }
t_atom get_atom(const t_atom *a) { return *a; }
// The pointer is to the symbol's own name, so the receiver must neither change nor free it.
// Non-symbols give the empty symbol's name.
char *get_text(const t_atom *a) { return atom_getsym(a)->s_name; }

// Reads atoms from text, into at most max atoms of out (or only counts them
// when out is null).
long parse_atoms(const char *text, t_atom *out, long max)
{
    // Not zero-filled: the lexer writes each token and its end itself.
    auto token = std::make_unique_for_overwrite<char[]>((size_t)LEXER_BUFFER_SIZE);
    char *p = const_cast<char *>(text);
    long length = (long)strlen(text);
    long pos = 0, n = 0;
    t_atom scratch;
    // When only counting, each atom lands in the same scratch atom and is overwritten by the next.
    // The limit is tested first, so nothing is read once the output is full.
    while (n < max && readatom(token.get(), &p, &pos, length, out ? out + n : &scratch))
        n++;
    return n;
}

} // namespace

// ---- Plain arrays

t_err atom_setchar_array(long ac, t_atom *av, long count, const unsigned char *vals)
{
    return set_array(ac, av, count, vals, set_char);
}

t_err atom_setlong_array(long ac, t_atom *av, long count, const t_atom_long *vals)
{
    return set_array(ac, av, count, vals, set_long);
}

t_err atom_setfloat_array(long ac, t_atom *av, long count, const float *vals)
{
    return set_array(ac, av, count, vals, set_float);
}

t_err atom_setdouble_array(long ac, t_atom *av, long count, const double *vals)
{
    // set_float takes a double, so the same setter serves both arrays; the values are narrowed to
    // 32 bits when stored.
    return set_array(ac, av, count, vals, set_float);
}

t_err atom_setsym_array(long ac, t_atom *av, long count, t_symbol *const *vals)
{
    return set_array(ac, av, count, vals, set_sym);
}

t_err atom_setobj_array(long ac, t_atom *av, long count, t_object *const *vals)
{
    return set_array(ac, av, count, vals, set_obj);
}

t_err atom_setatom_array(long ac, t_atom *av, long count, const t_atom *vals)
{
    // Atoms are copied as they are, so an object in one is then shared by both arrays.
    return set_array(ac, av, count, vals, set_atom);
}

t_err atom_getchar_array(long ac, const t_atom *av, long count, unsigned char *vals)
{
    return get_array(ac, av, count, vals, get_char);
}

t_err atom_getlong_array(long ac, const t_atom *av, long count, t_atom_long *vals)
{
    return get_array(ac, av, count, vals, get_long);
}

t_err atom_getfloat_array(long ac, const t_atom *av, long count, float *vals)
{
    return get_array(ac, av, count, vals, get_float);
}

t_err atom_getdouble_array(long ac, const t_atom *av, long count, double *vals)
{
    return get_array(ac, av, count, vals, get_double);
}

t_err atom_getsym_array(long ac, const t_atom *av, long count, t_symbol **vals)
{
    return get_array(ac, av, count, vals, get_sym);
}

t_err atom_getobj_array(long ac, const t_atom *av, long count, t_object **vals)
{
    return get_array(ac, av, count, vals, get_obj);
}

t_err atom_getatom_array(long ac, const t_atom *av, long count, t_atom *vals)
{
    return get_array(ac, av, count, vals, get_atom);
}

// ---- Value sources

// Counts first and allocates exactly, so that a long text never needs a
// growing array.
t_err atom_setparse(long *ac, t_atom **av, const char *parsestr)
{
    // Every path returns ERR_NONE, so the caller learns from *ac alone whether atoms were
    // produced.
    if (!ac || !av)
        return ERR_NONE;
    if (!parsestr || !*parsestr) {
        *ac = 0;
        return ERR_NONE;
    }
    if (caller_array(ac, av)) {
        *ac = parse_atoms(parsestr, *av, *ac);
        return ERR_NONE;
    }
    // The first of two passes, which only counts. The second pass reads the same text into a block
    // of exactly that size. A text with more than 1048576 atoms is cut there.
    long n = parse_atoms(parsestr, nullptr, k_parse_max);
    t_atom *out = n > 0 ? new_atoms(n) : nullptr;
    *ac = out ? parse_atoms(parsestr, out, n) : 0;
    // *av changes only when there is a block to hand over; otherwise the caller's pointer stays as
    // it was.
    if (out)
        *av = out;
    return ERR_NONE;
}

t_err atom_setbinbuf(long *ac, t_atom **av, void *buf)
{
    if (!ac || !av)
        return ERR_GENERIC;
    auto *b = (t_binbuf *)buf;
    // A null buffer counts as an empty one: the result is 0 atoms and no error.
    long n = b ? binbuf_countatoms(b) : 0;
    if (n <= 0) {
        *ac = 0;
        return ERR_NONE;
    }
    if (caller_array(ac, av)) {
        // Atoms beyond the caller's room are dropped without an error.
        n = std::min(n, *ac);
    } else {
        t_atom *out = new_atoms(n);
        if (!out) {
            *ac = 0;
            return ERR_GENERIC;
        }
        *av = out;
    }
    // binbuf_getatom moves both positions on, so they must keep their values between the calls.
    // The loop may end before n atoms, which is why the count reported is got and not n.
    long typepos = 0, valuepos = 0, got = 0;
    while (got < n && binbuf_getatom(b, &typepos, &valuepos, *av + got) == 0)
        got++;
    *ac = got;
    return ERR_NONE;
}

t_err atom_setattrval(long *ac, t_atom **av, t_symbol *attrname, t_object *obj)
{
    return object_attr_getvalueof(obj, attrname, ac, av);
}

t_err atom_setobjval(long *ac, t_atom **av, t_object *obj)
{
    return object_getvalueof(obj, ac, av);
}

// ---- Format builder

namespace {

// The atoms being built and the arguments still to read.
struct FormatBuild {
    // Not owned: this is either the caller's array or the stack array of atom_setformat_va.
    t_atom *out;
    long limit;
    long count = 0;
    long words_left;      // 32-bit argument words still allowed; < 0 for no limit
    // A reference, so that each helper's reads move the same list on and the next letter finds its
    // own arguments.
    va_list &args;

    long room() const { return limit - count; }
    // Takes n argument words from the budget; false when they do not fit.
    bool take_words(long n)
    {
        if (words_left < 0)
            return true;
        // Nothing is taken when the words do not fit, so the budget never drops below 0, where it
        // would read as "no limit".
        if (n > words_left)
            return false;
        words_left -= n;
        return true;
    }
};

// Both arguments are read before any early return; leaving one unread would make the next letter
// read the wrong argument. A null array or a count of 0 or less adds nothing, and values beyond
// the room are dropped.
template <typename T, typename Set> void put_array(FormatBuild &b, Set set)
{
    int n = va_arg(b.args, int);
    const T *vals = va_arg(b.args, const T *);
    long fit = std::min((long)n, b.room());
    if (!vals || fit <= 0)
        return;
    for (long i = 0; i < fit; i++)
        set(b.out + b.count + i, vals[i]);
    b.count += fit;
}

// Texts: a null array or entry still places "<NULL>" atoms.
void put_texts(FormatBuild &b)
{
    int n = va_arg(b.args, int);
    const char *const *vals = va_arg(b.args, const char *const *);
    long fit = std::min((long)n, b.room());
    // With a count of 3 and a null array, three "<NULL>" atoms are placed, unlike put_array, which
    // places none.
    for (long i = 0; i < fit; i++)
        set_text(b.out + b.count + i, vals ? vals[i] : nullptr);
    if (fit > 0)
        b.count += fit;
}

// A multi-atom source writes straight into the remaining room; the room is
// never empty here, so a source always sees caller storage.
template <typename Fill> void put_many(FormatBuild &b, Fill fill)
{
    // The source gets copies of the room and the pointer. If it fails or points to storage of its
    // own, the count stays as it was and whatever it wrote is ignored.
    long n = b.room();
    t_atom *at = b.out + b.count;
    if (fill(&n, &at) != ERR_NONE || at != b.out + b.count)
        return;
    // The clamp guards the count against a source that reports a negative number or more atoms
    // than there was room for.
    b.count += std::clamp(n, 0L, b.room());
}

// Argument words a letter takes, 0 for letters that are skipped.
long letter_words(char c)
{
    switch (c) {
    case 'c': case 'l': case 's': case 'z': case 'o': case 'a': case 'v': case 'b': case 'p':
        return 1;
    case 'f': case 'd': case '@':
    case 'C': case 'L': case 'F': case 'D': case 'S': case 'O': case 'A': case 'Z':
        return 2;
    default:
        return 0;
    }
}

void put_letter(FormatBuild &b, char c)
{
    t_atom *a = b.out + b.count;
    switch (c) {
    // Small integers arrive as int and floats as double, because C promotes them in a variable
    // argument list. Reading them as char or float would be undefined.
    case 'c': case 'l': atom_setlong(a, va_arg(b.args, int)); break;
    case 'f': case 'd': atom_setfloat(a, va_arg(b.args, double)); break;
    case 's': atom_setsym(a, va_arg(b.args, t_symbol *)); break;
    case 'z': set_text(a, va_arg(b.args, const char *)); break;
    case 'o': atom_setobj(a, va_arg(b.args, t_object *)); break;
    case 'a': {
        const t_atom *src = va_arg(b.args, const t_atom *);
        if (src)
            *a = *src;
        else
            atom_setlong(a, 0);
        break;
    }
    case 'v': {
        t_object *o = va_arg(b.args, t_object *);
        // The multi-atom letters return instead of breaking, because put_many has already moved
        // the count on and the increment at the end would add one more.
        put_many(b, [o](long *n, t_atom **at) { return atom_setobjval(n, at, o); });
        return;
    }
    case 'b': {
        void *buf = va_arg(b.args, void *);
        put_many(b, [buf](long *n, t_atom **at) { return atom_setbinbuf(n, at, buf); });
        return;
    }
    case 'p': {
        const char *text = va_arg(b.args, const char *);
        put_many(b, [text](long *n, t_atom **at) { return atom_setparse(n, at, text); });
        return;
    }
    case '@': {
        t_symbol *name = va_arg(b.args, t_symbol *);
        // The name comes before the object in the argument list.
        t_object *o = va_arg(b.args, t_object *);
        put_many(b, [name, o](long *n, t_atom **at) { return atom_setattrval(n, at, name, o); });
        return;
    }
    case 'C': put_array<unsigned char>(b, set_char); return;
    case 'L': put_array<t_atom_long>(b, set_long); return;
    case 'F': put_array<float>(b, set_float); return;
    case 'D': put_array<double>(b, set_float); return;
    case 'S': put_array<t_symbol *>(b, set_sym); return;
    case 'O': put_array<t_object *>(b, set_obj); return;
    case 'A': put_array<t_atom>(b, set_atom); return;
    case 'Z': put_texts(b); return;
    default: return;
    }
    // Reached only by the letters that place exactly one atom.
    b.count++;
}

void build_format(FormatBuild &b, const char *fmt)
{
    // The test for room comes before each letter, which is what lets put_letter write its atom
    // without a check of its own.
    for (const char *p = fmt; *p && b.room() > 0; p++) {
        long words = letter_words(*p);
        // Spaces and unknown letters are passed over without touching the arguments.
        if (words == 0)
            continue;
        // Running out of words ends the build but keeps the atoms made so far. With a limit of 3,
        // "ls@" places the long and the symbol, then stops because '@' needs two words and one is
        // left.
        if (!b.take_words(words))
            return;
        put_letter(b, *p);
    }
}

} // namespace

t_err atom_setformat_va(long *ac, t_atom **av, long wordlimit, const char *fmt, va_list args)
{
    if (!ac || !av)
        return ERR_INVALID_PTR;
    if (!fmt)
        fmt = "";
    va_list copy;
    // The copy leaves the caller's list where it was. It is also a true local va_list: on
    // platforms where that type is an array, a parameter of it is only a pointer, and the
    // reference in FormatBuild could not bind to it.
    va_copy(copy, args);
    // A limit of 0 or less becomes -1, which take_words reads as unlimited; a plain 0 would refuse
    // the first letter.
    long words = wordlimit > 0 ? wordlimit : -1;
    if (caller_array(ac, av)) {
        // Builds straight into the caller's array, with the old *ac as its room.
        FormatBuild b{*av, *ac, 0, words, copy};
        build_format(b, fmt);
        va_end(copy);
        *ac = b.count;
        return ERR_NONE;
    }
    // The number of atoms is known only after the build, as one letter can give many. They are
    // collected on the stack first and then copied to a block of the exact size; anything beyond
    // 2048 atoms is dropped.
    t_atom built[k_format_max];
    FormatBuild b{built, k_format_max, 0, words, copy};
    build_format(b, fmt);
    va_end(copy);
    *ac = b.count;
    // An empty result allocates nothing and leaves *av unchanged, so there is nothing to free.
    if (b.count == 0)
        return ERR_NONE;
    t_atom *out = new_atoms(b.count);
    if (!out)
        return ERR_OUT_OF_MEM;
    memcpy(out, built, (size_t)b.count * sizeof(t_atom));
    *av = out;
    return ERR_NONE;
}

t_err atom_setformat(long *ac, t_atom **av, const char *fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    // A word limit of 0 means that the format alone decides how many arguments are read.
    t_err err = atom_setformat_va(ac, av, 0, fmt, args);
    va_end(args);
    return err;
}

// ---- Format unpacker

namespace {

struct FormatRead {
    const t_atom *av;
    long ac;
    // Index of the next atom to hand out; the letters move it forward and never back.
    long at = 0;
    va_list &args;

    long left() const { return ac - at; }
};

template <typename T, typename Get> void store_one(FormatRead &r, Get get)
{
    // The type given here must match what the caller's pointer points to, since the compiler
    // cannot check variable arguments.
    T *dst = va_arg(r.args, T *);
    if (dst)
        *dst = get(r.av + r.at);
    // The atom is used up even when the destination is null, so a caller can pass null to skip
    // one.
    r.at++;
}

template <typename T, typename Get> void store_array(FormatRead &r, Get get)
{
    int n = va_arg(r.args, int);
    T *dst = va_arg(r.args, T *);
    // When fewer atoms are left than asked for, the rest of the array keeps its old content, and
    // the caller is not told how many were stored.
    long fit = std::min((long)n, r.left());
    if (fit <= 0)
        return;
    if (dst)
        for (long i = 0; i < fit; i++)
            dst[i] = get(r.av + r.at + i);
    // A null array skips its atoms just as a null single destination does.
    r.at += fit;
}

void read_letter(FormatRead &r, char c)
{
    switch (c) {
    case 'c': store_one<char>(r, [](const t_atom *a) { return (char)atom_getlong(a); }); break;
    case 'l': store_one<t_atom_long>(r, get_long); break;
    case 'f': store_one<float>(r, get_float); break;
    case 'd': store_one<double>(r, get_double); break;
    case 's': store_one<t_symbol *>(r, get_sym); break;
    // Both text letters hand out pointers to symbol names, not copies.
    case 'z': store_one<char *>(r, get_text); break;
    case 'o': store_one<t_object *>(r, get_obj); break;
    case 'a': store_one<t_atom>(r, get_atom); break;
    case 'C': store_array<unsigned char>(r, get_char); break;
    case 'L': store_array<t_atom_long>(r, get_long); break;
    case 'F': store_array<float>(r, get_float); break;
    case 'D': store_array<double>(r, get_double); break;
    case 'S': store_array<t_symbol *>(r, get_sym); break;
    case 'O': store_array<t_object *>(r, get_obj); break;
    case 'A': store_array<t_atom>(r, get_atom); break;
    case 'Z': store_array<char *>(r, get_text); break;
    default: break;
    }
}

} // namespace

t_err atom_getformat(long ac, const t_atom *av, const char *fmt, ...)
{
    // Having nothing to read is not an error, and no destination is touched.
    if (ac <= 0 || !av || !fmt)
        return ERR_NONE;
    va_list args;
    va_start(args, fmt);
    FormatRead r{av, ac, 0, args};
    // Stops when the atoms run out, leaving later destinations untouched. A caller can preset them
    // with defaults: "ll" with a single atom sets the first and keeps the second.
    for (const char *p = fmt; *p && r.left() > 0; p++)
        read_letter(r, *p);
    va_end(args);
    return ERR_NONE;
}

// ---- Atoms as text

namespace {

void append_escaped(std::string &out, const char *s, const char *special)
{
    for (; *s; s++) {
        // The loop has already excluded the zero byte, which strchr would otherwise find at the
        // end of the set. With the set used for plain symbols, "a,b" becomes "a\,b".
        if (strchr(special, *s))
            out += '\\';
        out += *s;
    }
}

bool has_white(const char *s)
{
    for (; *s; s++)
        if (lex_is_white((unsigned char)*s))
            return true;
    return false;
}

void append_symbol(std::string &out, const t_symbol *sym, long flags)
{
    if (!sym || !sym->s_name) {
        out += "<unknown>";
        return;
    }
    const char *s = sym->s_name;
    // White space forces quotes even when no escaping was asked for, as the symbol would otherwise
    // fall apart into several tokens. Inside quotes only the quote and the backslash need
    // escaping.
    if ((flags & ATOMTEXT_QUOTE) || has_white(s)) {
        out += '"';
        append_escaped(out, s, "\"\\");
        out += '"';
    } else if (flags & ATOMTEXT_NOESCAPE) {
        out += s;
    } else {
        append_escaped(out, s, "\"\\,;$");
    }
}

// "$" and the text with every character that would end or change the token
// escaped: quotes would make it read back as a plain symbol.
void append_dollsym(std::string &out, const t_symbol *sym, long flags)
{
    if (!sym || !sym->s_name) {
        out += "<unknown>";
        return;
    }
    out += '$';
    if (flags & ATOMTEXT_NOESCAPE) {
        out += sym->s_name;
        return;
    }
    for (const char *s = sym->s_name; *s; s++) {
        // White space is escaped here one character at a time, since this form cannot be quoted.
        if (strchr("\"\\,;$", *s) || lex_is_white((unsigned char)*s))
            out += '\\';
        out += *s;
    }
}

// The shortest text that reads back as the same 32-bit float, always with a
// decimal point so that it reads back as a float.
void precise_float(char *buf, size_t size, float f)
{
    // to_chars writes no terminator and does not depend on the locale. The two bytes held back are
    // for the point and the zero that may be added below.
    auto [end, ec] = std::to_chars(buf, buf + size - 2, f, std::chars_format::fixed);
    if (ec != std::errc()) {
        NumberLocale numbers;
        snprintf(buf, size, "%f", (double)f);
        return;
    }
    *end = 0;
    // A whole number such as 3 comes out as "3" and becomes "3.". Infinity and NaN are left alone.
    if (std::isfinite(f) && !strchr(buf, '.'))
        *end++ = '.', *end = 0;
}

void append_float(std::string &out, float f, long flags)
{
    char buf[80];
    if (flags & ATOMTEXT_PRECISE) {
        precise_float(buf, sizeof buf, f);
    } else {
        NumberLocale numbers;   // "0.25", never "0,25"
        snprintf(buf, sizeof buf, (flags & ATOMTEXT_TWODECIMALS) ? "%.2f" : "%f", (double)f);
        // The test for a point keeps infinity and NaN, which print as words, from being trimmed.
        if (!(flags & ATOMTEXT_KEEPZEROS) && strchr(buf, '.'))
            truncate_zeros(buf);
    }
    out += buf;
}

// A live object may give its own text; otherwise its class name stands for it.
void append_object(std::string &out, t_object *o)
{
    // The liveness test must come before any call on the object, because an atom does not keep its
    // object alive.
    if (!o || !object_isalive(o)) {
        out += "<nogood_object>";
        return;
    }
    t_symbol *getvaluetext = gensym("getvaluetext");
    long gave = 0;
    char *text = nullptr;
    // The method is called only when the object has one. It reports through two outputs, a flag
    // and a text, and the text is used only when both are set.
    if (object_getmethod(o, getvaluetext))
        object_method(o, getvaluetext, &gave, &text);
    if (gave && text)
        out += text;
    else
        out += object_classname(o)->s_name;
    // Freed even when the flag was not set, so the text does not leak. It must therefore come from
    // the sysmem allocator, and it is already copied into the output by now.
    if (text)
        sysmem_freeptr(text);
}

void append_atom(std::string &out, const t_atom *a, long flags)
{
    // Large enough for any 64-bit number with its sign, the "$" and the terminator.
    char buf[32];
    switch (a->a_type) {
    case ATOMTYPE_LONG:
        snprintf(buf, sizeof buf, "%ld", (long)a->a_w.w_long);
        out += buf;
        return;
    case ATOMTYPE_FLOAT: append_float(out, a->a_w.w_float, flags); return;
    case ATOMTYPE_SYMBOL: append_symbol(out, a->a_w.w_sym, flags); return;
    case ATOMTYPE_OBJECT: append_object(out, a->a_w.w_obj); return;
    case ATOMTYPE_SEMI: out += ';'; return;
    case ATOMTYPE_COMMA: out += ','; return;
    case ATOMTYPE_DOLLAR:
        snprintf(buf, sizeof buf, "$%ld", (long)a->a_w.w_long);
        out += buf;
        return;
    case ATOMTYPE_DOLLSYM: append_dollsym(out, a->a_w.w_sym, flags); return;
    default: out += "<unknown>"; return;
    }
}

std::string atoms_text(long ac, const t_atom *av, long flags)
{
    const char *separator = (flags & ATOMTEXT_COMMAS) ? ", " : " ";
    std::string out;
    for (long i = 0; i < ac; i++) {
        // No separator goes before a comma atom, so with the default separator the atoms a , b
        // read "a, b".
        if (i > 0 && av[i].a_type != ATOMTYPE_COMMA)
            out += separator;
        append_atom(out, av + i, flags);
    }
    return out;
}

// Copies into the caller's buffer (cut to fit) or a new one; false when no
// buffer can be had.
bool hand_out_text(const char *s, size_t n, long *textsize, char **text, long reported_size)
{
    // A caller's buffer is cut to fit and always terminated: with a size of 5, "hello" becomes
    // "hell". *textsize is left alone here, so the caller is not told about the cut.
    if (*text && *textsize > 0) {
        n = std::min(n, (size_t)*textsize - 1);
        memcpy(*text, s, n);
        (*text)[n] = 0;
        return true;
    }
    // The extra byte is for the terminator. The caller takes over this block and has to free it.
    char *out = sysmem_newptr((long)n + 1);
    if (!out)
        return false;
    memcpy(out, s, n);
    out[n] = 0;
    *text = out;
    *textsize = reported_size;
    return true;
}

} // namespace

t_err atom_gettext(long ac, const t_atom *av, long *textsize, char **text, long flags)
{
    if (ac < 0 || !textsize || !text)
        return ERR_GENERIC;
    // An empty list still gives a readable, terminated text. A new block then reports size 0,
    // although other texts report their length plus 1 for the terminator.
    if (ac == 0)
        return hand_out_text("", 0, textsize, text, 0) ? ERR_NONE : ERR_GENERIC;
    if (!av)
        return ERR_GENERIC;
    // Building the string can throw when memory runs out; the catch turns that into an error code,
    // so no exception reaches the caller.
    try {
        std::string s = atoms_text(ac, av, flags);
        return hand_out_text(s.data(), s.size(), textsize, text, (long)s.size() + 1) ? ERR_NONE : ERR_GENERIC;
    } catch (...) {
        return ERR_GENERIC;
    }
}
