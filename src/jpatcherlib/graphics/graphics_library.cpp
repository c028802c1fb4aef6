// The drawing library's start-up and shutdown steps and its init and free
// pair. The program's start-up names these steps in its own table.
#include "jpatcherlib/graphics/graphics_library_runtime.h"

namespace {

const t_zun_step k_startup[] = {
    {"bitwrap_init", nullptr},   // resampling kernels
};

const t_zun_step k_shutdown[] = {
    {"bitwrap_quit", nullptr},   // resampling kernels
};

} // namespace

t_zun_library &zun_graphics_library(void)
{
    static t_zun_library lib{"zun_graphics", k_startup, k_shutdown};
    return lib;
}

void zun_graphics_init(void)
{
    zun_library_init(zun_graphics_library());
}

void zun_graphics_free(void)
{
    zun_library_free(zun_graphics_library());
}
