// The command and menu system, as plug-ins reach it: commands, menus, the
// menu bar and toolbars read from the interface description at start-up,
// each menu item standing for a command that a choice sends to its target.
// The runtime's own calls are in jmenu_runtime.h. Main thread only.
#pragma once

#include "core/kernel/base/types.h"

// Registers the classes of commands, menus, the menu bar, toolbars, folder
// watchers and enumeration records and makes the tables, once; later calls
// return at once.
ZUN_EXTERN void jmenu_init(void);
// Records the command's state (its new items start with it) and sets or
// clears the check mark of each of its items; 0, or -1 for an unknown name.
ZUN_EXTERN t_err jmenu_command_setstate(t_symbol *name, long state);
