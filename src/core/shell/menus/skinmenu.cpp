// The skins' menu: after a skin is saved, the menu of the command that lists
// the skins ("loadskin") is generated again. The object defaults reach it
// through their skin-menu seam, which this answers once the menus exist.
#include "core/shell/menus/filemenus_internal.h"

#include "jpatcherlib/views/menus/jmenu_runtime.h"

void skinmenu_rebuild(t_symbol *command)
{
    if (command)
        jmenu_command_invalidate(command, nullptr, nullptr);
}
