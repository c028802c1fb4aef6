// Menus: made from the description's entries (or by generators), their
// items appended to the menu and mirrored in its platform menu (the
// Preferences item and the entries after it merged into the Zun menu), the
// references menus and items keep, and freeing a menu with its items.
#include "jpatcherlib/views/menus/jmenu_internal.h"
#include "jpatcherlib/views/menus/jmenu_runtime.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "core/kernel/base/post.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/dictionary.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/views/menus/sysmenu_runtime.h"

namespace {

t_symbol *empty()
{
    // Looked up on the first call and kept. Symbols with equal text are the same pointer, so
    // callers can compare against the result directly, as jmenu_add does with c_enummsg.
    static t_symbol *const e = gensym("");
    return e;
}

// Null tells the caller that the key could not be read as a symbol, so jmenu_fromdictionary can
// choose its own default for each entry. Only the plain key is tried here, not the "_mac" variant.
t_symbol *sym_or_null(t_dictionary *d, const char *key)
{
    t_symbol *s = nullptr;
    return dictionary_getsym(d, gensym(key), &s) == 0 ? s : nullptr;
}

// Must run once the item has its final id, since merge_preferences replaces the one given by
// jmenu_add. The item table holds a bare pointer and the command table a reference, so
// jmenuitem_free has to undo both. A command appended first as id 5 and then as id 9 is found
// under both ids, but its c_id is 9.
void register_id(t_jmenuitem *i)
{
    t_jmenu_state &s = jmenu_state();
    hashtab_store(s.item_ids, jmenu_idkey(i->i_id), (t_object *)i);
    jmenu_store_command(s.command_ids, jmenu_idkey(i->i_id), i->i_command);
    i->i_command->c_id = i->i_id;
}

// Puts the item's platform item into the Zun menu, after the menu's
// position there, and moves the position on.
void merge_into_appmenu(t_jmenu *m, t_jmenuitem *i, const char *text)
{
    t_sysmenu *app = sysmenu_appmenu();
    bool separator = i->i_kind == JMENUITEM_SEPARATOR || (text && !strcmp(text, "-"));
    // With the position at 3, the entry goes in after entry 3, the position becomes 4 and so does
    // the item's index. The next item then lands below this one, which keeps the menu's order.
    sysmenu_insertafter(app, (short)m->m_appmenupos, separator ? nullptr : text, i->i_id);
    i->i_platform = app;
    i->i_index = (short)++m->m_appmenupos;
}

// The Preferences item of the Zun menu stands for the item: enabled, it
// carries 'pref', and the menu's later entries follow it there.
void merge_preferences(t_jmenu *m, t_jmenuitem *i)
{
    t_sysmenu *app = sysmenu_appmenu();
    short prefs = sysmenu_appmenu_prefsitem();
    sysmenu_setitem(app, prefs, 1);
    // Takes the place of the id from jmenu_add, so that register_id later files the item under the
    // id which the Preferences entry uses.
    i->i_id = k_sysmenu_cmd_prefs;
    i->i_platform = app;
    i->i_index = prefs;
    // A non-zero position is what makes jmenu_appenditem send later items to merge_into_appmenu,
    // and what stops a second "preferences" command in this menu from merging again.
    m->m_appmenupos = prefs;
}

void append_platform(t_jmenu *m, t_jmenuitem *i, const char *text)
{
    bool separator = i->i_kind == JMENUITEM_SEPARATOR || (text && !strcmp(text, "-"));
    if (separator)
        sysmenu_appendseparator(m->m_platform);
    else
        sysmenu_appenditem(m->m_platform, text ? text : "");
    i->i_platform = m->m_platform;
    // The entry was just added at the end, so the count is its one-based index. Read before the
    // append, it would name the entry above.
    i->i_index = sysmenu_itemcount(m->m_platform);
    if (i->i_kind == JMENUITEM_COMMAND)
        sysmenu_cmdid_set(i->i_platform, i->i_index, i->i_id);
}

} // namespace

short jmenu_next_menuid(void)
{
    return jmenu_state().next_menuid++;
}

// ---- Items.

std::unique_ptr<t_jmenuitem> jmenuitem_new(long kind, t_jcommand *c)
{
    auto i = std::make_unique<t_jmenuitem>();
    *i = {};
    i->i_kind = kind;
    i->i_command = c;
    // This reference belongs to the item and is given back in jmenuitem_free.
    jcommand_retain(c);
    i->i_enabled = 1;
    if (c && kind == JMENUITEM_COMMAND)
        i->i_shortcut = c->c_shortcut;
    return i;
}

void jmenuitem_free(std::unique_ptr<t_jmenuitem> i)
{
    if (!i)
        return;
    t_jmenu_state &s = jmenu_state();
    // Two items can carry the same id: when two menus each merge a Preferences item, the later one
    // replaces the earlier in the table. Freeing the earlier one must then leave the entries
    // alone, because they serve the other item.
    if (i->i_id && jmenu_table_lookup(s.item_ids, jmenu_idkey(i->i_id)) == i.get()) {
        hashtab_chuckkey(s.item_ids, jmenu_idkey(i->i_id));
        jmenu_remove_command(s.command_ids, jmenu_idkey(i->i_id));
    }
    if (i->i_submenu)
        jmenu_release(i->i_submenu);
    jcommand_release(i->i_command);
}

// Searches by address and counts from 0, whereas i_index and the index taken by jmenu_checkitem
// count from 1.
long jmenu_itemposition(const t_jmenu *m, const t_jmenuitem *i)
{
    for (size_t k = 0; m && k < m->m_items.size(); k++)
        if (m->m_items[k].get() == i)
            return (long)k;
    return -1;
}

t_jmenuitem *jmenu_appenditem(t_jmenu *m, std::unique_ptr<t_jmenuitem> owned, const char *text)
{
    // The pointer stays good after the move below, because the list takes over the same heap
    // object.
    t_jmenuitem *i = owned.get();
    i->i_menu = m;
    m->m_items.push_back(std::move(owned));
    if (i->i_kind == JMENUITEM_COMMAND && i->i_command && i->i_command->c_name == gensym("preferences") &&
        !m->m_appmenupos)
        merge_preferences(m, i);
    else if (m->m_appmenupos)
        merge_into_appmenu(m, i, text);
    else
        append_platform(m, i, text);
    // These steps reach the platform entry through i_platform and i_index, so they have to follow
    // the branch above that sets both.
    if (i->i_kind == JMENUITEM_COMMAND && i->i_command) {
        jmenuitem_setshortcut(i, &i->i_shortcut);
        if (i->i_command->c_state)
            jmenuitem_check(i, 1);
        register_id(i);
    }
    if (i->i_kind == JMENUITEM_SUBMENU && i->i_submenu && i->i_platform)
        sysmenu_assignsubmenu(i->i_platform, i->i_index, i->i_submenu->m_platform);
    if (!i->i_enabled && i->i_platform)
        sysmenu_setitem(i->i_platform, i->i_index, 0);
    return i;
}

// ---- Menus.

t_jmenu *jmenu_fromdictionary(t_dictionary *d)
{
    if (!d)
        return nullptr;
    t_symbol *label = nullptr;
    // A missing label comes back as the empty symbol, not null, so the result can be ignored.
    jmenu_platform_getsym(d, gensym("label"), &label);
    t_symbol *name = sym_or_null(d, "id"), *enabler = sym_or_null(d, "enabler"), *navkey = sym_or_null(d, "navkey");
    long ac = 0;
    t_atom *av = nullptr;
    jmenu_platform_getatomarray(d, gensym("commands"), &ac, &av);
    t_jmenu *m = jmenu_new(name ? name : empty(), label, enabler ? enabler : empty(), sym_or_null(d, "icon"),
                           sym_or_null(d, "downicon"), sym_or_null(d, "caption"), sym_or_null(d, "downcaption"),
                           sym_or_null(d, "defaultcommand"), navkey ? navkey->s_name[0] : 0, ac, av);
    // The array was allocated for this call and jmenu_new only reads it, so it is freed here; the
    // symbols in it live on.
    sysmem_freeptr(av);
    return m;
}

t_jmenu *jmenu_new(t_symbol *name, t_symbol *label, t_symbol *enabler, t_symbol *icon, t_symbol *downicon,
                   t_symbol *caption, t_symbol *downcaption, t_symbol *defaultcommand, char navkey, long ac,
                   t_atom *av)
{
    jmenu_init();
    auto *m = (t_jmenu *)object_alloc(jmenu_menu_class());
    if (!m)
        return nullptr;
    // object_alloc runs no C++ constructor, so the list is constructed in place; jmenu_free
    // destroys it by hand in the same way.
    new (&m->m_items) std::vector<std::unique_ptr<t_jmenuitem>>();
    m->m_name = name ? name : empty();
    m->m_label = label ? label : empty();
    if (m->m_label == gensym("<apple>"))
        m->m_label = gensym("\x14");   // the one-character title of the system menu
    m->m_enabler = enabler ? enabler : empty();
    m->m_icon = icon;
    m->m_downicon = downicon;
    m->m_caption = caption;
    m->m_downcaption = downcaption;
    m->m_defaultcommand = defaultcommand;
    m->m_navkey = navkey;
    m->m_flags = 0;
    m->m_appmenupos = 0;
    m->m_refs = 1;   // the maker's, handed to the name table below
    // The count goes from 1 to 2 as the table takes its reference, then back to 1 with the release
    // below. The returned pointer is therefore borrowed from the table: storing another menu under
    // the same name releases this one, and a caller that keeps it needs jmenu_retain.
    jmenu_store_menu(jmenu_state().menus, m->m_name, m);
    jmenu_release(m);
    m->m_platform = sysmenu_new(jmenu_next_menuid(), m->m_label->s_name);
    sysmenu_setreference(m->m_platform, k_jmenu_reference, m);
    // Entries come last because appending needs the platform menu and a cleared m_appmenupos.
    jmenu_addsymarray(m, ac, av);
    return m;
}

// Runs through object_free when the last reference goes. Each item leaves the list before it is
// freed, so the list never holds a dying item, and the platform menu loses its pointer back to
// this menu before it is disposed of.
void jmenu_free(t_jmenu *m)
{
    while (!m->m_items.empty()) {
        std::unique_ptr<t_jmenuitem> i = std::move(m->m_items.back());
        m->m_items.pop_back();
        jmenuitem_free(std::move(i));
    }
    jmenu_forget_menu(m);
    if (m->m_platform) {
        sysmenu_setreference(m->m_platform, k_jmenu_reference, nullptr);
        sysmenu_deletemh(m->m_platform);
        sysmenu_dispose(m->m_platform);
    }
    m->m_items.~vector();
}

void jmenu_retain(t_jmenu *m)
{
    if (m)
        m->m_refs++;
}

void jmenu_release(t_jmenu *m)
{
    if (m && --m->m_refs <= 0)
        object_free(m);
}

t_jmenu *jmenu_lookup(t_symbol *name)
{
    return (t_jmenu *)jmenu_table_lookup(jmenu_state().menus, name);
}

void jmenu_addsymarray(t_jmenu *m, long ac, t_atom *av)
{
    // Each name is tried as a separator, then as a command, then as a menu, so a command hides a
    // menu of the same name. Submenus must already exist. The menu itself is in the name table by
    // now, hence the test that refuses to nest it in itself. An unknown name is reported and
    // skipped, and the rest are still added.
    for (long k = 0; m && k < ac; k++) {
        if (av[k].a_type != ATOMTYPE_SYMBOL)
            continue;
        t_symbol *entry = av[k].a_w.w_sym;
        if (entry == gensym("-")) {
            jmenu_addseparator(m);
        } else if (t_jcommand *c = jcommand_lookup(entry)) {
            jmenu_add(m, c);
        } else if (t_jmenu *sub = jmenu_lookup(entry); sub && sub != m) {
            jmenu_addsubmenu(m, sub, jcommand_lookup(sub->m_enabler));
        } else {
            zun::error("jmenu: %s: reference to undefined command or submenu", entry->s_name);
        }
    }
}

t_jmenuitem *jmenu_add(t_jmenu *m, t_jcommand *c)
{
    if (!m || !c)
        return nullptr;
    jcommand_addmenu(c, m);
    // A command with an enumeration message gets its items from jmenu_enumerate instead of one
    // item of its own, so null is also the normal result here, not just a sign of missing
    // arguments.
    if (c->c_enummsg && c->c_enummsg != empty()) {
        jmenu_enumerate(m, c);
        return nullptr;
    }
    std::unique_ptr<t_jmenuitem> i = jmenuitem_new(JMENUITEM_COMMAND, c);
    i->i_id = jmenu_state().next_itemid++;
    // Without a default from the description, the first plain command added becomes the default.
    if (!m->m_defaultcommand)
        m->m_defaultcommand = c->c_name;
    return jmenu_appenditem(m, std::move(i), c->c_label->s_name);
}

t_jmenuitem *jmenu_addsubmenu(t_jmenu *m, t_jmenu *sub, t_jcommand *c)
{
    if (!m || !sub)
        return nullptr;
    std::unique_ptr<t_jmenuitem> i = jmenuitem_new(JMENUITEM_SUBMENU, c);
    i->i_submenu = sub;
    // The item's own reference keeps the submenu alive even if its name is later given to another
    // menu; jmenuitem_free releases it.
    jmenu_retain(sub);
    jcommand_addmenu(c, sub);
    return jmenu_appenditem(m, std::move(i), sub->m_label->s_name);
}

void jmenu_addseparator(t_jmenu *m)
{
    if (m)
        jmenu_appenditem(m, jmenuitem_new(JMENUITEM_SEPARATOR, nullptr), "-");
}
