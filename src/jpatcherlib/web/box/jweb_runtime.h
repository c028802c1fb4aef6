// The web view box for the shell: the zun object's "openweb" opens its
// "Web Page" window. For the runtime's own layers, not offered to plug-ins;
// may change. C++ only.
#pragma once

#include "core/kernel/base/types.h"

// A new "Web Page" patcher (locked, 600 by 700) whose one web view box
// fills it and loads the address (or file name); the patcher, or null.
t_object *jweb_openweb(t_symbol *url);
