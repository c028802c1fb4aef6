// The two-way map: two hash tables keyed by address, one per direction.
// Used by the timing library's note-value table and offered to plug-ins.
#include "core/kernel/containers/quickmap.h"

#include <mutex>

#include "core/kernel/containers/hashtab.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"

namespace {

// Runs quickmap_makeclass once. If class_new fails there, the class pointer stays null and is not
// tried again, so quickmap_new then keeps returning null.
std::once_flag s_once;
t_class *s_quickmap_class = nullptr;

// Hash tables key by address: any pointer-sized word can be a key.
t_symbol *key_of(void *k)
{
    // Only the type changes and the address is never read, so the integer 480 is simply the key
    // with address 480.
    return (t_symbol *)k;
}

void quickmap_makeclass()
{
    t_class *c = class_new("quickmap", (method)quickmap_new, (method)quickmap_free, sizeof(t_quickmap),
                           nullptr, 0);
    if (!c)
        return;
    class_addmethod(c, (method)quickmap_add, "add", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)quickmap_drop, "drop", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)quickmap_lookup_key1, "lookup_key1", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)quickmap_lookup_key2, "lookup_key2", ATOMTYPE_CANT, 0);
    class_register(gensym("nobox"), c);
    // Set last, so that a non-null pointer means a class with its messages added and registered.
    s_quickmap_class = c;
}

t_hashtab *direction_new()
{
    t_hashtab *t = hashtab_new(0);
    // Values may be plain integers, which must never be freed as objects.
    if (t)
        hashtab_flags(t, ITEMFLAG_DATA);   // references only: nothing held is freed
    return t;
}

} // namespace

void quickmap_initclass(void)
{
    std::call_once(s_once, quickmap_makeclass);
}

t_quickmap *quickmap_new(void)
{
    quickmap_initclass();
    if (!s_quickmap_class)
        return nullptr;
    auto *x = (t_quickmap *)object_alloc(s_quickmap_class);
    if (!x)
        return nullptr;
    // Both fields are set before either is tested, because object_free runs quickmap_free, which
    // reads both.
    x->m_forward = direction_new();
    x->m_reverse = direction_new();
    if (!x->m_forward || !x->m_reverse) {
        object_free(x);
        return nullptr;
    }
    return x;
}

void quickmap_free(t_quickmap *x)
{
    if (!x)
        return;
    if (x->m_forward)
        object_free(x->m_forward);
    if (x->m_reverse)
        object_free(x->m_reverse);
    // Cleared so that a repeated call finds no table to free twice.
    x->m_forward = x->m_reverse = nullptr;
}

void quickmap_add(t_quickmap *x, void *key1, void *key2)
{
    if (!x)
        return;
    // After adding (1, 10) and then (2, 10), forward holds 1 -> 10 and 2 -> 10, while reverse
    // holds only 10 -> 2.
    hashtab_store(x->m_forward, key_of(key1), (t_object *)key2);
    hashtab_store(x->m_reverse, key_of(key2), (t_object *)key1);
}

void quickmap_drop(t_quickmap *x, void *key1, void *key2)
{
    if (!x)
        return;
    // With those entries, dropping (1, 10) also removes 10 -> 2, yet 2 -> 10 stays.
    hashtab_chuckkey(x->m_forward, key_of(key1));
    hashtab_chuckkey(x->m_reverse, key_of(key2));
}

t_err quickmap_lookup_key1(t_quickmap *x, void *key1, void **value)
{
    // On this path *value is left unwritten.
    if (!x || !value)
        return ERR_GENERIC;
    return hashtab_lookup(x->m_forward, key_of(key1), (t_object **)value);
}

t_err quickmap_lookup_key2(t_quickmap *x, void *key2, void **value)
{
    if (!x || !value)
        return ERR_GENERIC;
    return hashtab_lookup(x->m_reverse, key_of(key2), (t_object **)value);
}

void quickmap_readonly(t_quickmap *x, long flag)
{
    if (!x)
        return;
    // Both tables take the same flag, since add and drop write to both.
    hashtab_readonly(x->m_forward, flag);
    hashtab_readonly(x->m_reverse, flag);
}
