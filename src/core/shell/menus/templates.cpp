// The templates menu: the patcher files of the "templates" folder on the
// search path, subfolders as submenus, suffixes stripped. The folder is
// looked for once; from the first listing on it is watched, so that a file
// added or removed rebuilds the menu. No command opens a template.
#include "core/shell/menus/filemenus.h"

#include "core/files/search/pathlist.h"
#include "core/kernel/containers/hashtab.h"
#include "core/kernel/objects/object.h"
#include "core/shell/menus/filemenus_internal.h"
#include "jpatcherlib/views/menus/jmenu_runtime.h"

namespace {

struct Templates {
    FolderMenu menu;
    bool watched = false;
};

Templates &templates()
{
    static Templates t;
    return t;
}

} // namespace

void templates_enumerate(struct _jmenu *menu, struct _jcommand *command)
{
    Templates &t = templates();
    if (!t.menu.sought) {
        t.menu.sought = true;
        if (path_sysnameinpath("templates", &t.menu.folder) != 0)
            t.menu.folder = 0;
    }
    if (!t.menu.fill(menu, command))
        return;
    if (!t.watched) {
        t.watched = true;
        jcommand_watchpath(command, t.menu.folder, 0);
    }
}

long templates_fromcmd(long item, char *name, short *path)
{
    return templates().menu.file(item, name, path);
}

long templates_load(void)
{
    return 0;
}
