// The native menus' tree: menus made and disposed of, the menu list and the
// bar, references, the Zun and Help menus, and the update handler that
// calls the zun object's "updatemenu" before a menu shows. The command and
// menu system, plug-ins and the toolkit's bar read and change it.
#include "jpatcherlib/views/menus/sysmenu.h"
#include "jpatcherlib/views/menus/sysmenu_internal.h"
#include "jpatcherlib/views/menus/sysmenu_runtime.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "core/kernel/base/strings.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/symbol.h"

namespace {

// Owns the program's native menus and tracks where they show. sysmenu_new puts a menu into the
// owning list, sysmenu_insert places it in the menu list and perhaps the bar, which hold plain
// pointers, and sysmenu_dispose clears those pointers before freeing it. The Zun and Help menus
// are owned apart, so inserting or disposing of them does nothing. sysmenu_islive checks a handle
// against the owned menus before a call reads it, and changes to the bar's list are announced
// through sysmenu_barchanged.
struct Menus {
    std::vector<std::unique_ptr<t_sysmenu>> made;   // every menu not disposed of
    std::vector<t_sysmenu *> list;                  // the menu list, in order of insertion
    std::vector<t_sysmenu *> bar;                   // the bar's own menus, in order
    std::unique_ptr<t_sysmenu> app;                 // the Zun menu, first in the bar
    std::unique_ptr<t_sysmenu> help;                // the Help menu, last once it has items
};

Menus &menus()
{
    static Menus m;
    return m;
}

void remove_from(std::vector<t_sysmenu *> &v, const t_sysmenu *m)
{
    v.erase(std::remove(v.begin(), v.end(), m), v.end());
}

// Reads through m, so the menu must still be made: sysmenu_dispose calls this before it erases the
// owner.
void unlist(t_sysmenu *m)
{
    Menus &s = menus();
    // Looked up before the removal, since afterwards the bar no longer tells whether it held the
    // menu.
    bool in_bar = std::find(s.bar.begin(), s.bar.end(), m) != s.bar.end();
    remove_from(s.list, m);
    remove_from(s.bar, m);
    m->listed = false;
    if (in_bar)
        sysmenu_barchanged();
}

// Listing twice keeps the first place in the list, so the search order of sysmenu_menufromid stays
// the same.
void list(t_sysmenu *m)
{
    if (m->listed)
        return;
    menus().list.push_back(m);
    m->listed = true;
}

// A null text makes a separator; an empty one makes an ordinary item with no text.
t_sysitem item_of(const char *text, uint32_t cmdid)
{
    t_sysitem i;
    i.separator = !text;
    i.text = text ? text : "";
    i.cmdid = cmdid;
    return i;
}

} // namespace

// Only compares addresses and never reads through m, so a handle kept after sysmenu_dispose may be
// passed in.
bool sysmenu_islive(const t_sysmenu *m)
{
    if (!m)
        return false;
    const Menus &s = menus();
    if (m == s.app.get() || m == s.help.get())
        return true;
    return std::any_of(s.made.begin(), s.made.end(), [m](const auto &p) { return p.get() == m; });
}

// Does nothing for a menu without the handler flag, such as the Zun menu, or while no object is
// bound to the symbol. The handle is not checked here, so the caller passes a live menu or null.
void sysmenu_update(t_sysmenu *m)
{
    if (!m || !m->handler)
        return;
    t_object *zun = gensym("zun")->s_thing;
    if (!zun)
        return;
    if (method update = zgetfn(zun, gensym("updatemenu")))
        update(zun, m);
}

void sysmenu_populate(t_sysmenu *m)
{
    // A submenu may be listed under several items; a menu that leads back to
    // one above it is updated once.
    std::vector<t_sysmenu *> seen;
    std::vector<t_sysmenu *> todo{m};
    while (!todo.empty()) {
        t_sysmenu *next = todo.back();
        todo.pop_back();
        if (!sysmenu_islive(next) || std::find(seen.begin(), seen.end(), next) != seen.end())
            continue;
        seen.push_back(next);
        sysmenu_update(next);
        if (!sysmenu_islive(next))
            continue;   // its update disposed of it
        // The items are read after the update, so submenus that the update has just attached are
        // visited too.
        for (const t_sysitem &i : next->items)
            if (i.submenu)
                todo.push_back(i.submenu);
    }
}

void sysmenu_init(void)
{
}

t_sysmenu *sysmenu_new(short id, const char *title)
{
    auto m = std::make_unique<t_sysmenu>();
    m->id = id;
    m->title = title ? title : "";
    m->handler = true;
    // Taken before the move, which leaves m empty. The handle stays valid when the vector grows,
    // because only the owning pointers move and not the menus.
    t_sysmenu *x = m.get();
    menus().made.push_back(std::move(m));
    return x;
}

void sysmenu_dispose(t_sysmenu *m)
{
    Menus &s = menus();
    auto it = std::find_if(s.made.begin(), s.made.end(), [m](const auto &p) { return p.get() == m; });
    if (it == s.made.end())
        return;
    unlist(m);
    // Submenu pointers do not own their menu, so each item that leads to this one is cleared
    // before the memory goes; the Zun and Help menus are outside made and get their own pass.
    for (const auto &other : s.made)
        for (t_sysitem &i : other->items)
            if (i.submenu == m)
                i.submenu = nullptr;
    for (t_sysmenu *own : {s.app.get(), s.help.get()})
        if (own)
            for (t_sysitem &i : own->items)
                if (i.submenu == m)
                    i.submenu = nullptr;
    s.made.erase(it);
}

void sysmenu_insert(t_sysmenu *m, short before)
{
    if (!sysmenu_islive(m) || m == menus().app.get() || m == menus().help.get())
        return;
    list(m);
    // With -1 the menu is findable by id but gets no place in the bar; one already in the bar
    // stays there.
    if (before == -1)
        return;
    std::vector<t_sysmenu *> &bar = menus().bar;
    // Removing first makes a repeated insert a move. With bar ids 1, 2, 3, inserting menu 3 before
    // 2 gives 1, 3, 2. It also comes before the search, as erasing would invalidate the position
    // found.
    remove_from(bar, m);
    // A before of 0 matches no menu, not even one whose id is 0, so the search runs to the end and
    // the menu is appended.
    auto at = std::find_if(bar.begin(), bar.end(), [before](t_sysmenu *b) { return before && b->id == before; });
    bar.insert(at, m);
    sysmenu_barchanged();
}

void sysmenu_insertsubmenu(t_sysmenu *m)
{
    sysmenu_insert(m, -1);
}

void sysmenu_delete(short id)
{
    sysmenu_deletemh(sysmenu_menufromid(id));
}

// The menu stays made and keeps its items, so it can be inserted again later; only sysmenu_dispose
// frees it.
void sysmenu_deletemh(t_sysmenu *m)
{
    if (sysmenu_islive(m))
        unlist(m);
}

short sysmenu_getid(t_sysmenu *m)
{
    return sysmenu_islive(m) ? m->id : 0;
}

// Searches the menu list alone: the Zun and Help menus and menus not yet inserted are not found.
// When two share an id, the one listed first is returned.
t_sysmenu *sysmenu_menufromid(short id)
{
    for (t_sysmenu *m : menus().list)
        if (m->id == id)
            return m;
    return nullptr;
}

void sysmenu_gettitle(t_sysmenu *m, char *buf)
{
    if (buf)
        strncpy_zero(buf, sysmenu_islive(m) ? m->title.c_str() : "", SYSMENU_TEXTMAX);
}

// Keeps one value per tag, a second call replacing the first. The menu does not own the value, so
// disposing of the menu leaves it to the caller.
void sysmenu_setreference(t_sysmenu *m, uint32_t tag, void *value)
{
    if (!sysmenu_islive(m))
        return;
    for (auto &r : m->references)
        if (r.first == tag) {
            r.second = value;
            return;
        }
    m->references.emplace_back(tag, value);
}

void *sysmenu_getreference(t_sysmenu *m, uint32_t tag)
{
    if (!sysmenu_islive(m))
        return nullptr;
    for (const auto &r : m->references)
        if (r.first == tag)
            return r.second;
    return nullptr;
}

// ---- The Zun and Help menus.

t_sysmenu *sysmenu_appmenu(void)
{
    Menus &s = menus();
    if (!s.app) {
        s.app = std::make_unique<t_sysmenu>();
        s.app->title = "Zun";
        s.app->items = {item_of("About Zun", k_sysmenu_cmd_about), item_of("Preferences...", k_sysmenu_cmd_prefs),
                        item_of(nullptr, 0), item_of("Quit Zun", k_sysmenu_cmd_quit)};
        s.app->items[1].enabled = false;
        s.app->items[3].character = 'Q';
    }
    return s.app.get();
}

// Must agree with the item order in sysmenu_appmenu: Preferences is at index 1 there, hence item
// 2.
short sysmenu_appmenu_prefsitem(void)
{
    sysmenu_appmenu();
    return 2;
}

std::vector<t_sysmenu *> sysmenu_listed(void)
{
    std::vector<t_sysmenu *> all = menus().list;
    for (const auto &m : menus().made)
        if (!m->listed)
            all.push_back(m.get());
    return all;
}

t_sysmenu *sysmenu_helpmenu(void)
{
    return menus().help.get();
}

// Creates the menu if needed, unlike sysmenu_helpmenu, which only reports it.
long sysmenu_gethelp(t_sysmenu **m)
{
    Menus &s = menus();
    if (!s.help) {
        s.help = std::make_unique<t_sysmenu>();
        s.help->title = "Help";
    }
    s.help->handler = true;
    if (m)
        *m = s.help.get();
    return 0;
}

// Works by swapping, so passing the same variables a second time restores the earlier font and
// size. A null pointer leaves that attribute alone.
void sysmenu_setfont(t_sysmenu *m, short *font, short *size)
{
    if (!sysmenu_islive(m))
        return;
    if (font)
        std::swap(m->font, *font);
    if (size)
        std::swap(m->size, *size);
}

// ---- The bar.

std::vector<t_sysmenu *> sysmenu_barmenus(void)
{
    Menus &s = menus();
    std::vector<t_sysmenu *> shown{sysmenu_appmenu()};
    shown.insert(shown.end(), s.bar.begin(), s.bar.end());
    if (s.help && !s.help->items.empty())
        shown.push_back(s.help.get());
    return shown;
}

t_sysmenubar *sysmenu_getbar(void)
{
    auto *b = new t_sysmenubar;   // the caller's, until sysmenu_destroybar
    b->menus = menus().bar;
    return b;
}

// Menus of the old bar that the saved one lacks leave the bar but stay in the menu list.
void sysmenu_setbar(t_sysmenubar *bar)
{
    if (!bar)
        return;
    Menus &s = menus();
    s.bar.clear();
    for (t_sysmenu *m : bar->menus)
        if (sysmenu_islive(m) && m != s.app.get() && m != s.help.get()) {
            list(m);
            s.bar.push_back(m);
        }
    sysmenu_barchanged();
}

void sysmenu_destroybar(t_sysmenubar *bar)
{
    delete bar;
}

t_sysmenubar *sysmenu_getnewbar(short)
{
    return nullptr;
}

// These menus leave the menu list too, so their ids are no longer found until they are inserted
// again or sysmenu_setbar lists them.
void sysmenu_clearbar(void)
{
    Menus &s = menus();
    for (t_sysmenu *m : s.bar)
        remove_from(s.list, m), m->listed = false;
    s.bar.clear();
    sysmenu_barchanged();
}

void sysmenu_drawbar(void)
{
    sysmenu_barchanged();
}

void sysmenu_hilite(short)
{
}

// Frees all menus, so every handle given out before is stale afterwards. The lists of plain
// pointers are emptied before their owners.
void sysmenu_reset(void)
{
    Menus &s = menus();
    s.list.clear();
    s.bar.clear();
    s.made.clear();
    s.app.reset();
    s.help.reset();
    sysmenu_barchanged();
}
