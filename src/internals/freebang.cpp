// The "freebang" box: one outlet that bangs while its patcher is being
// freed. Reached by the patcher's free-bang pass through its code-only
// "freebang" message.
#include "internals/freebang.h"

#include "core/kernel/base/strings.h"
#include "core/kernel/messages/outlet.h"
#include "core/kernel/objects/legacy.h"
#include "core/kernel/objects/symbol.h"

namespace {

struct t_freebang {
    t_object f_ob;
    void *f_out;
};

t_messlist *freebang_class = nullptr;

void freebang_bang(t_freebang *x)
{
    outlet_bang((t_outlet *)x->f_out);
}

void freebang_assist(t_freebang *, void *, long, long index, char *text)
{
    if (index == 0 && text)
        strncpy_zero(text, " Sends bang When Patcher Is Freed", 512);
}

void c_freebang(void)
{
    c_new(gensym("freebang"), nullptr, sizeof(t_freebang), 0, 0);
    c_addmess((method)freebang_bang, gensym("freebang"), ATOMTYPE_CANT, 0);
    c_addmess((method)freebang_assist, gensym("assist"), ATOMTYPE_CANT, 0);
}

} // namespace

void *freebang_new(void)
{
    auto *x = (t_freebang *)box_obj_new(&freebang_class, (method)c_freebang);
    if (x)
        x->f_out = bangout(x);
    return x;
}

t_class *freebang_getclass(void)
{
    return freebang_class ? (t_class *)freebang_class[0].m_sym : nullptr;
}
