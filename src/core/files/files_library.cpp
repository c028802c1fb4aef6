// The file layer's start-up and shutdown steps and its init and free pair.
// The program's start-up names these steps in its own table.
#include "core/files/files_library_runtime.h"

#include "core/files/collectives/xpcoll.h"
#include "core/files/io/filedialog.h"
#include "core/files/io/filetype.h"
#include "core/files/paths/path.h"
#include "core/files/paths/path_file.h"
#include "core/files/paths/path_runtime.h"
#include "core/files/paths/zunversion.h"
#include "core/files/search/pathcache.h"
#include "core/files/search/pathlist.h"
#include "core/kernel/seams/files_seam.h"

namespace {

void fileformat_init_step(void)
{
    fileformat_init();
    filekind_initclass();
}

// The kernel reads and writes its files through the file layer from the
// start of the path table's making, which reads the search-path file.
void path_init_step(void)
{
    files_seam_install(path_files_answers());
    path_init();
}

void xpcoll_init_step(void)
{
    xpcoll_init();
}

void path_setdefault_step(void)
{
    path_setdefault(path_getapppath(), 0);
}

const t_zun_step k_startup[] = {
    {"path_getappfileref", nullptr},   // the application's file reference
    {"fileformat_init", fileformat_init_step},
    {"path_init", path_init_step},
    {"get_zunversion", get_zunversion},
    {"xpcoll_init", xpcoll_init_step},
    {"fileutils_init", fileutils_init},
    {"path_buildcache", path_buildcache},
    {"single_open", single_open},
    {"path_setdefault", path_setdefault_step},
};

const t_zun_step k_shutdown[] = {
    {"fileutils_saveprefs", fileutils_saveprefs},
    {"path_saveprefpaths", path_saveprefpaths},
    {"path_deletetempfiles", path_deletetempfiles},
    {"xpcoll_close", xpcoll_close},
};

} // namespace

ZUN_LIBRARY_DEFINE(files, k_startup, k_shutdown)
