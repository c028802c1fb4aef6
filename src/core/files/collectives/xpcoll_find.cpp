// Finding open collectives and their entries by volume and name, and the
// services the path layer asks of them: searching, typing and opening
// entries as files. Names are compared in lower case; resource entries are
// never found. Called by the look-ups, the path layer and the loader.
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "core/kernel/containers/linklist.h"
#include "core/files/search/locatefile.h"
#include "core/files/paths/path_file.h"
#include "core/files/paths/path_internal.h"
#include "core/files/collectives/xpcoll_internal.h"
#include "core/kernel/objects/symbol.h"
#include "core/files/io/sysfile_internal.h"

namespace {

t_symbol *lookup_symbol(t_symbol *name)
{
    return name ? gensym(xpcoll_lowername(name->s_name).c_str()) : nullptr;
}

struct Match {
    t_symbol *lookup; // null: the top-level patcher
    t_fourcc type;
};

long entry_matches(t_xpcentry *e, Match *m)
{
    if (e->e_flags & XPCENTRY_FLAG_RESOURCE)
        return 0;
    if (m->type && e->e_type != m->type)
        return 0;
    if (!m->lookup)
        return (e->e_flags & XPCENTRY_FLAG_TOPLEVEL) ? 1 : 0;
    return e->e_lookupname == m->lookup ? 1 : 0;
}

bool listed(t_fourcc type, const t_fourcc *types, long count)
{
    return count <= 0 || !types || std::find(types, types + count, type) != types + count;
}

} // namespace

t_xpcentry *xpcoll_volumeentry(const char *name, short vol)
{
    t_xpcoll *x = name ? xpcoll_fromvolid(vol) : nullptr;
    return x ? xpcoll_getnamedentry(x, gensym(name)) : nullptr;
}

short xpcoll_getvol(t_xpcoll *x)
{
    return x ? x->c_volume : 0;
}

t_xpcentry *xpcoll_gettypenamedentry(t_xpcoll *x, t_symbol *name, t_fourcc type)
{
    if (!x || !x->c_entries)
        return nullptr;
    Match m{lookup_symbol(name), type};
    void *found = nullptr;
    linklist_findfirst(x->c_entries, &found, (t_lltest)entry_matches, &m);
    return (t_xpcentry *)found;
}

t_xpcentry *xpcoll_getnamedentry(t_xpcoll *x, t_symbol *name)
{
    return xpcoll_gettypenamedentry(x, name, 0);
}

long xpcoll_hasname(t_xpcoll *x, t_symbol *name, t_fourcc type)
{
    return xpcoll_gettypenamedentry(x, name, type) ? 1 : 0;
}

void xpcoll_getmatchingentries(t_xpcoll *x, t_symbol *text, t_xpcentry ***entries, long *count)
{
    if (entries)
        *entries = nullptr;
    if (count)
        *count = 0;
    if (!x || !text || !entries || !count)
        return;
    std::vector<t_xpcentry *> found;
    for (t_xpcentry *e : xpcoll_entries(x)) {
        if (!(e->e_flags & XPCENTRY_FLAG_RESOURCE) && e->e_lookupname &&
            std::strstr(e->e_lookupname->s_name, text->s_name))
            found.push_back(e);
    }
    if (found.empty())
        return;
    *entries = (t_xpcentry **)sysmem_newptr((long)(found.size() * sizeof(t_xpcentry *)));
    if (!*entries)
        return;
    std::copy(found.begin(), found.end(), *entries);
    *count = (long)found.size();
}

// ---- services to the path layer ---------------------------------------------------------

long xpcoll_filesearch(const char *name, short vol, short *outpath, t_fourcc *outtype, const t_fourcc *types,
                       long count, long *lowpriority)
{
    if (!name || !*name)
        return -1;
    t_symbol *s = gensym(name);
    t_xpcoll *x = vol ? xpcoll_fromvolid(vol) : xpcoll_fromname(s);
    if (!x || !x->c_volume)
        return -1;
    t_xpcentry *e = xpcoll_getnamedentry(x, s);
    if (!e || !listed(e->e_type, types, count))
        return -1;
    if (outtype)
        *outtype = e->e_type;
    if (outpath)
        *outpath = x->c_volume;
    if (lowpriority)
        *lowpriority = (e->e_flags & XPCENTRY_FLAG_LOWPRIORITY) ? 1 : 0;
    return 0;
}

long xpcoll_gettype(const char *name, short vol, const t_fourcc *types, long count, t_fourcc *outtype)
{
    t_xpcentry *e = xpcoll_volumeentry(name, vol);
    if (!e || !listed(e->e_type, types, count))
        return -1;
    if (outtype)
        *outtype = e->e_type;
    return 0;
}

long xpcoll_openfile(const char *name, short vol, t_filehandle *fh, short perm)
{
    if (fh)
        *fh = nullptr;
    if (t_xpcoll *x = xpcoll_fromvolid(vol)) {
        t_xpcentry *e = name ? xpcoll_getnamedentry(x, gensym(name)) : nullptr;
        return e ? xpcoll_openentry(x, e, fh) : -1;
    }
    if (!name || !*name)
        return -1;
    char found[MAX_PATH_CHARS];
    path_copyname(found, name);
    short path = 0;
    t_fourcc type = 0;
    // A volume that no open collective answers for names nothing to open.
    if (locatefile_extended(found, &path, &type, nullptr, 0) != 0 || path > 0)
        return -1;
    return path_opensysfile(found, path, fh, perm);
}

namespace {

// The collective's own file opened anew, with a position of its own. It is
// reopened through its open descriptor, not by name: a collective rebuilt in
// place while open has a new file under the old name, and the directory read
// from the old one would find other bytes there.
long reopen(t_xpcoll *x, t_filehandle *fh)
{
    if (!x->c_file || x->c_file->fs_refnum < 0)
        return -1;
    std::string self = "/proc/self/fd/" + std::to_string(x->c_file->fs_refnum);
    int fd = open(self.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno ? errno : -1;
    long err = sysfile_openfd(fd, 0, fh);
    if (err)
        close(fd);
    return err;
}

} // namespace

long xpcoll_openentry(t_xpcoll *x, t_xpcentry *e, t_filehandle *fh)
{
    if (!fh)
        return -1;
    *fh = nullptr;
    if (!x || !e || !x->c_name)
        return -1;
    long err = 0;
    if (x->c_sourcepath == XPCOLL_NOSOURCEPATH) {
        char *bytes = nullptr;
        long size = 0;
        if (sysfile_getmemory(x->c_file, &bytes, &size) != 0 || !size ||
            (uint64_t)e->e_offset + e->e_size > (uint64_t)size)
            return -1;
        err = sysfile_openptrsize(bytes + e->e_offset, e->e_size, 0, fh);
    } else if ((err = reopen(x, fh)) == 0) {
        // A collective that lies inside another is itself a piece of a file.
        long base = (x->c_file->fs_flags & SYSFILE_SUBFILE) ? x->c_file->fs_offset : 0;
        err = sysfile_subfile(*fh, base + (long)e->e_offset, (long)e->e_size);
    }
    if (err) {
        sysfile_close(*fh);
        *fh = nullptr;
        return err;
    }
    xpcoll_reference(x);
    sysfile_setobject(*fh, &x->c_ob);
    return 0;
}
