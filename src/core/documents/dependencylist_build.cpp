// Building a collective from a dependency list: the list's patcher goes in
// first as its JSON text (the entry opened at load), then every dependency
// found on disk. Called by the patcher's "dependency build" and by plug-ins
// through the list's "buildcollective" message. Main thread.
#include "core/documents/dependencylist.h"
#include "core/documents/dependencylist_internal.h"

#include <cstdio>
#include <initializer_list>

#include "core/kernel/base/post.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/linklist.h"
#include "core/files/io/filetype.h"
#include "core/files/paths/fileref.h"
#include "core/files/collectives/xpcoll.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/sched/timebase.h"

namespace {

constexpr t_fourcc k_json = FOURCC('J', 'S', 'O', 'N');
constexpr t_fourcc k_folder = FOURCC('f', 'o', 'l', 'd');
constexpr t_fourcc k_placeholdertype = FOURCC('b', 'J', 'A', 'M');
constexpr long k_placeholdersize = 16;

// The 16 zero bytes that stand in a low-priority build with no low-priority
// file, so that the collective still says it has one; made once.
t_handle placeholder()
{
    static t_handle h = sysmem_newhandleclear(k_placeholdersize);
    return h;
}

bool has_text(t_symbol *s)
{
    return s && *s->s_name;
}

// The name of the patcher's entry: its file name, else its name, else its title.
t_symbol *entry_name(t_object *patcher)
{
    for (const char *attr : {"filename", "name", "title"}) {
        t_symbol *s = object_attr_getsym(patcher, gensym(attr));
        if (has_text(s))
            return s;
    }
    return gensym("");
}

uint32_t now()
{
    return (uint32_t)systime_seconds();
}

// Whether the writer holds an entry that gives way to files on disk.
bool has_lowpriority(t_xpcoll *w)
{
    if (object_getmethod(w, gensym("haslowpriority")))
        return object_method(w, gensym("haslowpriority")) != nullptr;
    for (long i = 0, n = w->c_entries ? linklist_getsize(w->c_entries) : 0; i < n; i++) {
        auto *e = (t_xpcentry *)linklist_getindex(w->c_entries, i);
        if (e && (e->e_flags & XPCENTRY_FLAG_LOWPRIORITY))
            return true;
    }
    return false;
}

} // namespace

long dependencylist_buildcollective(t_dependencylist *x, t_xpcoll *w, long flags)
{
    if (!x || !w)
        return -1;
    long err = 0;
    t_handle text = nullptr;
    if (x->l_patcher)
        object_method(x->l_patcher, gensym("savetohandle"), &text);
    if (text) {
        if (!xpcoll_addhandle(w, text, entry_name(x->l_patcher)->s_name, k_json, 0, 0,
                              XPCENTRY_FLAG_OPEN | XPCENTRY_FLAG_TOPLEVEL, now()))
            err = -1;
        sysmem_freehandle(text);
    }
    long fileflags = (flags & DEPENDENCYLIST_BUILD_LOWPRIORITY) ? (long)XPCENTRY_FLAG_LOWPRIORITY : 0L;
    for (long i = 0, n = dependencylist_getsize(x); !err && i < n; i++) {
        t_dependency *d = dependencylist_getindex(x, i);
        if ((flags & DEPENDENCYLIST_BUILD_NOFACTORY) && dependency_isfactoryexternal(d))
            continue;
        if (d->d_path) {
            if ((t_fourcc)d->d_type == k_folder)
                continue;
            post("Adding file %s\n", d->d_name->s_name);
            const char *name = d->d_name->s_name;
            if (xpcoll_addfile(w, name, name, (short)d->d_path, (t_fourcc)d->d_type,
                               (uint32_t)d->d_diskfilemodtime, fileflags) == 0)
                continue;
        }
        post("Unable to add %s!\n", d->d_name->s_name);
    }
    if (!err && (flags & DEPENDENCYLIST_BUILD_LOWPRIORITY) && !has_lowpriority(w)) {
        std::fputs("adding the fake data thingie\n", stdout);
        if (!placeholder() || !xpcoll_addhandle(w, placeholder(), "fff888aaakkkeee", k_placeholdertype, 0, 0,
                                               XPCENTRY_FLAG_LOWPRIORITY, now()))
            err = -1;
    }
    return err;
}
