// The plug-in API binding's start-up step and its init and free pair.
#include "system/system_library_runtime.h"

#include "core/shell/binding_seam.h"
#include "system/machoglue_runtime.h"

namespace {

// The shell's start-up binds the plug-in API, and its shutdown unloads it,
// through this seam.
void binding_seam_step(void)
{
    binding_seam_install(machoglue_binding_answers());
}

const t_zun_step k_startup[] = {
    {"binding_seam", binding_seam_step},
};

} // namespace

ZUN_LIBRARY_DEFINE(system, k_startup, {})
