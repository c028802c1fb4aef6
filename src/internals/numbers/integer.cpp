// The int class ("i", "int"): stores a long, sends it on bang, stores and
// sends what reaches its left inlet, stores what reaches its right inlet.
#include "internals/numbers/numbers.h"
#include "internals/numbers/numbers_internal.h"

#include "core/kernel/messages/assist.h"
#include "core/kernel/messages/inlet.h"
#include "core/kernel/messages/outlet.h"
#include "core/kernel/objects/legacy.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/objects/mess.h"
#include "internals/builtin_internal.h"
#include "core/kernel/messages/atom_runtime.h"

namespace {

struct t_integer {
    t_object i_ob;
    t_atom_long i_value;
};

t_messlist *integer_class = nullptr;

void integer_bang(t_integer *x)
{
    outlet_int(x->i_ob.o_outlet, x->i_value);
}

void integer_int(t_integer *x, t_atom_long n)
{
    x->i_value = n;
    outlet_int(x->i_ob.o_outlet, n);
}

void integer_float(t_integer *x, double f)
{
    integer_int(x, float_to_long(f));
}

void integer_set(t_integer *x, t_atom_long n)
{
    x->i_value = n;
}

// Hands the value to the "int" method of the object bound to a name, after
// taking a long second argument as the new value.
void integer_send(t_integer *x, t_symbol *, long argc, t_atom *argv)
{
    if (argc < 1 || argv[0].a_type != ATOMTYPE_SYMBOL) {
        object_error(&x->i_ob, "missing or incorrect arguments to send");
        return;
    }
    t_object *target = argv[0].a_w.w_sym->s_thing;
    if (!target || !object_isalive(target))
        return;
    if (argc > 1 && argv[1].a_type == ATOMTYPE_LONG)
        x->i_value = argv[1].a_w.w_long;
    ((void (*)(t_object *, t_atom_long))getfn(target, ps_int))(target, x->i_value);
}

} // namespace

// The hint texts that int and float share.
void integer_assist(t_object *, void *, long kind, long index, char *s)
{
    if (kind != ASSIST_KIND_INLET)
        builtin_assist(s, " Value");
    else if (index == 0)
        builtin_assist(s, " bang Outputs Value, int Sets and Outputs Value");
    else
        builtin_assist(s, " Set Value Without Output");
}

void c_integer(void *)
{
    c_new(gensym("int"), nullptr, sizeof(t_integer), 0, 0);
    c_addmess((method)integer_bang, ps_bang, 0);
    c_addmess((method)integer_int, ps_int, ATOMTYPE_LONG, 0);
    c_addmess((method)integer_float, ps_float, ATOMTYPE_FLOAT, 0);
    c_addmess((method)integer_set, ps_in1, ATOMTYPE_LONG, 0);
    c_addmess((method)integer_set, ps_set, ATOMTYPE_LONG, 0);
    c_addmess((method)integer_send, gensym("send"), ATOMTYPE_GIMME, 0);
    c_addmess((method)integer_assist, ps_assist, ATOMTYPE_CANT, 0);
    c_addmess((method)stdinletinfo, gensym("inletinfo"), ATOMTYPE_CANT, 0);
}

void *integer_new(t_atom_long value)
{
    auto *x = (t_integer *)box_obj_new(&integer_class, (method)c_integer);
    if (!x)
        return nullptr;
    x->i_value = value;
    intin(x, 1);
    intout(x);
    return x;
}
