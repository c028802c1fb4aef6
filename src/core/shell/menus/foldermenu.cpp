// A menu of one folder's patcher files, as the templates and extras menus
// list them, with the table from item numbers to files of its last listing.
#include "core/shell/menus/filemenus_internal.h"

#include "core/kernel/containers/hashtab.h"
#include "core/kernel/objects/object.h"
#include "jpatcherlib/views/menus/jmenu_runtime.h"

bool FolderMenu::fill(t_jmenu *menu, t_jcommand *command)
{
    if (!folder)
        return false;
    if (items)
        object_free(items);
    items = hashtab_new(0);
    jmenu_enumerate_path(menu, command, folder, 3, nullptr, 1, items);
    return true;
}

long FolderMenu::file(long item, char *name, short *path) const
{
    uint32_t type = 0;
    return jmenu_enumerate_getfile(items, (uint32_t)item, &type, name, path, nullptr) == 0 ? 0 : -1;
}
