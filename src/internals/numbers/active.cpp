// The active class: no inlet of its own; its patcher view sends it 1 when
// the window becomes active and 0 when it becomes inactive.
#include "internals/numbers/numbers.h"

#include "core/kernel/messages/outlet.h"
#include "core/kernel/objects/legacy.h"
#include "internals/builtin_internal.h"

namespace {

t_messlist *s_active_class = nullptr;

void active_int(t_object *x, t_atom_long n)
{
    outlet_int(x->o_outlet, n != 0);
}

void active_assist(t_object *, void *, long, long, char *s)
{
    builtin_assist(s, " 1 When Window Active, O When Window Inactive");
}

} // namespace

void c_active(void *)
{
    c_new(gensym("active"), nullptr, sizeof(t_object), 0, 1);
    c_addmess((method)active_int, ps_int, ATOMTYPE_LONG, 0);
    c_addmess((method)active_assist, ps_assist, ATOMTYPE_CANT, 0);
}

void *active_new(void)
{
    auto *x = (t_object *)box_obj_new(&s_active_class, (method)c_active);
    if (x)
        intout(x);
    return x;
}
