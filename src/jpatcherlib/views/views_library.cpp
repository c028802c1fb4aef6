// The box views' library's start-up and shutdown steps and its init and
// free pair. The program's start-up names these steps in its own table.
#include "jpatcherlib/views/views_library_runtime.h"

#include "core/kernel/seams/window_seam.h"
#include "jpatcherlib/views/jbox_layer_internal.h"
#include "jpatcherlib/views/jpopupmenu.h"

namespace {

// What the lower layers ask of windows that this library answers so far:
// closing the open popup menus. The other slots wait for the windows.
const t_window_seam *views_window_answers(void)
{
    static const t_window_seam table = [] {
        t_window_seam t{};
        t.close_temporaries = jpopupmenu_closeall;
        return t;
    }();
    return &table;
}

void window_seam_step(void)
{
    window_seam_install(views_window_answers());
}

const t_zun_step k_startup[] = {
    {"boxlayer_initclass", boxlayer_initclass},   // with the patchers' set-up
    {"window_seam", window_seam_step},
};

const t_zun_step k_shutdown[] = {
    {"jwind_close_temporaries", jpopupmenu_closeall},   // open popup menus
};

} // namespace

ZUN_LIBRARY_DEFINE(views, k_startup, k_shutdown)
