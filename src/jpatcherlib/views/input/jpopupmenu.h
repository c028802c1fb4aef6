// Popup menus for boxes, palettes and plug-ins: items with ids, colours,
// ticks and icons, submenus, separators and headers, colours and a font of
// the menu's own, shown modally at a screen point; the call returns the id
// chosen, 0 for none. One hover callback, shared by every menu, reports the
// item under the pointer while a menu is open. Main thread only.
#pragma once

#include "core/kernel/base/types.h"
#include "jpatcherlib/graphics/jgraphics_types.h"

// A popup menu.
typedef struct _jpopupmenu t_jpopupmenu;

// Told the highlighted item while a menu is open: its UTF-8 text, its id and
// whether it is active, ticked, a separator.
typedef void (*t_jpopupmenu_itemcallback)(void *data, const char *text, long itemid, long active, long ticked,
                                          long separator);

// A new empty menu; the caller destroys it.
ZUN_EXTERN t_jpopupmenu *jpopupmenu_create(void);
// Destroys the menu and its colours and font; always 0.
ZUN_EXTERN long jpopupmenu_destroy(t_jpopupmenu *menu);
// Removes every item.
ZUN_EXTERN void jpopupmenu_clear(t_jpopupmenu *menu);
// Sets the hover callback every menu shares (null: no reports).
ZUN_EXTERN void jpopupmenu_setitemcallback(t_jpopupmenu_itemcallback fn, void *data);
// The menu's text, background, highlighted text and highlighted background colours.
ZUN_EXTERN void jpopupmenu_setcolors(t_jpopupmenu *menu, t_jrgba text, t_jrgba background,
                                     t_jrgba highlightedtext, t_jrgba highlightedbackground);
// The menu's header text colour.
ZUN_EXTERN void jpopupmenu_setheadercolor(t_jpopupmenu *menu, t_jrgba *color);
// The menu's font (its toolkit font is copied).
ZUN_EXTERN void jpopupmenu_setfont(t_jpopupmenu *menu, t_jfont *font);
// Adds an item: in textcolor when not null, ticked when checked, greyed and
// not choosable when disabled, with the surface's image as icon (not copied:
// the surface must outlive the menu) when icon is not null.
ZUN_EXTERN void jpopupmenu_additem(t_jpopupmenu *menu, int itemid, const char *text, t_jrgba *textcolor,
                                   int checked, int disabled, t_jsurface *icon);
// Adds a submenu item with a copy of the submenu's items as they are now.
ZUN_EXTERN void jpopupmenu_addsubmenu(t_jpopupmenu *menu, const char *name, t_jpopupmenu *submenu, int disabled);
// Adds a separator line.
ZUN_EXTERN void jpopupmenu_addseperator(t_jpopupmenu *menu);
// Adds a section header, which cannot be chosen.
ZUN_EXTERN void jpopupmenu_addheader(t_jpopupmenu *menu, const char *text);
// Does nothing: owner-drawn items are not offered.
ZUN_EXTERN void jpopupmenu_addownerdrawitem(t_jpopupmenu *menu, int itemid, t_object *box);
// Shows the menu modally at the screen point (coordinates cut to integers),
// keeping the item defitemid in view; the id chosen, 0 for none (and at once
// without a display).
ZUN_EXTERN int jpopupmenu_popup(t_jpopupmenu *menu, t_pt screen, int defitemid);
// Shows the menu beside the box's rectangle in the view; as jpopupmenu_popup.
ZUN_EXTERN int jpopupmenu_popup_nearbox(t_jpopupmenu *menu, t_object *box, t_object *view, int defitemid);
// Shows the menu from dx right of the box's top-left corner (dx counted in
// canvas units and again in screen pixels) down to the display's bottom, so
// that it opens above the box; as jpopupmenu_popup.
ZUN_EXTERN int jpopupmenu_popup_abovebox(t_jpopupmenu *menu, t_object *box, t_object *view, int dx, int defitemid);
// Dismisses every popup menu shown.
ZUN_EXTERN void jpopupmenu_closeall(void);
