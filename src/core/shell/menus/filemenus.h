// The menus that list files rather than fixed commands: the recent files,
// the templates and the extras. The zun object's "listrecent",
// "listtemplates" and "listextras" fill them; "openrecent" and "extra" answer
// their items. The recent-files list is kept in memory and seeded from
// "recentitems.txt" in the preferences folder, but nothing ever enters it, so
// its menu stays empty; its entry points stay for the callers that report
// opened and saved files. The templates and extras list the patcher files of
// a folder found on the search path. Main thread.
#pragma once

#include "core/files/paths/path.h"
#include "core/kernel/base/types.h"

struct _jmenu;
struct _jcommand;

// ---- Recent files.
// Makes the list on its first use and reads "recentitems.txt" from the
// preferences folder (nothing when there is none); later calls do nothing.
ZUN_EXTERN void recent_init(void);
// A file the user opened or saved (name, folder, file type, flag): the time
// is read and nothing is recorded.
ZUN_EXTERN void recent_add(const char *name, short path, t_fourcc type, long flag);
// The zun object's "recentfile" (type of up to four characters, absolute
// path name, seconds since 1904 or 0): resolves the file; nothing is
// recorded; 0.
ZUN_EXTERN long recent_recentfile(t_symbol *type, t_symbol *pathname, long seconds);
// Fills the menu of the command: its generated items cleared, one item per
// entry, in list order.
ZUN_EXTERN void recent_enumerate(struct _jmenu *menu, struct _jcommand *command);
// The entry whose menu item has the number: nothing is opened; 0, or -1 when
// no entry has it.
ZUN_EXTERN long recent_fromcmd(long item);
// The list is never written: both do nothing.
ZUN_EXTERN void recent_exec(void);
ZUN_EXTERN void recent_save(void);

// ---- Templates.
// Fills the menu from the "templates" folder (found on the first call and,
// when there is one, watched from then on so that a change rebuilds the
// menu); without the folder the menu stays as it was.
ZUN_EXTERN void templates_enumerate(struct _jmenu *menu, struct _jcommand *command);
// The file behind an item of the last listing: 0 with its name
// (MAX_FILENAME_CHARS) and folder, or -1.
ZUN_EXTERN long templates_fromcmd(long item, char *name, short *path);
// Nothing to load: 0.
ZUN_EXTERN long templates_load(void);

// ---- Extras.
// Fills the menu from the "extras" folder inside "patches", else from an
// "extras" folder anywhere on the search path (found on the first call;
// never watched); without one the menu stays as it was.
ZUN_EXTERN void extras_enumerate(struct _jmenu *menu, struct _jcommand *command);
// Opens the file behind an item once (an open copy is brought to the front)
// and keeps a patcher's first window out of the Window menu; the patcher, or
// null when the item has no file or it does not open.
ZUN_EXTERN void *extras_fromcmd(long item);
