// The web library's start-up step and its init and free pair. The program's
// start-up runs the step within the patcher library's class set-up.
#include "jpatcherlib/web/web_library_runtime.h"

#include "jpatcherlib/web/jweb_history.h"

namespace {

const t_zun_step k_startup[] = {
    {"jweb_history_init", jweb_history_init},
};

} // namespace

ZUN_LIBRARY_DEFINE(web, k_startup, {})
