// The window-level messages a patcher view only passes on: to its holder
// ("savewindow", "window", "fullscreen", "topmost", "getsyswind",
// "wclose"), its owner ("ownerdrawsresizer"), its patcher ("extension") or
// every box ("recreate_vis", "recreate_invis"); and the file types its
// document is saved with, the owner's answer first.
#include "jpatcherlib/views/view/patcherview_internal.h"

#include <cstring>

#include "core/files/io/filetype.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/patcher/box/jbox.h"
#include "jpatcherlib/patcher/access/jpatcher_accessors.h"

namespace {

constexpr t_fourcc k_json = FOURCC('J', 'S', 'O', 'N');

void *holder_says(t_patcherview *x, const char *message, void *a = nullptr, void *b = nullptr, void *c = nullptr)
{
    return x->holder ? object_method(x->holder, gensym(message), a, b, c) : nullptr;
}

// The owner's answer to a file-type question, asked with the view in the
// owner's place; false when the owner has no such method.
template <typename... Args>
bool owner_answers(t_patcherview *x, const char *message, t_err *result, Args... args)
{
    method fn = x->owner ? zgetfn(x->owner, gensym(message)) : nullptr;
    if (!fn)
        return false;
    *result = (t_err)(t_ptr_int)((void *(*)(void *, Args...))fn)(x, args...);
    return true;
}

void tell_boxes(t_patcherview *x, t_symbol *message)
{
    for (t_jbox *b = x->patcher ? jpatcher_get_firstobject(x->patcher) : nullptr; b; b = jbox_get_nextobject(b))
        object_method(b, message, x);
}

bool ends_with_help(t_symbol *file)
{
    const char *dot = file ? std::strrchr(file->s_name, '.') : nullptr;
    return dot && !std::strcmp(dot, ".help");
}

} // namespace

t_ptr_int patcherview_savewindow(t_patcherview *x, void *p, t_symbol *s)
{
    return (t_ptr_int)holder_says(x, "savewindow", p, s);
}

void patcherview_window(t_patcherview *x, t_object *sender, short count, t_atom *av)
{
    if (count == 0 || !av || !x->holder)
        return;
    char recreating = x->recreating;
    // Re-creating the native window sends no "closebang" and passes the
    // activation that follows on to no one.
    if (x->visible && atom_gettype(av) == ATOMTYPE_SYMBOL && atom_getsym(av) == gensym("exec")) {
        x->skipactivation = 1;
        x->recreating = 1;
    }
    object_method(x->holder, gensym("window"), sender, (void *)(t_ptr_int)count, av);
    x->recreating = recreating;
}

// The patcher hands its "window" on as a typed message with itself first.
void patcherview_window_typed(t_patcherview *x, t_symbol *, long ac, t_atom *av)
{
    if (ac < 1 || !av)
        return;
    t_object *sender = atom_gettype(av) == ATOMTYPE_OBJECT ? (t_object *)atom_getobj(av) : nullptr;
    patcherview_window(x, sender, (short)(ac - 1), ac > 1 ? av + 1 : nullptr);
}

t_ptr_int patcherview_fullscreen(t_patcherview *x, t_object *sender, long flag)
{
    return (t_ptr_int)holder_says(x, "fullscreen", sender, (void *)(t_ptr_int)flag);
}

t_ptr_int patcherview_topmost(t_patcherview *x, t_object *sender, long flag)
{
    return (t_ptr_int)holder_says(x, "topmost", sender, (void *)(t_ptr_int)flag);
}

t_ptr_int patcherview_extension(t_patcherview *x, char *text, long value)
{
    return x->patcher ? (t_ptr_int)object_method(x->patcher, gensym("extension"), text, (void *)(t_ptr_int)value)
                      : 0;
}

t_ptr_int patcherview_ownerdrawsresizer(t_patcherview *x)
{
    return x->owner ? (t_ptr_int)object_method(x->owner, gensym("drawsresizer")) : 0;
}

void *patcherview_getsyswind(t_patcherview *x)
{
    return x ? holder_says(x, "getsyswind") : nullptr;
}

t_ptr_int patcherview_wclose(t_patcherview *x)
{
    return (t_ptr_int)holder_says(x, "close");
}

void patcherview_recreate_invis(t_patcherview *x)
{
    tell_boxes(x, gensym("recreate_invis"));
}

void patcherview_recreate_vis(t_patcherview *x)
{
    tell_boxes(x, gensym("recreate_vis"));
}

void patcherview_atbclick(t_patcherview *, long, long) {}

t_err patcherview_gettypelist(t_patcherview *x, long *count, t_fourcc **types)
{
    if (!x || !count || !types)
        return -1;
    t_err result = 0;
    if (owner_answers(x, "gettypelist", &result, count, types))
        return result;
    *types = (t_fourcc *)sysmem_newptr((long)sizeof(t_fourcc));
    if (!*types)
        return -1;
    (*types)[0] = k_json;
    *count = 1;
    return 0;
}

t_err patcherview_getdefext(t_patcherview *x, char *ext)
{
    t_err result = 0;
    if (owner_answers(x, "getdefext", &result, ext) || !ext)
        return result;
    // An old-format help file not saved since keeps the help suffix.
    bool help = x->patcher && ends_with_help(jpatcher_get_sourcefilename(x->patcher));
    std::strcpy(ext, help ? ".zunhelp" : ".zunpat");
    return 0;
}

t_err patcherview_getdeftype(t_patcherview *x, t_fourcc *type)
{
    t_err result = 0;
    if (owner_answers(x, "getdeftype", &result, type) || !type)
        return result;
    *type = k_json;
    return 0;
}
