// The abs class: the absolute value of a number, as a long or (when made
// with a float argument) as a float.
#include "internals/numbers/numbers.h"

#include <cmath>
#include <cstdint>

#include "core/kernel/messages/outlet.h"
#include "core/kernel/objects/legacy.h"
#include "internals/builtin_internal.h"
#include "core/kernel/messages/atom_runtime.h"

namespace {

enum : long { ABS_LONG = 1, ABS_FLOAT = 2 };

struct t_absval {
    t_object a_ob;
    long a_mode;
    t_outlet *a_out;
};

t_messlist *absval_class = nullptr;

// The absolute value as 32-bit code computes it: the most negative long stays.
t_atom_long absval_long(t_atom_long n)
{
    return n < 0 ? (t_atom_long)(0u - (uint32_t)n) : n;
}

void absval_int(t_absval *x, t_atom_long n)
{
    if (x->a_mode == ABS_FLOAT)
        outlet_float(x->a_out, (double)absval_long(n));
    else
        outlet_int(x->a_out, absval_long(n));
}

void absval_float(t_absval *x, double f)
{
    if (x->a_mode == ABS_FLOAT)
        outlet_float(x->a_out, std::fabs(f));
    else
        outlet_int(x->a_out, absval_long(float_to_long(f)));
}

void absval_assist(t_absval *, void *, long kind, long, char *s)
{
    builtin_assist(s, kind == ASSIST_KIND_INLET ? " Input for Absolute Value" : " Absolute Value of Input");
}

} // namespace

void c_absval(void *)
{
    c_new(gensym("abs"), nullptr, sizeof(t_absval), 0, 0);
    c_addmess((method)absval_int, ps_int, ATOMTYPE_LONG, 0);
    c_addmess((method)absval_float, ps_float, ATOMTYPE_FLOAT, 0);
    c_addmess((method)absval_assist, ps_assist, ATOMTYPE_CANT, 0);
}

void *absval_new(t_symbol *, long argc, t_atom *argv)
{
    auto *x = (t_absval *)box_obj_new(&absval_class, (method)c_absval);
    if (!x)
        return nullptr;
    x->a_mode = argc > 0 && argv[0].a_type == ATOMTYPE_FLOAT ? ABS_FLOAT : ABS_LONG;
    x->a_out = outlet_new(x, x->a_mode == ABS_FLOAT ? "float" : "int");
    return x;
}
