// File usage: the "#CX" lines an object's "fileusage" method appends to the
// message buffer it receives; a dependency list evaluates them with "#CX"
// bound to itself. Plug-ins call these through the plug-in API. Main thread.
#include "core/documents/dependencylist.h"

#include <initializer_list>

#include "core/kernel/base/strings.h"
#include "core/files/search/locatefile.h"
#include "core/files/paths/path.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/binbuf.h"
#include "core/kernel/objects/symbol.h"

namespace {

// Appends "#CX" selector and the atoms as one line.
void append_line(void *w, const char *selector, std::initializer_list<t_atom> args)
{
    if (!w)
        return;
    t_atom line[8];
    long n = 0;
    atom_setsym(line + n++, gensym("#CX"));
    atom_setsym(line + n++, gensym(selector));
    for (const t_atom &a : args)
        line[n++] = a;
    binbuf_insert((t_binbuf *)w, nullptr, n, line);
}

t_atom long_atom(long v)
{
    t_atom a;
    atom_setlong(&a, (t_atom_long)v);
    return a;
}

t_atom sym_atom(t_symbol *s)
{
    t_atom a;
    atom_setsym(&a, s ? s : gensym(""));
    return a;
}

} // namespace

void fileusage_addfile(void *w, long flags, t_symbol *name, short path)
{
    if (!name)
        return;
    char buf[MAX_PATH_CHARS];
    if (path) {
        path_lastname(name->s_name, buf);
    } else {
        // At most 511 characters are looked up.
        strncpy_zero(buf, name->s_name, 512);
        t_fourcc type = 0;
        if (locatefile_extended(buf, &path, &type, nullptr, 0) != 0) {
            path = 0;
            strncpy_zero(buf, name->s_name, 512);
        }
    }
    append_line(w, "addfile", {long_atom(flags), sym_atom(gensym(buf)), long_atom(path)});
}

void fileusage_addfilename(void *w, long flags, t_symbol *name)
{
    append_line(w, "addfilename", {long_atom(flags), sym_atom(name)});
}

void fileusage_addpathname(void *w, long flags, t_symbol *name)
{
    append_line(w, "addpathname", {long_atom(flags), sym_atom(name)});
}

void fileusage_copyfolder(void *w, t_symbol *name, long flags)
{
    append_line(w, "copyfolder", {sym_atom(name), long_atom(flags)});
}

void fileusage_makefolder(void *w, t_symbol *name)
{
    append_line(w, "makefolder", {sym_atom(name)});
}

void fileusage_addfiletype(void *, long, t_symbol *, short, t_fourcc) {}
