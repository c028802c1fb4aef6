// The patcher's "window" message as old-format files send it while they
// load: the line count and the default box font ("setfont", whose name goes
// through the shell's font-name map), and every other subcommand handed to
// the patcher's first view. The fontmap seam is defined here.
#include "jpatcherlib/patcher/file/jpatcher_state.h"

#include "core/kernel/base/fontinfo.h"
#include "core/kernel/containers/linklist.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/patcher/fontmap_seam.h"
#include "jpatcherlib/patcher/jpatcher_internal.h"

#include <vector>

ZUN_SEAM_DEFINE(fontmap, t_fontmap_seam, k_fontmap_seam_slots)

namespace {

bool is_number(const t_atom *a)
{
    return atom_gettype(a) == ATOMTYPE_LONG || atom_gettype(a) == ATOMTYPE_FLOAT;
}

// "setfont" font [size]: the old-format font record that the boxes loaded
// after it take their font from.
void setfont(t_jpatcher *x, long ac, t_atom *av)
{
    if (ac < 1 || atom_gettype(av) != ATOMTYPE_SYMBOL || !x->p_oldfont)
        return;
    t_symbol *name = atom_getsym(av);
    long mapped = 0;
    if (name == gensym("Sans Serif"))
        name = jpatcher_get_default_fontname(x);
    else if (auto getmapping = fontmap_seam().getmapping)
        name = getmapping(name, &mapped);
    long number = mapped ? -200 : fontinfo_getnumber(name);
    x->p_oldfont->f_name = name;
    x->p_oldfont->f_number = (short)(number ? number : -100);
    if (ac > 1 && is_number(av + 1))
        x->p_oldfont->f_size = atom_getfloat(av + 1);
}

// Any other subcommand goes to the first view, with the patcher in front.
void to_view(t_jpatcher *x, t_symbol *s, long ac, t_atom *av)
{
    auto *view = x->p_views ? (t_object *)linklist_getindex(x->p_views, 0) : nullptr;
    if (!view)
        return;
    std::vector<t_atom> atoms((size_t)ac + 1);
    atom_setobj(&atoms[0], (t_object *)x);
    for (long i = 0; i < ac; i++)
        atoms[(size_t)i + 1] = av[i];
    object_method_typed(view, s, (long)atoms.size(), atoms.data(), nullptr);
}

} // namespace

void jpatcher_window(t_jpatcher *x, t_symbol *s, long ac, t_atom *av)
{
    if (!x || ac < 1 || atom_gettype(av) != ATOMTYPE_SYMBOL)
        return;
    t_symbol *sub = atom_getsym(av);
    if (sub == gensym("linecount")) {
        if (ac > 1 && atom_gettype(av + 1) == ATOMTYPE_LONG)
            x->p_oldlinecount = (int32_t)atom_getlong(av + 1);
        return;
    }
    if (sub == gensym("setfont")) {
        setfont(x, ac - 1, av + 1);
        return;
    }
    to_view(x, s, ac, av);
}
