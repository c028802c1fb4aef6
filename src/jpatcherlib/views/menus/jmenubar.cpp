// The menu bar: the menus the description's "menubar" lists, in order, each
// shown in the platform's bar, but for "helpmenu", whose items go into the
// program's Help menu, which from then on is that menu's platform menu.
#include "jpatcherlib/views/menus/jmenu_internal.h"
#include "jpatcherlib/views/menus/jmenu_runtime.h"

#include <new>

#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/dictionary.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/views/menus/sysmenu_runtime.h"

namespace {

t_class *s_bar_class = nullptr;

void bar_free(t_jmenubar *b)
{
    for (t_jmenu *m : b->b_menus) {
        if (m->m_name != gensym("helpmenu"))
            sysmenu_deletemh(m->m_platform);
        jmenu_release(m);
    }
    b->b_menus.~vector();
}

// The menu's items go to the end of the Help menu, which shows them from now on.
void into_helpmenu(t_jmenu *m)
{
    t_sysmenu *help = nullptr;
    sysmenu_gethelp(&help);
    if (!help || m->m_platform == help)
        return;
    sysmenu_setreference(help, k_jmenu_reference, m);
    short offset = sysmenu_itemcount(help);
    sysmenu_copyitems(m->m_platform, 1, sysmenu_itemcount(m->m_platform), help, offset);
    t_sysmenu *old = m->m_platform;
    for (const auto &i : m->m_items)
        if (i->i_platform == old) {
            i->i_platform = help;
            i->i_index = (short)(i->i_index + offset);
        }
    m->m_platform = help;
    sysmenu_dispose(old);
}

} // namespace

void jmenubar_initclass(void)
{
    t_class *c = class_new("jmenubar", nullptr, (method)bar_free, sizeof(t_jmenubar), nullptr, 0);
    class_register(gensym("nobox"), c);
    s_bar_class = c;
}

t_jmenubar *jmenubar_fromdictionary(t_dictionary *d, t_symbol *id, t_symbol *listkey)
{
    if (!d)
        return nullptr;
    t_symbol *own = gensym("");
    if (!id)
        dictionary_getsym(d, gensym("id"), &own);
    long ac = 0;
    t_atom *av = nullptr;
    jmenu_platform_getatomarray(d, listkey ? listkey : gensym("menus_runtime"), &ac, &av);
    t_jmenubar *b = jmenubar_new(id ? id : own, ac, av);
    sysmem_freeptr(av);
    return b;
}

t_jmenubar *jmenubar_new(t_symbol *id, long ac, t_atom *av)
{
    jmenu_init();
    auto *b = (t_jmenubar *)object_alloc(s_bar_class);
    if (!b)
        return nullptr;
    new (&b->b_menus) std::vector<t_jmenu *>();
    b->b_id = id ? id : gensym("");
    for (long k = 0; k < ac; k++)
        if (av[k].a_type == ATOMTYPE_SYMBOL)
            if (t_jmenu *m = jmenu_lookup(av[k].a_w.w_sym))
                jmenubar_addmenu(b, m);
    return b;
}

void jmenubar_addmenu(t_jmenubar *b, t_jmenu *m)
{
    if (!b || !m)
        return;
    jmenu_retain(m);
    b->b_menus.push_back(m);
    if (m->m_name == gensym("helpmenu"))
        into_helpmenu(m);
    else
        sysmenu_insert(m->m_platform, 0);
}
