// The picture class: the words of a picture stored in an old-format patcher
// file ("replace" sizes them, "set" writes them), handed out as raw data or,
// through the drawing hook of the layer that draws old pictures, as an
// image surface. Its creation binds "#K", the name the file's lines use.
#include "internals/utility/picture.h"

#include <cstring>

#include "core/kernel/base/post.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/object.h"
#include "internals/builtin_internal.h"

namespace {

t_class *s_picture_class = nullptr;
t_picture_surfacehook s_surface_hook = nullptr;

t_symbol *pound_k()
{
    static t_symbol *const s = gensym("#K");
    return s;
}

// A 32-bit word stored big-endian, in the machine's order.
uint32_t from_bigendian(uint32_t w)
{
    unsigned char b[4];
    memcpy(b, &w, 4);
    return (uint32_t)b[0] << 24 | (uint32_t)b[1] << 16 | (uint32_t)b[2] << 8 | b[3];
}

void picture_replace(t_picture *x, t_atom_long n)
{
    if (n < 0 || n > PICTURE_MAX_WORDS) {
        object_error(&x->p_ob, "replace: bad size %ld", (long)n);
        return;
    }
    sysmem_freeptr(x->p_words);
    x->p_words = n > 0 ? (uint32_t *)sysmem_newptrclear(n * (long)sizeof(uint32_t)) : nullptr;
    x->p_count = x->p_words ? n : 0;
}

void picture_set(t_picture *x, t_symbol *, long argc, t_atom *argv)
{
    if (!x->p_words || argc < 1)
        return;
    const t_atom_long offset = builtin_atomlong(argv);
    if (offset < 0) {
        object_error(&x->p_ob, "set: bad offset %ld", (long)offset);
        return;
    }
    if (offset >= x->p_count)
        return;
    long at = (long)offset;
    for (long i = 1; i < argc && at < x->p_count; i++, at++)
        x->p_words[at] = (uint32_t)builtin_atomlong(argv + i);
    // The file writes the words big-endian; once the last one is in, all
    // of them are put in the machine's order.
    if (at == x->p_count)
        for (long i = 0; i < x->p_count; i++)
            x->p_words[i] = from_bigendian(x->p_words[i]);
}

void picture_getpictdata(t_picture *x, uint32_t **words, long *count)
{
    if (words)
        *words = x->p_words;
    if (count)
        *count = x->p_count;
}

void *picture_getpictsurface(t_picture *x)
{
    return s_surface_hook ? s_surface_hook(x->p_words, x->p_count) : nullptr;
}

void picture_free(t_picture *x)
{
    sysmem_freeptr(x->p_words);
    if (pound_k()->s_thing == &x->p_ob)
        pound_k()->s_thing = nullptr;
}

} // namespace

void picture_initclass(void)
{
    if (s_picture_class)
        return;
    t_class *c = class_new("picture", (method)qpicture_new, (method)picture_free, sizeof(t_picture), nullptr,
                           ATOMTYPE_GIMME, 0);
    class_addmethod(c, (method)picture_replace, "replace", ATOMTYPE_LONG, 0);
    class_addmethod(c, (method)picture_set, "set", ATOMTYPE_GIMME, 0);
    class_addmethod(c, (method)picture_getpictdata, "getpictdata", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)picture_getpictsurface, "getpictsurface", ATOMTYPE_CANT, 0);
    class_register(gensym("nobox"), c);
    s_picture_class = c;
}

void *qpicture_new(t_symbol *, long, t_atom *)
{
    picture_initclass();
    auto *x = (t_picture *)object_alloc(s_picture_class);
    if (!x)
        return nullptr;
    pound_k()->s_thing = &x->p_ob;
    return x;
}

t_picture_surfacehook picture_set_surfacehook(t_picture_surfacehook fn)
{
    t_picture_surfacehook old = s_surface_hook;
    s_surface_hook = fn;
    return old;
}
