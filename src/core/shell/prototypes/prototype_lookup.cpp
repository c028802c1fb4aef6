// Look-ups in the prototypes' table: how many a class has, which names,
// where they are, a prototype's file as a dictionary or as a message buffer,
// and the menu of a class's prototypes. A class without a record, or a name
// without a prototype, answers -1 or 0; only the readers post.
#include "core/shell/prototypes/prototype.h"
#include "core/shell/prototypes/prototype_internal.h"

#include <cstring>

#include "core/files/paths/fileref.h"
#include "core/kernel/base/strings.h"
#include "core/kernel/containers/dictionary.h"
#include "core/kernel/containers/linklist.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/binbuf.h"
#include "core/kernel/objects/object.h"
#include "jpatcherlib/patcher/edit/edit_seam.h"
#include "jpatcherlib/views/menus/jmenu_runtime.h"

using namespace prototypes;

long prototype_count(t_symbol *classname)
{
    t_protoclassrec *c = record(classname);
    return c ? linklist_getsize(c->c_list) : 0;
}

long prototype_contains(t_symbol *classname, t_symbol *name)
{
    return find(record(classname), name) ? 1 : 0;
}

long prototype_getlist(t_symbol *classname, short *path, long *count, t_atom **names)
{
    t_protoclassrec *c = record(classname);
    long n = c ? linklist_getsize(c->c_list) : 0;
    if (!n || !count || !names)
        return -1;
    char alloc = 0;
    *count = 0;
    *names = nullptr;
    if (atom_alloc_array(n, count, names, &alloc) != 0)
        return -1;
    for (long i = 0; i < n; i++)
        atom_setsym(*names + i, ((t_protorec *)linklist_getindex(c->c_list, i))->p_name);
    *count = n;
    if (path)
        *path = c->c_path;
    return 0;
}

long prototype_getdictionary(t_symbol *classname, t_symbol *name, t_dictionary **d)
{
    if (!d)
        return -1;
    *d = nullptr;
    t_protoclassrec *c = nullptr;
    t_protorec *r = lookup(classname, name, &c);
    if (!r || !strstr(r->p_filename->s_name, ".zunproto"))
        return -1;
    return dictionary_read(r->p_filename->s_name, c->c_path, d);
}

long prototype_getbinbuf(t_symbol *classname, t_symbol *name, t_binbuf **b)
{
    if (!b)
        return -1;
    *b = nullptr;
    t_protoclassrec *c = nullptr;
    t_protorec *r = lookup(classname, name, &c);
    if (!r || !(*b = binbuf_new()))
        return -1;
    // The binary reader refuses text: an old text patcher is read as text.
    long binary = 1;
    if (iszunfile(r->p_filename->s_name, c->c_path, &binary) != 0)
        binary = 1;
    return binbuf_read(*b, r->p_filename->s_name, c->c_path, binary);
}

long prototype_pathlookup(t_symbol *classname, t_symbol *name, char *filename, short *path)
{
    t_protoclassrec *c = record(classname);
    if (!c)
        return -1;
    if (!name) {
        if (path)
            *path = c->c_path;
        return 0;
    }
    t_protorec *r = find(c, name);
    if (!r)
        return -1;
    if (filename)
        strncpy_zero(filename, r->p_filename->s_name, MAX_FILENAME_CHARS);
    if (path)
        *path = r->p_path;
    return 0;
}

long prototype_build(long index, void *list, char *text, t_object **object)
{
    if (object)
        *object = nullptr;
    auto *r = list && index >= 0 ? (t_protorec *)linklist_getindex((t_linklist *)list, index) : nullptr;
    if (!r)
        return 0;
    if (text)
        strncpy_zero(text, r->p_name->s_name, MAX_FILENAME_CHARS);
    return 1;
}

long prototype_enumerate(t_symbol *classname, t_jmenu *menu, t_jcommand *command)
{
    t_protoclassrec *c = record(classname);
    if (!c)
        return -1;
    jmenu_enumerate_data(menu, command, 0, prototype_build, c->c_list, nullptr);
    return 0;
}

// ---- The edit controller's questions (applying a prototype, dragging one).

namespace {

t_dictionary *edit_getdictionary(t_symbol *classname, t_symbol *name)
{
    t_dictionary *d = nullptr;
    if (prototype_getdictionary(classname, name, &d) != 0 && d) {
        object_free(d);
        d = nullptr;
    }
    return d;
}

t_binbuf *edit_getbinbuf(t_symbol *classname, t_symbol *name)
{
    t_binbuf *b = nullptr;
    if (prototype_getbinbuf(classname, name, &b) != 0 && b) {
        binbuf_free(b);
        b = nullptr;
    }
    return b;
}

} // namespace

void prototype_edit_seam_install(void)
{
    // The names of edits that the views answer stay as they are.
    static t_edit_seam table{};
    table = edit_seam();
    table.prototype_getdictionary = edit_getdictionary;
    table.prototype_getbinbuf = edit_getbinbuf;
    table.prototype_contains = prototype_contains;
    edit_seam_install(&table);
}
