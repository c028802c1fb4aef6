// Commands: made from the description's entries, found by name and by id,
// their shortcuts parsed, fixed ids given, the attributes that move check
// marks among their items, their references, and their clues shown through
// the clue window. The menus and the shell use them.
#include "jpatcherlib/views/menus/jmenu_internal.h"
#include "jpatcherlib/views/menus/jmenu_runtime.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/attr.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/dictionary.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/patcher/dataview/dataview_seam.h"

namespace {

// The cached empty symbol stands for "no text" throughout. Symbols are unique per text, so
// comparing pointers with it is enough.
t_symbol *empty()
{
    static t_symbol *const e = gensym("");
    return e;
}

t_symbol *or_empty(t_symbol *s)
{
    return s ? s : empty();
}

// A symbol entry, or null when the entry is absent or no symbol.
t_symbol *sym_or_null(t_dictionary *d, const char *key)
{
    t_symbol *s = nullptr;
    return dictionary_getsym(d, gensym(key), &s) == 0 ? s : nullptr;
}

// The default covers an absent entry and one that is no symbol; an entry holding an empty symbol
// is returned as it is.
t_symbol *sym_or(t_dictionary *d, const char *key, t_symbol *def)
{
    t_symbol *s = sym_or_null(d, key);
    return s ? s : def;
}

// Which items an attribute's value matches: by text, by number or by place.
enum class Match { name, number, index };

bool matches(Match how, const t_jmenuitem *i, long position, const t_atom &value)
{
    // By place the item's text plays no part, so renaming an item does not disturb the match.
    if (how == Match::index)
        return position == atom_getlong(&value);
    char text[SYSMENU_TEXTMAX];
    jmenuitem_gettext(const_cast<t_jmenuitem *>(i), text);
    if (how == Match::name)
        return value.a_type == ATOMTYPE_SYMBOL && value.a_w.w_sym != empty() && !strcmp(text, value.a_w.w_sym->s_name);
    // The number is read from the start of the text and the rest ignored: "12 pt" matches 12. Text
    // without a leading number leaves end at text and matches nothing, otherwise "Other" would
    // count as 0.
    char *end = nullptr;
    long n = strtol(text, &end, 10);
    return end != text && n == atom_getlong(&value);
}

// Checks (or unchecks) the command's items in every menu that lists it whose
// value matches; positions count from 0 among all items of the menu.
void mark_matching(t_jcommand *c, Match how, const t_atom &value, long check)
{
    for (t_jmenu *m : c->c_menus)
        for (size_t k = 0; k < m->m_items.size(); k++) {
            // Other commands' items and separators are passed over but still counted, so k is the
            // place in the whole menu.
            t_jmenuitem *i = m->m_items[k].get();
            if (i->i_kind == JMENUITEM_COMMAND && i->i_command == c && matches(how, i, (long)k, value))
                jmenuitem_check(i, check);
        }
}

// The attribute's own accessor: its flags keep everyone else from it.
method accessor(t_attr *attr, const char *which)
{
    return (method)object_method(attr, gensym("getmethod"), gensym(which));
}

// Set filter of an attribute, one instance for each way of matching. It must run while the
// attribute still holds its former value, since that value tells which items lose their mark.
// Unchecking comes before checking, so setting the same value again leaves its item checked. The
// result is always 0, also when nothing matched.
template <Match How> t_err move_check(t_object *owner, t_attr *attr, long ac, t_atom *av)
{
    auto *c = (t_jcommand *)owner;
    long n = 0;
    t_atom *old = nullptr;
    if (method get = accessor(attr, "get"))
        if (((t_attr_getter)get)(owner, attr, &n, &old) == 0 && n > 0)
            mark_matching(c, How, old[0], 0);
    // With old passed in as null the getter supplies the memory for the atoms, and it is given
    // back here once the former value has been used.
    sysmem_freeptr(old);
    if (ac > 0 && av)
        mark_matching(c, How, av[0], 1);
    return 0;
}

void add_attribute(t_jcommand *c, t_dictionary *d)
{
    t_symbol *name = sym_or_null(d, "name");
    if (!name)
        return;
    t_symbol *type = sym_or(d, "type", empty());
    // Neither users nor messages read or set it directly.
    constexpr long flags = ATTRFLAG_NOGET | ATTRFLAG_NOSET | ATTRFLAG_USER_NOGET | ATTRFLAG_USER_NOSET;
    t_attr *attr = attribute_new(name->s_name, gensym("atom"), flags, nullptr, nullptr);
    if (!attr)
        return;
    // The starting value is the number 0, set before the filter is attached, so it moves no check
    // mark. At the first later set it is the former value: by place it stands for the menu's first
    // item, while by name a number matches nothing.
    t_atom zero;
    atom_setlong(&zero, 0);
    attribute_method_set((t_object *)c, attr, 1, &zero);
    method filter = type == gensym("name")     ? (method)move_check<Match::name>
                    : type == gensym("number") ? (method)move_check<Match::number>
                    : type == gensym("index")  ? (method)move_check<Match::index>
                                               : nullptr;
    // Any other type, or none, gives an attribute that stores its value without touching the
    // menus.
    if (filter)
        attr->filterset = attr_filter_proc_new(filter);
    object_addattr((t_object *)c, (t_object *)attr);
}

} // namespace

void jcommand_addattributes(t_jcommand *c, long ac, t_atom *av)
{
    for (long i = 0; i < ac; i++)
        if (av[i].a_type == ATOMTYPE_OBJECT && av[i].a_w.w_obj &&
            object_classname(av[i].a_w.w_obj) == gensym("dictionary"))
            add_attribute(c, (t_dictionary *)av[i].a_w.w_obj);
}

// Calls the attribute's set accessor directly, because the flags given in add_attribute refuse the
// ordinary way. Answers -1 for a null command, an unknown attribute or a missing accessor.
t_err jcommand_setattr(t_jcommand *c, t_symbol *name, long ac, t_atom *av)
{
    auto *attr = c ? (t_attr *)object_attr_get((t_object *)c, name) : nullptr;
    method set = attr ? accessor(attr, "set") : nullptr;
    return set ? ((t_attr_setter)set)((t_object *)c, attr, ac, av) : -1;
}

// ---- Making.

t_jcommand *jcommand_fromdictionary(t_dictionary *d)
{
    if (!d)
        return nullptr;
    t_symbol *name = sym_or_null(d, "message");
    if (!name) {
        // Nothing can send a command without a message: the entry is left out.
        return nullptr;
    }
    t_symbol *label = nullptr, *invlabel = nullptr, *shortcut = nullptr;
    t_atom_long flags = 0;
    jmenu_platform_getsym(d, gensym("label"), &label);
    jmenu_platform_getsym(d, gensym("invlabel"), &invlabel);
    jmenu_platform_getsym(d, gensym("shortcut"), &shortcut);
    jmenu_platform_getlong(d, gensym("flags"), &flags);
    t_symbol *navkey = sym_or(d, "navkey", empty());
    long ac = 0;
    t_atom *av = nullptr;
    dictionary_getatoms(d, gensym("attributes"), &ac, &av);
    // The enumtarget, icon and caption entries stay null when absent, whereas the messages and the
    // clue name become the empty symbol. The navigation key is the first character of its text, or
    // 0 when that is empty.
    return jcommand_new(name, label, sym_or(d, "target", gensym("zun")), sym_or_null(d, "enumtarget"),
                        sym_or(d, "enummsg", empty()), sym_or(d, "invmsg", empty()), invlabel, shortcut, (long)flags,
                        navkey->s_name[0], sym_or_null(d, "icon"), sym_or_null(d, "downicon"),
                        sym_or_null(d, "caption"), sym_or_null(d, "downcaption"), sym_or(d, "cluename", empty()), ac,
                        av);
}

t_jcommand *jcommand_new(t_symbol *name, t_symbol *label, t_symbol *target, t_symbol *enumtarget,
                         t_symbol *enummsg, t_symbol *invmsg, t_symbol *invlabel, t_symbol *shortcut, long flags,
                         char navkey, t_symbol *icon, t_symbol *downicon, t_symbol *caption, t_symbol *downcaption,
                         t_symbol *cluename, long attrcount, t_atom *attrs)
{
    jmenu_init();
    if (!name)
        return nullptr;
    auto *c = (t_jcommand *)object_alloc(jmenu_command_class());
    if (!c)
        return nullptr;
    // object_alloc runs no C++ constructors, so the vector is built in place before anything uses
    // it; jcommand_free destroys it by hand in return.
    new (&c->c_menus) std::vector<t_jmenu *>();
    c->c_name = name;
    c->c_label = or_empty(label);
    c->c_target = target ? target : gensym("zun");
    c->c_enumtarget = enumtarget;
    c->c_enummsg = or_empty(enummsg);
    c->c_invmsg = or_empty(invmsg);
    c->c_invlabel = or_empty(invlabel);
    c->c_icon = icon;
    c->c_downicon = downicon;
    c->c_caption = caption;
    c->c_downcaption = downcaption;
    c->c_cluename = or_empty(cluename);
    c->c_flags = (int32_t)flags;
    c->c_shortcut = {};
    if (shortcut && shortcut != empty())
        jmenu_parseshortcut(shortcut->s_name, &c->c_shortcut);
    c->c_state = (flags & JCOMMAND_CHECKED) ? 1 : 0;
    c->c_navkey = navkey;
    c->c_id = 0;
    c->c_refs = 1;   // the maker's, handed to the name table below
    jcommand_addattributes(c, attrcount, attrs);
    t_jmenu_state &s = jmenu_state();
    // This list holds plain pointers without a reference; jcommand_free takes the command out
    // again.
    s.commands_made.push_back(c);
    if (jmenu_table_lookup(s.commands, name)) {
        printf("jcommand_new: duplicate command for %s\n", name->s_name);
        fflush(stdout);
    }
    jmenu_store_command(s.commands, name, c);
    // The store has to come first: releasing before it would take the count from 1 to 0 and free
    // the command. The pointer returned therefore carries no reference, and a caller that keeps it
    // needs jcommand_retain.
    jcommand_release(c);
    return c;
}

// Leaving commands_made here keeps jmenu_forget_menu from walking over a freed command.
void jcommand_free(t_jcommand *c)
{
    std::vector<t_jcommand *> &made = jmenu_state().commands_made;
    made.erase(std::remove(made.begin(), made.end(), c), made.end());
    c->c_menus.~vector();
}

void jcommand_retain(t_jcommand *c)
{
    if (c)
        c->c_refs++;
}

// At the last reference the command is freed, so the caller must not use the pointer after giving
// up its own.
void jcommand_release(t_jcommand *c)
{
    if (c && --c->c_refs <= 0)
        object_free(c);
}

// A menu is entered once however many of its items send the command, so mark_matching goes through
// it once. No reference to the menu is taken.
void jcommand_addmenu(t_jcommand *c, t_jmenu *m)
{
    if (c && m && std::find(c->c_menus.begin(), c->c_menus.end(), m) == c->c_menus.end())
        c->c_menus.push_back(m);
}

void jcommand_dropmenu(t_jcommand *c, t_jmenu *m)
{
    if (c)
        c->c_menus.erase(std::remove(c->c_menus.begin(), c->c_menus.end(), m), c->c_menus.end());
}

// Goes through every command made, not the name table, so one no longer found by name also loses
// its pointer to the menu. The menu is only compared by address.
void jmenu_forget_menu(t_jmenu *m)
{
    for (t_jcommand *c : jmenu_state().commands_made)
        jcommand_dropmenu(c, m);
}

// ---- Finding.

t_jcommand *jcommand_lookup(t_symbol *name)
{
    return (t_jcommand *)jmenu_table_lookup(jmenu_state().commands, name);
}

// Id 0 means "no id", the value a new command starts with, and finds nothing.
t_jcommand *jcommand_fromid(uint32_t id)
{
    return id ? (t_jcommand *)jmenu_table_lookup(jmenu_state().command_ids, jmenu_idkey(id)) : nullptr;
}

// The first command to get an id keeps it. An unknown name, id 0 or an id already in use changes
// nothing, and the answer is 0 in those cases too.
t_err jmenu_command_setid(t_symbol *name, uint32_t id)
{
    t_jcommand *c = jcommand_lookup(name);
    t_jmenu_state &s = jmenu_state();
    if (!c || !id || jmenu_table_lookup(s.command_ids, jmenu_idkey(id)))
        return 0;
    c->c_id = id;
    jmenu_store_command(s.command_ids, jmenu_idkey(id), c);
    return 0;
}

// ---- Shortcuts.

void jmenu_parseshortcut(const char *text, t_jshortcut *sc)
{
    if (!sc)
        return;
    *sc = {};
    if (!text)
        return;
    sc->kind = 1;
    // Modifiers are found anywhere in the text, in lower case only, and add up as bits:
    // "ctrl-shift-s" gives 4 + 1 = 5 with the key 's'.
    if (strstr(text, "shift"))
        sc->modifiers |= 1;
    if (strstr(text, "alt") || strstr(text, "opt"))
        sc->modifiers |= 2;
    if (strstr(text, "ctrl"))
        sc->modifiers |= 4;
    // Tested before the last character is taken, or "ctrl-del" would become the key 'l'.
    if (strstr(text, "del")) {
        sc->key = 9;
        sc->glyph = (int16_t)SYSMENU_GLYPH_DELETE;
    } else if (size_t n = strlen(text)) {
        // The cast keeps a byte above 127 from turning into a negative key.
        sc->key = (unsigned char)text[n - 1];
    } else {
        sc->kind = 0;   // no key: no shortcut
    }
}

void jcommand_setshortcut(t_jcommand *c, t_symbol *text)
{
    if (!c)
        return;
    if (!text || !text->s_name[0])
        c->c_shortcut = {};
    else
        jmenu_parseshortcut(text->s_name, &c->c_shortcut);
}

// ---- Clues.

void jcommand_showclue(t_jcommand *c, t_symbol *heading)
{
    const t_cluewindow_seam &clue = cluewindow_seam();
    t_symbol *text = nullptr, *own = nullptr;
    // A command without a clue name of its own is looked up under its message name.
    t_symbol *key = c ? (c->c_cluename != empty() ? c->c_cluename : c->c_name) : nullptr;
    // The tests run in order, so lookup is not called without a command. Whichever fails, the clue
    // shown before is cleared rather than left standing for the wrong command.
    if (!c || !clue.lookup || !clue.lookup(gensym("commands"), key, &text, &own) || !text || text == empty()) {
        if (clue.clear)
            clue.clear();
        return;
    }
    // The heading found with the clue wins, then the caller's, then the command's label; empty
    // symbols count as missing.
    t_symbol *shown = own && own != empty() ? own : heading && heading != empty() ? heading : c->c_label;
    if (clue.showtext)
        clue.showtext(shown, text, 0);
}

// An id that finds no command leaves the clue window as it is, unlike a command without a clue,
// which clears it.
void jmenu_showcmdclue(long id)
{
    if (t_jcommand *c = jcommand_fromid((uint32_t)id))
        jcommand_showclue(c, nullptr);
}
