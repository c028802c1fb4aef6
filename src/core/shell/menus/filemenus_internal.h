// What the file menus' sources share: a menu filled from one folder's
// patcher files, with the table from item numbers to files of its last
// listing. Not offered to plug-ins; may change. C++ only. Main thread.
#pragma once

#include "core/kernel/base/types.h"

struct _jmenu;
struct _jcommand;
struct hashtab;

struct FolderMenu {
    bool sought = false;         // the folder was looked for
    short folder = 0;            // 0: there is none
    struct hashtab *items = nullptr;   // item number -> file, of the last listing

    // Replaces the table and fills the menu from the folder: the patcher
    // file types, subfolders as submenus, suffixes stripped. False (the menu
    // left as it was) without a folder.
    bool fill(struct _jmenu *menu, struct _jcommand *command);
    // The file behind an item of the last listing: 0, or -1.
    long file(long item, char *name, short *path) const;
};

// The menus' side of the skins: rebuilds the command's menu ("loadskin").
void skinmenu_rebuild(t_symbol *command);
