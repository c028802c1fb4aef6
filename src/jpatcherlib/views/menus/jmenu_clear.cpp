// Clearing a command's items from a menu, detaching generated submenus,
// emptying a menu and renumbering what is left, for the generators of
// enumerated items.
#include "jpatcherlib/views/menus/jmenu_internal.h"
#include "jpatcherlib/views/menus/jmenu_runtime.h"

#include <cstdio>

#include "core/kernel/objects/liveness.h"

namespace {

// Takes the item at k out of the menu and its platform menu, and frees it.
void remove_at(t_jmenu *m, size_t k)
{
    std::unique_ptr<t_jmenuitem> i = std::move(m->m_items[k]);
    m->m_items.erase(m->m_items.begin() + (long)k);
    jmenuitem_delete(i.get());
    jmenuitem_free(std::move(i));
}

// Clears one item of the command: true when it was removed.
bool clear_item(t_jmenu *m, size_t k, t_jcommand *c)
{
    t_jmenuitem *i = m->m_items[k].get();
    if (i->i_command != c)
        return false;
    if (i->i_kind == JMENUITEM_COMMAND) {
        if (i->i_submenu) {
            jmenuitem_removesubmenu(i);
            return false;
        }
        if ((c->c_flags & JCOMMAND_SUBMENU) && i->i_placeholder)
            return false;
        remove_at(m, k);
        return true;
    }
    if (i->i_kind == JMENUITEM_SUBMENU) {
        if (i->i_submenu)
            jmenu_clearcommands(i->i_submenu, c);
        remove_at(m, k);
        return true;
    }
    return false;
}

} // namespace

void jmenu_clearcommands(t_jmenu *m, t_jcommand *c)
{
    if (!m || !c)
        return;
    // From the last item back, so that the places of those not reached yet
    // still hold in the platform menu.
    for (size_t k = m->m_items.size(); k-- > 0;)
        if (k < m->m_items.size())
            clear_item(m, k, c);
    jmenu_reindexitems(m);
}

void jmenuitem_removesubmenu(t_jmenuitem *i)
{
    if (!i)
        return;
    sysmenu_assignsubmenu(i->i_platform, i->i_index, nullptr);
    t_jmenu *sub = i->i_submenu;
    if (!sub)
        return;
    if (!object_isalive((t_object *)sub)) {
        printf("bad submenu\n");
        fflush(stdout);
        return;
    }
    if (t_jcommand *c = i->i_command) {
        // Placeholders of the submenu go too.
        int32_t flags = c->c_flags;
        c->c_flags &= ~JCOMMAND_SUBMENU;
        jmenu_clearcommands(sub, c);
        c->c_flags = flags;
    }
    t_jmenu_state &s = jmenu_state();
    if (jmenu_table_lookup(s.menus, sub->m_name) == sub)
        jmenu_remove_menu(s.menus, sub->m_name);
    i->i_submenu = nullptr;
    jmenu_release(sub);
}

void jmenu_clearitems(t_jmenu *m)
{
    if (!m)
        return;
    for (size_t k = m->m_items.size(); k-- > 0;) {
        if (k >= m->m_items.size())
            continue;
        t_jmenuitem *i = m->m_items[k].get();
        if (i->i_command && clear_item(m, k, i->i_command))
            continue;
        if (k < m->m_items.size() && m->m_items[k].get() == i) {
            if (i->i_submenu)
                jmenuitem_removesubmenu(i);
            remove_at(m, k);
        }
    }
    m->m_items.clear();
}

void jmenu_reindexitems(t_jmenu *m)
{
    if (!m)
        return;
    short index = 0;
    for (const auto &i : m->m_items)
        if (i->i_platform == m->m_platform)
            i->i_index = ++index;
}
