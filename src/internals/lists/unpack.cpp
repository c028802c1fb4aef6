// The unpack class: the atoms of a list go to typed elements, each sent out
// of its own outlet, right to left; bang sends them all again. Also the
// element typing from box arguments that pack shares.
#include "internals/lists/lists.h"
#include "internals/lists/lists_internal.h"

#include <algorithm>

#include "core/kernel/messages/outlet.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/legacy.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/memory/sysmem.h"
#include "internals/builtin_internal.h"

namespace {

struct t_unpackelem {
    t_atom u_last;         // the value last sent
    short u_type;          // the element's declared type
    t_outlet *u_out;       // "int" for a long element, "float" for a float one, else untyped
};

struct t_unpack {
    t_object u_ob;
    long u_count;
    t_unpackelem *u_elems; // owned
};

t_messlist *unpack_class = nullptr;

// Element i takes the atom and sends it as its type says.
void unpack_element(t_unpack *x, long i, const t_atom *a)
{
    t_unpackelem &e = x->u_elems[i];
    e.u_last = *a;
    switch (e.u_type) {
    case ATOMTYPE_LONG:
        outlet_int(e.u_out, builtin_atomlong(a));
        return;
    case ATOMTYPE_FLOAT:
        outlet_float(e.u_out, builtin_atomfloat(a));
        return;
    default:
        if (a->a_type == ATOMTYPE_LONG)
            outlet_int(e.u_out, a->a_w.w_long);
        else if (a->a_type == ATOMTYPE_FLOAT)
            outlet_float(e.u_out, a->a_w.w_float);
        else if (a->a_type == ATOMTYPE_SYMBOL)
            outlet_anything(e.u_out, a->a_w.w_sym, 0, nullptr);
        return;
    }
}

// Atoms to the elements from first on, sent from the last one to the first.
void unpack_atoms(t_unpack *x, long first, long argc, const t_atom *argv)
{
    long n = std::min(argc, x->u_count - first);
    for (long i = n - 1; i >= 0; i--)
        unpack_element(x, first + i, argv + i);
}

void unpack_list(t_unpack *x, t_symbol *, long argc, t_atom *argv)
{
    unpack_atoms(x, 0, argc, argv);
}

void unpack_int(t_unpack *x, t_atom_long n)
{
    t_atom a;
    atom_setlong(&a, n);
    unpack_element(x, 0, &a);
}

void unpack_float(t_unpack *x, double f)
{
    t_atom a;
    atom_setfloat(&a, f);
    unpack_element(x, 0, &a);
}

// A message: its atoms to the elements after the first, then its name to the first.
void unpack_anything(t_unpack *x, t_symbol *s, long argc, t_atom *argv)
{
    unpack_atoms(x, 1, argc, argv);
    t_atom name;
    atom_setsym(&name, s);
    unpack_element(x, 0, &name);
}

void unpack_bang(t_unpack *x)
{
    for (long i = x->u_count - 1; i >= 0; i--) {
        t_atom last = x->u_elems[i].u_last;
        unpack_element(x, i, &last);
    }
}

void unpack_assist(t_unpack *, void *, long kind, long index, char *s)
{
    if (kind == ASSIST_KIND_INLET)
        builtin_assist(s, "List to be Unpacked");
    else
        builtin_assist(s, "Element %ld of List", index + 1);
}

void unpack_free(t_unpack *x)
{
    sysmem_freeptr(x->u_elems);
}

} // namespace

long unpack_hackargs(long argc, const t_atom *argv, t_atom *out)
{
    static t_symbol *const s_int = gensym("int");
    static t_symbol *const s_float = gensym("float");
    if (argc <= 0) {
        atom_setlong(out, 0);
        atom_setlong(out + 1, 0);
        return 2;
    }
    for (long i = 0; i < argc; i++) {
        const t_atom &a = argv[i];
        if (a.a_type == ATOMTYPE_LONG || a.a_type == ATOMTYPE_FLOAT)
            out[i] = a;
        else if (a.a_type == ATOMTYPE_SYMBOL && a.a_w.w_sym == s_float)
            atom_setfloat(out + i, 0.0);
        else if (a.a_type == ATOMTYPE_SYMBOL && a.a_w.w_sym != s_int)
            out[i] = a;
        else
            atom_setlong(out + i, 0);
    }
    return argc;
}

void c_unpack(void *)
{
    c_new(gensym("unpack"), (method)unpack_free, sizeof(t_unpack), 0, 0);
    c_addmess((method)unpack_list, ps_list, ATOMTYPE_GIMME, 0);
    c_addmess((method)unpack_int, ps_int, ATOMTYPE_LONG, 0);
    c_addmess((method)unpack_float, ps_float, ATOMTYPE_FLOAT, 0);
    c_addmess((method)unpack_bang, ps_bang, 0);
    c_addmess((method)unpack_anything, ps_anything, ATOMTYPE_GIMME, 0);
    c_addmess((method)unpack_assist, ps_assist, ATOMTYPE_CANT, 0);
}

void *unpack_new(t_symbol *, long argc, t_atom *argv)
{
    auto *x = (t_unpack *)box_obj_new(&unpack_class, (method)c_unpack);
    if (!x)
        return nullptr;
    long room = std::max(argc, 2L);
    t_atom *types = (t_atom *)sysmem_newptr(room * (long)sizeof(t_atom));
    x->u_elems = (t_unpackelem *)sysmem_newptrclear(room * (long)sizeof(t_unpackelem));
    if (!types || !x->u_elems) {
        sysmem_freeptr(types);
        object_free(x);
        return nullptr;
    }
    x->u_count = unpack_hackargs(argc, argv, types);
    for (long i = x->u_count - 1; i >= 0; i--) {
        t_unpackelem &e = x->u_elems[i];
        e.u_last = types[i];
        e.u_type = types[i].a_type;
        const char *outtype = e.u_type == ATOMTYPE_LONG ? "int" : e.u_type == ATOMTYPE_FLOAT ? "float" : nullptr;
        e.u_out = outlet_new(x, outtype);
    }
    sysmem_freeptr(types);
    return x;
}
