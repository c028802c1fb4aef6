// The atom array class: a counted block of atoms from sysmem_newptr (null
// when empty) with a flag that makes the array own its objects. Dictionaries
// keep every list value in one; attributes and atoms hand them around.
#include "core/kernel/containers/atomarray.h"
#include "core/kernel/containers/atomarray_internal.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <utility>

#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/containers/dictionary_internal.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/containers/string_object.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/containers/jsonreader.h"
#include "core/kernel/containers/jsonwriter.h"

struct _atomarray {
    t_object ob;
    t_atom_long ac;   // 0 always goes with a null block
    t_atom *av;
    t_atom_long flags;
};

namespace {

t_class *s_atomarray_class = nullptr;
std::once_flag s_atomarray_once;

// A block for n atoms, or null for a count that is 0, too large or cannot be had.
t_atom *new_block(long n)
{
    if (n <= 0 || n > INT32_MAX || n > LONG_MAX / (long)sizeof(t_atom))
        return nullptr;
    return (t_atom *)sysmem_newptr(n * (long)sizeof(t_atom));
}

void release_block(t_atomarray *x)
{
    sysmem_freeptr(x->av);
    x->av = nullptr;
    x->ac = 0;
}

// Adopts a block of n atoms, releasing the old one. The old block is freed
// only now so that callers may have copied from it into the new one.
void adopt_block(t_atomarray *x, t_atom *block, long n)
{
    sysmem_freeptr(x->av);
    x->av = block;
    x->ac = (t_atom_long)n;
}

bool holds_object(const t_atom &a)
{
    return a.a_type == ATOMTYPE_OBJECT && a.a_w.w_obj;
}

// A clone of one object atom's object; null (and a line on standard output)
// when there is none. A pointer that is no longer a live object is never
// sent a message.
t_object *clone_object(t_object *o)
{
    bool alive = o && object_isalive(o);
    auto *copy = alive ? (t_object *)object_clone(o) : nullptr;
    if (!copy) {
        t_symbol *name = alive ? object_classname(o) : nullptr;
        printf("atomarray_clone: non-clonable entity; class is %s\n", name ? name->s_name : "<NULL>");
        fflush(stdout);
    }
    return copy;
}

void make_class()
{
    t_class *c = class_new("atomarray", as_method(atomarray_new), as_method(atomarray_free),
                           (long)sizeof(t_atomarray), nullptr, ATOMTYPE_CANT, 0);
    if (!c)
        return;
    struct Binding {
        method fn;
        const char *name;
    };
    const Binding bindings[] = {
        {as_method(atomarray_setatoms), "setatoms"},   {as_method(atomarray_setatoms), "setvalueof"},
        {as_method(atomarray_copyatoms), "getatoms"},  {as_method(atomarray_copyatoms), "copyatoms"},
        {as_method(atomarray_copyatoms), "getvalueof"}, {as_method(atomarray_getindex), "getindex"},
        {as_method(atomarray_duplicate), "duplicate"}, {as_method(atomarray_getsize), "getsize"},
        {as_method(atomarray_clone), "object_clone"},  {as_method(atomarray_appendatom), "append"},
        {as_method(atomarray_appendatoms), "appendatoms"}, {as_method(atomarray_chuckindex), "chuckindex"},
        {as_method(atomarray_clear), "clear"},         {as_method(atomarray_funall), "funall"},
        {as_method(atomarray_serializeblob), "serializeblob"},
        {as_method(atomarray_deserializeblob), "deserializeblob"},
    };
    for (const Binding &b : bindings)
        class_addmethod(c, b.fn, b.name, ATOMTYPE_CANT, 0);
    class_register(gensym("nobox"), c);
    // Published only once complete: instances point into the method list,
    // which moves while methods are added.
    s_atomarray_class = c;
}

} // namespace

void atomarray_init(void)
{
    std::call_once(s_atomarray_once, make_class);
}

t_atomarray *atomarray_new(long ac, t_atom *av)
{
    atomarray_init();
    auto *x = (t_atomarray *)object_alloc(s_atomarray_class);
    if (!x)
        return nullptr;
    x->ac = 0;
    x->av = nullptr;
    x->flags = 0;
    if (ac > 0 && av)
        atomarray_setatoms(x, ac, av);
    return x;
}

void atomarray_flags(t_atomarray *x, long flags)
{
    if (x)
        x->flags = (t_atom_long)flags;
}

long atomarray_getflags(t_atomarray *x)
{
    return x ? x->flags : 0;
}

t_err atomarray_setatoms(t_atomarray *x, long ac, t_atom *av)
{
    if (!x)
        return ERR_GENERIC;
    t_atom *block = av ? new_block(ac) : nullptr;
    if (!block) {
        release_block(x);
        return ERR_GENERIC;
    }
    memcpy(block, av, (size_t)ac * sizeof(t_atom));
    adopt_block(x, block, ac);
    return ERR_NONE;
}

t_err atomarray_getatoms(t_atomarray *x, long *ac, t_atom **av)
{
    if (!x || !ac || !av)
        return ERR_GENERIC;
    *ac = x->ac;
    *av = x->av;
    return ERR_NONE;
}

t_err atomarray_copyatoms(t_atomarray *x, long *ac, t_atom **av)
{
    if (!x)
        return ERR_GENERIC;
    return copyatoms(x->ac, x->av, ac, av);
}

long atomarray_getsize(t_atomarray *x)
{
    return x ? x->ac : 0;
}

t_err atomarray_getindex(t_atomarray *x, long index, t_atom *av)
{
    if (!x || !av || index < 0 || index >= x->ac)
        return ERR_GENERIC;
    *av = x->av[index];
    return ERR_NONE;
}

void *atomarray_duplicate(t_atomarray *x)
{
    return x ? atomarray_new(x->ac, x->av) : nullptr;
}

void *atomarray_clone(t_atomarray *x)
{
    if (!x)
        return nullptr;
    t_atomarray *y = atomarray_new(x->ac, x->av);
    if (!y)
        return nullptr;
    y->flags = x->flags;
    for (long i = 0; i < y->ac; i++) {
        if (holds_object(y->av[i]))
            y->av[i].a_w.w_obj = clone_object(x->av[i].a_w.w_obj);
    }
    return y;
}

void atomarray_clear(t_atomarray *x)
{
    if (x)
        release_block(x);
}

// Nested arrays and dictionaries are freed by one loop, not by recursion,
// so that no depth of nesting can exhaust the stack.
void atomarray_free(t_atomarray *x)
{
    if (!x)
        return;
    if (x->flags & ATOMARRAY_FLAG_FREECHILDREN)
        dict_release_owned_atoms(x->av, x->ac);
    release_block(x);
}

t_atom *atomarray_takeatoms(t_atomarray *x, long *count)
{
    t_atom *block = x->av;
    *count = x->ac;
    x->av = nullptr;
    x->ac = 0;
    return block;
}

t_err atomarray_appendatom(t_atomarray *x, t_atom *a)
{
    return atomarray_appendatoms(x, 1, a);
}

t_err atomarray_appendatoms(t_atomarray *x, long ac, t_atom *av)
{
    if (!x || ac <= 0 || !av)
        return ERR_GENERIC;
    if (!x->ac)
        return atomarray_setatoms(x, ac, av);
    if (ac > INT32_MAX - x->ac)
        return ERR_GENERIC;
    long count = x->ac + ac;
    t_atom *block = new_block(count);
    if (!block)
        return ERR_GENERIC;   // the array stays as it was
    memcpy(block, x->av, (size_t)x->ac * sizeof(t_atom));
    // av may lie in the old block: it is still alive here.
    memcpy(block + x->ac, av, (size_t)ac * sizeof(t_atom));
    adopt_block(x, block, count);
    return ERR_NONE;
}

void atomarray_chuckindex(t_atomarray *x, long index)
{
    if (!x || index < 0 || index >= x->ac)
        return;
    long count = x->ac - 1;
    if (!count) {
        release_block(x);
        return;
    }
    memmove(x->av + index, x->av + index + 1, (size_t)(count - index) * sizeof(t_atom));
    // When the smaller block cannot be had the larger one simply stays.
    if (t_atom *block = new_block(count)) {
        memcpy(block, x->av, (size_t)count * sizeof(t_atom));
        adopt_block(x, block, count);
        return;
    }
    x->ac = (t_atom_long)count;
}

void atomarray_funall(t_atomarray *x, t_atomarray_fun fun, void *arg)
{
    if (!x || !fun)
        return;
    // Count and block are read again each turn: the function may change them.
    for (long i = 0; i < x->ac; i++)
        fun(x->av + i, arg);
}

long atomarray_replaceargs(t_atomarray *x, long argc, t_atom *argv, char marker, long keepnames)
{
    if (!x)
        return 0;
    long replaced = 0;
    for (long i = 0; i < x->ac; i++) {
        if (atom_replacearg(x->av + i, argc, argv, marker, keepnames, 0))
            replaced = 1;
    }
    return replaced;
}

long atomarray_replacepoundargs(t_atomarray *x, long argc, t_atom *argv)
{
    return atomarray_replaceargs(x, argc, argv, '#', 0);
}

t_err atomarray_serializeblob(t_atomarray *x, t_handle *h)
{
    if (!x || !h)
        return ERR_GENERIC;
    t_object *writer = jsonwriter_new();
    if (!writer)
        return ERR_GENERIC;
    t_err err = jsonwriter_writeatomarray(writer, (t_object *)x);
    if (err == ERR_NONE) {
        jsonwriter_getoutput(writer, h);
        jsonwriter_detachoutput(writer, 1);
    }
    object_free(writer);
    return err;
}

t_err atomarray_deserializeblob(t_atomarray *x, long size, const char *text)
{
    if (!x)
        return ERR_GENERIC;
    t_object *reader = jsonreader_new();
    if (!reader)
        return ERR_GENERIC;
    t_atom result = {};
    t_err err = jsonreader_parse(reader, text, &result);
    object_free(reader);
    if (err != ERR_NONE)
        return err;
    if (!atomisatomarray(&result)) {
        if (result.a_type == ATOMTYPE_OBJECT && result.a_w.w_obj)
            object_free(result.a_w.w_obj);
        return err;
    }
    auto *parsed = (t_atomarray *)result.a_w.w_obj;
    std::swap(x->ac, parsed->ac);
    std::swap(x->av, parsed->av);
    // The parsed array now holds our former atoms: it may free their
    // objects only if we owned them.
    parsed->flags = x->flags;
    object_free(parsed);
    for (long i = 0; i < x->ac; i++)
        string_toatom(x->av + i);
    return err;
}
