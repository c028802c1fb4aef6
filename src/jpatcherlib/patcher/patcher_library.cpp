// The patcher library's start-up and shutdown steps and its init and free
// pair. The program's start-up names these steps in its own table.
#include "jpatcherlib/patcher/patcher_library_runtime.h"

#include "core/kernel/seams/patcher_seam.h"
#include "jpatcherlib/patcher/box/jnewobj_completion_runtime.h"
#include "jpatcherlib/patcher/box/textfield.h"
#include "jpatcherlib/patcher/dataview/jdataview.h"
#include "jpatcherlib/patcher/edit/jpatchercontroller.h"
#include "jpatcherlib/patcher/edit/jundo.h"
#include "jpatcherlib/patcher/jpatcher_api.h"
#include "jpatcherlib/patcher/jpatcher_runtime.h"

namespace {

// The patcher library, its views, its table models, the undo classes and the edit controller, then the kernel's
// questions about patchers are answered.
void jpatcher_api_init_step(void)
{
    jpatcher_api_init();
    jdataview_initclass();
    jundo_initclass();
    jpatchercontroller_initclass();
    patcher_seam_install(jpatcher_patcher_answers());
}

const t_zun_step k_startup[] = {
    {"jpatcher_api_init", jpatcher_api_init_step},
    {"textfield_initclass", textfield_initclass},   // the text fields of boxes
};

const t_zun_step k_shutdown[] = {
    {"jnewobj_closedatabase", jnewobj_closedatabase},   // the class-name catalogue of completion
};

} // namespace

ZUN_LIBRARY_DEFINE(patcher, k_startup, k_shutdown)
