// The float class ("f", "float"): stores a number in double precision and
// sends it as a float, as the int class does with longs.
#include "internals/numbers/numbers.h"
#include "internals/numbers/numbers_internal.h"

#include "core/kernel/messages/assist.h"
#include "core/kernel/messages/inlet.h"
#include "core/kernel/messages/outlet.h"
#include "core/kernel/objects/legacy.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/objects/mess.h"
#include "internals/builtin_internal.h"

namespace {

struct t_real {
    t_object r_ob;
    double r_value;
};

t_messlist *real_class = nullptr;

void real_bang(t_real *x)
{
    outlet_float(x->r_ob.o_outlet, x->r_value);
}

void real_float(t_real *x, double f)
{
    x->r_value = f;
    real_bang(x);
}

void real_int(t_real *x, t_atom_long n)
{
    real_float(x, (double)n);
}

void real_set(t_real *x, double f)
{
    x->r_value = f;
}

// Sends "float" with the value to the object bound to a name, after taking
// a number second argument (a long through single precision) as the value.
void real_send(t_real *x, t_symbol *, long argc, t_atom *argv)
{
    if (argc < 1 || argv[0].a_type != ATOMTYPE_SYMBOL) {
        object_error(&x->r_ob, "missing or incorrect arguments to send");
        return;
    }
    t_object *target = argv[0].a_w.w_sym->s_thing;
    if (!target || !object_isalive(target))
        return;
    if (argc > 1 && builtin_isnumber(argv + 1))
        x->r_value = builtin_atomfloat(argv + 1);
    t_atom a;
    atom_setfloat(&a, x->r_value);
    typedmess(target, ps_float, 1, &a);
}

} // namespace

void c_real(void *)
{
    c_new(gensym("float"), nullptr, sizeof(t_real), 0, 0);
    c_addmess((method)real_bang, ps_bang, 0);
    c_addmess((method)real_int, ps_int, ATOMTYPE_LONG, 0);
    c_addmess((method)real_float, ps_float, ATOMTYPE_FLOAT, 0);
    c_addmess((method)real_set, ps_in1, ATOMTYPE_FLOAT, 0);
    c_addmess((method)real_set, ps_set, ATOMTYPE_FLOAT, 0);
    c_addmess((method)real_send, gensym("send"), ATOMTYPE_GIMME, 0);
    c_addmess((method)integer_assist, ps_assist, ATOMTYPE_CANT, 0);
    c_addmess((method)stdinletinfo, gensym("inletinfo"), ATOMTYPE_CANT, 0);
}

void *real_new(double value)
{
    auto *x = (t_real *)box_obj_new(&real_class, (method)c_real);
    if (!x)
        return nullptr;
    x->r_value = value;
    inlet4(x, x, "float", "in1");   // a float delivered as "in1", as int's right inlet
    floatout(x);
    return x;
}
