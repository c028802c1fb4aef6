// Atom accessors and conversions: setters, getters, comparison, the
// hand-back convention for functions that return atoms, the small text
// renderers of atoms and the substitution of "#1" / "$1" placeholders.
#include "core/kernel/messages/atom.h"

#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/kernel/objects/class.h"
#include "core/kernel/messages/lexer.h"
#include "core/kernel/base/numberlocale_internal.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/base/post.h"
#include "core/kernel/containers/string_object.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/messages/atom_runtime.h"

namespace {

// Work buffers for one atom's text.
constexpr size_t k_text_max = 32768;

// Looked up on the first call and kept. A function-local static is initialised once even when
// several threads arrive together, so no lock is needed here.
t_symbol *empty_symbol()
{
    static t_symbol *s = gensym("");
    return s;
}

// Reads as strtol does: leading white space is skipped and whatever follows the number is ignored,
// so "12abc" gives 12 and "1.9" gives 1. A text with no number at its start, or a null symbol,
// warns and gives 0.
t_atom_long parse_long(const t_symbol *s)
{
    const char *text = s && s->s_name ? s->s_name : "";
    char *end = nullptr;
    long v = strtol(text, &end, 10);
    if (end == text) {
        zun::warn("%s: bad number", text);
        return 0;
    }
    // A text past the 32-bit range reads as the nearest end, as "%ld" into a
    // 32-bit long does.
    if (v > INT32_MAX)
        return INT32_MAX;
    // Where long has 64 bits, "-3000000000" arrives here whole and becomes -2147483648; where it
    // has 32, strtol has already stopped at that end.
    if (v < INT32_MIN)
        return INT32_MIN;
    return (t_atom_long)v;
}

// The float counterpart of parse_long, with the same test: when the end pointer has not moved,
// nothing was read, and the call warns and gives 0.
t_atom_float parse_float(const t_symbol *s)
{
    const char *text = s && s->s_name ? s->s_name : "";
    char *end = nullptr;
    float v = numberlocale_strtof(text, &end);
    if (end == text) {
        zun::warn("%s: bad number", text);
        return 0;
    }
    return v;
}

// The class name of an object atom's object; "NULL" for a null object.
const char *object_name(const t_object *o)
{
    // Must come before ob_class, which needs an object. A class without a name gives an empty
    // text, so the result is never null and can go straight to cut.
    if (!o)
        return "NULL";
    t_symbol *name = ob_class(o)->c_sym;
    return name && name->s_name ? name->s_name : "";
}

// Compares symbol pointers, which works because gensym gives one symbol per name. There is no
// check against the registry of live objects as in atom_getobjclass, so the atom's object must
// still exist.
bool has_class_name(const t_atom *a, t_symbol *name)
{
    if (!a || a->a_type != ATOMTYPE_OBJECT || !a->a_w.w_obj)
        return false;
    return ob_class(a->a_w.w_obj)->c_sym == name;
}

// Both halves are needed: a count of 0 or a null pointer alone means that the caller brings no
// storage, and *av is then overwritten with a new block. Callers must therefore set both values
// before the call.
bool caller_storage(const long *ac, t_atom *const *av) { return *ac > 0 && *av; }

// Null stands for a count of 0 or less, for a byte size that would overflow a long, and for a
// failed allocation. Callers that must tell these apart have to test the count first.
t_atom *new_atoms(long n)
{
    if (n <= 0 || n > LONG_MAX / (long)sizeof(t_atom))
        return nullptr;
    return (t_atom *)sysmem_newptr(n * (long)sizeof(t_atom));
}

// printf into a string cut to the work buffer's size.
std::string format_text(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
std::string format_text(const char *fmt, ...)
{
    // Stays in scope for the whole function because both formatting passes below depend on it.
    NumberLocale numbers;
    char buf[512];
    va_list args;
    va_start(args, fmt);
    int n = vsnprintf(buf, sizeof buf, fmt, args);
    va_end(args);
    if (n < 0)
        return std::string();
    // vsnprintf returns the full length without the terminator, so a result equal to the buffer
    // size already means that the text was cut and the second pass is needed.
    if ((size_t)n < sizeof buf)
        return std::string(buf, n);
    std::string out((size_t)n < k_text_max ? (size_t)n : k_text_max - 1, '\0');
    // The first pass used the argument list up, so it is started again. The string was sized
    // beforehand: a text of 40000 characters is cut to 32767, and the terminator goes into the
    // byte that std::string keeps after its end.
    va_start(args, fmt);
    vsnprintf(out.data(), out.size() + 1, fmt, args);
    va_end(args);
    return out;
}

// strnlen stops at the limit, so a very long name is not scanned to its end. At most 32767 bytes
// are kept; the text must not be null.
std::string cut(const char *text)
{
    return std::string(text, strnlen(text, k_text_max - 1));
}

// The text appendatom writes for one atom (empty for types it skips).
std::string append_piece(const t_atom *a)
{
    // Empty, semicolon and comma atoms reach the default and add nothing, whereas atom_string
    // writes "(end)", ";" and "," for them.
    switch (a->a_type) {
    case ATOMTYPE_LONG: return format_text("%ld ", (long)a->a_w.w_long);
    case ATOMTYPE_FLOAT: return format_text("%f ", (double)a->a_w.w_float);
    case ATOMTYPE_SYMBOL: return cut(a->a_w.w_sym ? a->a_w.w_sym->s_name : "") + " ";
    case ATOMTYPE_OBJECT: return cut(object_name(a->a_w.w_obj)) + " ";
    case ATOMTYPE_DOLLAR: return format_text("$%ld ", (long)a->a_w.w_long);
    case ATOMTYPE_DOLLSYM: return "$" + cut(a->a_w.w_sym ? a->a_w.w_sym->s_name : "");
    default: return std::string();
    }
}

// Static-buffer renderers keep one text per thread; it stays valid until
// the same thread's next call.
char *keep_text(std::string &buffer, std::string text)
{
    // Each renderer passes a thread-local buffer of its own, so attostr and atom_string do not
    // overwrite each other's last text.
    buffer = std::move(text);
    return buffer.data();
}

}  // namespace

// ---- Setters

t_err atom_setlong(t_atom *a, t_atom_long b)
{
    if (!a)
        return ERR_INVALID_PTR;
    // As in the other setters, the old value is overwritten without being released. A caller
    // replacing an object that it owns must keep the pointer and free the object itself.
    a->a_type = ATOMTYPE_LONG;
    a->a_w.w_long = b;
    return ERR_NONE;
}

t_err atom_setfloat(t_atom *a, double b)
{
    if (!a)
        return ERR_INVALID_PTR;
    a->a_type = ATOMTYPE_FLOAT;
    // The narrowing is visible to readers: 0.1 is stored as about 0.10000000149, and atom_getfloat
    // returns that value.
    a->a_w.w_float = (t_atom_float)b;
    return ERR_NONE;
}

t_err atom_setsym(t_atom *a, t_symbol *b)
{
    if (!a)
        return ERR_INVALID_PTR;
    a->a_type = ATOMTYPE_SYMBOL;
    a->a_w.w_sym = b;
    return ERR_NONE;
}

t_err atom_setobj(t_atom *a, void *b)
{
    if (!a)
        return ERR_INVALID_PTR;
    a->a_type = ATOMTYPE_OBJECT;
    a->a_w.w_obj = (t_object *)b;
    return ERR_NONE;
}

// ---- Getters

t_atom_long atom_getlong(const t_atom *a)
{
    if (!a)
        return 0;
    switch (a->a_type) {
    case ATOMTYPE_LONG: return a->a_w.w_long;
    case ATOMTYPE_FLOAT: return float_to_long(a->a_w.w_float);
    // The text is parsed anew on each call and may post a warning. Where a symbol should count
    // silently as 0, atom_toint is the call to use.
    case ATOMTYPE_SYMBOL: return parse_long(a->a_w.w_sym);
    default: return 0;
    }
}

double atom_getfloat(const t_atom *a)
{
    if (!a)
        return 0;
    switch (a->a_type) {
    // Going through a 32-bit float rounds large longs: 16777217 becomes 16777216. atom_tofloat
    // converts directly to double and keeps 16777217.
    case ATOMTYPE_LONG: return (t_atom_float)a->a_w.w_long;
    case ATOMTYPE_FLOAT: return a->a_w.w_float;
    case ATOMTYPE_SYMBOL: return parse_float(a->a_w.w_sym);
    default: return 0;
    }
}

t_symbol *atom_getsym(const t_atom *a)
{
    if (!a || a->a_type != ATOMTYPE_SYMBOL)
        return empty_symbol();
    return a->a_w.w_sym;
}

void *atom_getobj(const t_atom *a)
{
    if (!a || a->a_type != ATOMTYPE_OBJECT)
        return nullptr;
    return a->a_w.w_obj;
}

long atom_gettype(const t_atom *a)
{
    return a ? a->a_type : 0;
}

long atom_getcharfix(const t_atom *a)
{
    if (!a)
        return 0;
    double v;
    if (a->a_type == ATOMTYPE_LONG)
        v = a->a_w.w_long;
    else if (a->a_type == ATOMTYPE_FLOAT)
        v = std::trunc((double)a->a_w.w_float * 255.0);
    else
        return 0;
    // Written as a negation because every comparison with NaN is false. It has to come before the
    // cast below, since converting NaN to a long is undefined.
    if (!(v > 0))   // also NaN
        return 0;
    return v > 255 ? 255 : (long)v;
}

t_atom_long atom_toint(const t_atom *a)
{
    if (!a)
        return 0;
    if (a->a_type == ATOMTYPE_LONG)
        return a->a_w.w_long;
    if (a->a_type == ATOMTYPE_FLOAT)
        return float_to_long(a->a_w.w_float);
    return 0;
}

double atom_tofloat(const t_atom *a)
{
    if (!a)
        return 0;
    if (a->a_type == ATOMTYPE_LONG)
        return (double)a->a_w.w_long;
    if (a->a_type == ATOMTYPE_FLOAT)
        return a->a_w.w_float;
    return 0;
}

// The shared precondition of the argument getters. It tests the destination pointer as well as the
// index, which is why it takes the destination as an untyped pointer.
static bool arg_exists(const void *c, long idx, long ac, const t_atom *av)
{
    return c && ac != 0 && idx >= 0 && idx < ac && av;
}

t_err atom_arg_getlong(t_atom_long *c, long idx, long ac, const t_atom *av)
{
    if (!arg_exists(c, idx, ac, av))
        return ERR_GENERIC;
    *c = atom_getlong(av + idx);
    return ERR_NONE;
}

t_err atom_arg_getfloat(float *c, long idx, long ac, const t_atom *av)
{
    if (!arg_exists(c, idx, ac, av))
        return ERR_GENERIC;
    *c = (float)atom_getfloat(av + idx);
    return ERR_NONE;
}

t_err atom_arg_getdouble(double *c, long idx, long ac, const t_atom *av)
{
    // The result has only float precision, so that both number getters agree on the same atom.
    if (!arg_exists(c, idx, ac, av))
        return ERR_GENERIC;
    *c = (double)(float)atom_getfloat(av + idx);
    return ERR_NONE;
}

t_err atom_arg_getsym(t_symbol **c, long idx, long ac, const t_atom *av)
{
    if (!arg_exists(c, idx, ac, av))
        return ERR_GENERIC;
    *c = atom_getsym(av + idx);
    return ERR_NONE;
}

// Liveness comes from the registry of live objects, so a freed object is
// never read.
void *atom_getobjclass(const t_atom *a, t_symbol *cls)
{
    if (!a || a->a_type != ATOMTYPE_OBJECT || !object_isalive(a->a_w.w_obj))
        return nullptr;
    return ob_class(a->a_w.w_obj)->c_sym == cls ? a->a_w.w_obj : nullptr;
}

t_err atom_arg_getobjclass(t_object **x, long idx, long ac, const t_atom *av, t_symbol *cls)
{
    if (!arg_exists(x, idx, ac, av))
        return ERR_GENERIC;
    // A wrong type, a freed object and another class all come back as null, so the caller gets one
    // error for the three cases.
    void *o = atom_getobjclass(av + idx, cls);
    if (!o)
        return ERR_GENERIC;
    *x = (t_object *)o;
    return ERR_NONE;
}

long atomisstring(const t_atom *a)
{
    // This test asks the registry of live objects, which the two tests below do not.
    // atom_replacearg relies on it before it reads the string's text.
    static t_symbol *s_string = gensym("string");
    return atom_getobjclass(a, s_string) ? 1 : 0;
}

long atomisatomarray(const t_atom *a)
{
    static t_symbol *s_atomarray = gensym("atomarray");
    return has_class_name(a, s_atomarray) ? 1 : 0;
}

long atomisdictionary(const t_atom *a)
{
    static t_symbol *s_dictionary = gensym("dictionary");
    return has_class_name(a, s_dictionary) ? 1 : 0;
}

// ---- Comparison and clamping

long atom_equal(const t_atom *a, const t_atom *b)
{
    if (!a || !b)
        return 0;
    short ta = a->a_type, tb = b->a_type;
    // Interned symbols with the same name are the same pointer, so no text is compared.
    if (ta == ATOMTYPE_SYMBOL && tb == ATOMTYPE_SYMBOL)
        return a->a_w.w_sym == b->a_w.w_sym;
    if (ta == ATOMTYPE_LONG && tb == ATOMTYPE_LONG)
        return a->a_w.w_long == b->a_w.w_long;
    if (ta == ATOMTYPE_FLOAT && tb == ATOMTYPE_FLOAT)
        return a->a_w.w_float == b->a_w.w_float;
    // Taking the long as a float loses low bits: the long 16777217 equals the float 16777216.
    if (ta == ATOMTYPE_LONG && tb == ATOMTYPE_FLOAT)
        return (t_atom_float)a->a_w.w_long == b->a_w.w_float;
    if (ta == ATOMTYPE_FLOAT && tb == ATOMTYPE_LONG)
        return a->a_w.w_float == (t_atom_float)b->a_w.w_long;
    // All other pairs are unequal, even an atom compared with itself when it holds an object or a
    // "$1" placeholder.
    return 0;
}

static bool bound_active(const t_atom *bound)
{
    // A null bound and an empty one both mean "open", so a caller can limit one side only.
    return bound && bound->a_type != ATOMTYPE_NONE;
}

// A bound's value word is read as the value's own type whatever the atom's
// type says.
long aconstrain(long value, const t_atom *min, const t_atom *max)
{
    // The minimum returns at once, before the maximum is looked at: with bounds 10 and 5, the
    // value 7 gives 10.
    if (bound_active(min) && value < min->a_w.w_long)
        return min->a_w.w_long;
    if (bound_active(max) && value > max->a_w.w_long)
        return max->a_w.w_long;
    return value;
}

double fconstrain(double value, const t_atom *min, const t_atom *max)
{
    // A NaN value fails both comparisons and is returned unchanged.
    if (bound_active(min) && value < min->a_w.w_float)
        return min->a_w.w_float;
    if (bound_active(max) && value > max->a_w.w_float)
        return max->a_w.w_float;
    return value;
}

// ---- Handing atoms to a caller

// Caller storage holds at least one atom, so its count is left as it is.
t_err atom_alloc(long *ac, t_atom **av, char *alloc)
{
    if (!ac || !av || !alloc)
        return ERR_INVALID_PTR;
    if (caller_storage(ac, av)) {
        *alloc = 0;
        return ERR_NONE;
    }
    // No storage was given, so atom_alloc_array makes a block of one atom and sets the count and
    // the flag.
    return atom_alloc_array(1, ac, av, alloc);
}

t_err atom_alloc_array(long n, long *ac, t_atom **av, char *alloc)
{
    if (!ac || !av || !alloc)
        return ERR_INVALID_PTR;
    if (caller_storage(ac, av)) {
        *alloc = 0;
        // The count is left alone on this error, so the caller can still read how much room it
        // had.
        if (*ac < n)
            return ERR_GENERIC;
        *ac = n;
        return ERR_NONE;
    }
    *ac = 0;
    *av = new_atoms(n);
    // A request for 0 atoms also ends here, because new_atoms gives null for it. Without caller
    // storage, n must be at least 1.
    if (!*av)
        return ERR_OUT_OF_MEM;
    *alloc = 1;
    *ac = n;
    return ERR_NONE;
}

t_err copyatoms(long n, const t_atom *src, long *ac, t_atom **av)
{
    // A null source is accepted only when there is nothing to copy.
    if (!ac || !av || (n > 0 && !src))
        return ERR_GENERIC;
    if (caller_storage(ac, av)) {
        // Too little room is not an error: with n = 5 and room for 3, three atoms are copied, *ac
        // becomes 3 and 0 is returned. A caller that needs them all must compare *ac with n.
        long count = *ac < n ? *ac : n;
        *ac = count > 0 ? count : 0;
        if (*ac)
            memmove(*av, src, (size_t)*ac * sizeof(t_atom));
        return ERR_NONE;
    }
    *av = new_atoms(n);
    if (!*av) {
        *ac = 0;
        return ERR_GENERIC;
    }
    *ac = n;
    // n is positive here, because new_atoms has refused anything else.
    memmove(*av, src, (size_t)n * sizeof(t_atom));
    return ERR_NONE;
}

t_atom *atom_dynamic_start(const t_atom *static_array, long static_count, long request_count)
{
    // With a static array of 16 atoms, a request for 16 uses it and one for 17 allocates. The
    // result is null when that allocation fails.
    if (request_count > 0 && request_count > static_count)
        return new_atoms(request_count);
    return (t_atom *)static_array;
}

void atom_dynamic_end(const t_atom *static_array, t_atom *request_array)
{
    // The pointer comparison is all that tells a block from the stack array, so both calls must
    // get the same static_array.
    if (request_array && request_array != static_array)
        sysmem_freeptr(request_array);
}

void atom_copy(short n, const t_atom *src, t_atom *dst)
{
    if (n <= 0)
        return;
    sysmem_copyptr(src, dst, (long)n * (long)sizeof(t_atom));
}

// ---- Text in and out

void text_toatoms(const char *text, short *ac, t_atom *av)
{
    if (!ac)
        return;
    *ac = 0;
    if (!text || !av)
        return;
    // Scratch space for one token, reused by each readatom call. The cursor and the position are
    // passed by address and carry the reading place from one call to the next.
    std::string token(LEXER_BUFFER_SIZE, '\0');
    char *cursor = (char *)text;
    long position = 0;
    long length = (long)strlen(text);
    while (readatom(token.data(), &cursor, &position, length, av + *ac))
        (*ac)++;
}

void textToAtoms(const char *text, short *ac, t_atom *av)
{
    text_toatoms(text, ac, av);
}

void atomprint(const t_atom *a, char *buf)
{
    if (!a || !buf)
        return;
    // For types without a case the buffer is not touched, not even terminated, so a caller that
    // may pass such atoms must fill it beforehand.
    switch (a->a_type) {
    case ATOMTYPE_NONE: strcpy(buf, "None"); break;
    case ATOMTYPE_LONG: sprintf(buf, "%ld", (long)a->a_w.w_long); break;
    // The braces are required: a switch may not jump past the initialisation of a local object
    // into a later case.
    case ATOMTYPE_FLOAT: {
        NumberLocale numbers;
        sprintf(buf, "%f", (double)a->a_w.w_float);
        break;
    }
    case ATOMTYPE_SYMBOL: strcpy(buf, a->a_w.w_sym ? a->a_w.w_sym->s_name : ""); break;
    default: break;
    }
}

void atomintprint(const t_atom *a, char *buf)
{
    if (!a || !buf)
        return;
    switch (a->a_type) {
    case ATOMTYPE_NONE: strcpy(buf, "None"); break;
    case ATOMTYPE_LONG: sprintf(buf, "%ld", (long)a->a_w.w_long); break;
    case ATOMTYPE_FLOAT: sprintf(buf, "%ld", (long)float_to_long(a->a_w.w_float)); break;
    default: break;
    }
}

void appendatom(const t_atom *a, char *text)
{
    if (!a || !text)
        return;
    std::string piece = append_piece(a);
    strcat(text, piece.c_str());
}

void atoms_totext(char *text, short ac, const t_atom *av)
{
    if (!text)
        return;
    // appendatom works with strcat, which needs a terminated text to start from.
    text[0] = 0;
    for (short i = 0; av && i < ac; i++)
        appendatom(av + i, text);
    size_t len = strlen(text);
    // Takes off the separator after the last atom. The length test keeps an empty text from being
    // indexed at -1.
    if (len && text[len - 1] == ' ')
        text[len - 1] = 0;
}

char *attostr(short type, const union word *w)
{
    thread_local std::string buffer;
    std::string text;
    // Only the low byte of the type counts; higher bits are ignored. A null value pointer is
    // allowed and reads as 0, an empty text or a null object.
    switch (type & 0xFF) {
    case ATOMTYPE_NONE: text = "(end)"; break;
    case ATOMTYPE_SEMI: text = ";"; break;
    case ATOMTYPE_COMMA: text = ","; break;
    case ATOMTYPE_SYMBOL: text = cut(w && w->w_sym ? w->w_sym->s_name : ""); break;
    case ATOMTYPE_OBJECT: text = cut(object_name(w ? w->w_obj : nullptr)); break;
    case ATOMTYPE_LONG: text = format_text("%ld", w ? (long)w->w_long : 0L); break;
    case ATOMTYPE_DOLLAR: text = format_text("$%ld", w ? (long)w->w_long : 0L); break;
    case ATOMTYPE_DOLLSYM: text = "$" + cut(w && w->w_sym ? w->w_sym->s_name : ""); break;
    default: text = "?"; break;
    }
    return keep_text(buffer, std::move(text));
}

char *atom_string(const t_atom *a)
{
    thread_local std::string buffer;
    if (!a)
        return keep_text(buffer, "(end)");
    std::string text;
    switch (a->a_type) {
    case ATOMTYPE_NONE: text = "(end)"; break;
    case ATOMTYPE_LONG: text = format_text("%ld", (long)a->a_w.w_long); break;
    // Two decimals are all that survives: 0.001 reads "0.00". This also shapes substituted texts,
    // since argument_text uses this function.
    case ATOMTYPE_FLOAT: text = format_text("%.2f", (double)a->a_w.w_float); break;
    case ATOMTYPE_SYMBOL: text = cut(a->a_w.w_sym ? a->a_w.w_sym->s_name : ""); break;
    case ATOMTYPE_OBJECT: text = cut(object_name(a->a_w.w_obj)); break;
    case ATOMTYPE_SEMI: text = ";"; break;
    case ATOMTYPE_COMMA: text = ","; break;
    case ATOMTYPE_DOLLAR: text = format_text("$%ld", (long)a->a_w.w_long); break;
    case ATOMTYPE_DOLLSYM: text = "$" + cut(a->a_w.w_sym ? a->a_w.w_sym->s_name : ""); break;
    default: text = "?"; break;
    }
    return keep_text(buffer, std::move(text));
}

void atom_dedollar(t_atom *a)
{
    if (!a)
        return;
    // The new name holds at most 255 bytes with its "#"; snprintf cuts a longer one and still
    // terminates it.
    char name[256];
    if (a->a_type == ATOMTYPE_DOLLAR)
        snprintf(name, sizeof name, "#%ld", (long)a->a_w.w_long);
    else if (a->a_type == ATOMTYPE_DOLLSYM)
        snprintf(name, sizeof name, "#%s", a->a_w.w_sym ? a->a_w.w_sym->s_name : "");
    else
        return;
    atom_setsym(a, gensym(name));
}

void postargs(short ac, const t_atom *av)
{
    post(" ");
    for (short i = 0; av && i < ac; i++)
        postatom(av + i);
    post(" ");
}


// ---- Argument substitution

namespace {

// The text an argument index stands for: the argument's own text, "#<n>"
// when names are kept, else "0".
std::string argument_text(long index, long argc, const t_atom *argv, long keepnames)
{
    // atom_string reuses this thread's buffer, so a substitution invalidates a text that the
    // caller got from atom_string earlier. The copy into the returned string keeps this one.
    if (index < argc)
        return atom_string(argv + index);
    if (keepnames)
        return format_text("#%ld", index);
    return "0";
}

// Makes the atom the argument itself, or its stand-in when there is none.
void replace_whole(t_atom *a, long index, long argc, const t_atom *argv, long keepnames)
{
    // Copying the whole atom keeps the argument's type: a long stays a long instead of turning
    // into a symbol. The index can be negative here, as it may come from a "$" atom's value.
    if (index >= 0 && index < argc) {
        *a = argv[index];
        return;
    }
    if (keepnames)
        atom_setsym(a, gensym(format_text("#%ld", index).c_str()));
    else
        atom_setlong(a, 0);
}

std::string substituted(long index, const char *rest, long argc, const t_atom *argv, long keepnames)
{
    std::string work = argument_text(index, argc, argv, keepnames);
    // Appends what followed the placeholder. With 5 at index 1, "#1-foo" becomes "5-foo"; with the
    // float 0.5 it becomes "0.50-foo".
    work.append(rest, strnlen(rest, k_text_max));
    if (work.size() > k_text_max - 1)
        work.resize(k_text_max - 1);
    return work;
}

// "#1" and "#1-foo" style texts of symbols and strings.
bool replace_in_text(t_atom *a, const char *text, bool is_string, long argc, const t_atom *argv, char marker,
                     long keepnames)
{
    // Only one digit is read as the index, and it counts argv from 0. "#12" therefore means
    // argument 1 followed by the text "2", not argument 12.
    if (text[0] != marker || text[1] < '0' || text[1] > '9')
        return false;
    long index = text[1] - '0';
    if (!text[2]) {
        replace_whole(a, index, argc, argv, keepnames);
        return true;
    }
    std::string work = substituted(index, text + 2, argc, argv, keepnames);
    // The kind of atom is kept: a string gives a new string object and a symbol gives a symbol.
    // The old string is left for atom_replacearg to handle.
    if (is_string)
        atom_setobj(a, string_new(work.c_str()));
    else
        atom_setsym(a, gensym(work.c_str()));
    return true;
}

bool replace_dollar(t_atom *a, long argc, const t_atom *argv, long keepnames)
{
    if (a->a_type == ATOMTYPE_DOLLAR) {
        replace_whole(a, a->a_w.w_long, argc, argv, keepnames);
        return true;
    }
    if (a->a_type != ATOMTYPE_DOLLSYM || !a->a_w.w_sym)
        return false;
    // Such an atom stores its text without the "$", so the digit is the first character: "$1-foo"
    // is held as "1-foo".
    const char *text = a->a_w.w_sym->s_name;
    if (text[0] < '0' || text[0] > '9')
        return false;
    std::string work = substituted(text[0] - '0', text + 1, argc, argv, keepnames);
    atom_setsym(a, gensym(work.c_str()));
    return true;
}

}  // namespace

long atom_replacearg(t_atom *a, long argc, const t_atom *argv, char marker, long keepnames, long keepstring)
{
    if (!a)
        return 0;
    // Without an array all arguments count as missing, whatever count was passed.
    if (!argv)
        argc = 0;
    const char *text = nullptr;
    t_object *old_string = nullptr;
    if (a->a_type == ATOMTYPE_SYMBOL && a->a_w.w_sym) {
        text = a->a_w.w_sym->s_name;
    } else if (atomisstring(a)) {
        old_string = a->a_w.w_obj;
        // The text belongs to the string object, so that object must live until the replacement
        // has been built.
        text = string_getptr((t_string *)old_string);
    }
    bool replaced;
    // Symbols and strings carry the marker in their text. The dedicated "$" atom types have none,
    // so they are tried only when the marker is '$'.
    if (text)
        replaced = replace_in_text(a, text, old_string != nullptr, argc, argv, marker, keepnames);
    else
        replaced = marker == '$' && replace_dollar(a, argc, argv, keepnames);
    // Has to come last, since the placeholder text was read from this object. The old pointer was
    // saved because the atom now holds something else.
    if (replaced && old_string && !keepstring)
        object_free(old_string);
    return replaced ? 1 : 0;
}

method my_object_getmethod(void *x, t_symbol *s)
{
    method m = object_getmethod(x, s);
    return m == (method)method_false ? nullptr : m;
}

// A float taken as a 32-bit long: truncated toward zero, saturated at the
// ends of the range, NaN as 0 (a float outside the range has no long).
t_atom_long float_to_long(double f)
{
    // NaN has to be caught first, as it would pass both range tests and reach a cast that is
    // undefined for it.
    if (std::isnan(f))
        return 0;
    // As a double this limit is exact. A 32-bit float cannot hold 2147483647: its neighbours are
    // 2147483520, which is converted, and 2147483648, which saturates.
    if (f >= 2147483647.0)
        return INT32_MAX;
    if (f <= -2147483648.0)
        return INT32_MIN;
    return (t_atom_long)f;
}
