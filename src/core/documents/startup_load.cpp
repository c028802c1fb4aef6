// Start-up folders: at start-up everything in the folders "extensions" and
// then "init" is loaded (plug-in code, patchers and message files that set
// the system up). The shell's start-up sequence calls it once for each, on
// the main thread.
#include "core/documents/startup_load.h"

#include "core/files/paths/fileref.h"
#include "core/files/io/filetype.h"
#include "core/files/search/loader.h"
#include "core/documents/lowload.h"
#include "core/files/search/nametab.h"
#include "core/files/search/pathlist.h"
#include "core/kernel/objects/symbol.h"

namespace {

bool is_plugin_type(t_fourcc type)
{
    return type == FOURCC('?', '?', '?', '?') || type == FOURCC('i', 'L', 'a', 'F') ||
           type == FOURCC('i', 'L', 'a', 'X');
}

bool is_startup_file_type(t_fourcc type)
{
    return type == FOURCC('J', 'S', 'O', 'N') || type == FOURCC('T', 'E', 'X', 'T') ||
           type == FOURCC('z', 'u', 'n', 'b');
}

// One item of a start-up folder. Its report would go to the start-up status
// window, which this program does not show.
void load_item(const char *name, short folder, t_fourcc type)
{
    if (is_plugin_type(type)) {
        t_symbol *classname = nullptr;
        nametab_objectname(name, &classname);
        // The start-up folders lie in the program's and the user's own folders.
        external_load_userchosen(name, folder, classname ? classname : gensym(name));
    } else if (is_startup_file_type(type)) {
        startupfile(name, folder, type);
    }
}

} // namespace

void startup_load(const char *name)
{
    short folder = 0;
    if (!name || path_sysnameinpath(name, &folder) != 0)
        return;
    t_folderstate *listing = path_openfolder(folder);
    if (!listing)
        return;
    char item[MAX_FILENAME_CHARS];
    t_fourcc type = 0;
    while (path_foldernextfile(listing, &type, item, 0))
        load_item(item, folder, type);
    path_closefolder(listing);
}
