// The string class: an object owning one zero-terminated text in a block
// from sysmem_newptr. Dictionaries keep every string value in one; atoms and
// attributes hand them around and turn them back into symbols.
#include "core/kernel/containers/string_object.h"

#include <cstring>
#include <mutex>

#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/atom_build.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"

struct _string {
    t_object s_obj;
    char *s_text;   // owned; null when the string has no text
};

namespace {

t_class *s_string_class = nullptr;
std::once_flag s_string_once;

// A new block holding at most size - 1 bytes of text and a zero; null for
// a size below 1 or no memory.
char *copy_text(const char *text, long size)
{
    char *block = size > 0 ? sysmem_newptr(size) : nullptr;
    if (!block)
        return nullptr;
    size_t n = text ? strnlen(text, (size_t)size - 1) : 0;
    if (n)
        memcpy(block, text, n);
    block[n] = '\0';
    return block;
}

char *copy_whole_text(const char *text)
{
    return copy_text(text, (long)strlen(text) + 1);
}

// Replaces the text. The old one is freed last: the new one may have been
// copied from it.
void adopt_text(t_string *x, char *block)
{
    if (block == x->s_text)
        return;
    sysmem_freeptr(x->s_text);
    x->s_text = block;
}

void make_class()
{
    t_class *c = class_new("string", as_method(string_new), as_method(string_free), (long)sizeof(t_string),
                           nullptr, ATOMTYPE_CANT, 0);
    if (!c)
        return;
    struct Binding {
        method fn;
        const char *name;
    };
    const Binding bindings[] = {
        {as_method(string_getptr), "getptr"},
        {as_method(string_getvalueof), "getvalueof"},
        {as_method(string_setvalueof), "setvalueof"},
        {as_method(string_getvaluetext), "getvaluetext"},
        {as_method(string_setvaluetext), "setvaluetext"},
        {as_method(string_clone), "object_clone"},
        {as_method(string_setptr), "setptr"},
        {as_method(string_serializeblob), "serializeblob"},
        {as_method(string_deserializeblob), "deserializeblob"},
    };
    for (const Binding &b : bindings)
        class_addmethod(c, b.fn, b.name, ATOMTYPE_CANT, 0);
    class_register(gensym("nobox"), c);
    // Published only once complete: instances point into the method list,
    // which moves while methods are added.
    s_string_class = c;
}

} // namespace

void string_initclass(void)
{
    std::call_once(s_string_once, make_class);
}

t_string *string_new(const char *text)
{
    string_initclass();
    auto *x = (t_string *)object_alloc(s_string_class);
    if (!x)
        return nullptr;
    x->s_text = text ? copy_whole_text(text) : nullptr;
    return x;
}

const char *string_getptr(t_string *x)
{
    return x ? x->s_text : nullptr;
}

char *string_setptr(t_string *x, char *block)
{
    if (x)
        adopt_text(x, block);
    return block;
}

t_err string_setvaluetext(t_string *x, const char *text)
{
    if (!x)
        return ERR_GENERIC;
    char *block = copy_whole_text(text ? text : "");
    adopt_text(x, block);
    return block ? ERR_NONE : ERR_GENERIC;
}

t_err string_getvaluetext(t_string *x, long *size, char **text)
{
    if (!x || !size || !text)
        return ERR_GENERIC;
    const char *source = x->s_text ? x->s_text : "";
    if (*size > 0 && *text) {
        size_t n = strnlen(source, (size_t)*size - 1);
        memcpy(*text, source, n);
        (*text)[n] = '\0';
        return ERR_NONE;
    }
    char *block = copy_whole_text(source);
    if (!block)
        return ERR_GENERIC;
    *text = block;
    *size = (long)strlen(source) + 1;
    return ERR_NONE;
}

t_err string_getvalueof(t_string *x, long *ac, t_atom **av)
{
    if (!x)
        return ERR_GENERIC;
    return atom_setparse(ac, av, x->s_text);
}

t_err string_setvalueof(t_string *x, long ac, t_atom *av)
{
    if (!x)
        return ERR_GENERIC;
    adopt_text(x, nullptr);
    long size = 0;
    char *text = nullptr;
    t_err err = atom_gettext(ac, av, &size, &text, 0);
    if (err == ERR_NONE)
        x->s_text = text;
    return err;
}

t_string *string_clone(t_string *x)
{
    return x ? string_new(x->s_text) : nullptr;
}

void string_free(t_string *x)
{
    if (x)
        adopt_text(x, nullptr);
}

t_err string_serializeblob(t_string *x, t_handle *h)
{
    if (!x || !h)
        return ERR_GENERIC;
    const char *text = x->s_text ? x->s_text : "";
    long size = (long)strlen(text) + 1;
    t_handle blob = sysmem_newhandle(size);
    if (!blob)
        return ERR_GENERIC;
    memcpy(*blob, text, (size_t)size);
    *h = blob;
    return ERR_NONE;
}

t_err string_deserializeblob(t_string *x, long size, const char *text)
{
    if (!x)
        return ERR_GENERIC;
    char *block = copy_text(text, size);
    adopt_text(x, block);
    return block ? ERR_NONE : ERR_GENERIC;
}

void string_toatom(t_atom *a)
{
    if (!atomisstring(a))
        return;
    t_object *s = a->a_w.w_obj;
    auto *text = (const char *)object_method(s, gensym("getptr"));
    // The symbol is made before the string, and with it the text, is freed.
    t_symbol *sym = gensym(text ? text : "");
    object_free(s);
    atom_setsym(a, sym);
}
