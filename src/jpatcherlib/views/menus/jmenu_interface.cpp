// The command and menu system's set-up and the interface description: the
// classes and tables made once, the references the tables keep, the key
// variants ("%s_mac", "%s_runtime") and reading the description's commands,
// menus, bar and toolbars in that order. The start-up calls it.
#include "jpatcherlib/views/menus/jmenu.h"
#include "jpatcherlib/views/menus/jmenu_internal.h"
#include "jpatcherlib/views/menus/jmenu_runtime.h"

#include <cstring>
#include <string>

#include "core/files/paths/fileref.h"
#include "core/kernel/base/strings.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/dictionary.h"
#include "core/kernel/containers/string_object.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/views/menus/sysmenu_runtime.h"

// Turns a description file into live objects: the file's type is checked, its dictionary read, and
// its parts made in an order that lets later ones find earlier ones by name. Tables, counters and
// the current bar sit in one state object reached through jmenu_state. For commands and menus, the
// store and remove helpers pair each table entry with one reference, so bare hashtab calls on
// those tables would upset the counts. jmenu_init must come before any use of the tables.
// jmenu_reset empties the state but keeps the classes and tables, so another description can be
// read afterwards.
void jtoolbar_initclasses(void);
void jmenu_enum_initclasses(void);
void jmenubar_initclass(void);
t_jtoolbar *jtoolbar_fromdictionary(t_dictionary *d);
void jtoolbar_freeall(void);

namespace {

t_class *s_command_class = nullptr;
t_class *s_menu_class = nullptr;

bool is_dictionary(const t_atom &a)
{
    return a.a_type == ATOMTYPE_OBJECT && a.a_w.w_obj && object_classname(a.a_w.w_obj) == gensym("dictionary");
}

// For example, "label" with "_mac" gives the symbol "label_mac"; the original key is unchanged.
t_symbol *formed(t_symbol *key, const char *suffix)
{
    return gensym((std::string(key->s_name) + suffix).c_str());
}

t_hashtab *table_new(void)
{
    t_hashtab *t = hashtab_new(59);
    hashtab_flags(t, ITEMFLAG_KEEP | ITEMFLAG_SILENT);
    hashtab_readonly(t, 1);   // main thread only: no locking
    return t;
}

void menu_update_method(t_jmenu *m, t_object *o)
{
    jmenu_update(m, o);
}

// Each element of an array entry that is a dictionary, in order.
template <class Fn> void each_dictionary(t_dictionary *d, const char *key, Fn fn)
{
    long ac = 0;
    t_atom *av = nullptr;
    // The atoms are not freed here, as they still belong to the dictionary. Elements of other
    // types are skipped, and a missing key means that fn is not called.
    if (dictionary_getatoms(d, gensym(key), &ac, &av) != 0)
        return;
    for (long i = 0; i < ac; i++)
        if (is_dictionary(av[i]))
            fn((t_dictionary *)av[i].a_w.w_obj);
}

} // namespace

t_jmenu_state &jmenu_state(void)
{
    // Built on the first call, so it is ready whichever file asks first.
    static t_jmenu_state s;
    return s;
}

t_class *jmenu_command_class(void)
{
    return s_command_class;
}

t_class *jmenu_menu_class(void)
{
    return s_menu_class;
}

void jmenu_init(void)
{
    // The command class doubles as the mark that set-up has been done; jmenu_init is called from
    // several entry points and relies on this to make the tables once.
    if (s_command_class)
        return;
    t_class *c = class_new("command", nullptr, (method)jcommand_free, sizeof(t_jcommand), nullptr, 0);
    class_obexoffset_set(c, (long)offsetof(t_jcommand, c_obex));
    class_register(gensym("nobox"), c);
    s_command_class = c;
    c = class_new("menu", nullptr, (method)jmenu_free, sizeof(t_jmenu), nullptr, 0);
    class_obexoffset_set(c, (long)offsetof(t_jmenu, m_obex));
    class_addmethod(c, (method)menu_update_method, "update", ATOMTYPE_CANT, 0);
    class_register(gensym("nobox"), c);
    s_menu_class = c;
    jmenubar_initclass();
    jtoolbar_initclasses();
    jmenu_enum_initclasses();
    t_jmenu_state &s = jmenu_state();
    s.commands = table_new();
    s.command_ids = table_new();
    s.item_ids = table_new();
    // Menu items are plain structures, not objects, so this table replaces the flags set by
    // table_new and treats its values as bare data.
    hashtab_flags(s.item_ids, ITEMFLAG_DATA | ITEMFLAG_SILENT);
    s.menus = table_new();
    s.toolbars = table_new();
}

// ---- References kept by the tables.

void *jmenu_table_lookup(t_hashtab *t, t_symbol *key)
{
    t_object *o = nullptr;
    return t && hashtab_lookup(t, key, &o) == 0 ? o : nullptr;
}

void jmenu_store_command(t_hashtab *t, t_symbol *key, t_jcommand *c)
{
    auto *old = (t_jcommand *)jmenu_table_lookup(t, key);
    // Storing the same command again must not add a reference, since the later removal gives back
    // just one.
    if (old == c)
        return;
    // The new value is retained and stored before the old one is released. If that release frees
    // the old command, the table already points at the new one.
    jcommand_retain(c);
    hashtab_store(t, key, (t_object *)c);
    if (old)
        jcommand_release(old);
}

void jmenu_store_menu(t_hashtab *t, t_symbol *key, t_jmenu *m)
{
    auto *old = (t_jmenu *)jmenu_table_lookup(t, key);
    if (old == m)
        return;
    // Same order as for commands, and it matters more here: releasing the old menu may run
    // jmenu_free, which frees its items and changes the id tables.
    jmenu_retain(m);
    hashtab_store(t, key, (t_object *)m);
    if (old)
        jmenu_release(old);
}

void jmenu_remove_command(t_hashtab *t, t_symbol *key)
{
    if (auto *old = (t_jcommand *)jmenu_table_lookup(t, key)) {
        // The key goes first, so that a lookup made while the command is being freed cannot find
        // it.
        hashtab_chuckkey(t, key);
        jcommand_release(old);
    }
}

void jmenu_remove_menu(t_hashtab *t, t_symbol *key)
{
    if (auto *old = (t_jmenu *)jmenu_table_lookup(t, key)) {
        hashtab_chuckkey(t, key);
        jmenu_release(old);
    }
}

void jmenu_reset(void)
{
    t_jmenu_state &s = jmenu_state();
    // The bar and toolbars go before the tables that hold the menus and commands.
    if (s.bar) {
        object_free(s.bar);
        s.bar = nullptr;
    }
    jtoolbar_freeall();
    // Menus come first, since freeing them frees their items, which take their own ids out of the
    // id tables. The keys are fetched as a separate array, so removing entries does not disturb
    // the loop, and a key that has gone in the meantime is skipped by the lookup in the remove
    // helpers.
    for (t_hashtab *t : {s.menus, s.commands, s.command_ids}) {
        long n = 0;
        t_symbol **keys = nullptr;
        hashtab_getkeys(t, &n, &keys);
        for (long i = 0; i < n; i++)
            t == s.menus ? jmenu_remove_menu(t, keys[i]) : jmenu_remove_command(t, keys[i]);
        sysmem_freeptr(keys);
    }
    hashtab_clear(s.item_ids);
    for (t_object *w : s.watchers)
        object_free(w);
    s.watchers.clear();
    if (s.interface)
        object_free(s.interface);
    s.interface = nullptr;
    // Numbering starts again only after the id tables have been emptied, so a new item 1 cannot
    // meet an old entry.
    s.next_itemid = 1;
    s.next_menuid = 256;
    s.target_window = s.popup_target = nullptr;
    sysmenu_reset();
}

// ---- Key variants.

t_err jmenu_platform_getsym(t_dictionary *d, t_symbol *key, t_symbol **out)
{
    static t_symbol *const empty = gensym("");
    if (out)
        *out = empty;
    if (!d || !key || !out)
        return -1;
    // The plain key wins and "_mac" is only a fallback: with both "label" and "label_mac" present,
    // "label" is used.
    for (t_symbol *k : {key, formed(key, "_mac")}) {
        t_symbol *s = nullptr;
        if (dictionary_getsym(d, k, &s) == 0 && s) {
            *out = s;
            return 0;
        }
    }
    return -1;
}

t_err jmenu_platform_getlong(t_dictionary *d, t_symbol *key, t_atom_long *out)
{
    if (out)
        *out = 0;
    if (!d || !key || !out)
        return -1;
    // An entry that is not a number counts as missing: if the plain key holds a symbol and the
    // "_mac" key holds 4, the result is 4. On failure the output stays 0.
    for (t_symbol *k : {key, formed(key, "_mac")}) {
        t_atom a;
        if (dictionary_getatom(d, k, &a) == 0 && (a.a_type == ATOMTYPE_LONG || a.a_type == ATOMTYPE_FLOAT)) {
            *out = atom_getlong(&a);
            return 0;
        }
    }
    return -1;
}

t_err jmenu_platform_getatomarray(t_dictionary *d, t_symbol *key, long *ac, t_atom **av)
{
    if (!d || !key || !ac || !av)
        return -1;
    *ac = 0;
    *av = nullptr;
    t_symbol *runtime = formed(key, "_runtime");
    // The first key present decides, and the others are not merged in. For "commands" the order is
    // "commands_runtime", "commands_runtime_mac", "commands", "commands_mac". If the entry found
    // cannot be read as atoms, the call fails without trying the next.
    for (t_symbol *k : {runtime, formed(runtime, "_mac"), key, formed(key, "_mac")}) {
        if (!dictionary_hasentry(d, k))
            continue;
        long n = 0;
        t_atom *items = nullptr;
        if (dictionary_getatoms(d, k, &n, &items) != 0)
            return -1;
        // Strings become symbols of their text; an element without any text is left out.
        *av = (t_atom *)sysmem_newptrclear((n ? n : 1) * (long)sizeof(t_atom));
        // The copy is packed: a string, a number and a dictionary give a count of 2. An empty
        // entry still gets room for one atom, so it succeeds with a count of 0 and a non-null
        // array, which the caller must free with sysmem_freeptr.
        for (long i = 0; i < n && *av; i++) {
            t_atom a = items[i];
            if (a.a_type == ATOMTYPE_OBJECT && a.a_w.w_obj && object_classname(a.a_w.w_obj) == gensym("string"))
                atom_setsym(&a, gensym(string_getptr((t_string *)a.a_w.w_obj)));
            if (a.a_type == ATOMTYPE_SYMBOL || a.a_type == ATOMTYPE_LONG || a.a_type == ATOMTYPE_FLOAT)
                (*av)[(*ac)++] = a;
        }
        return *av ? 0 : -1;
    }
    return -1;
}

// ---- Reading the description.

t_err jmenu_interface_fromfile(const char *name, short path)
{
    if (!name)
        return -1;
    char copy[512];
    // Names longer than 511 characters are cut to fit, and the cut name is used for both the check
    // and the read.
    strncpy_zero(copy, name, sizeof copy);
    t_fileinfo info;
    if (path_fileinfo(copy, path, &info) != 0)
        return -1;
    constexpr t_fourcc json = 0x4A534F4E, text = 0x54455854;   // 'JSON', 'TEXT'
    if (info.type != json && info.type != text)
        return -1;
    return jmenu_interface_fromjsonfile(copy, path);
}

t_err jmenu_interface_fromjsonfile(const char *name, short path)
{
    t_dictionary *file = nullptr;
    t_err err = dictionary_read(name, path, &file);
    if (err || !file)
        return err ? err : -1;
    t_object *interface = nullptr;
    if (dictionary_getdictionary(file, gensym("interface"), &interface) == 0 && interface) {
        jmenu_interface_fromdictionary((t_dictionary *)interface);
        // Taking the entry out of the file's dictionary passes its ownership to the state;
        // otherwise object_free(file) below would free it too.
        dictionary_chuckentry(file, gensym("interface"));
        t_jmenu_state &s = jmenu_state();
        if (s.interface)
            object_free(s.interface);
        s.interface = (t_dictionary *)interface;
    }
    object_free(file);
    // A readable file without an "interface" entry also gives 0, and the earlier interface stays
    // in place.
    return 0;
}

t_err jmenu_interface_fromdictionary(t_dictionary *d)
{
    jmenu_init();
    if (!d)
        return 0;
    // Commands must exist before menus, because jmenu_addsymarray looks each entry up by name as
    // the menu is made. Within "menus", a submenu has to stand before the menu that lists it, or
    // its entry is reported as undefined.
    each_dictionary(d, "commands", [](t_dictionary *e) { jcommand_fromdictionary(e); });
    each_dictionary(d, "menus", [](t_dictionary *e) { jmenu_fromdictionary(e); });
    t_object *bar = nullptr;
    if (dictionary_getdictionary(d, gensym("menubar"), &bar) == 0 && bar) {
        t_jmenu_state &s = jmenu_state();
        t_jmenubar *made = jmenubar_fromdictionary((t_dictionary *)bar, nullptr, gensym("menus_runtime"));
        // The old bar is freed only once a new one has been made, so a failed attempt leaves the
        // current bar in use.
        if (made) {
            if (s.bar)
                object_free(s.bar);
            s.bar = made;
        }
    }
    each_dictionary(d, "toolbars", [](t_dictionary *e) { jtoolbar_fromdictionary(e); });
    return 0;
}

t_dictionary *jmenu_interface_getdictionary(void)
{
    return jmenu_state().interface;
}

t_jmenubar *jmenubar_get(void)
{
    return jmenu_state().bar;
}
