// The native menus' tree as their files share it: a menu's items, the menu
// list and the bar. Not offered to plug-ins and may change; included only
// by the menus' own files and their tests.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "jpatcherlib/views/menus/sysmenu.h"

// One item of a native menu.
struct t_sysitem {
    std::string text;
    bool separator = false;
    bool enabled = true;
    long mark = 0;             // SYSMENU_CHECKMARK or another mark character, 0 for none
    long character = 0;        // the Command-key character
    long modifiers = 0;        // bits 0 to 2 only
    long glyph = 0;            // a key glyph in place of the character
    uint32_t cmdid = 0;
    long icon = 0;             // the platform's icon index
    t_sysmenu *submenu = nullptr;   // not owned
};

struct _sysmenu {
    short id = 0;
    std::string title;
    std::vector<t_sysitem> items;
    std::vector<std::pair<uint32_t, void *>> references;
    bool handler = false;      // the update handler is installed
    bool listed = false;       // in the menu list
    short font = 0;
    short size = 0;
};

struct _sysmenubar {
    std::vector<t_sysmenu *> menus;
};

// The item (1-based) of the menu, or null.
t_sysitem *sysmenu_item(t_sysmenu *m, short item);
// Whether the handle names a menu that is still made (the Zun and Help menus too).
bool sysmenu_islive(const t_sysmenu *m);
// The menu list, in order of insertion, then every other menu made.
std::vector<t_sysmenu *> sysmenu_listed(void);
// The Help menu, or null while nothing asked for it.
t_sysmenu *sysmenu_helpmenu(void);
// Tells the toolkit's bar that its menus or titles changed (in sysmenu_toolkit.cpp).
void sysmenu_barchanged(void);
// Calls the update handler of one menu: the zun object's "updatemenu".
void sysmenu_update(t_sysmenu *m);
// The toolkit's pop-up of the menu at the screen point; the 1-based item of
// which menu was chosen, or {null, 0} (in sysmenu_toolkit.cpp).
std::pair<t_sysmenu *, short> sysmenu_toolkit_popup(t_sysmenu *m, short top, short left, short item);
