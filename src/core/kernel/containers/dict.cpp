// The keyed list: a linked list of entry objects, each a key and one atom,
// searched front to back. Only plug-ins call it; the dictionary is separate
// and shares nothing with it.
#include "core/kernel/containers/dict.h"

#include <mutex>

#include "core/kernel/containers/dict_internal.h"
#include "core/kernel/containers/linklist.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"

namespace {

// One entry of a keyed list.
struct t_dictentry {
    // The object header comes first, so a pointer to an entry also serves as a pointer to an
    // object, as object_alloc, linklist_append and object_free use it here.
    t_object e_ob;
    t_symbol *e_key;
    t_atom e_value;
};

// The class is made once, by the first append. If class_new fails then, it is not tried again and
// every later append returns -1.
std::once_flag s_once;
t_class *s_entry_class = nullptr;

// An entry owns the object its value holds.
void dictentry_free(t_dictentry *x)
{
    if (atom_gettype(&x->e_value) == ATOMTYPE_OBJECT && x->e_value.a_w.w_obj)
        freeobject(x->e_value.a_w.w_obj);
}

// The entries' class has no name, no messages and is filed nowhere.
void dictentry_makeclass()
{
    s_entry_class = class_new("", nullptr, (method)dictentry_free, sizeof(t_dictentry), nullptr, 0);
}

// Keys match by address, not by text; this works because gensym gives one symbol for each
// spelling.
long key_matches(void *entry, void *key)
{
    return ((t_dictentry *)entry)->e_key == (t_symbol *)key;
}

// A null list and a missing key both give null, which the look-ups report as -1. The entry still
// belongs to the list.
t_dictentry *first_entry(t_linklist *x, t_symbol *key)
{
    void *found = nullptr;
    if (!x || linklist_findfirst(x, &found, key_matches, key) < 0)
        return nullptr;
    return (t_dictentry *)found;
}

} // namespace

// On -2, *v keeps what it held before; the two number readers below do the same.
long keyed_getsym(const t_atom *a, t_symbol **v)
{
    if (atom_gettype(a) != ATOMTYPE_SYMBOL)
        return -2;
    *v = a->a_w.w_sym;
    return 0;
}

long keyed_getlong(const t_atom *a, t_atom_long *v)
{
    long type = atom_gettype(a);
    if (type != ATOMTYPE_LONG && type != ATOMTYPE_FLOAT)
        return -2;
    *v = atom_getlong(a);
    return 0;
}

long keyed_getfloat(const t_atom *a, double *v)
{
    long type = atom_gettype(a);
    if (type != ATOMTYPE_LONG && type != ATOMTYPE_FLOAT)
        return -2;
    *v = atom_getfloat(a);
    return 0;
}

t_linklist *dict_new(t_atom *a)
{
    t_linklist *x = linklist_new();
    // When the list cannot be made, *a is left as it was, so test the returned pointer rather than
    // the atom.
    if (x && a)
        atom_setobj(a, x);
    return x;
}

long dict_appendatom2(t_linklist *x, t_symbol *key, const t_atom *a)
{
    std::call_once(s_once, dictentry_makeclass);
    if (!x || !a || !s_entry_class)
        return -1;
    auto *e = (t_dictentry *)object_alloc(s_entry_class);
    if (!e)
        return -1;
    e->e_key = key;
    // Only the atom is copied, not the object it points to. Once the append succeeds the entry
    // owns that object, so the same object must not go into a second entry: each would free it.
    e->e_value = *a;
    long n = linklist_append(x, e);
    // object_free runs dictentry_free, which would free the caller's object if the value were not
    // cleared first.
    if (n < 0) {
        e->e_value = t_atom{};   // the caller keeps its object
        object_free(e);
    }
    return n;
}

long dict_appendatom(t_linklist *x, const char *key, const t_atom *a)
{
    return dict_appendatom2(x, gensym(key), a);
}

long dict_appendlong(t_linklist *x, const char *key, t_atom_long v)
{
    t_atom a;
    atom_setlong(&a, v);
    return dict_appendatom2(x, gensym(key), &a);
}

long dict_appendfloat(t_linklist *x, const char *key, double v)
{
    t_atom a;
    // Because of the 32-bit atom, 0.1 reads back through dict_getfloat as about 0.100000001.
    atom_setfloat(&a, v);
    return dict_appendatom2(x, gensym(key), &a);
}

long dict_appendsym(t_linklist *x, const char *key, t_symbol *v)
{
    t_atom a;
    atom_setsym(&a, v);
    return dict_appendatom2(x, gensym(key), &a);
}

long dict_getatom2(t_linklist *x, t_symbol *key, t_atom *a)
{
    t_dictentry *e = first_entry(x, key);
    if (!e)
        return -1;
    // With a null the call only tests for the key. An object in the copy remains the entry's and
    // must not be freed by the caller.
    if (a)
        *a = e->e_value;
    return 0;
}

long dict_getatom(t_linklist *x, const char *key, t_atom *a)
{
    return dict_getatom2(x, gensym(key), a);
}

long dict_getsym(t_linklist *x, const char *key, t_symbol **v)
{
    t_dictentry *e = first_entry(x, gensym(key));
    return e ? keyed_getsym(&e->e_value, v) : -1;
}

long dict_getlong(t_linklist *x, const char *key, t_atom_long *v)
{
    t_dictentry *e = first_entry(x, gensym(key));
    return e ? keyed_getlong(&e->e_value, v) : -1;
}

long dict_getfloat(t_linklist *x, const char *key, double *v)
{
    t_dictentry *e = first_entry(x, gensym(key));
    return e ? keyed_getfloat(&e->e_value, v) : -1;
}

long dict_entryisarray(t_linklist *x, t_symbol *key)
{
    t_dictentry *e = first_entry(x, key);
    return e && dictarray_held(&e->e_value) ? 1 : 0;
}

long dict_entryisdict(t_linklist *x, t_symbol *key)
{
    t_dictentry *e = first_entry(x, key);
    if (!e || atom_gettype(&e->e_value) != ATOMTYPE_OBJECT || !e->e_value.a_w.w_obj)
        return 0;
    // The test is on the class name alone, so a plain linked list not made by dict_new also
    // counts.
    return object_classname(e->e_value.a_w.w_obj) == gensym("linklist") ? 1 : 0;
}

long dict_getentrycount(t_linklist *x)
{
    // Repeated keys count separately: appending one key twice gives 2.
    return x ? linklist_getsize(x) : 0;
}
