// Menu items on their platform menus (enabled state, check marks, marks,
// texts, shortcuts, command ids), items by index and by id, and the changes
// windows make by command name: enabling, texts, states and inverse labels.
#include "jpatcherlib/views/menus/jmenu_internal.h"
#include "jpatcherlib/views/menus/jmenu_runtime.h"

#include "core/kernel/objects/symbol.h"

namespace {

// Calls fn with each item of the command, in every menu that lists it.
template <class Fn> void each_item_of(t_jcommand *c, Fn fn)
{
    // Only the list of menus is copied. The items are walked in place, so fn must not add items to
    // a menu or remove them.
    std::vector<t_jmenu *> menus = c->c_menus;   // fn may change the list
    for (t_jmenu *m : menus)
        for (const auto &i : m->m_items)
            if (i->i_command == c && (i->i_kind == JMENUITEM_COMMAND || i->i_kind == JMENUITEM_SUBMENU))
                fn(i.get());
}

t_jmenuitem *at_index(t_jmenu *m, long index)
{
    // Indexes count from 1: in a menu of five items, 3 gives m_items[2], while 0 and 6 give null,
    // which the one-item functions ignore.
    return m && index >= 1 && index <= (long)m->m_items.size() ? m->m_items[(size_t)index - 1].get() : nullptr;
}

// Carries both arguments of jmenu_command_enableall_fortarget through the single pointer that
// hashtab_funall hands on.
struct TargetChange {
    t_symbol *target;
    long flag;
};

void enable_for_target(t_hashtab_entry *e, void *arg)
{
    auto *change = (TargetChange *)arg;
    auto *i = (t_jmenuitem *)e->value;
    if (i && i->i_command && i->i_command->c_target == change->target)
        jmenuitem_enable(i, change->flag);
}

} // namespace

// ---- One item.

void jmenuitem_enable(t_jmenuitem *i, long flag)
{
    if (!i)
        return;
    // Any non-zero flag is stored as 1, so the item's own record and its platform entry hold the
    // same value.
    i->i_enabled = flag ? 1 : 0;
    sysmenu_setitem(i->i_platform, i->i_index, i->i_enabled);
}

void jmenuitem_check(t_jmenuitem *i, long check)
{
    if (i)
        sysmenu_checkitem(i->i_platform, i->i_index, check);
}

// A null item reads as 0, the same as no mark.
long jmenuitem_getcheck(t_jmenuitem *i)
{
    long mark = 0;
    if (i)
        sysmenu_getcheck(i->i_platform, i->i_index, &mark);
    return mark;
}

void jmenuitem_setmark(t_jmenuitem *i, long mark)
{
    if (i)
        sysmenu_setmark(i->i_platform, i->i_index, mark);
}

void jmenuitem_gettext(t_jmenuitem *i, char *buf)
{
    // Emptied first, so a null item leaves an empty string in the buffer.
    if (buf)
        buf[0] = 0;
    if (i)
        sysmenu_gettext(i->i_platform, i->i_index, buf);
}

void jmenuitem_settext(t_jmenuitem *i, const char *text)
{
    if (!i)
        return;
    sysmenu_settext(i->i_platform, i->i_index, text);
    i->i_textchanged = 1;
}

void jmenuitem_setshortcut(t_jmenuitem *i, const t_jshortcut *sc)
{
    if (!i || !sc)
        return;
    i->i_shortcut = *sc;
    // A shortcut of another kind is kept in the item but not passed on, so whatever the platform
    // entry showed before stays.
    if (sc->kind == 1)
        sysmenu_setshortcut(i->i_platform, i->i_index, 1, sc->key, sc->modifiers, 0, sc->glyph);
}

// Changes the platform entry alone: i_id and the id tables keep the old id, so jmenuitem_fromid
// does not find the item under the new one.
void jmenuitem_setcmdid(t_jmenuitem *i, uint32_t id)
{
    if (i)
        sysmenu_cmdid_set(i->i_platform, i->i_index, id);
}

// Removes just the platform entry; the item stays in its menu's list and still has to be freed.
// Entries below it move up, so their i_index is out of date until jmenu_reindexitems runs.
void jmenuitem_delete(t_jmenuitem *i)
{
    if (i)
        sysmenu_deleteitem(i->i_platform, i->i_index);
}

t_jmenuitem *jmenuitem_fromid(uint32_t id)
{
    // Id 0 stands for no id, as on separators, and is never looked up.
    return id ? (t_jmenuitem *)jmenu_table_lookup(jmenu_state().item_ids, jmenu_idkey(id)) : nullptr;
}

void jmenu_checkitem(t_jmenu *m, long index, long check)
{
    jmenuitem_check(at_index(m, index), check);
}

void jmenu_enableitem(t_jmenu *m, long index, long enable)
{
    jmenuitem_enable(at_index(m, index), enable);
}

void jmenu_markitem(t_jmenu *m, long index, long mark)
{
    jmenuitem_setmark(at_index(m, index), mark);
}

// ---- By command.

void jcommand_enable(t_jcommand *c, long flag)
{
    // Submenu items of the command are switched too, unlike in the text and state functions below,
    // which touch command items only.
    if (c)
        each_item_of(c, [flag](t_jmenuitem *i) { jmenuitem_enable(i, flag); });
}

t_err jmenu_command_enable(t_symbol *name, long flag)
{
    t_jcommand *c = jcommand_lookup(name);
    if (!c)
        return -1;
    jcommand_enable(c, flag);
    // Success means that the name is known; a command without items also gives 0.
    return 0;
}

void jmenu_command_enableall_fortarget(t_symbol *target, long flag)
{
    TargetChange change{target, flag};
    // Walks the table of registered items instead of the menus, so just command items are reached,
    // and submenu items keep their state.
    hashtab_funall(jmenu_state().item_ids, enable_for_target, &change);
}

t_err jmenu_command_settext(t_symbol *name, t_symbol *text)
{
    t_jcommand *c = jcommand_lookup(name);
    if (!c)
        return -1;
    // Only existing items change. One appended later by jmenu_add starts with c_label again.
    each_item_of(c, [text](t_jmenuitem *i) {
        if (i->i_kind == JMENUITEM_COMMAND)
            jmenuitem_settext(i, text ? text->s_name : "");
    });
    return 0;
}

t_err jmenu_command_setstate(t_symbol *name, long state)
{
    t_jcommand *c = jcommand_lookup(name);
    if (!c)
        return -1;
    // Stored as 0 or 1 even when the command has no items yet, because jmenu_appenditem reads it
    // to decide on the check mark.
    c->c_state = state ? 1 : 0;
    each_item_of(c, [state](t_jmenuitem *i) {
        if (i->i_kind == JMENUITEM_COMMAND)
            jmenuitem_check(i, state ? 1 : 0);
    });
    return 0;
}

t_err jmenu_command_invert(t_symbol *name, long flag)
{
    t_jcommand *c = jcommand_lookup(name);
    if (!c)
        return -1;
    // A non-zero flag picks the inverse label. The choice is not recorded in the command, so the
    // caller has to repeat the call for items added afterwards.
    const char *text = flag ? c->c_invlabel->s_name : c->c_label->s_name;
    each_item_of(c, [text](t_jmenuitem *i) {
        if (i->i_kind == JMENUITEM_COMMAND)
            jmenuitem_settext(i, text);
    });
    return 0;
}
