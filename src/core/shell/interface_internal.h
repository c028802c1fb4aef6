// The interface description and the zun object's menu commands, as the
// shell's files and tests share them. Not offered to plug-ins; it may
// change. C++ only. Main thread.
#pragma once

#include <stdint.h>

#include "core/kernel/base/types.h"

struct _jmenu;
struct _sysmenu;

// Start-up: binds "g_zun_snaptogrid", finds the "interfaces" folder (or
// says on standard output that it is missing and stops), reads
// "zuninterface.json" from it, then gives "quit", "about" and "preferences"
// their fixed ids.
void interface_init(void);
// A chosen command id for the window: 0, or -1 when no command has the id
// or there is no receiver.
long interface_process(long id, t_object *window);
// The front window: the zun object's "activewindow", or null.
t_object *interface_gettopwindow(void);
// The command enabling before the native menu shows, for the window.
void interface_setmenus_forwindow(t_object *window, struct _sysmenu *menu);
// Disables every command of target "owner" or "window".
void interface_setmenus_default(void);
// Tells a menu bar that a patcher bound to "menubar" about a Window-menu choice.
void interface_menubar_process(long id);
// Sends the application a command as though a menu item of that code had
// been chosen; the platform's own commands ('mina') are done when nothing
// takes it.
void SendCommandProcessEvent(uint32_t code);
// The "probeenable" preference, and the check of its command.
void probe_enable(long on);
// Sends "refresh" to every window object, the last first.
void zun_refreshall(void);
// Called when a search-path slot changes; nothing opens File Preferences here.
void filepreferences_update(void);
// The snap-to-grid flag that "g_zun_snaptogrid" is bound to.
char *interface_snaptogrid_flag(void);
// The overdrive command's check and enabled state, after overdrive changed.
void interface_overdrive_changed(long on, long locked);

// Binds the zun object's menu command messages to its class.
void zun_menus_addmethods(t_class *c);
