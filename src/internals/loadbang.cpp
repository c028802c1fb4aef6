// The "loadbang" and "closebang" box classes; a load bang reads the keyboard
// and the shell's option through the shell seam. The patcher's
// load-bang pass calls a "loadbang" box; a view being hidden bangs a
// "closebang" box. Main thread.
#include "internals/loadbang.h"

#include "core/kernel/seams/shell_seam.h"
#include "core/kernel/base/strings.h"
#include "core/kernel/messages/outlet.h"
#include "core/kernel/objects/legacy.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"

namespace {

// Both classes share this struct, the constructor helper and the plain bang method, and differ in
// the messages their set-up registers. Only "loadbang" answers the load message, the one path that
// can be held back; a bang sent to either box, or a double-click on a "loadbang", goes straight to
// the outlet.
struct t_loadbang {
    t_object l_ob;
    void *l_out;
};

t_messlist *loadbang_class = nullptr;
t_messlist *closebang_class = nullptr;

void loadbang_loadbang(t_loadbang *x)
{
    const t_shell_seam &shell = shell_seam();
    // A hook the shell left null counts as false: without the key hook the bang is never held
    // back, and without the option hook held keys suppress it.
    bool held = shell.commandshift_down && shell.commandshift_down();
    bool override = shell.noloadbangdisable && shell.noloadbangdisable();
    if (held && !override)
        return;
    outlet_bang((t_outlet *)x->l_out);
}

void loadbang_bang(t_loadbang *x)
{
    outlet_bang((t_outlet *)x->l_out);
}

void loadbang_assist(t_loadbang *, void *, long, long index, char *text)
{
    // The kind is ignored, so inlet 0 and outlet 0 get the same text.
    if (index == 0 && text)
        strncpy_zero(text, " Outputs bang When Patcher Window is Loaded", 512);
}

void closebang_assist(t_loadbang *, void *, long, long index, char *text)
{
    if (index == 0 && text)
        strncpy_zero(text, " Sends bang When Patcher Window Is Closed", 512);
}

void c_loadbang(void)
{
    c_new(gensym("loadbang"), nullptr, sizeof(t_loadbang), 0, 0);
    c_addmess((method)loadbang_loadbang, gensym("loadbang"), 0);
    c_addmess((method)loadbang_bang, gensym("bang"), 0);
    c_addmess((method)loadbang_bang, gensym("dblclick"), ATOMTYPE_CANT, 0);
    c_addmess((method)loadbang_assist, gensym("assist"), ATOMTYPE_CANT, 0);
}

void c_closebang(void)
{
    c_new(gensym("closebang"), nullptr, sizeof(t_loadbang), 0, 1);
    c_addmess((method)loadbang_bang, gensym("bang"), 0);
    c_addmess((method)closebang_assist, gensym("assist"), ATOMTYPE_CANT, 0);
}

// The class pointer and the set-up function must belong together, since each class keeps its own
// pointer for all its boxes. When no object could be made, null is returned and no outlet is
// created.
void *bang_object(t_messlist **ident, method setupfn)
{
    auto *x = (t_loadbang *)box_obj_new(ident, setupfn);
    if (x)
        x->l_out = bangout(x);
    return x;
}

} // namespace

void *loadbang_new(void)
{
    return bang_object(&loadbang_class, (method)c_loadbang);
}

void *closebang_new(void)
{
    return bang_object(&closebang_class, (method)c_closebang);
}

