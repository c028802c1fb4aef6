// Keeping the search list in step with the disk ("path_watch": the owner of
// the search list's folder watchers, which rescans a folder that changed),
// and the remote synchroniser ("remotezunpathsync") that mirrors the search
// path to a peer runtime through the remote-object layer. The search list
// and the folder watchers call these.
#include <string>
#include <vector>

#include "core/kernel/base/post.h"
#include "core/kernel/containers/atomarray.h"
#include "core/kernel/containers/attr.h"
#include "core/kernel/containers/class_attr.h"
#include "core/files/paths/path_internal.h"
#include "core/files/search/pathcache.h"
#include "core/files/search/pathlist_internal.h"
#include "core/files/paths/remote_seam.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"

namespace {

t_class *s_path_watch_class = nullptr;
t_object *s_path_watch = nullptr;

// ---- path_watch ------------------------------------------------------------------

void *path_watch_new()
{
    return object_alloc(s_path_watch_class);
}

t_pathlink *find(short path)
{
    for (t_pathlink *e = *path_searchlist(); e; e = e->next)
        if (e->path == path)
            return e;
    return nullptr;
}

// The rescan's walk: every subfolder still there loses its mark, a new one
// joins the list; the walk always descends.
long update_folder(void *data, t_pathobject *sub, short root, short parent)
{
    short id = pathobject_genpath_dir(sub);
    if (!id)
        return 0;
    if (t_pathlink *e = find(id)) {
        e->mark = 0;
        return 1;
    }
    if (t_pathlink *x = pathlink_new(id, root, parent, 1))
        if (!pathlink_append(path_searchlist(), x, nullptr))
            pathlink_free(x);
    return 1;
}

void rescan(t_pathlink *link)
{
    t_pathlink **list = path_searchlist();
    short path = link->path;
    for (t_pathlink *e = *list; e; e = e->next)
        e->mark = 0;
    path_settemp(*list, path, 1, 1);
    path_eachdo(path, update_folder, nullptr, link->root);
    if (t_pathlink *self = find(path))
        self->mark = 0;
    // What is still marked was under the folder and is gone.
    std::vector<short> gone;
    for (t_pathlink *e = *list; e; e = e->next)
        if (e->mark)
            gone.push_back(e->path);
    for (short id : gone)
        path_remove(list, id, 0);
}

void path_watch_filechanged(t_object *, char *, long pathword)
{
    short path = short(pathword);
    PathListLock lock;
    t_pathlink *link = find(path);
    if (!link)
        return;
    std::string sys;
    t_pathobject *po = path_indexlookup(path);
    if (!po || pathobject_syspath(po, sys) != 0) {
        path_remove(path_searchlist(), path, 1);
        return;
    }
    if (link->recursive)
        rescan(link);
    if (t_pathcache_fast *cache = path_getcache()) {
        pathcache_fast_removefolder(cache, path);
        pathcache_fast_addfolder(cache, path);
    }
}

// ---- remotezunpathsync -------------------------------------------------------------

struct t_pathsync {
    t_object ob;
    t_symbol *localobjid;        // a unique name bound to the instance
    t_symbol *remoteobjid;       // the peer's object, or the empty symbol
    t_object *remote;            // found on first use
    long suppress;               // set while a peer's change is applied
};

t_class *s_pathsync_class = nullptr;
t_pathsync *s_pathsync_current = nullptr;

void *pathsync_new(t_symbol *, long ac, t_atom *av)
{
    auto *x = static_cast<t_pathsync *>(object_alloc(s_pathsync_class));
    if (!x)
        return nullptr;
    x->localobjid = symbol_unique();
    x->localobjid->s_thing = &x->ob;
    x->remoteobjid = ac > 0 && atom_gettype(av) == ATOMTYPE_SYMBOL ? atom_getsym(av) : gensym("");
    x->remote = nullptr;
    x->suppress = 0;
    s_pathsync_current = x;
    return x;
}

void pathsync_free(t_pathsync *x)
{
    if (x->localobjid && x->localobjid->s_thing == &x->ob)
        x->localobjid->s_thing = nullptr;
    if (s_pathsync_current == x)
        s_pathsync_current = nullptr;
}

void pathsync_send(t_pathsync *x, const char *msg, short path, long recursive)
{
    const t_remote_seam &remote = remote_seam();
    if (x->suppress || !remote.remote_send || *x->remoteobjid->s_name == 0)
        return;
    if (!x->remote) {
        t_symbol *url = remote.server_url ? remote.server_url() : nullptr;
        if (!url || !remote.remote_get)
            return;
        x->remote = remote.remote_get(url, x->remoteobjid);
        if (!x->remote)
            return;
    }
    char name[MAX_PATH_CHARS];
    if (path_topathname(path, nullptr, name) != 0)
        return;
    t_atom av[2], rv;
    atom_setsym(av, gensym(name));
    atom_setlong(av + 1, recursive);
    remote.remote_send(x->remote, gensym(msg), 2, av, &rv);
}

// A peer's request is carried out only for a peer the remote layer checked.
bool peer_allowed(t_pathsync *x, t_symbol *msg)
{
    auto checked = remote_seam().peer_checked;
    if (checked && checked(&x->ob))
        return true;
    object_error(&x->ob, "%s: refused: the remote peer is not checked", msg->s_name);
    return false;
}

t_err answer(t_atom *rv, long result)
{
    if (rv)
        atom_setlong(rv, result);
    return ERR_NONE;
}

// A peer may not add search folders: code is loaded from the search path,
// and only the user's own settings choose where code comes from (a peer's
// request may even run while those are read, inside a wait for a reply).
// Changes made here are still told to the peer, and a peer may still remove
// folders or list them.
bool peer_may_add(t_pathsync *x, t_symbol *msg)
{
    if (!peer_allowed(x, msg))
        return false;
    object_error(&x->ob, "%s: refused: only the user's preferences set the search path", msg->s_name);
    return false;
}

t_err pathsync_addpath(t_pathsync *x, t_symbol *s, long ac, t_atom *av, t_atom *rv)
{
    if (ac < 1 || atom_gettype(av) != ATOMTYPE_SYMBOL || !peer_may_add(x, s))
        return answer(rv, -1);
    long recursive = ac > 1 ? atom_getlong(av + 1) : 0;
    x->suppress = 1;
    path_addnamed(PATHLIST_SEARCH, atom_getsym(av)->s_name, short(recursive != 0));
    x->suppress = 0;
    return answer(rv, 0);
}

t_err pathsync_addpaths(t_pathsync *x, t_symbol *s, long ac, t_atom *av, t_atom *rv)
{
    if (ac < 2 || !peer_may_add(x, s))
        return answer(rv, -1);
    for (long i = 0; i + 1 < ac; i += 2)
        if (atom_gettype(av + i) == ATOMTYPE_SYMBOL) {
            x->suppress = 1;
            path_addnamed(PATHLIST_SEARCH, atom_getsym(av + i)->s_name, short(atom_getlong(av + i + 1) != 0));
            x->suppress = 0;
        }
    return answer(rv, 0);
}

t_err pathsync_removepath(t_pathsync *x, t_symbol *s, long ac, t_atom *av, t_atom *rv)
{
    if (ac < 1 || atom_gettype(av) != ATOMTYPE_SYMBOL || !peer_allowed(x, s))
        return answer(rv, -1);
    x->suppress = 1;
    path_removenamed(nullptr, atom_getsym(av)->s_name);
    x->suppress = 0;
    return answer(rv, 0);
}

t_err pathsync_getallpaths(t_pathsync *x, t_symbol *s, long, t_atom *, t_atom *rv)
{
    if (!peer_allowed(x, s))
        return answer(rv, -1);
    std::vector<t_atom> pairs;
    char name[MAX_PATH_CHARS];
    PathListLock lock;
    for (t_pathlink *e = *path_searchlist(); e; e = e->next) {
        if (e->root != e->path || path_topathname(e->path, nullptr, name) != 0)
            continue;
        t_atom a[2];
        atom_setsym(a, gensym(name));
        atom_setlong(a + 1, e->recursive);
        pairs.insert(pairs.end(), a, a + 2);
    }
    if (!pairs.empty() && rv)
        atom_setobj(rv, (t_object *)atomarray_new(long(pairs.size()), pairs.data()));
    return ERR_NONE;
}

void pathsync_notifypathadded(t_pathsync *x, long path, long recursive)
{
    pathsync_send(x, "addpath", short(path), recursive);
}

void pathsync_notifypathwillberemoved(t_pathsync *x, long path)
{
    pathsync_send(x, "removepath", short(path), 0);
}

void pathsync_initclass()
{
    t_class *c = class_new("remotezunpathsync", as_method(pathsync_new), as_method(pathsync_free),
                           sizeof(t_pathsync), nullptr, ATOMTYPE_GIMME, 0);
    if (!c)
        return;
    t_symbol *sym = gensym("symbol");
    class_addattr(c, (t_object *)attr_offset_new("localobjid", sym, 0x2, nullptr, nullptr,
                                                 offsetof(t_pathsync, localobjid)));
    class_addattr(c, (t_object *)attr_offset_new("remoteobjid", sym, 0, nullptr, nullptr,
                                                 offsetof(t_pathsync, remoteobjid)));
    class_addmethod(c, as_method(pathsync_notifypathadded), "notifypathadded", ATOMTYPE_CANT, 0);
    class_addmethod(c, as_method(pathsync_notifypathwillberemoved), "notifypathwillberemoved", ATOMTYPE_CANT, 0);
    class_addmethod(c, as_method(pathsync_addpath), "addpath", ATOMTYPE_GIMMEBACK, 0);
    class_addmethod(c, as_method(pathsync_addpaths), "addpaths", ATOMTYPE_GIMMEBACK, 0);
    class_addmethod(c, as_method(pathsync_removepath), "removepath", ATOMTYPE_GIMMEBACK, 0);
    class_addmethod(c, as_method(pathsync_getallpaths), "getallpaths", ATOMTYPE_GIMMEBACK, 0);
    class_register(gensym("nobox"), c);
    s_pathsync_class = c;
}

} // namespace

void path_watch_init(void)
{
    if (s_path_watch_class)
        return;
    t_class *c = class_new("path_watch", as_method(path_watch_new), nullptr, sizeof(t_object), nullptr, 0);
    if (!c)
        return;
    class_addmethod(c, as_method(path_watch_filechanged), "filechanged", ATOMTYPE_CANT, 0);
    class_register(gensym("nobox"), c);
    s_path_watch_class = c;
    s_path_watch = static_cast<t_object *>(path_watch_new());
    pathsync_initclass();
}

t_object *path_watch_instance(void)
{
    path_watch_init();
    return s_path_watch;
}

void pathsync_notifyadded(short path, short recursive)
{
    if (s_pathsync_current)
        object_method(s_pathsync_current, gensym("notifypathadded"), long(path), long(recursive));
}

void pathsync_notifyremoved(short path)
{
    if (s_pathsync_current)
        object_method(s_pathsync_current, gensym("notifypathwillberemoved"), long(path));
}

ZUN_SEAM_DEFINE(remote, t_remote_seam, k_remote_seam_slots)
