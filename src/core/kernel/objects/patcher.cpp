// Patchers seen through the kernel: "vpatcher" of the creation object, class
// tests of objects, subpatcher access and the walk over every open window's
// patchers. Old-format patcher reading, the dependency lists and attribute
// access of object boxes call these. The patcher seam, through which lower
// libraries ask the patcher library about patchers, is defined here.
#include "core/kernel/objects/patcher.h"
#include "core/kernel/seams/patcher_seam.h"

#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/hashtab.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"

namespace {

long is_class(t_object *x, t_symbol *name)
{
    return x && object_classname(x) == name ? 1 : 0;
}

// A patcher that sits in a box or inside another patcher is reached through
// its top-level patcher.
bool nested(t_object *patcher)
{
    t_object *box = nullptr;
    t_object *parent = nullptr;
    object_method(patcher, gensym("getvnewobj"), &box);
    object_method(patcher, gensym("getparent"), &parent);
    return box || parent;
}

// Calls visit with each of the window object's subpatchers that the walks
// take: the object itself or its own patcher only when it is top-level.
template <typename Visit> void each_toplevel(t_object *source, void *arg, Visit visit)
{
    long index = 0;
    t_object *p = source;
    while (auto *sub = static_cast<t_object *>(object_subpatcher(source, &index, arg))) {
        t_object *own = object_attr_getobj(p, gensym("patcher"));
        if (sub == p || (own && sub == own)) {
            if (own && sub == own)
                p = own;
            if (nested(sub))
                continue;
        }
        if (!visit(sub))
            return;
    }
}

struct Walk {
    t_patcher_eachfn fn;
    void *arg;
    t_hashtab *visited;
};

long visit_window(t_object *p, void *data, void *)
{
    auto *w = static_cast<Walk *>(data);
    each_toplevel(p, w->arg, [w](t_object *sub) {
        long stop = 0;
        object_method(sub, gensym("traverseunique"), w->fn, w->arg, w->visited, &stop);
        return stop == 0;
    });
    return 0;
}

} // namespace

void *vpatcher_new(long left, long top, long right, long bottom)
{
    t_symbol *po = gensym("#PO");
    if (t_object *made = po->s_thing) {
        po->s_thing = nullptr;
        return made;
    }
    t_atom av[6];
    atom_setfloat(av, double(left));
    atom_setfloat(av + 1, double(top));
    atom_setfloat(av + 2, double(right - left));
    atom_setfloat(av + 3, double(bottom - top));
    atom_setlong(av + 4, 1);
    atom_setlong(av + 5, 0);
    return object_new_typed(gensym("nobox"), gensym("jpatcher"), 6, av);
}

// Asked for every box a patcher makes: the names are interned once.
long ispatcher(t_object *x)
{
    static t_symbol *const name = gensym("jpatcher");
    return is_class(x, name);
}

long isnewex(t_object *x)
{
    static t_symbol *const name = gensym("newobj");
    return is_class(x, name);
}

long isbpatcher(t_object *x)
{
    static t_symbol *const name = gensym("bpatcher");
    return is_class(x, name);
}

long newex_knows(t_object *x, t_symbol *selector)
{
    if (!isnewex(x) || !selector)
        return 0;
    t_atom av, rv;
    atom_setsym(&av, selector);
    atom_setlong(&rv, 0);
    if (object_method_typed(x, gensym("understands"), 1, &av, &rv) != ERR_NONE)
        return 0;
    return long(atom_getlong(&rv));
}

void *object_subpatcher(t_object *x, long *index, void *arg)
{
    t_symbol *sel = gensym("subpatcher");
    t_messlist *m = x && index ? class_mess(object_class(x), sel) : nullptr;
    if (!m)
        return nullptr;
    long n = (*index)++;
    if (m->m_type[0] == ATOMTYPE_GIMMEBACK) {
        t_atom av, rv;
        atom_setlong(&av, n);
        atom_setobj(&rv, nullptr);
        if (object_method_typed(x, sel, 1, &av, &rv) != ERR_NONE || atom_gettype(&rv) != ATOMTYPE_OBJECT)
            return nullptr;
        return atom_getobj(&rv);
    }
    return object_method(x, sel, n, arg);
}

void patcher_eachdo(t_patcher_eachfn fn, void *arg)
{
    t_class *windows = class_getifloaded(gensym("nobox"), gensym("jwind"));
    method iterate = windows ? class_method(windows, gensym("iterate")) : nullptr;
    if (!fn || !iterate)
        return;
    Walk w{fn, arg, hashtab_new(0)};
    if (!w.visited)
        return;
    hashtab_flags(w.visited, ITEMFLAG_DATA);
    using t_iterate = long (*)(void *, long (*)(t_object *, void *, void *), void *);
    reinterpret_cast<t_iterate>(iterate)(nullptr, visit_window, &w);
    object_free(w.visited);
}

void patcher_cleareachdo(t_object *x)
{
    each_toplevel(x, nullptr, [](t_object *sub) {
        object_method(sub, gensym("traverseclear"));
        return true;
    });
}

// ---- the patcher seam ----

ZUN_SEAM_DEFINE(patcher, t_patcher_seam, k_patcher_seam_slots)

t_object *patcher_of(t_object *x)
{
    auto getpatcher = patcher_seam().getpatcher;
    return x && getpatcher ? getpatcher(x) : nullptr;
}

t_object *patcher_parent(t_object *patcher)
{
    auto getparent = patcher_seam().getparent;
    return patcher && getparent ? getparent(patcher) : nullptr;
}
