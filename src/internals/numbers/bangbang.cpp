// The bangbang class ("bangbang", "b"): any message becomes a bang from
// every outlet, rightmost first.
#include "internals/numbers/numbers.h"

#include "core/kernel/messages/outlet.h"
#include "core/kernel/objects/legacy.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/memory/sysmem.h"
#include "internals/builtin_internal.h"

namespace {

// Turns whatever arrives into one bang per outlet, with the outlet count fixed when the object is
// made. The handlers for typed messages drop their arguments and end in bang_bang, which walks the
// owned array b_outs. That array is filled in the order the outlets are made, so a plain forward
// loop gives the right-to-left order.
constexpr long k_bangbang_max = 40;

struct t_bangbang {
    t_object b_ob;
    t_outlet **b_outs;     // in the order made: the rightmost first; owned
    long b_count;
};

t_messlist *s_bang_class = nullptr;

void bang_bang(t_bangbang *x)
{
    for (long i = 0; i < x->b_count; i++)
        outlet_bang(x->b_outs[i]);
}

void bang_int(t_bangbang *x, t_atom_long)
{
    bang_bang(x);
}

void bang_float(t_bangbang *x, double)
{
    bang_bang(x);
}

void bang_anything(t_bangbang *x, t_symbol *, long, t_atom *)
{
    bang_bang(x);
}

void bang_assist(t_bangbang *x, void *, long kind, long index, char *s)
{
    // Outlet indexes count from the left, the opposite of b_outs, so the highest index fires
    // first. With a single outlet, index 0 is also the highest and gets the "First" text, because
    // that test comes first.
    if (kind == ASSIST_KIND_INLET)
        builtin_assist(s, "Any Message, Repeated as One or More bangs");
    else if (index == x->b_count - 1)
        builtin_assist(s, "First bang Output");
    else if (index == 0)
        builtin_assist(s, "Last bang Output");
    else
        builtin_assist(s, "bang Output After Right Outlet");
}

void bang_free(t_bangbang *x)
{
    // Releases the array of pointers only.
    sysmem_freeptr(x->b_outs);
}

} // namespace

void c_bang(void *)
{
    c_new(gensym("bangbang"), (method)bang_free, sizeof(t_bangbang), 0, 0);
    c_addmess((method)bang_bang, ps_bang, 0);
    c_addmess((method)bang_int, ps_int, ATOMTYPE_LONG, 0);
    c_addmess((method)bang_float, ps_float, ATOMTYPE_FLOAT, 0);
    c_addmess((method)bang_anything, ps_list, ATOMTYPE_GIMME, 0);
    c_addmess((method)bang_anything, ps_anything, ATOMTYPE_GIMME, 0);
    c_addmess((method)bang_assist, ps_assist, ATOMTYPE_CANT, 0);
}

void *bangbang_new(t_atom_long count)
{
    auto *x = (t_bangbang *)box_obj_new(&s_bang_class, (method)c_bang);
    if (!x)
        return nullptr;
    // 0 or -3 gives 2 outlets, 5 gives 5, and 100 gives 40.
    long n = count <= 0 ? 2 : count > k_bangbang_max ? k_bangbang_max : count;
    x->b_outs = (t_outlet **)sysmem_newptr(n * (long)sizeof(t_outlet *));
    if (!x->b_outs) {
        object_free(x);
        return nullptr;
    }
    // Set only once the array exists, since bang_bang trusts it as the array's length.
    x->b_count = n;
    for (long i = 0; i < n; i++)
        x->b_outs[i] = outlet_new(x, "bang");
    return x;
}
