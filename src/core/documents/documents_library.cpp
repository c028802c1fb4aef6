// The documents library's start-up steps and its init and free pair. The
// program's start-up names these steps in its own table.
#include "core/documents/documents_library_runtime.h"

#include "core/documents/documents.h"
#include "core/files/search/patcherload_seam.h"

namespace {

// The file layer opens patcher files through the documents library.
const t_patcherload_seam k_patcherload = {fileload_type, intload_type};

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
