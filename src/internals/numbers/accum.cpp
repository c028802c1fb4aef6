// The accum class (both variants carry the name "accum"): a value in double
// precision that the middle inlet adds to and the right inlet multiplies;
// the integer variant sends it rounded, the float variant as a float.
#include "internals/numbers/numbers.h"

#include <cmath>
#include <climits>

#include "core/kernel/messages/assist.h"
#include "core/kernel/messages/inlet.h"
#include "core/kernel/messages/outlet.h"
#include "core/kernel/objects/legacy.h"
#include "internals/builtin_internal.h"

namespace {

// Keeps one running double per object and serves two classes from the same record. A number at the
// left inlet replaces the value and sends it, while the other two inlets change it silently, so a
// new total leaves with the next bang. The first box argument picks the variant in accumulate_new,
// and accum_make builds the object from that variant's class list and set-up function. The integer
// variant rounds only on the way out, so fractions build up in a_value between sends.
struct t_accum {
    t_object a_ob;
    t_outlet *a_out;
    t_inlet *a_middle;
    t_inlet *a_right;
    double a_value;
};

t_messlist *iaccum_class = nullptr;
t_messlist *faccum_class = nullptr;

// Rounded to the nearest long, halves away from zero; beyond the longs,
// the nearest long.
t_atom_long accum_round(double v)
{
    double r = std::round(v);
    // The negated test also catches NaN, for which every ordering is false; r != r then tells it
    // apart and gives 0. Both range tests come before the cast, since casting a double outside the
    // type's range is undefined.
    if (!(r > (double)INT32_MIN))
        return r != r ? 0 : INT32_MIN;
    if (r >= (double)INT32_MAX)
        return INT32_MAX;
    return (t_atom_long)r;
}

void iaccum_bang(t_accum *x)
{
    outlet_int(x->a_out, accum_round(x->a_value));
}

void iaccum_int(t_accum *x, t_atom_long n)
{
    x->a_value = n;
    iaccum_bang(x);
}

void iaccum_float(t_accum *x, double f)
{
    // The fraction stays in the value: 2.6 sends 3, and after adding 1 the next bang sends 4, from
    // 3.6.
    x->a_value = f;
    iaccum_bang(x);
}

void iaccum_set(t_accum *x, t_atom_long n)
{
    x->a_value = n;
}

void iaccum_in1(t_accum *x, t_atom_long n)
{
    x->a_value += n;
}

void faccum_bang(t_accum *x)
{
    outlet_float(x->a_out, x->a_value);
}

void faccum_float(t_accum *x, double f)
{
    x->a_value = f;
    faccum_bang(x);
}

void faccum_int(t_accum *x, t_atom_long n)
{
    // Single precision holds whole numbers exactly only up to 16777216, so 16777217 is stored as
    // 16777216.
    faccum_float(x, (float)n);
}

void faccum_set(t_accum *x, double f)
{
    x->a_value = f;
}

void faccum_in1(t_accum *x, double f)
{
    x->a_value += f;
}

void accum_in2(t_accum *x, double f)
{
    // Shared by both variants: 10 times 0.25 is kept as 2.5, which the integer variant sends as 3.
    x->a_value *= f;
}

void accum_assist(t_accum *, void *, long kind, long index, char *s)
{
    static const char *const inlets[] = {" int Sets and Outputs Value, bang Outputs Value",
                                         " Add Input to Current Value", " Multiplies Current Value by Input"};
    if (kind != ASSIST_KIND_INLET)
        builtin_assist(s, " Accumulator Output");
    else if (index >= 0 && index < 3)
        builtin_assist(s, "%s", inlets[index]);
}

void accum_methods(method bang, method fint, method ffloat, method set, short settype, method in1, short in1type)
{
    // c_addmess names no class, so the c_new call of the same variant has to come directly before
    // this function.
    c_addmess(bang, ps_bang, 0);
    c_addmess(fint, ps_int, ATOMTYPE_LONG, 0);
    c_addmess(ffloat, ps_float, ATOMTYPE_FLOAT, 0);
    c_addmess(set, ps_set, settype, 0);
    c_addmess(in1, ps_in1, in1type, 0);
    c_addmess((method)accum_in2, ps_in2, ATOMTYPE_FLOAT, 0);
    c_addmess((method)accum_assist, ps_assist, ATOMTYPE_CANT, 0);
    c_addmess((method)stdinletinfo, gensym("inletinfo"), ATOMTYPE_CANT, 0);
}

// The inlets and outlet of a variant whose middle inlet takes numbers of the type.
t_accum *accum_make(t_messlist **ident, method setupfn, const char *type, double value)
{
    auto *x = (t_accum *)box_obj_new(ident, setupfn);
    if (!x)
        return nullptr;
    x->a_value = value;
    // Made from right to left: "in2" multiplies, "in1" adds.
    x->a_right = inlet4(x, x, "float", "in2");
    x->a_middle = inlet4(x, x, type, "in1");
    x->a_out = outlet_new(x, type);
    return x;
}

} // namespace

void c_iaccum(void *)
{
    c_new(gensym("accum"), nullptr, sizeof(t_accum), 0, 0);
    accum_methods((method)iaccum_bang, (method)iaccum_int, (method)iaccum_float, (method)iaccum_set,
                  ATOMTYPE_LONG, (method)iaccum_in1, ATOMTYPE_LONG);
}

void c_faccum(void *)
{
    c_new(gensym("accum"), nullptr, sizeof(t_accum), 0, 0);
    accum_methods((method)faccum_bang, (method)faccum_int, (method)faccum_float, (method)faccum_set,
                  ATOMTYPE_FLOAT, (method)faccum_in1, ATOMTYPE_FLOAT);
}

void *iaccum_new(double value)
{
    return accum_make(&iaccum_class, (method)c_iaccum, "int", value);
}

void *faccum_new(double value)
{
    return accum_make(&faccum_class, (method)c_faccum, "float", value);
}

void *accumulate_new(t_symbol *, long argc, t_atom *argv)
{
    // Only the first argument counts; any after it are ignored.
    if (argc <= 0)
        return iaccum_new(0.0);
    if (argv[0].a_type == ATOMTYPE_LONG)
        return iaccum_new((float)argv[0].a_w.w_long);   // through single precision
    if (argv[0].a_type == ATOMTYPE_FLOAT)
        return faccum_new(argv[0].a_w.w_float);
    builtin_box_error("accum: bad input arg");
    return nullptr;
}
