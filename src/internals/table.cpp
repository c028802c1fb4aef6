// The table entries: expressions and plug-ins find a "tabledata" object by
// the name bound to it, ask it for its elements and tell it of changes.
#include "internals/table.h"

#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/notify.h"
#include "core/kernel/objects/symbol.h"

namespace {

t_object *table_object(t_symbol *s)
{
    static t_symbol *const tabledata = gensym("tabledata");
    if (!s || !s->s_thing || !object_classname_compare(s->s_thing, tabledata))
        return nullptr;
    return s->s_thing;
}

} // namespace

long table_get(t_symbol *s, t_atom_long ***hp, long *sp)
{
    t_object *o = table_object(s);
    if (!o)
        return -1;
    static t_symbol *const gettabhandle = gensym("gettabhandle");
    static t_symbol *const getsize = gensym("getsize");
    object_method(o, gettabhandle, hp);
    object_method(o, getsize, sp);
    return 0;
}

long table_dirty(t_symbol *s)
{
    t_object *o = table_object(s);
    if (!o)
        return -1;
    static t_symbol *const modified = gensym("modified");
    object_notify(o, modified, nullptr);
    return 0;
}
