// "param_tester", the small box class that exercises the parameter layer: a
// parameter whose value is whatever atoms it was last given, and messages
// that reach the device's hub.
#include "parameter/param_object_internal.h"

#include "core/kernel/base/post.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "parameter/param_syms_internal.h"

namespace {

// Holds a box whose value is a copied atom array, replaced as a whole by tester_setvalueof and
// copied out by tester_getvalueof. The handlers for int, float, list and anything are empty,
// because class_parameter_addmethod puts the layer's wrappers in front of them and the value comes
// back through "setvalueof". The remaining messages look up the device's hub and forward to it.
// param_tester_init must run before a box is made, since param_tester_new allocates from s_class.
struct t_param_tester {
    t_object t_ob;
    long t_count;      // stored atoms
    t_atom *t_atoms;   // owned
};

t_class *s_class = nullptr;

void *param_tester_new(t_symbol *, long, t_atom *)
{
    auto *x = (t_param_tester *)object_alloc(s_class);
    if (!x)
        return nullptr;
    // The box starts as a float parameter, and for that type object_valueof_set passes
    // "setvalueof" a single float atom. Longer lists arrive from there only for the blob type.
    object_parameter_init((t_object *)x, PARAM_TYPE_FLOAT);
    return x;
}

void param_tester_free(t_param_tester *x)
{
    sysmem_freeptr(x->t_atoms);
    x->t_atoms = nullptr;
}

void tester_int(t_param_tester *, t_atom_long)
{
}

void tester_float(t_param_tester *, double)
{
}

void tester_anything(t_param_tester *, t_symbol *, long, t_atom *)
{
}

// With nothing stored, ac and av are left untouched, so the caller must set them to 0 and null
// beforehand.
t_err tester_getvalueof(t_param_tester *x, long *ac, t_atom **av)
{
    if (x->t_count <= 0)
        return ERR_NONE;
    return copyatoms(x->t_count, x->t_atoms, ac, av);
}

// An empty list is ignored and keeps the previous value; it does not clear it.
t_err tester_setvalueof(t_param_tester *x, long ac, t_atom *av)
{
    if (ac <= 0 || !av)
        return ERR_NONE;
    // The copy is completed before the old array is freed: a failed allocation keeps the old
    // value, and av may even point into t_atoms.
    auto *copy = (t_atom *)sysmem_newptr(ac * (long)sizeof(t_atom));
    if (!copy)
        return ERR_OUT_OF_MEM;
    for (long i = 0; i < ac; i++)
        copy[i] = av[i];
    sysmem_freeptr(x->t_atoms);
    x->t_atoms = copy;
    x->t_count = ac;
    return ERR_NONE;
}

// The hub of the box's device, or null after the console error.
t_object *hub_or_error(t_param_tester *x)
{
    t_object *hub = object_parameter_get_hub((t_object *)x);
    if (!hub)
        object_error_obtrusive(nullptr, "parameter: missing parameter hub.");
    return hub;
}

void tester_blobtest(t_param_tester *x)
{
    if (t_object *hub = hub_or_error(x))
        object_method(hub, psym_blobtest);
}

// Without a hub this does nothing, whereas tester_blobtest and tester_gather report the missing
// hub on the console.
void tester_dblclick(t_param_tester *x)
{
    if (t_object *hub = object_parameter_get_hub((t_object *)x))
        object_method(hub, psym_show_window);
}

void tester_print(t_param_tester *x)
{
    if (t_object *hub = object_parameter_get_hub((t_object *)x))
        object_method(hub, psym_print);
}

void tester_gather(t_param_tester *x)
{
    if (t_object *hub = hub_or_error(x)) {
        object_method(hub, psym_gather, (void *)0);
        object_method(hub, psym_swap);
    }
}

} // namespace

void param_tester_init(void)
{
    if (s_class)
        return;
    t_class *c = class_new("param_tester", (method)param_tester_new, (method)param_tester_free,
                           sizeof(t_param_tester), nullptr, ATOMTYPE_GIMME, 0);
    class_parameter_addmethod(c, (method)tester_int, "int", 0, ATOMTYPE_LONG, 0);
    class_parameter_addmethod(c, (method)tester_float, "float", 0, ATOMTYPE_FLOAT, 0);
    class_parameter_addmethod(c, (method)tester_anything, "list", 0, ATOMTYPE_GIMME, 0);
    class_parameter_addmethod(c, (method)tester_anything, "anything", 0, ATOMTYPE_GIMME, 0);
    // These two are bound directly, not through the parameter layer, because set_box_value finds
    // "setvalueof" by name and calls it with plain atoms.
    class_addmethod(c, (method)tester_getvalueof, "getvalueof", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)tester_setvalueof, "setvalueof", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)tester_blobtest, "blobtest", 0);
    class_addmethod(c, (method)tester_dblclick, "dblclick", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)tester_print, "print", 0);
    class_addmethod(c, (method)tester_gather, "gather", 0);
    class_parameter_init(c);
    class_register(psym_box, c);
    s_class = c;
}
