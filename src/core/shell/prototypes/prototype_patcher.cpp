// The prototype calls of old-format patchers, whose boxes carried a selected
// flag, and the menu entry points of older code, kept so that their callers
// still link. Every patcher here is a patcher of boxes whose selection
// belongs to its views, so no box carries the flag and the menu of a
// selected box's prototypes is always cleared.
#include "core/shell/prototypes/prototype.h"

#include "core/kernel/base/post.h"
#include "jpatcherlib/views/menus/jmenu_runtime.h"

t_object *patcher_firstselected(t_object *)
{
    return nullptr;
}

// Nothing is ever selected in the old sense, so there is no class to list.
void patcher_listprototypes(t_object *, t_jmenu *menu, t_jcommand *command)
{
    jmenu_clearenums(menu, command);
}

long patcher_prototype(t_object *)
{
    bug("patcher_prototype: need to do");
    return 0;
}

void prototype_init(void)
{
}

void prototype_setmenu(void)
{
}

void patcher_protomenu(t_object *)
{
}

void prototype_menuitem(void)
{
}

void prototype_apply(void)
{
}

long prototype_menulookup(void)
{
    return 0;
}
