// What the runtime's own layers use of the native menus beyond the plug-in
// calls: the tree read back item by item, the Zun menu, scripted pop-up
// choices, the shortcut a key press stands for, the menu bar of the
// windows. For the runtime alone, not offered to plug-ins; may change. C++
// only. Main thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/kernel/base/types.h"

#include "jpatcherlib/views/menus/sysmenu.h"

namespace juce {
class KeyPress;
class MenuBarModel;
class ModifierKeys;
} // namespace juce

// The fixed command ids of the Zun menu's items.
constexpr uint32_t k_sysmenu_cmd_about = 0x61626F75;   // 'abou'
constexpr uint32_t k_sysmenu_cmd_prefs = 0x70726566;   // 'pref'
constexpr uint32_t k_sysmenu_cmd_quit = 0x71756974;    // 'quit'

// One item of a native menu as it stands now.
struct t_sysmenu_iteminfo {
    std::string text;
    bool separator = false;
    bool enabled = true;
    long mark = 0;
    long character = 0;       // the Command-key character, 0 for none
    long modifiers = 0;       // SYSMENU_SHIFT, SYSMENU_OPTION, SYSMENU_CONTROL
    long glyph = 0;           // a key glyph, 0 for none
    uint32_t cmdid = 0;
    long icon = 0;
    t_sysmenu *submenu = nullptr;
};

// The item (1-based), or false when the menu lacks it.
bool sysmenu_iteminfo(t_sysmenu *m, short item, t_sysmenu_iteminfo *info);

// The program's own first menu, "Zun": About, Preferences (disabled until a
// menu of the interface merges it), a separator and Quit.
t_sysmenu *sysmenu_appmenu(void);
// The Preferences item's number in the Zun menu.
short sysmenu_appmenu_prefsitem(void);
// Inserts a copy of an item (a separator when text is null) into a menu
// after item after (0: at the top), with the command id given.
void sysmenu_insertafter(t_sysmenu *m, short after, const char *text, uint32_t cmdid);

// The menus the bar shows now, in order: the Zun menu, the bar's own list,
// then the Help menu when it has items.
std::vector<t_sysmenu *> sysmenu_barmenus(void);
// Calls the update handler of the menu and of every menu below it (its
// submenus), as the platform does before it shows them.
void sysmenu_populate(t_sysmenu *m);

// The next pop-up menus answer with these items (1-based; 0: closed without
// a choice), one each, before anything is shown; with none left they are
// shown (at once 0 without a display).
void sysmenu_script_popup(const std::vector<short> &items);
// The number of scripted answers not used yet.
size_t sysmenu_script_left(void);

// The shortcut text xdotool types for an item's shortcut ("ctrl+shift+n",
// "ctrl+alt+BackSpace"), empty for none: Command is Ctrl, Option is Alt,
// Control is Super.
std::string sysmenu_shortcut_x11key(long character, long modifiers, long glyph);
// The bar's item whose shortcut the key press held with the system's
// Control (Super) stands for, for the window whose key it is: found runs it
// after its menu updates, and a disabled item does nothing; false when no
// item has that shortcut.
bool sysmenu_keypressed(const juce::KeyPress &key, bool control, t_object *window);
// Whether an item's shortcut is the key press: Command (Ctrl) always,
// Shift, Option (Alt) and Control (Super) exactly as the modifiers say.
bool sysmenu_shortcut_matches(long character, long modifiers, long glyph, const juce::KeyPress &key, bool control);

// Who runs the command ids of items chosen from a window's bar or by their
// shortcut, with that window (null: nobody; they do nothing).
void sysmenu_setcommandhandler(void (*fn)(uint32_t cmdid, t_object *window));
// The window whose bar menu is being built or whose key press is being
// handled, or null.
t_object *sysmenu_menuwindow(void);

// A new model of the menu bar for the window (the window's own, kept as
// long as it lives), or null without a display.
std::unique_ptr<juce::MenuBarModel> sysmenu_newbarmodel(t_object *window);
// Whether the windows show their bar.
bool sysmenu_barshown(void);
// Shows (1) or hides (0) the bar in every top-level window.
void sysmenu_showbar(long on);
// Takes the bar from every window (the library's shutdown).
void sysmenu_closebar(void);
// Frees every menu and the bar (the library's shutdown; tests).
void sysmenu_reset(void);
