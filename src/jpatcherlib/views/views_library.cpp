// The box views' library's start-up steps and its init and free pair. The
// program's start-up names these steps in its own table.
#include "jpatcherlib/views/views_library_runtime.h"

#include "jpatcherlib/views/jbox_layer_internal.h"

namespace {

const t_zun_step k_startup[] = {
    {"boxlayer_initclass", boxlayer_initclass},   // with the patchers' set-up
};

} // namespace

ZUN_LIBRARY_DEFINE(views, k_startup, {})
