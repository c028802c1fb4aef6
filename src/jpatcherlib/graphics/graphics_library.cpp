// The drawing library's start-up and shutdown steps and its init and free
// pair. The program's start-up names these steps in its own table.
#include "jpatcherlib/graphics/graphics_library_runtime.h"

#include "jpatcherlib/graphics/bitwrap/bitwrap_runtime.h"
#include "jpatcherlib/graphics/gl/sketch_internal.h"
#include "jpatcherlib/graphics/text/jfont_internal.h"

namespace {

const t_zun_step k_startup[] = {
    {"sketch_init", sketch_init},                 // the offscreen GL drawing class and its strokes
    {"fontconfig_ahead", jfont_platform_ahead},   // the fonts' configuration, on a thread of its own
    {"bitwrap_init", bitwrap_init},               // resampling kernels
};

const t_zun_step k_shutdown[] = {
    {"bitwrap_quit", bitwrap_quit},   // resampling kernels
};

} // namespace

ZUN_LIBRARY_DEFINE(graphics, k_startup, k_shutdown)
