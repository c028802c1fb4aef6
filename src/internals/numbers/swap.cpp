// The swap class ("swap", "fswap"): a number at the left inlet goes out of
// the right outlet, then the value held from the right inlet out of the left.
#include "internals/numbers/numbers.h"

#include "core/kernel/messages/assist.h"
#include "core/kernel/messages/inlet.h"
#include "core/kernel/messages/outlet.h"
#include "core/kernel/objects/legacy.h"
#include "internals/builtin_internal.h"
#include "core/kernel/messages/atom_runtime.h"

namespace {

// Holds two numbers and sends them crossed over. A number at the left inlet is stored and then
// swap_bang sends both, while the right inlet only stores. Each side has its own type flag, fixed
// in xswap_new: the box name decides the left one, the argument the right one. Every read and
// write of the two unions must follow these flags, because the words themselves carry no type.
// With 7 held on the right, a 3 on the left sends 3 from the right outlet, then 7 from the left.
struct t_swap {
    t_object s_ob;
    union word s_left;     // a long, or a float for fswap
    union word s_right;    // typed by the argument
    t_outlet *s_rightout;
    bool s_leftfloat;
    bool s_rightfloat;
};

t_messlist *swap_class = nullptr;

void swap_bang(t_swap *x)
{
    if (x->s_leftfloat)
        outlet_float(x->s_rightout, x->s_left.w_float);
    else
        outlet_int(x->s_rightout, x->s_left.w_long);
    if (x->s_rightfloat)
        outlet_float(x->s_ob.o_outlet, x->s_right.w_float);
    else
        outlet_int(x->s_ob.o_outlet, x->s_right.w_long);
}

void swap_float(t_swap *x, double f)
{
    // The number takes the type of the object, not of the message: plain swap turns a float into a
    // long before storing it.
    if (x->s_leftfloat)
        x->s_left.w_float = (float)f;
    else
        x->s_left.w_long = float_to_long(f);
    swap_bang(x);
}

void swap_int(t_swap *x, t_atom_long n)
{
    // Going to single precision rounds large longs: fswap keeps 16777217 as 16777216.
    if (x->s_leftfloat)
        x->s_left.w_float = (float)n;
    else
        x->s_left.w_long = n;
    swap_bang(x);
}

// The right value keeps the type it was made with.
void swap_in1(t_swap *x, t_atom_long n)
{
    if (x->s_rightfloat)
        x->s_right.w_float = (float)n;
    else
        x->s_right.w_long = n;
}

void swap_ft1(t_swap *x, double f)
{
    if (x->s_rightfloat)
        x->s_right.w_float = (float)f;
    else
        x->s_right.w_long = float_to_long(f);
}

void swap_assist(t_swap *, void *, long kind, long index, char *s)
{
    if (kind == ASSIST_KIND_INLET)
        builtin_assist(s, index == 0 ? " Sets Value for Right Outlet, Causes Output" : " Sets Value for Left Outlet");
    else
        builtin_assist(s, index == 0 ? " Value From Right Inlet" : " Value From Left Inlet");
}

} // namespace

void c_swap(void *)
{
    c_new(gensym("swap"), nullptr, sizeof(t_swap), 0, 0);
    c_addmess((method)swap_bang, ps_bang, 0);
    c_addmess((method)swap_int, ps_int, ATOMTYPE_LONG, 0);
    c_addmess((method)swap_float, ps_float, ATOMTYPE_FLOAT, 0);
    // One class serves both right-hand types, so the methods for "in1" and "ft1" are both
    // registered.
    c_addmess((method)swap_in1, ps_in1, ATOMTYPE_LONG, 0);
    c_addmess((method)swap_ft1, ps_ft1, ATOMTYPE_FLOAT, 0);
    c_addmess((method)swap_assist, ps_assist, ATOMTYPE_CANT, 0);
    c_addmess((method)stdinletinfo, gensym("inletinfo"), ATOMTYPE_CANT, 0);
}

void *xswap_new(t_symbol *s, long argc, t_atom *argv)
{
    auto *x = (t_swap *)box_obj_new(&swap_class, (method)c_swap);
    if (!x)
        return nullptr;
    if (argc > 1)
        object_warn(builtin_newbox(), "swap: too many arguments");
    // gensym gives one symbol per name, so comparing pointers is enough.
    x->s_leftfloat = s == gensym("fswap");
    if (x->s_leftfloat)
        x->s_left.w_float = 0.0f;
    else
        x->s_left.w_long = 0;
    x->s_rightfloat = argc > 0 && argv[0].a_type == ATOMTYPE_FLOAT;
    // Copying the whole word is right for either number type, as s_rightfloat was taken from the
    // same atom. A missing or non-number argument gives the long 0.
    if (argc > 0 && builtin_isnumber(argv))
        x->s_right = argv[0].a_w;
    else
        x->s_right.w_long = 0;
    x->s_rightout = outlet_new(x, x->s_leftfloat ? "float" : "int");
    if (x->s_rightfloat)
        floatin(x, 1);
    else
        intin(x, 1);
    // The pointer is not kept, because swap_bang reaches the left outlet through s_ob.o_outlet.
    outlet_new(x, x->s_rightfloat ? "float" : "int");
    return x;
}

void *swap_new(t_symbol *s, long argc, t_atom *argv)
{
    // The symbol, not the constructor that ran, selects the variant.
    return xswap_new(s, argc, argv);
}

void *fswap_new(t_symbol *s, long argc, t_atom *argv)
{
    return xswap_new(s, argc, argv);
}
