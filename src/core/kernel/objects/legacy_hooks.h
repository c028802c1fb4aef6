// Hooks through which the file layer takes part in installing old-style
// classes and in loading a class's plug-in file by name. For the runtime's
// own layers, not offered to plug-ins; may change.
#pragma once

#include "core/kernel/base/types.h"

// Called while a class from the file is being installed, before the
// installation's aliases are filed: registers the other object names the
// name table knows for that file (with alias). Null: the file has none.
typedef long (*t_legacy_makealiases)(t_symbol *filename);
// Installs the hook (null: none) and returns the one it replaces. Main
// thread, at start-up.
t_legacy_makealiases legacy_set_makealiases_hook(t_legacy_makealiases fn);

// Loads the plug-in file of a class name (class_load): 0 when its code was
// loaded, -1 otherwise. Null: no loader, so nothing is loaded and -1.
typedef long (*t_legacy_classload)(t_symbol *classname);
// Installs the hook (null: none) and returns the one it replaces. Main
// thread, at start-up.
t_legacy_classload legacy_set_classload_hook(t_legacy_classload fn);
