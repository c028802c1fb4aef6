// The extras menu: the patcher files of the "extras" folder inside
// "patches", or of another "extras" folder on the search path when there is
// no such one. The folder is looked for once and not watched. Choosing an
// item opens its patcher once, keeping the window out of the Window menu.
#include "core/shell/menus/filemenus.h"

#include "core/files/paths/path.h"
#include "core/files/search/pathlist.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/objects/patcher.h"
#include "core/kernel/objects/symbol.h"
#include "core/shell/menus/filemenus_internal.h"
#include "core/shell/onecopy.h"

namespace {

FolderMenu &extras()
{
    static FolderMenu e;
    return e;
}

// "patches/extras" first, then any "extras"; 0 when there is neither.
short find_extras(void)
{
    short patches = 0, folder = 0;
    if (path_sysnameinpath("patches", &patches) == 0 && path_getpath(patches, "extras", &folder) == 0)
        return folder;
    return path_sysnameinpath("extras", &folder) == 0 ? folder : 0;
}

} // namespace

void extras_enumerate(struct _jmenu *menu, struct _jcommand *command)
{
    FolderMenu &e = extras();
    if (!e.sought) {
        e.sought = true;
        e.folder = find_extras();
    }
    e.fill(menu, command);
}

void *extras_fromcmd(long item)
{
    char name[MAX_FILENAME_CHARS];
    short path = 0;
    if (extras().file(item, name, &path) != 0)
        return nullptr;
    void *loaded = onecopy_fileload(name, path);
    if (loaded && ispatcher((t_object *)loaded))
        if (t_object *view = object_attr_getobj((t_object *)loaded, gensym("firstview")))
            object_attr_setchar(view, gensym("listwindow"), 0);
    return loaded;
}
