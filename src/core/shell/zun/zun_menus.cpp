// The zun object's menu commands: command enabling before a menu shows and
// for its own commands, opening files, the Window menu, bringing, closing
// and minimising windows, snap to grid, the enumerated menus it fills
// (windows, preference editors, clippings, colours; the recent files,
// templates and extras through the file menus), named commands, and
// the commands whose windows this runtime does not have yet, which say so.
#include "core/shell/interface_internal.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/documents/lowload.h"
#include "core/files/paths/path.h"
#include "core/files/search/pathlist.h"
#include "core/kernel/memory/kernutils.h"
#include "core/kernel/base/post.h"
#include "core/kernel/containers/atomarray.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/hashtab.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/msg_debug.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/patcher.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/seams/window_seam.h"
#include "core/kernel/seams/wiretap_seam.h"
#include "core/sched/sched.h"
#include "core/shell/about/sysabout.h"
#include "core/shell/menus/filemenus.h"
#include "core/shell/onecopy.h"
#include "core/shell/web_seam.h"
#include "core/shell/zun/zun.h"
#include "jpatcherlib/patcher/access/jpatcher_accessors.h"
#include "jpatcherlib/patcher/jpatcher_window.h"
#include "jpatcherlib/views/input/jkeys_toolkit.h"
#include "jpatcherlib/views/input/jmouse.h"
#include "jpatcherlib/views/windows/jwind.h"
#include "jpatcherlib/views/menus/jmenu_runtime.h"
#include "jpatcherlib/views/menus/sysmenu_runtime.h"

// Fills the enumerated menus, acts on the items chosen from them and answers single menu commands.
// Listing and choosing meet through the item id: a listing stores files in a hash table, or a
// window pointer in the item, and the matching command handler takes the id from its atoms with
// item_id and looks it up again. Tables, folder lookups and named commands persist in one
// MenuState reached through state(). Web, documentation and text editor commands go through seam
// tables whose slots are tested first, with a posted line when one is empty. zun_menus_addmethods
// binds the handlers to message names.
ZUN_SEAM_DEFINE(web, t_web_seam, k_web_seam_slots)

namespace {

// What has to outlive a single message. The two file tables are replaced on each listing that
// finds its folder, so a pointer to one is good only until the next listing. The sought flags make
// each folder lookup happen once, and folder 0 stands for not found.
struct MenuState {
    std::vector<t_object *> windows;     // the windows of the last Window-menu listing
    bool editors_sought = false;
    short editors_folder = 0;
    t_hashtab *editors = nullptr;        // item id -> file of the preference editors
    bool clippings_sought = false;
    short clippings_folder = 0;
    t_hashtab *clippings = nullptr;      // item id -> file of the clippings
    bool clippings_watched = false;
    t_hashtab *named = nullptr;          // owner -> (name -> atom list) of "definecommand"
};

// The state is built on the first call rather than at static initialisation, and callers share the
// one instance by reference.
MenuState &state()
{
    static MenuState s;
    return s;
}

t_symbol *sym(const char *s)
{
    return gensym(s);
}

// A command whose window or service this runtime does not have yet.
void missing(const char *message, const char *what)
{
    post("%s: %s is not available in this runtime", message, what);
}

// Reports under the name the message was sent with, so a handler bound to several names would post
// the right one; the fallback serves a null selector.
void missing(t_symbol *message, const char *fallback, const char *what)
{
    missing(message ? message->s_name : fallback, what);
}

// Read at the moment of the command, so Option counts only if it is still held when the handler
// runs.
bool option_down()
{
    return (jkeyboard_getcurrentmodifiers() & JMOD_OPTION) != 0;
}

// The first atom as a command id, when there is one; reported to a patcher's menu bar.
void report_first(long ac, t_atom *av)
{
    // A float id is cut to a whole number by atom_getlong. A first atom of another type, or no
    // atom, reports nothing.
    if (ac > 0 && (av[0].a_type == ATOMTYPE_LONG || av[0].a_type == ATOMTYPE_FLOAT))
        interface_menubar_process(atom_getlong(av));
}

// The command id of an enumerated item's message: its text, then its id.
long item_id(long ac, t_atom *av)
{
    // Two or more atoms give the second, a lone integer gives itself, and the rest give 0. So
    // ("Untitled", 1204) and (1204) both yield 1204, while ("Untitled") yields 0.
    return ac > 1 ? atom_getlong(av + 1) : ac > 0 && av[0].a_type == ATOMTYPE_LONG ? atom_getlong(av) : 0;
}

t_hashtab *fresh_table(t_hashtab *&table)
{
    // The old table is freed before its successor exists, and the caller's field is updated
    // through the reference. Whoever else was given the old pointer must be given the new one;
    // zun_listclippings does so for its symbol.
    if (table)
        object_free(table);
    table = hashtab_new(0);
    return table;
}

t_object *owner_of(t_object *window)
{
    // The liveness test comes before the message because the pointer may belong to a window that
    // has since been freed. A null result covers no window, a dead one and one without an
    // associated object.
    return window && object_isalive(window) ? (t_object *)object_method(window, gensym("getassoc")) : nullptr;
}

// ---- Enabling.

long zun_updatemenu(t_object *, t_sysmenu *menu)
{
    // While a window title is being set, the menu is left as it stands.
    if (jwind_settingtitle())
        return 0;
    interface_setmenus_forwindow(interface_gettopwindow(), menu);
    return 0;
}

// Names are compared by pointer, which works because gensym gives one symbol per string. Branches
// that know the answer return it; "openrecent" and names that match no branch go on to the
// attribute test and end with -1.
long zun_updatecommand(t_object *x, t_symbol *name, long *)
{
    if (!name)
        return -1;
    if (name == sym("openrecent"))
        jmenu_command_invalidate(name, nullptr, nullptr);
    else if (name == sym("tracestep") || name == sym("tracecontinue") || name == sym("traceabort"))
        return msg_debug_canstep();
    else if (name == sym("tracepause"))
        return msg_debug_canpause();
    else if (name == sym("traceenable") || name == sym("tracedisable")) {
        // The item shows whether tracing is on, and both trace switches return 1 whatever that
        // state is.
        jmenu_command_invert(name, msg_debug_gettracing() ? 1 : 0);
        return 1;
    } else if (name == sym("resume"))
        return sched_isstopped();
    else if (name == sym("removeallwiretaps"))
        return 0;   // no watchpoints exist without the data views
    // The check mark follows an attribute of the same name (an option).
    long ac = 0;
    // Starting from a count of 0 and a null pointer makes object_attr_getvalueof allocate the
    // atoms, which is why they are released below on the same path whether or not the value was
    // usable.
    t_atom *av = nullptr;
    // Only an integer value moves the check mark. An attribute holding a symbol or a float leaves
    // the command's state alone.
    if (object_attr_get(x, name) && object_attr_getvalueof(x, name, &ac, &av) == 0 && ac > 0 &&
        av[0].a_type == ATOMTYPE_LONG)
        jmenu_command_setstate(name, atom_getlong(av));
    sysmem_freeptr(av);
    return -1;
}

// ---- Files.

long zun_open(t_object *, t_symbol *, long, t_atom *)
{
    menuload();
    return 0;
}

// An untitled, unlocked patcher in a window of its own.
long zun_newpatcher(t_object *, t_symbol *, long, t_atom *)
{
    jpatcher_newdefault();
    return 0;
}

// The editor is reached through the window seam. Without an opentext slot a notice is posted; with
// one, a window opens on empty text, named by nextuntitled when that slot is filled and "Untitled"
// otherwise.
long zun_newtext(t_object *, t_symbol *s, long, t_atom *)
{
    const t_window_seam &w = window_seam();
    if (!w.opentext) {
        missing(s, "runtime_newtext", "the text editor");
        return 0;
    }
    w.opentext(w.nextuntitled ? w.nextuntitled() : sym("Untitled"), std::string());
    return 0;
}

long zun_about(t_object *, t_symbol *, long, t_atom *)
{
    sysabout_show();
    return 0;
}

long zun_missing_texteditor(t_object *, t_symbol *s, long, t_atom *)
{
    missing(s, "openastext", "the text editor");
    return 0;
}

long zun_openrecent(t_object *, t_symbol *, long ac, t_atom *av)
{
    recent_fromcmd(item_id(ac, av));
    return 0;
}

// The last parameter is the reply atom that the GIMMEBACK registration passes. It is not written
// here, but the signature must keep it.
long zun_extra(t_object *, t_symbol *, long ac, t_atom *av, t_atom *)
{
    extras_fromcmd(item_id(ac, av));
    return 0;
}

long zun_recentfile(t_object *, t_symbol *type, t_symbol *pathname, t_atom_long seconds)
{
    return recent_recentfile(type, pathname, (long)seconds);
}

long zun_missing_midisetup(t_object *, t_symbol *s, long, t_atom *)
{
    missing(s, "midisetup", "the MIDI setup window");
    return 0;
}

long zun_missing_preferences(t_object *, t_symbol *s, long, t_atom *)
{
    missing(s, "preferences", "the Preferences window");
    return 0;
}

long zun_resume(t_object *, t_symbol *, long, t_atom *)
{
    sched_restart();
    return 0;
}

long zun_optionsdirty(t_object *)
{
    return 0;
}

// Reduces the value to 0 or 1 for the check mark; nothing else is stored here.
long zun_newobjectlist(t_object *, t_atom_long v)
{
    jmenu_command_setstate(sym("newobjectlist"), v ? 1 : 0);
    return 0;
}

long snaptogrid_notify(t_object *patcher, void *)
{
    object_method(patcher, gensym("snaptogrid_notify"));
    return 0;
}

// The flag belongs to the interface code and is changed through a pointer. Storing it comes before
// notifying, so a patcher that reads the flag in its snaptogrid_notify sees the new value.
long zun_snaptogrid(t_object *, t_atom_long v)
{
    char *flag = interface_snaptogrid_flag();
    // Testing for nonzero, not casting, keeps large values right: 256 cast to an 8-bit char would
    // be 0, but here it becomes 1.
    char next = v ? 1 : 0;
    // An unchanged value stops here, which spares every patcher a needless notification.
    if (*flag == next)
        return 0;
    *flag = next;
    jmenu_command_setstate(sym("snaptogrid"), next);
    patcher_eachdo(snaptogrid_notify, nullptr);
    return 0;
}

// ---- Web pages and documentation.

long zun_openweb(t_object *, t_symbol *, long ac, t_atom *av)
{
    // Checked before the seam is consulted, so a malformed message gets the usage error even when
    // no web view is present.
    if (ac < 1 || av[0].a_type != ATOMTYPE_SYMBOL) {
        zun::error("zun showweb needs URL/filename");
        return 0;
    }
    if (auto open = web_seam().openweb)
        open(av[0].a_w.w_sym);
    else
        missing("openweb", "the web view");
    return 0;
}

// The one route to the documentation window for the handlers below. The message text is used only
// in the notice posted when the showdoc slot is empty; a null style is passed on as it is.
void show_doc(const char *message, t_symbol *name, t_symbol *style, long flag)
{
    if (auto show = web_seam().showdoc)
        show(name, style, flag);
    else
        missing(message, "the documentation window");
}

long zun_showdoc(t_object *, t_symbol *s, long ac, t_atom *av)
{
    if (ac < 1 || av[0].a_type != ATOMTYPE_SYMBOL) {
        zun::error("zun showdoc needs URL/filename and optional style arg");
        return 0;
    }
    // A second atom that is not a symbol is ignored rather than refused.
    t_symbol *style = ac > 1 && av[1].a_type == ATOMTYPE_SYMBOL ? av[1].a_w.w_sym : nullptr;
    // One handler serves two messages and tells them apart by selector: "opendoc" sends flag 1
    // regardless of the keyboard, while "showdoc" sends 1 only with Option held.
    show_doc(s == sym("opendoc") ? "opendoc" : "showdoc", av[0].a_w.w_sym, style,
             s == sym("opendoc") ? 1 : (option_down() ? 1 : 0));
    return 0;
}

long zun_docpage(t_object *, t_symbol *s, long, t_atom *)
{
    // The selector chooses both parts of the file name: "zunindex" gives zunindex.zuntut.xml, and
    // any other selector gives docintro.zunvig.xml.
    const char *name = s == sym("zunindex") ? "zunindex" : "docintro";
    std::string page = std::string(name) + "." + (s == sym("zunindex") ? "zuntut" : "zunvig") + ".xml";
    show_doc(name, gensym(page.c_str()), nullptr, option_down() ? 1 : 0);
    return 0;
}

long zun_doctesting(t_object *, t_symbol *s, long, t_atom *)
{
    // Each part of the version is one hexadecimal digit of the low twelve bits, printed in
    // decimal: 0x815 becomes 8.1.5, and 0x8A2 becomes 8.10.2. Higher bits are dropped by the
    // masks.
    unsigned v = (unsigned)zunversion();
    char url[128];
    snprintf(url, sizeof url, "https://support.zun-runtime.org/version/%u.%u.%u", (v >> 8) & 15, (v >> 4) & 15,
             v & 15);
    show_doc("doctesting", gensym(url), nullptr, option_down() ? 1 : 0);
    return 0;
}

// ---- Windows.

bool listed_window(t_object *w)
{
    return object_attr_getchar(w, sym("listwindow")) && object_attr_getchar(w, sym("visible"));
}

// Replaces a missing title with an empty symbol, so the sort and the menu can read s_name without
// a test of their own.
t_symbol *window_title(t_object *w)
{
    t_symbol *title = object_attr_getsym(w, sym("title"));
    return title ? title : sym("");
}

// Rebuilds the Window menu from nothing. The window pointers are collected and sorted before an
// item is added, because items appear in the order they are added.
long zun_listwindows(t_object *, t_jmenu *menu, t_jcommand *command)
{
    MenuState &s = state();
    s.windows.clear();
    jmenu_clearenums(menu, command);
    for (long i = 0; i < jwind_getcount(); i++)
        if (t_object *w = jwind_getat(i); w && listed_window(w))
            s.windows.push_back(w);
    // strcmp orders by byte, so "Zebra" comes before "apple". The stable sort keeps windows of
    // equal title in the order jwind_getat gave them.
    std::stable_sort(s.windows.begin(), s.windows.end(), [](t_object *a, t_object *b) {
        return strcmp(window_title(a)->s_name, window_title(b)->s_name) < 0;
    });
    for (t_object *w : s.windows) {
        t_jmenuitem *item = nullptr;
        jmenu_addenum2(menu, command, window_title(w)->s_name, &item);
        // The item carries a bare window pointer and does not own it. The window may be gone by
        // the time the item is chosen, so zun_window tests it first.
        if (item)
            item->i_data = w;
    }
    return 0;
}

// Goes from the id to the menu item, from the item to the window stored by zun_listwindows, and
// from there to the object that getwind returns.
long zun_window(t_object *, t_symbol *, long ac, t_atom *av, t_atom *)
{
    long id = item_id(ac, av);
    t_jmenuitem *item = jmenuitem_fromid((uint32_t)id);
    auto *w = item ? (t_object *)item->i_data : nullptr;
    if (w && object_isalive(w))
        if (auto *wind = (t_object *)object_method(w, sym("getwind"))) {
            // The move happens before the window is raised, and only with Option held.
            if (option_down())
                object_method(wind, sym("movetomainscreen"));
            object_method(wind, sym("bringtofront"));
        }
    // Reported even when the item or its window no longer exists, so the patcher's menu bar still
    // learns which command was chosen.
    interface_menubar_process(id);
    return 0;
}

long zun_bringalltofront(t_object *, t_symbol *, long ac, t_atom *av)
{
    // From the back to the front, so that the windows keep their order.
    for (long i = jwind_getcount() - 1; i >= 0; i--)
        if (t_object *w = jwind_getat(i))
            object_method(w, sym("bringtofront"));
    report_first(ac, av);
    return 0;
}

// The id is reported only after the windows have been asked to close.
long zun_closeall(t_object *, t_symbol *, long ac, t_atom *av)
{
    jwind_closeall();
    report_first(ac, av);
    return 0;
}

long zun_showclue(t_object *, t_symbol *s, long ac, t_atom *av)
{
    missing(s, "showclue", "the clue window");
    report_first(ac, av);
    return 0;
}

long zun_zunwindow(t_object *, t_symbol *s, long ac, t_atom *av)
{
    // The console_show slot only tells whether a console window is available; the showing itself
    // is done by post_shownew.
    if (window_seam().console_show)
        post_shownew();
    else
        missing(s, "zunwindow", "the console window");
    report_first(ac, av);
    return 0;
}

// Hides windows whose patcher has a parent, so top-level patchers stay. Windows with no patcher
// behind them, and owners with no hidewindow method, are passed over.
long zun_hidesubs(t_object *, t_symbol *, long ac, t_atom *av)
{
    // Counting down keeps the remaining indexes valid should hiding a window take it out of the
    // list.
    for (long i = jwind_getcount() - 1; i >= 0; i--) {
        t_object *owner = owner_of(jwind_getat(i));
        t_jpatcher *p = owner ? patcherview_get_patcher(owner) : nullptr;
        if (p && jpatcher_get_parentpatcher(p) && zgetfn(owner, sym("hidewindow")))
            object_method(owner, sym("hidewindow"));
    }
    report_first(ac, av);
    return 0;
}

long zun_minimizeall(t_object *, t_symbol *, long ac, t_atom *av)
{
    SendCommandProcessEvent(0x6D696E61);   // 'mina'
    report_first(ac, av);
    return 0;
}

// ---- Folder menus.

long skip_dsp_status(uint32_t, const char *name, short)
{
    // A filter handed to the folder enumeration of the editors. It matches the text anywhere in
    // the name and is case-sensitive.
    return strstr(name, "DSP Status") ? 1 : 0;
}

// Looks the folder up by name once and remembers the outcome, failure included: a folder that was
// missing at the first listing stays missing until the program restarts. The caller passes its own
// flag and folder field, so the two menus do not disturb each other.
bool find_folder(const char *name, bool &sought, short &folder)
{
    if (!sought) {
        sought = true;
        if (path_sysnameinpath(name, &folder) != 0)
            folder = 0;
    }
    return folder != 0;
}

// When the folder is not found, the menu and the old table are both left untouched. Otherwise a
// new table receives the ids that zun_editor resolves later.
long zun_listeditors(t_object *, t_jmenu *menu, t_jcommand *command)
{
    MenuState &s = state();
    if (!find_folder("preference-editors", s.editors_sought, s.editors_folder))
        return 0;
    jmenu_enumerate_path(menu, command, s.editors_folder, 6, skip_dsp_status, 1, fresh_table(s.editors));
    return 0;
}

long zun_editor(t_object *, t_symbol *, long ac, t_atom *av)
{
    long id = item_id(ac, av);
    post("prefeditors_fromcmd cmd %lx", id);
    uint32_t type = 0;
    char name[MAX_FILENAME_CHARS];
    short path = 0;
    // The id has meaning only in the table of the latest listing. Name and path are used only
    // after a zero result, since they hold nothing useful otherwise.
    if (jmenu_enumerate_getfile(state().editors, (uint32_t)id, &type, name, &path, nullptr) == 0)
        onecopy_fileload(name, path);
    return 0;
}

long zun_listclippings(t_object *, t_jmenu *menu, t_jcommand *command)
{
    MenuState &s = state();
    if (!find_folder("clippings", s.clippings_sought, s.clippings_folder))
        return 0;
    // The table is also published on a symbol for code that finds it by name. This must be
    // repeated at each listing, because fresh_table has just freed the table the symbol pointed
    // to.
    gensym("__clippings_hashtab__")->s_thing = (t_object *)fresh_table(s.clippings);
    jmenu_enumerate_path(menu, command, s.clippings_folder, 3, nullptr, 1, s.clippings);
    // The listing runs again and again, but the folder needs only one watch, so the flag is set on
    // the first pass.
    if (!s.clippings_watched) {
        s.clippings_watched = true;
        jcommand_watchpath(command, s.clippings_folder, 0);
    }
    return 0;
}

// Adds 17 items without text, with icon indexes 143 to 159 in order. An item that gets id 0 was
// not created and receives no icon.
long zun_listcolors(t_object *, t_jmenu *menu, t_jcommand *command)
{
    jmenu_clearenums(menu, command);
    for (long k = 0; k < 17; k++)
        if (uint32_t id = jmenu_addenum(menu, command, ""))
            sysmenu_cmdid_seticonindex(id, 143 + k);
    return 0;
}

long zun_listrecent(t_object *, t_jmenu *menu, t_jcommand *command)
{
    recent_enumerate(menu, command);
    return 0;
}

long zun_listtemplates(t_object *, t_jmenu *menu, t_jcommand *command)
{
    templates_enumerate(menu, command);
    return 0;
}

long zun_listextras(t_object *, t_jmenu *menu, t_jcommand *command)
{
    extras_enumerate(menu, command);
    return 0;
}

// ---- Named commands.

long zun_definecommand(t_object *, t_symbol *, long ac, t_atom *av)
{
    // Expects the command name, its owner and at least one atom of content. Anything shorter or of
    // another type is dropped without a message.
    if (ac < 3 || av[0].a_type != ATOMTYPE_SYMBOL || av[1].a_type != ATOMTYPE_SYMBOL)
        return 0;
    // The stored list opens with two integers: the number of atoms after the first content atom,
    // and 0. With ac = 5 the list is 2, 0, av[2], av[3], av[4], five atoms in all.
    std::vector<t_atom> list(2);
    atom_setlong(&list[0], ac - 3);
    atom_setlong(&list[1], 0);
    list.insert(list.end(), av + 2, av + ac);
    MenuState &s = state();
    if (!s.named)
        s.named = hashtab_new(0);
    t_object *inner = nullptr;
    // The owner's inner table is made on its first command and reused afterwards, so later
    // definitions join the earlier ones.
    if (hashtab_lookup(s.named, av[1].a_w.w_sym, &inner) != 0 || !inner) {
        inner = (t_object *)hashtab_new(0);
        hashtab_readonly((t_hashtab *)inner, 1);
        hashtab_store(s.named, av[1].a_w.w_sym, inner);
    }
    hashtab_store((t_hashtab *)inner, av[0].a_w.w_sym, (t_object *)atomarray_new((long)list.size(), list.data()));
    return 0;
}

long zun_lookupcommand(t_object *, t_symbol *, long ac, t_atom *av, t_atom *rv)
{
    // The reply is set before the arguments are examined, so each early return leaves a defined
    // value in it.
    if (rv)
        atom_setsym(rv, sym(""));
    t_object *inner = nullptr, *list = nullptr;
    // The argument order is the reverse of definecommand: here the owner comes first, then the
    // name. The chain stops at the first failure, which keeps the later lookups from using a null
    // table.
    if (ac < 2 || !rv || av[0].a_type != ATOMTYPE_SYMBOL || av[1].a_type != ATOMTYPE_SYMBOL || !state().named ||
        hashtab_lookup(state().named, av[0].a_w.w_sym, &inner) != 0 || !inner ||
        hashtab_lookup((t_hashtab *)inner, av[1].a_w.w_sym, &list) != 0 || !list)
        return 0;
    // The reply refers to the stored atom array itself, not to a copy, so the table and the caller
    // share it.
    atom_setobj(rv, list);
    return 0;
}

// Accepts a message and does nothing, without the notice that missing() would post.
long zun_menunothing(t_object *, t_symbol *, long, t_atom *)
{
    return 0;
}

} // namespace

void zun_menus_addmethods(t_class *c)
{
    // The type must agree with the handler's parameters, since the method cast hides a mismatch
    // from the compiler. GIMME passes symbol, count and atoms; GIMMEBACK adds a reply atom; CANT
    // passes arguments unchecked and is meant for calls from C code.
    constexpr short G = ATOMTYPE_GIMME, GB = ATOMTYPE_GIMMEBACK, CANT = ATOMTYPE_CANT, L = ATOMTYPE_LONG;
    class_addmethod(c, (method)zun_updatemenu, "updatemenu", CANT, 0);
    class_addmethod(c, (method)zun_updatecommand, "updatecommand", CANT, 0);
    class_addmethod(c, (method)zun_newtext, "runtime_newtext", G, 0);
    class_addmethod(c, (method)zun_about, "about", G, 0);
    class_addmethod(c, (method)zun_open, "open", G, 0);
    class_addmethod(c, (method)zun_open, "jopen", G, 0);
    class_addmethod(c, (method)zun_missing_texteditor, "openastext", G, 0);
    class_addmethod(c, (method)zun_openrecent, "openrecent", G, 0);
    class_addmethod(c, (method)zun_editor, "editor", G, 0);
    class_addmethod(c, (method)zun_extra, "extra", GB, 0);
    class_addmethod(c, (method)zun_window, "window", GB, 0);
    class_addmethod(c, (method)zun_missing_midisetup, "midisetup", G, 0);
    class_addmethod(c, (method)zun_resume, "resume", G, 0);
    class_addmethod(c, (method)zun_optionsdirty, "optionsdirty", 0);
    class_addmethod(c, (method)zun_newobjectlist, "newobjectlist", L, 0);
    class_addmethod(c, (method)zun_snaptogrid, "snaptogrid", L, 0);
    class_addmethod(c, (method)zun_missing_preferences, "preferences", G, 0);
    class_addmethod(c, (method)zun_openweb, "openweb", G, 0);
    class_addmethod(c, (method)zun_showdoc, "showdoc", G, 0);
    class_addmethod(c, (method)zun_showdoc, "opendoc", G, 0);
    class_addmethod(c, (method)zun_docpage, "zunindex", G, 0);
    class_addmethod(c, (method)zun_docpage, "docintro", G, 0);
    class_addmethod(c, (method)zun_doctesting, "doctesting", G, 0);
    class_addmethod(c, (method)zun_definecommand, "definecommand", G, 0);
    class_addmethod(c, (method)zun_lookupcommand, "lookupcommand", GB, 0);
    class_addmethod(c, (method)zun_bringalltofront, "bringalltofront", G, 0);
    class_addmethod(c, (method)zun_closeall, "closeall", G, 0);
    class_addmethod(c, (method)zun_showclue, "showclue", G, 0);
    class_addmethod(c, (method)zun_zunwindow, "zunwindow", G, 0);
    class_addmethod(c, (method)zun_hidesubs, "hidesubs", G, 0);
    class_addmethod(c, (method)zun_minimizeall, "minimizeall", G, 0);
    class_addmethod(c, (method)zun_listrecent, "listrecent", CANT, 0);
    class_addmethod(c, (method)zun_listtemplates, "listtemplates", CANT, 0);
    class_addmethod(c, (method)zun_listextras, "listextras", CANT, 0);
    class_addmethod(c, (method)zun_recentfile, "recentfile", ATOMTYPE_SYMBOL, ATOMTYPE_SYMBOL, ATOMTYPE_DEFLONG, 0);
    class_addmethod(c, (method)zun_listeditors, "listeditors", CANT, 0);
    class_addmethod(c, (method)zun_listwindows, "listwindows", CANT, 0);
    class_addmethod(c, (method)zun_listclippings, "listclippings", CANT, 0);
    class_addmethod(c, (method)zun_listcolors, "listcolors", CANT, 0);
    class_addmethod(c, (method)zun_newpatcher, "newpatcher", G, 0);
    // These names are bound to the empty handler so that sending them is not an error. A command
    // that gains a real handler has to leave this list.
    for (const char *name : {"newjpatcher", "newtable", "newtimeline", "template", "newfromclipboard",
                             "install", "traceenable", "tracedisable", "tracestep", "tracecontinue", "traceabort",
                             "tracepause", "traceautostep", "cascade", "tilehorizontally", "tilevertically",
                             "restoreall", "filepreferences", "defaults", "debugpanel", "listfonts", "listskinfiles"})
        class_addmethod(c, (method)zun_menunothing, name, G, 0);
}
