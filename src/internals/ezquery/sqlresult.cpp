// The rows a catalogue statement gave, as an object that the asker frees:
// "getsize" is their number and "getatoms" hands out the rows, each an atom
// array of its columns, which answers "getsize" and "getindex" itself.
#include "internals/ezquery/sqlresult_internal.h"

#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/atomarray.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "internals/ezquery/ezquery_internal.h"

namespace {

struct t_sqlresult {
    t_object r_ob;
    long r_count;    // rows
    t_atom *r_rows;  // r_count object atoms of owned atom arrays
};

t_class *s_sqlresult_class = nullptr;

void *sqlresult_alloc(void)
{
    return s_sqlresult_class ? object_alloc(s_sqlresult_class) : nullptr;
}

void sqlresult_free(t_sqlresult *x)
{
    for (long i = 0; i < x->r_count; i++)
        object_free((t_object *)atom_getobj(x->r_rows + i));
    sysmem_freeptr(x->r_rows);
    x->r_rows = nullptr;
    x->r_count = 0;
}

} // namespace

void sqlresult_initclass(void)
{
    if (s_sqlresult_class)
        return;
    t_class *c = class_new("sqlite_result", (method)sqlresult_alloc, (method)sqlresult_free,
                           sizeof(t_sqlresult), nullptr, ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)sqlresult_getsize, "getsize", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)sqlresult_getatoms, "getatoms", ATOMTYPE_CANT, 0);
    class_register(gensym("nobox"), c);
    s_sqlresult_class = c;
}

t_object *sqlresult_new(std::vector<t_atomarray *> &rows)
{
    auto *x = (t_sqlresult *)sqlresult_alloc();
    if (!x)
        return nullptr;
    x->r_count = 0;
    x->r_rows = rows.empty() ? nullptr : (t_atom *)sysmem_newptr((long)(rows.size() * sizeof(t_atom)));
    if (!rows.empty() && !x->r_rows) {
        object_free(x);
        return nullptr;
    }
    for (t_atomarray *row : rows)
        atom_setobj(x->r_rows + x->r_count++, row);
    rows.clear();   // the result owns them now
    return &x->r_ob;
}

long sqlresult_getsize(t_object *r)
{
    return r ? ((t_sqlresult *)r)->r_count : 0;
}

t_err sqlresult_getatoms(t_object *r, long *count, t_atom **rows)
{
    if (!r || !count || !rows)
        return -1;
    *count = ((t_sqlresult *)r)->r_count;
    *rows = ((t_sqlresult *)r)->r_rows;
    return 0;
}
