// The box views' library's init and free pair. Its steps join the program's
// start-up table when it has any.
#include "jpatcherlib/views/views_library_runtime.h"

ZUN_LIBRARY_DEFINE(views, {}, {})
