// The window title of a patcher and its close permission, which the
// patcher's views ask for their "title" and before closing.
#include "jpatcherlib/patcher/jpatcher_closecheck.h"

#include "core/kernel/base/post.h"
#include "core/kernel/messages/msg_debug.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/patcher/box/jbox.h"
#include "jpatcherlib/patcher/jpatcher_accessors.h"
#include "jpatcherlib/patcher/jpatcher_internal.h"

t_symbol *jpatcher_get_windowtitle(t_jpatcher *x, char *has_title)
{
    t_symbol *title = x ? jpatcher_get_title(x) : nullptr;
    bool own = title && *title->s_name;
    if (has_title)
        *has_title = own ? 1 : 0;
    if (own)
        return title;
    t_symbol *name = x ? jpatcher_get_name(x) : nullptr;
    return name ? name : gensym("");
}

long jpatcher_forbidclose(t_jpatcher *x)
{
    if (!x || msg_stack_objectcount() == 0)
        return 0;
    for (t_jbox *b = jpatcher_get_firstobject(x); b; b = jbox_get_nextobject(b)) {
        t_object *o = jbox_get_object(b);
        if (o && msg_stack_contains_object(o)) {
            object_error_obtrusive(o, "patcher cannot be closed because objects are in use by debugger");
            return 1;
        }
    }
    return 0;
}

long jpatcher_get_allowmod(t_jpatcher *x)
{
    return x && x->p_allowmod ? 1 : 0;
}
