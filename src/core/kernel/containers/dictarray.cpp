// The keyed array: a counted block of atoms inside an object, always reached
// through an object atom that holds it. Setting past the end grows it; an
// index below 0 is refused, so no call reads or writes before the block.
#include "core/kernel/containers/dict.h"

#include <cstdint>
#include <mutex>

#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/dict_internal.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/object.h"

struct _dictarray {
    t_object d_ob;
    t_atom *d_atoms;    // from sysmem_newptr, null when empty
    int32_t d_count;
};

namespace {

std::once_flag s_once;
t_class *s_array_class = nullptr;

// The array owns the objects its atoms hold.
void dictarray_free(_dictarray *x)
{
    for (int32_t i = 0; i < x->d_count; i++)
        if (atom_gettype(&x->d_atoms[i]) == ATOMTYPE_OBJECT && x->d_atoms[i].a_w.w_obj)
            freeobject(x->d_atoms[i].a_w.w_obj);
    sysmem_freeptr(x->d_atoms);
    x->d_atoms = nullptr;
    x->d_count = 0;
}

void dictarray_makeclass()
{
    s_array_class = class_new("", nullptr, (method)dictarray_free, sizeof(_dictarray), nullptr, 0);
}

t_class *array_class()
{
    std::call_once(s_once, dictarray_makeclass);
    return s_array_class;
}

// Grows the block to count atoms, clearing the new ones; false (the array
// unchanged) when the count is out of range or memory is short.
bool grow_to(_dictarray *x, long count)
{
    if (count <= x->d_count)
        return true;
    if (count > INT32_MAX / (long)sizeof(t_atom))
        return false;
    long bytes = count * (long)sizeof(t_atom);
    auto *atoms = (t_atom *)(x->d_atoms ? sysmem_resizeptr(x->d_atoms, bytes) : sysmem_newptr(bytes));
    if (!atoms)
        return false;
    for (long i = x->d_count; i < count; i++)
        atoms[i] = t_atom{};
    x->d_atoms = atoms;
    x->d_count = (int32_t)count;
    return true;
}

// The atom at index, or null when the atom holds no array or the index is
// outside it.
t_atom *slot_at(t_atom *a, long index)
{
    _dictarray *x = dictarray_held(a);
    if (!x || index < 0 || index >= x->d_count)
        return nullptr;
    return &x->d_atoms[index];
}

// The atom at index for writing, growing the array to reach it.
t_atom *slot_for_set(t_atom *a, long index)
{
    _dictarray *x = dictarray_held(a);
    if (!x || index < 0 || !grow_to(x, index + 1))
        return nullptr;
    return &x->d_atoms[index];
}

} // namespace

_dictarray *dictarray_held(const t_atom *a)
{
    if (!a || atom_gettype(a) != ATOMTYPE_OBJECT || !a->a_w.w_obj || !s_array_class)
        return nullptr;
    t_object *o = a->a_w.w_obj;
    return o->o_messlist == s_array_class->c_messlist + 1 ? (_dictarray *)o : nullptr;
}

t_object *dictarray_new(long count, const t_atom *av, t_atom *a)
{
    t_class *c = array_class();
    if (!c || count < 0)
        return nullptr;
    auto *x = (_dictarray *)object_alloc(c);
    if (!x)
        return nullptr;
    if (!grow_to(x, count)) {
        object_free(x);
        return nullptr;
    }
    for (long i = 0; av && i < count; i++)
        x->d_atoms[i] = av[i];
    if (a)
        atom_setobj(a, x);
    return &x->d_ob;
}

void dictarray_setsym(t_atom *a, long index, t_symbol *v)
{
    if (t_atom *s = slot_for_set(a, index))
        atom_setsym(s, v);
}

void dictarray_setlong(t_atom *a, long index, t_atom_long v)
{
    if (t_atom *s = slot_for_set(a, index))
        atom_setlong(s, v);
}

void dictarray_setatom(t_atom *a, long index, const t_atom *v)
{
    if (!v)
        return;
    t_atom copy = *v;   // v may lie in the block that growing moves
    if (t_atom *s = slot_for_set(a, index))
        *s = copy;
}

long dictarray_getsym(t_atom *a, long index, t_symbol **v)
{
    const t_atom *s = slot_at(a, index);
    return s ? keyed_getsym(s, v) : -1;
}

long dictarray_getlong(t_atom *a, long index, t_atom_long *v)
{
    const t_atom *s = slot_at(a, index);
    return s ? keyed_getlong(s, v) : -1;
}

long dictarray_getfloat(t_atom *a, long index, double *v)
{
    const t_atom *s = slot_at(a, index);
    return s ? keyed_getfloat(s, v) : -1;
}

long dictarray_getatom(t_atom *a, long index, t_atom *v)
{
    const t_atom *s = slot_at(a, index);
    if (!s)
        return -1;
    if (v)
        *v = *s;
    return 0;
}

long dictarray_gettype(t_atom *a, long index)
{
    const t_atom *s = slot_at(a, index);
    return s ? atom_gettype(s) : 0;
}

long dictarray_getlength(t_atom *a, long *count)
{
    _dictarray *x = dictarray_held(a);
    if (!x)
        return -1;
    if (count)
        *count = x->d_count;
    return 0;
}
