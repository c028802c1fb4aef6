// The JSON writer: one TAB per nesting level, " : " between key and value,
// dictionary entries in insertion order, arrays on one line. Its output is
// read back by the JSON reader, so every value is written in a form that
// reader turns into the same atom.
#include "jpatcherlib/jsonwriter.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/messages/atom.h"
#include "core/containers/atomarray.h"
#include "core/objects/class.h"
#include "core/containers/dictionary.h"
#include "core/containers/dictionary_internal.h"
#include "core/containers/linklist_internal.h"
#include "core/objects/mess.h"
#include "core/objects/object.h"
#include "core/base/post.h"
#include "core/containers/string_object.h"
#include "core/objects/symbol.h"

// Builds JSON text in a memory handle held by a writer object, through methods registered on the
// class "jsonwriter". Dictionaries, arrays and atoms call one another recursively: an entry writes
// its value as an atom, and an atom holding an object goes back to the dictionary or array code.
// They share the level, the comma flag and the failure flag in the writer, and their text goes
// through a single append function. A caller makes a writer, writes, checks the result and fetches
// the output, detaching it before the writer is freed if the text is to live on.
static t_class *s_jsonwriter_class = nullptr;

static constexpr long k_max_indent = 511;

// ---- appending ----

// Grows the output to twice what is needed; a failed resize marks the text
// as incomplete instead of writing past the block.
static bool jsonwriter_write(t_jsonwriter *x, const char *text, long n)
{
    // Nothing here clears the flag: after one failure later appends do nothing, so a whole tree
    // can be written and w_failed tested once at the end.
    if (x->w_failed)
        return false;
    long need = (long)x->w_length + n + 1;
    if (need > INT32_MAX) {
        x->w_failed = 1;
        return false;
    }
    if (sysmem_handlesize(x->w_output) < need) {
        // With 10 bytes of text and 5 more, need is 16 including the zero, and a smaller block
        // grows to 32, so many short writes resize seldom. Near the 32-bit limit only the exact
        // need is asked for.
        long size = need * 2 > INT32_MAX ? need : need * 2;
        if (sysmem_resizehandle(x->w_output, size) != 0) {
            x->w_failed = 1;
            return false;
        }
    }
    memcpy(*x->w_output + x->w_length, text, (size_t)n);
    x->w_length += (int32_t)n;
    (*x->w_output)[x->w_length] = 0;
    return true;
}

static void write_text(t_jsonwriter *x, const char *text)
{
    jsonwriter_write(x, text, (long)strlen(text));
}

static void jsonwriter_writeindent(t_jsonwriter *x)
{
    static char tabs[k_max_indent];
    // The static array starts zeroed, so its first byte tells whether the tabs are filled in. It
    // has no closing zero and has to be written by length.
    if (!tabs[0])
        memset(tabs, '\t', sizeof tabs);
    long n = x->w_level;
    if (n < 0 || n > k_max_indent)
        n = k_max_indent;
    if (n)
        jsonwriter_write(x, tabs, n);
}

static void jsonwriter_writeline(t_jsonwriter *x, const char *text)
{
    // The indent comes first even when the line continues an entry: a dictionary stored under "a"
    // at level 1 gives TAB, "a" : , another TAB, then the brace.
    jsonwriter_writeindent(x);
    write_text(x, text);
    jsonwriter_write(x, "\n", 1);
}

// ---- strings ----

// Control bytes other than the named escapes go out as \u escapes: written
// raw, the reader would drop them.
static const char *escape_of(unsigned char c, char *buf)
{
    switch (c) {
    case '"': return "\\\"";
    case '\\': return "\\\\";
    case '\n': return "\\n";
    case '\r': return "\\r";
    case '\t': return "\\t";
    case 8: return "\\b";
    case 12: return "\\f";
    default:
        // Bytes from 0x80 up also pass unescaped, so UTF-8 text is copied as it is.
        if (c >= 0x20)
            return nullptr;
        snprintf(buf, 8, "\\u%04x", c);
        return buf;
    }
}

static void jsonwriter_writestring(t_jsonwriter *x, const char *text)
{
    jsonwriter_write(x, "\"", 1);
    const char *run = text;
    const char *p = text;
    char buf[8];
    for (; *p; p++) {
        const char *esc = escape_of((unsigned char)*p, buf);
        if (!esc)
            continue;
        // Plain bytes are copied in runs and not one by one. For a"b the run a goes out, then the
        // escape, and run restarts at b, which the write after the loop appends.
        jsonwriter_write(x, run, p - run);
        write_text(x, esc);
        run = p + 1;
    }
    jsonwriter_write(x, run, p - run);
    jsonwriter_write(x, "\"", 1);
}

// ---- numbers ----

static bool illegalfloat(double f)
{
    return std::isnan(f) || std::isinf(f);
}

// The "%f" layout without trailing zeros, keeping one digit after the point.
static void fixed_layout(double f, char *buf, size_t size)
{
    snprintf(buf, size, "%f", f);
    char *point = strchr(buf, '.');
    if (!point)
        return;
    char *end = buf + strlen(buf) - 1;
    // 2.500000 becomes 2.5 and 3.000000 becomes 3.0; stopping one past the point keeps the digit
    // that marks a float.
    while (end > point + 1 && *end == '0')
        *end-- = 0;
}

// Values the fixed layout would round (tiny ones to 0.0) get the fewest
// significant digits that read back the same, and stay floats for the reader.
static void float_text(t_atom_float v, char *buf, size_t size)
{
    fixed_layout(v, buf, size);
    if (strtof(buf, nullptr) == v)
        return;
    // 1e-7 comes out of the fixed layout as 0.0, which does not read back equal, so this loop
    // gives 1e-07 at six digits. Nine significant digits are enough for any single-precision
    // value.
    for (int digits = 6; digits <= 9; digits++) {
        snprintf(buf, size, "%.*g", digits, (double)v);
        if (strtof(buf, nullptr) == v)
            break;
    }
    if (!strpbrk(buf, ".e"))
        strncat(buf, ".0", size - strlen(buf) - 1);
}

static void write_float(t_jsonwriter *x, t_atom_float v)
{
    if (illegalfloat(v)) {
        object_warn(nullptr, "detected out-of-range float value (inf or nan) when writing JSON file, replacing with 0");
        write_text(x, "0.");
        return;
    }
    char buf[400];
    float_text(v, buf, sizeof buf);
    write_text(x, buf);
}

// ---- values ----

static void write_symbol(t_jsonwriter *x, t_symbol *s)
{
    if (!s) {
        write_text(x, "\"\"");
        return;
    }
    const char *name = s->s_name;
    // These names would come back as separator or dollar atoms.
    if (!strcmp(name, ";") || !strcmp(name, ",") || !strcmp(name, "$")) {
        char buf[16];
        snprintf(buf, sizeof buf, "\"\\u%04x\"", (unsigned char)name[0]);
        write_text(x, buf);
        return;
    }
    jsonwriter_writestring(x, name);
}

static t_err write_object(t_jsonwriter *x, t_object *o)
{
    static t_symbol *const s_dictionary = gensym("dictionary");
    static t_symbol *const s_atomarray = gensym("atomarray");
    static t_symbol *const s_string = gensym("string");
    t_symbol *cls = owned_classname(o);   // values are held alive by their container
    // Symbols are unique per name, so comparing pointers compares class names.
    if (cls == s_dictionary)
        return jsonwriter_writedictionary((t_object *)x, o);
    if (cls == s_atomarray)
        return jsonwriter_writeatomarray((t_object *)x, o);
    if (cls == s_string) {
        const char *text = string_getptr((t_string *)o);
        jsonwriter_writestring(x, text ? text : "");
        return ERR_NONE;
    }
    // The null keeps the text well formed although an error is returned. w_failed stays clear, so
    // an enclosing dictionary or array still reports success.
    write_text(x, "null");
    return ERR_GENERIC;
}

t_err jsonwriter_writeatom(t_object *ob, const t_atom *a)
{
    auto *x = (t_jsonwriter *)ob;
    if (!x || !a)
        return ERR_GENERIC;
    char buf[64];
    t_err err = ERR_NONE;
    switch (a->a_type) {
    case ATOMTYPE_NONE: write_text(x, "null"); break;
    case ATOMTYPE_LONG:
        snprintf(buf, sizeof buf, "%ld", (long)a->a_w.w_long);
        write_text(x, buf);
        break;
    case ATOMTYPE_FLOAT: write_float(x, a->a_w.w_float); break;
    case ATOMTYPE_SYMBOL: write_symbol(x, a->a_w.w_sym); break;
    case ATOMTYPE_OBJECT: err = write_object(x, a->a_w.w_obj); break;
    // Written as a bare ";" while a symbol of that name is escaped, which keeps the two kinds of
    // atom apart when read back.
    case ATOMTYPE_SEMI: write_text(x, "\";\""); break;
    case ATOMTYPE_COMMA: write_text(x, "\",\""); break;
    case ATOMTYPE_DOLLAR:
        snprintf(buf, sizeof buf, "\"$%ld\"", (long)a->a_w.w_long);
        write_text(x, buf);
        break;
    case ATOMTYPE_DOLLSYM:
        jsonwriter_writestring(x, (std::string("$") + (a->a_w.w_sym ? a->a_w.w_sym->s_name : "")).c_str());
        break;
    default:
        post("jsonwriter_writeatom: unsupported atom type: %d", (int)a->a_type);
        write_text(x, "null");
        break;
    }
    // A failed append is reported whatever the atom held, since the text functions above return
    // nothing.
    if (x->w_failed)
        return ERR_GENERIC;
    return err;
}

// ---- dictionaries and arrays ----

static void jsonwriter_writeentry(t_dictionary_entry *e, void *arg)
{
    auto *x = (t_jsonwriter *)arg;
    // The separator goes before each entry but the first, so no comma trails the last one and the
    // list's length need not be known.
    if (x->w_entrywritten)
        jsonwriter_write(x, ",\n", 2);
    else
        x->w_entrywritten = 1;
    jsonwriter_writeindent(x);
    jsonwriter_writestring(x, e->de_key ? e->de_key->s_name : "");
    jsonwriter_write(x, " : ", 3);
    jsonwriter_writeatom((t_object *)x, &e->de_value);
}

t_err jsonwriter_writedictionary(t_object *ob, t_object *d)
{
    auto *x = (t_jsonwriter *)ob;
    if (!x)
        return ERR_GENERIC;
    jsonwriter_writeline(x, "{");
    // A nested dictionary is written in the middle of an outer entry and needs its own comma flag.
    // Without the restore below, an empty dictionary under "a" would leave the flag at 0 and the
    // next key "b" would get no comma.
    int32_t written = x->w_entrywritten;
    x->w_level++;
    x->w_entrywritten = 0;
    // Entries are visited in place under the list's lock (none for the
    // read-only dictionaries the reader makes): the writer never changes them.
    if (auto *dict = (t_dictionary *)d) {
        ListLock lock(dict->d_linklist);
        for (t_llelem *el = dict->d_linklist->l_head; el; el = el->l_next)
            jsonwriter_writeentry((t_dictionary_entry *)el->l_item, x);
    }
    x->w_level--;
    x->w_entrywritten = written;
    // Ends the last entry's line. An empty or null dictionary therefore gives the two braces with
    // a blank line between them.
    jsonwriter_write(x, "\n", 1);
    jsonwriter_writeline(x, "}");
    return x->w_failed ? ERR_GENERIC : ERR_NONE;
}

// Atom arrays are read directly; any other object answering "getsize" and
// "getindex" is written the same way.
t_err jsonwriter_writeatomarray(t_object *ob, t_object *array)
{
    auto *x = (t_jsonwriter *)ob;
    if (!x || !array)
        return ERR_GENERIC;
    write_text(x, "[ ");
    // Does not affect plain elements, which stay on one line, but indents a dictionary held in the
    // array one level deeper.
    x->w_level++;
    static t_symbol *const s_atomarray = gensym("atomarray");
    bool direct = owned_classname(array) == s_atomarray;
    long ac = 0;
    t_atom *av = nullptr;
    if (direct)
        atomarray_getatoms((t_atomarray *)array, &ac, &av);
    else
        ac = (long)(t_ptr_int)object_method(array, gensym("getsize"));
    for (long i = 0; i < ac; i++) {
        if (i)
            jsonwriter_write(x, ", ", 2);
        // Cleared on each round, so a "getindex" that stores nothing cannot repeat the previous
        // element.
        t_atom a{};
        if (direct)
            a = av[i];
        else
            object_method(array, gensym("getindex"), i, &a);
        jsonwriter_writeatom(ob, &a);
    }
    x->w_level--;
    write_text(x, " ]");
    return x->w_failed ? ERR_GENERIC : ERR_NONE;
}

// ---- output ----

t_err jsonwriter_getoutput(t_object *ob, t_handle *out)
{
    auto *x = (t_jsonwriter *)ob;
    if (!x || !out)
        return ERR_GENERIC;
    // The writer still owns the handle it gives out; unless jsonwriter_detachoutput was called
    // with a nonzero flag, freeing the writer frees the text too.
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
    // Only w_output is set here: level, length and flags count on the new object's memory being
    // zeroed.
    auto *x = (t_jsonwriter *)object_alloc(s_jsonwriter_class);
    if (!x)
        return nullptr;
    // One zero byte makes the empty text a valid string before anything is written.
    x->w_output = sysmem_newhandleclear(1);
    if (!x->w_output) {
        // Ends in jsonwriter_free, which accepts a null w_output.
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
    // The second test stops a call that comes back here while the class is still being made, when
    // s_jsonwriter_class is not yet set.
    if (s_jsonwriter_class || making)
        return;
    making = true;
    dictionary_initclass();
    t_class *c = class_new("jsonwriter", as_method(jsonwriter_new), as_method(jsonwriter_free),
                           (long)sizeof(t_jsonwriter), nullptr, 0);
    // If the class could not be made, the pointer stays null and making is reset, so a later call
    // tries again.
    if (c) {
        // ATOMTYPE_CANT marks methods that take raw C arguments and cannot be called by a typed
        // message.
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
