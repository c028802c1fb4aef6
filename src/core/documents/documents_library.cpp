// The documents library's start-up steps and its init and free pair. The
// program's start-up names these steps in its own table.
#include "core/documents/documents_library_runtime.h"

#include "core/documents/documents.h"
#include "core/files/io/filedialog.h"
#include "core/files/search/locatefile.h"
#include "core/files/search/patcherload_seam.h"
#include "core/kernel/base/strings.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/symbol.h"

namespace {

// A patcher file by name, for the control objects below: only patcher types
// are looked for, so nothing else is ever loaded this way.
void *nameload_patcher(const char *name, long argc, t_atom *argv, long front, long reuse)
{
    char found[MAX_PATH_CHARS];
    strncpy_zero(found, name, MAX_PATH_CHARS);
    t_fourcc types[6];
    short ntypes = 0;
    typelist_make(types, TYPELIST_PATCHERS, &ntypes);
    short path = 0;
    t_fourcc type = 0;
    if (locatefile_extended(found, &path, &type, types, ntypes) != 0)
        return nullptr;
    void *x = reuse ? loader_findtoplevelwindow(found, path) : nullptr;
    if (!x) {
        loader_startrecursecheck();
        x = intload_type(found, path, type, nullptr, argc, argv, 0);
    }
    if (x && front)
        typedmess((t_object *)x, gensym("front"), 0, nullptr);
    return x;
}

// The file layer opens patcher files through the documents library.
const t_patcherload_seam k_patcherload = {fileload_type, intload_type, nameload_patcher, dropload};

// The classes and the patcher's messages, then the file layer opens patcher
// files through this library.
void documents_init_step(void)
{
    documents_init();
    patcherload_seam_install(&k_patcherload);
}

void startup_extensions_step(void)
{
    startup_load("extensions");
}

void startup_init_step(void)
{
    startup_load("init");
}

const t_zun_step k_startup[] = {
    {"documents_init", documents_init_step},
    {"startup_load extensions", startup_extensions_step},
    {"startup_load init", startup_init_step},
};

} // namespace

ZUN_LIBRARY_DEFINE(documents, k_startup, {})
