// Hooks of the posting family that the layers above the kernel install when
// they come up (error listeners, patcher windows, the console window,
// deferred calls). For the runtime's own layers, not offered to plug-ins.
#pragma once

#include "core/kernel/base/types.h"

// Each setter installs a hook (null: none) and returns the one it replaces.

// Opens the console window and brings it to the front.
typedef void (*t_post_showhook)(void);
t_post_showhook post_set_show_hook(t_post_showhook fn);
