// The native menus: the only code that holds the program's menus as the
// platform shows them. A native menu is a menu of our own tree (the display
// shows the tree in every top-level window's menu bar and as pop-up menus);
// callers hold it by an opaque handle. Texts are UTF-8 and kept exactly as
// given; items are numbered from 1 in their menu; a menu has a 16-bit menu
// id; an item may carry a 32-bit command id. Before a menu shows, the zun
// object's "updatemenu" is called with it (menus made by sysmenu_new and the
// Help menu). The first menu of the bar is the program's own "Zun" menu
// (About 'abou', Preferences 'pref', Quit 'quit'); the Help menu comes last.
// Main thread only: the menus are not thread-safe.
#pragma once

#include <stdint.h>

#include "core/kernel/base/types.h"

// A native menu.
typedef struct _sysmenu t_sysmenu;
// A saved list of the menu bar's menus (sysmenu_getbar).
typedef struct _sysmenubar t_sysmenubar;

// Item marks: the check mark, or 0 for none.
ZUN_CONSTANT(long, SYSMENU_CHECKMARK, 0x12);
// Modifier bits of a shortcut beside Command, which every shortcut holds.
ZUN_CONSTANT(long, SYSMENU_SHIFT, 1);
ZUN_CONSTANT(long, SYSMENU_OPTION, 2);
ZUN_CONSTANT(long, SYSMENU_CONTROL, 4);
// The key glyph of the delete-left key (BackSpace on this keyboard).
ZUN_CONSTANT(long, SYSMENU_GLYPH_DELETE, 23);
// The longest text handed out, with its terminating zero.
ZUN_CONSTANT(long, SYSMENU_TEXTMAX, 256);

// ---- Menus and the menu list.
// Nothing to set up: the menus are made as they are asked for.
ZUN_EXTERN void sysmenu_init(void);
// A new empty menu with the id and title (null: empty), its update handler
// installed; the caller disposes of it.
ZUN_EXTERN t_sysmenu *sysmenu_new(short id, const char *title);
// Takes the menu out of the menu list and the bar and frees it; items of
// other menus forget it as their submenu. Null does nothing.
ZUN_EXTERN void sysmenu_dispose(t_sysmenu *m);
// Puts the menu into the menu list: before the bar's menu of id before, at
// the end of the bar for 0 (and for an id the bar does not hold), or as a
// hierarchical (submenu or pop-up) menu for -1.
ZUN_EXTERN void sysmenu_insert(t_sysmenu *m, short before);
// sysmenu_insert with -1.
ZUN_EXTERN void sysmenu_insertsubmenu(t_sysmenu *m);
// Makes sub the item's hierarchical menu and puts it into the menu list as one.
ZUN_EXTERN void sysmenu_assignsubmenu(t_sysmenu *m, short item, t_sysmenu *sub);
// Takes the menu of that id (or the menu itself) out of the menu list and the bar.
ZUN_EXTERN void sysmenu_delete(short id);
ZUN_EXTERN void sysmenu_deletemh(t_sysmenu *m);
// The menu's id; 0 for null.
ZUN_EXTERN short sysmenu_getid(t_sysmenu *m);
// The menu of the menu list with that id, or null.
ZUN_EXTERN t_sysmenu *sysmenu_menufromid(short id);
// The title into buf (SYSMENU_TEXTMAX bytes).
ZUN_EXTERN void sysmenu_gettitle(t_sysmenu *m, char *buf);

// ---- Items.
// The number of items; 0 for null.
ZUN_EXTERN short sysmenu_itemcount(t_sysmenu *m);
// Appends an item. A text longer than one character whose second-last
// character is "/" and whose first is no digit is appended as it is;
// otherwise an empty text becomes one blank and a text of a "-" followed by
// more gets a blank in front, so that it never reads as a separator.
ZUN_EXTERN void sysmenu_appenditem(t_sysmenu *m, const char *text);
// Appends an item with the text exactly as given.
ZUN_EXTERN void sysmenu_appendrawitem(t_sysmenu *m, const char *text);
ZUN_EXTERN void sysmenu_appendseparator(t_sysmenu *m);
// Sets the item's text exactly as given; nothing when the text is no UTF-8.
ZUN_EXTERN void sysmenu_settext(t_sysmenu *m, short item, const char *text);
// The item's text into buf (SYSMENU_TEXTMAX bytes); empty when it has none.
ZUN_EXTERN void sysmenu_gettext(t_sysmenu *m, short item, char *buf);
// Enables (non-zero) or disables the item.
ZUN_EXTERN void sysmenu_setitem(t_sysmenu *m, short item, long enable);
// Sets (non-zero low byte) or clears the check mark.
ZUN_EXTERN void sysmenu_checkitem(t_sysmenu *m, short item, long check);
ZUN_EXTERN void sysmenu_setmark(t_sysmenu *m, short item, long mark);
// The item's mark in *mark (0 when none, and for an item the menu lacks).
ZUN_EXTERN void sysmenu_getcheck(t_sysmenu *m, short item, long *mark);
// The shortcut: its Command-key character, its modifiers (bits 0 to 2).
ZUN_EXTERN void sysmenu_setcmd(t_sysmenu *m, short item, long character);
ZUN_EXTERN void sysmenu_setcmdmod(t_sysmenu *m, short item, long modifiers);
// For kind 1: the glyph when non-zero, else the key as Command character,
// then the modifiers when non-zero; other kinds do nothing.
ZUN_EXTERN void sysmenu_setshortcut(t_sysmenu *m, short item, long kind, long key, long modifiers, long reserved,
                                    long glyph);
ZUN_EXTERN void sysmenu_deleteitem(t_sysmenu *m, short item);
ZUN_EXTERN void sysmenu_deleteallitems(t_sysmenu *m);
// Copies count items from first, with their attributes, into dst after the
// item after (0: at the top).
ZUN_EXTERN void sysmenu_copyitems(t_sysmenu *src, short first, short count, t_sysmenu *dst, short after);

// ---- Command ids. The cmdid calls act on the first item, in any menu (the
// menu list's first), that carries the id, and do nothing when none does.
ZUN_EXTERN void sysmenu_cmdid_set(t_sysmenu *m, short item, uint32_t id);
ZUN_EXTERN void sysmenu_cmdid_settext(uint32_t id, const char *text);
ZUN_EXTERN void sysmenu_cmdid_check(uint32_t id, long check);
// The mark in *mark; left as it was when no item carries the id.
ZUN_EXTERN void sysmenu_cmdid_getcheck(uint32_t id, long *mark);
ZUN_EXTERN void sysmenu_cmdid_seticonindex(uint32_t id, long icon);

// ---- References: a pointer-sized value stored on the menu under a
// four-character tag.
ZUN_EXTERN void sysmenu_setreference(t_sysmenu *m, uint32_t tag, void *value);
// The stored value, or null when there is none.
ZUN_EXTERN void *sysmenu_getreference(t_sysmenu *m, uint32_t tag);

// ---- Pop-up menus. The menu pops up at the screen point with the item under
// the pointer; a choice does not also run as a command of the menu bar.
// The chosen menu id in the high 16 bits and the item in the low 16 bits,
// 0 when nothing was chosen (at once without a display).
ZUN_EXTERN long sysmenu_popup(t_sysmenu *m, short top, short left, short item);
// The command id of the chosen item, 0 when nothing was chosen.
ZUN_EXTERN uint32_t sysmenu_cmdid_popup(t_sysmenu *m, short top, short left, short item);

// ---- The bar.
// The program's Help menu (shown last in the bar once it has items), its
// update handler installed, in *m; 0.
ZUN_EXTERN long sysmenu_gethelp(t_sysmenu **m);
// Sets the menu's font and size and hands back the previous ones.
ZUN_EXTERN void sysmenu_setfont(t_sysmenu *m, short *font, short *size);
// A copy of the bar's list of menus, to restore later; freed with sysmenu_destroybar.
ZUN_EXTERN t_sysmenubar *sysmenu_getbar(void);
// Makes a saved list the bar (menus disposed of since are left out).
ZUN_EXTERN void sysmenu_setbar(t_sysmenubar *bar);
// Removes every menu from the bar (the Zun and Help menus stay).
ZUN_EXTERN void sysmenu_clearbar(void);
// Shows the bar's changes in every window.
ZUN_EXTERN void sysmenu_drawbar(void);

// ---- Further operations.
// Inserts an item after item (0: at the top); its text as sysmenu_appenditem's second rule.
ZUN_EXTERN void sysmenu_insertitem(t_sysmenu *m, short item, const char *text);
// Deletes the item and every item after it.
ZUN_EXTERN void sysmenu_deleteitemsfrom(t_sysmenu *m, short item);
// The Command-key character in *character (27 for an item with a submenu).
ZUN_EXTERN void sysmenu_getcmd(t_sysmenu *m, short item, long *character);
// The item's submenu in *sub and 1, or 0 when it has none.
ZUN_EXTERN long sysmenu_getsubmenu(t_sysmenu *m, short item, t_sysmenu **sub);
// The items, an item with a submenu counting as its submenu's items, recursively.
ZUN_EXTERN long sysmenu_itemsubcount(t_sysmenu *m);
ZUN_EXTERN void sysmenu_cmdid_enable(uint32_t id, long enable);
ZUN_EXTERN void sysmenu_cmdid_setcmd(uint32_t id, long character);
// The text into buf (SYSMENU_TEXTMAX bytes); buf stays as it was when no item has the id.
ZUN_EXTERN void sysmenu_cmdid_gettext(uint32_t id, char *buf);
// Deletes the first item with the id (m is not read).
ZUN_EXTERN void sysmenu_cmdid_delete(t_sysmenu *m, uint32_t id);
// Menus and bars from the application's resources, which this program has
// none of: null.
ZUN_EXTERN t_sysmenu *sysmenu_getnew(short resid);
ZUN_EXTERN t_sysmenubar *sysmenu_getnewbar(short resid);
// Frees a saved list.
ZUN_EXTERN void sysmenu_destroybar(t_sysmenubar *bar);
// Highlights a title of the bar: the window manager's menu bar has none; nothing.
ZUN_EXTERN void sysmenu_hilite(short id);
// Appends one item per desk accessory resource: there are none; nothing.
ZUN_EXTERN void sysmenu_appendaccessories(t_sysmenu *m);
// While the menu is tracked: its id in the high 16 bits and the item
// highlighted in the low 16 bits; 0 otherwise (no open menu reports its
// highlighted item on this platform, so always 0).
ZUN_EXTERN long sysmenu_trackeditem(t_sysmenu *m);
// Records the menu as the tracked one; with fn, fn runs once on the main
// thread (and again after each sysmenu_keeptracking); with null, stops that.
ZUN_EXTERN void sysmenu_track(t_sysmenu *m, method fn);
ZUN_EXTERN void sysmenu_keeptracking(void);
// The low 16 bits of sysmenu_trackeditem of the tracked menu, signed.
ZUN_EXTERN short sysmenu_gettrackitem(void);
// Always 0: nothing stores a pop-up result for it.
ZUN_EXTERN long sysmenu_popupitem(void);
// The Help menu's help item: enabled with the text, or disabled as "Zun Help"
// for null. No item is the help item here (its number is 0), so nothing changes.
ZUN_EXTERN void sysmenu_sethelptext(const char *text);
ZUN_EXTERN void sysmenu_accessory(void);
ZUN_EXTERN void sysmenu_restorehook(void);
ZUN_EXTERN long sysmenu_systemedit(void);
ZUN_EXTERN long sysmenu_sethook(void);
