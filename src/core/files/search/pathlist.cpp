// The search lists: building a list from a folder and its subfolders,
// changing and reading lists, the default folder, and the start-up lists.
// Search-list folders get a folder watcher and enter the file-name cache.
// The loaders, the look-ups, the path messages and plug-ins call these.
#include "core/files/search/pathlist.h"

#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/kernel/base/post.h"
#include "core/kernel/memory/sysmem.h"
#include "core/files/paths/fileref.h"
#include "core/files/paths/filewatcher.h"
#include "core/files/search/pathcache.h"
#include "core/files/paths/path_internal.h"
#include "core/files/search/pathlist_internal.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"

namespace {

// Keeps five singly linked lists of folders, each known by the address of its head pointer;
// comparing that address with &s_search or &s_default decides which side effects a change has.
// Folders enter through pathlink_append, which refuses duplicates, and leave through remove_where,
// while the default list can also be replaced whole. Building adds a folder first and then walks
// its subfolders, giving each element the root it came from and its direct parent, and removal
// relies on these two fields. Look-ups go in list order, so the order of building is the order of
// preference.
t_pathlink *s_search = nullptr;
t_pathlink *s_startup = nullptr;
t_pathlink *s_help = nullptr;
t_pathlink *s_default = nullptr;
t_pathlink *s_support = nullptr;
// The default list's first folder, read by any thread (identifier 0 stands
// for it everywhere).
std::atomic<short> s_default_first{0};
// A subfolder of this name is left out of walks (only while the support
// folder is built).
t_symbol *s_skipname = nullptr;
// The preferences resource file of older systems: none on this platform.
short s_pref_resfile = 0;

// Must run after each change of the default list's head, because path_getdefault reads only this
// copy and takes no lock. An empty list gives 0.
void default_changed()
{
    s_default_first = s_default ? s_default->path : 0;
}

// Both start-up kinds share one list. The default and support lists have no kind here, so other
// values give null and callers must expect it.
t_pathlink **list_of_kind(long kind)
{
    switch (kind) {
    case PATHLIST_STARTUP:
    case PATHLIST_STARTUP2:
        return &s_startup;
    case PATHLIST_SEARCH:
        return &s_search;
    case PATHLIST_HELP:
        return &s_help;
    default:
        return nullptr;
    }
}

// The folder a path name names; 0 when it names none (or names a file).
short folder_named(const char *pathname)
{
    t_pathobject po;
    if (!pathname || !*pathname || pathobject_fromstring(&po, pathname) != 0)
        return 0;
    return pathobject_genpath(&po);
}

// Takes the element out of the list and frees it; a search-list folder
// leaves the file-name cache.
void unlink_free(t_pathlink **list, t_pathlink **at)
{
    // at points to the link that leads to the element, be it the list head or a previous next
    // field, so the first element needs no special case. The element is freed last because the
    // cache removal still reads its path.
    t_pathlink *e = *at;
    *at = e->next;
    if (list == &s_search) {
        if (t_pathcache_fast *cache = path_getcache())
            pathcache_fast_removefolder(cache, e->path);
        pathcache_removefolder();
    }
    pathlink_free(e);
}

// Removes every element the test picks, in list order.
template <typename Test> void remove_where(t_pathlink **list, Test test)
{
    t_pathlink **at = list;
    while (*at) {
        // After a removal the same link already leads to the next element, so at moves on only
        // when the element stays.
        if (test(*at))
            unlink_free(list, at);
        else
            at = &(*at)->next;
    }
    if (list == &s_default)
        default_changed();
}

// Passes pathlink_add's answer back to the walk: 1 for a newly added folder means go deeper, 0
// means leave its subfolders alone.
long add_walked(void *data, t_pathobject *sub, short root, short parent)
{
    return pathlink_add(static_cast<t_pathlink **>(data), sub, root, parent);
}

// A watcher of a search-list folder, started; null when none can be made.
t_object *search_watcher(short path)
{
    t_object *owner = path_watch_instance();
    t_filewatcher *w = owner ? filewatcher_new(owner, path, "") : nullptr;
    if (w)
        filewatcher_start(w);
    // Hands out the watcher's object part, which the list element owns and pathlink_free releases
    // with object_free.
    return w ? &w->w_ob : nullptr;
}

// Depth first, with a folder reported before its subfolders: root stays the same all the way down,
// while the parent handed to fn is the folder being read. With add_walked as fn, a folder already
// in the list is not entered again, so a folder reached a second time under the same identifier
// ends that branch.
void walk(short path, t_path_eachfn fn, void *data, short root)
{
    std::vector<std::string> subs;
    t_pathobject *po = path_indexlookup(path);
    if (!po || path_subfolders(path, subs) != 0)
        return;
    for (const std::string &n : subs) {
        // Hidden folders are left out at every depth, and so is the skip name while one is set.
        if (n[0] == '.' || (s_skipname && n == s_skipname->s_name))
            continue;
        t_pathobject sub;
        if (pathobject_subfolder(po, n.c_str(), &sub) != 0)
            continue;
        if (fn(data, &sub, root, path)) {
            short id = pathobject_genpath(&sub);
            if (id)
                walk(id, fn, data, root);
        }
    }
}

// The folder's path name; empty when it has none.
std::string pathname_of(short path)
{
    char name[MAX_PATH_CHARS];
    return path_topathname(path, nullptr, name) == 0 ? std::string(name) : std::string();
}

void bind_list_symbols()
{
    // s_thing holds the address of the list's head pointer, not an object, so a reader must cast
    // it back to t_pathlink ** and never send it a message. The address stays good while the list
    // itself changes.
    gensym("__pathlist_search__")->s_thing = reinterpret_cast<t_object *>(&s_search);
    gensym("__pathlist_startup__")->s_thing = reinterpret_cast<t_object *>(&s_startup);
    gensym("__pathlist_help__")->s_thing = reinterpret_cast<t_object *>(&s_help);
    gensym("__pathlist_default__")->s_thing = reinterpret_cast<t_object *>(&s_default);
    gensym("__pref_resfile__")->s_thing = reinterpret_cast<t_object *>(&s_pref_resfile);
}

} // namespace

std::recursive_mutex &path_listlock(void)
{
    // The lock is recursive because functions here call each other while holding it: path_build,
    // for instance, calls pathlink_append. As a function static it is made on first use, so it is
    // ready even during static initialisation elsewhere.
    static std::recursive_mutex lock;
    return lock;
}

t_pathlink **path_searchlist(void) { return &s_search; }
t_pathlink **path_startuplist(void) { return &s_startup; }
t_pathlink **path_helplist(void) { return &s_help; }
t_pathlink **path_defaultlist(void) { return &s_default; }
t_pathlink **path_supportlist(void) { return &s_support; }

// ---- elements --------------------------------------------------------------------

t_pathlink *pathlink_new(short path, short root, short parent, short recursive)
{
    // The memory comes cleared, so next, mark and watcher start as zero.
    auto *x = reinterpret_cast<t_pathlink *>(sysmem_newptrclear(sizeof(t_pathlink)));
    if (!x)
        return nullptr;
    x->path = path;
    x->root = root;
    x->parent = parent;
    x->recursive = recursive;
    return x;
}

// Does not touch any list: the caller takes the element out first, or frees the whole chain.
void pathlink_free(t_pathlink *x)
{
    if (!x)
        return;
    if (x->watcher)
        object_free(x->watcher);
    sysmem_freeptr(x);
}

// Returns 1 when the list took x over, and 0 when the folder was already there or an argument is
// null; after 0, x still belongs to the caller. existing is written only when a duplicate is
// found.
long pathlink_append(t_pathlink **list, t_pathlink *x, t_pathlink **existing)
{
    if (!list || !x)
        return 0;
    PathListLock lock;
    t_pathlink **tail = list;
    for (t_pathlink *e = *list; e; e = e->next) {
        if (e->path == x->path) {
            if (existing)
                *existing = e;
            return 0;
        }
        // tail ends as the address of the last next field, or stays the list head when the list is
        // empty, so one assignment serves both cases.
        tail = &e->next;
    }
    if (list == &s_search) {
        x->watcher = search_watcher(x->path);
        if (t_pathcache_fast *cache = path_getcache())
            pathcache_fast_addfolder(cache, x->path);
        pathcache_addfolder();
        // Only a folder that is its own root is announced. Adding /a with its subfolder /a/b
        // announces /a once, and /a/b enters silently because its root is /a.
        if (x->root == x->path)
            pathsync_notifyadded(x->path, x->recursive);
    }
    x->next = nullptr;
    *tail = x;
    if (list == &s_default)
        default_changed();
    return 1;
}

// 0 covers a folder without an identifier, failed memory and a folder already listed alike; in the
// last case the new element is freed here.
long pathlink_add(t_pathlink **list, t_pathobject *po, short root, short parent)
{
    short id = pathobject_genpath_dir(po);
    t_pathlink *x = id ? pathlink_new(id, root, parent, 1) : nullptr;
    if (!x)
        return 0;
    if (pathlink_append(list, x, nullptr))
        return 1;
    pathlink_free(x);
    return 0;
}

// ---- building ----------------------------------------------------------------------

void path_build(t_pathlink **list, short path, short recursive)
{
    if (!list || !path)
        return;
    // Only the recursive case is refused, as it would walk the whole disk; the root directory
    // alone can still be added.
    if (recursive && path_isroot(path)) {
        zun::error("cannot build search path from root directory");
        return;
    }
    PathListLock lock;
    // The folder a build starts from is its own root and has parent 0. path_removefromlist finds
    // the whole build later by that root.
    t_pathlink *x = pathlink_new(path, path, 0, recursive);
    if (!x)
        return;
    if (!pathlink_append(list, x, nullptr)) {
        // Already there: nothing changes, whatever the recursive flag says.
        pathlink_free(x);
        return;
    }
    // path goes in twice, as the folder to walk and as the root written into each element found.
    if (recursive)
        path_eachdo(path, add_walked, list, path);
}

void path_eachdo(short path, t_path_eachfn fn, void *data, short root)
{
    if (!fn)
        return;
    PathListLock lock;
    walk(path, fn, data, root);
}

// A prefentry of 0 adds the folder for this session only. Otherwise the preference is written even
// when the folder was already in the list, but not when it has no path name.
void path_addpath(short path, short recursive, short prefentry)
{
    path_build(&s_search, path, recursive);
    if (!prefentry)
        return;
    std::string name = pathname_of(path);
    if (!name.empty())
        path_setprefstring(PATHLIST_SEARCH, prefentry, gensym(name.c_str()), recursive, gensym("<none>"));
}

void path_addnamed(long kind, const char *pathname, short recursive)
{
    // PATHLIST_STARTUP2 is turned away here though list_of_kind knows it. The kinds let through
    // all have a list, so path_build gets no null.
    if (kind != PATHLIST_SEARCH && kind != PATHLIST_HELP && kind != PATHLIST_STARTUP)
        return;
    if (short id = folder_named(pathname))
        path_build(list_of_kind(kind), id, recursive);
}

long path_makefromsymbol(long kind, t_symbol **name, short recursive)
{
    t_pathlink **list = list_of_kind(kind);
    short id = name && *name ? folder_named((*name)->s_name) : 0;
    if (!id)
        return -1;
    // A kind without a list still answers 0 when the folder exists; -1 means only that the name
    // led to no folder.
    if (list)
        path_build(list, id, recursive);
    return 0;
}

long path_addsearchpath(short path, short parent)
{
    PathListLock lock;
    // The element takes the first search folder's path as its root, so removing that folder with
    // path_removefromlist takes this one out too. In an empty list the folder becomes its own
    // root. Subfolders are not walked.
    t_pathlink *x = pathlink_new(path, s_search ? s_search->path : path, parent, 0);
    if (!x)
        return 0;
    if (pathlink_append(&s_search, x, nullptr))
        return 1;
    pathlink_free(x);
    return 0;
}

// ---- removing ----------------------------------------------------------------------

void path_remove(t_pathlink **list, short path, short subfolders)
{
    if (!list)
        return;
    PathListLock lock;
    // Descendants are found by their parent field, so they go even when the folder itself is not
    // in the list.
    if (subfolders)
        path_removechildren(list, path, 1);
    remove_where(list, [path](t_pathlink *e) { return e->path == path; });
}

void path_removechildren(t_pathlink **list, short parent, short recursive)
{
    if (!list)
        return;
    PathListLock lock;
    // The folders to go: the parent's children, and with recursive their
    // descendants, found before anything is removed.
    std::vector<short> parents{parent};
    std::vector<short> doomed;
    // parents grows while it is being read, hence the index rather than an iterator, which
    // push_back could invalidate. With B under A and C under B, the first pass dooms B and queues
    // it, and the second pass finds C.
    for (size_t i = 0; i < parents.size(); i++) {
        for (t_pathlink *e = *list; e; e = e->next) {
            // The starting folder is never doomed, even when an element names it as its own
            // descendant; path_remove takes it out separately.
            if (e->parent != parents[i] || e->path == parent)
                continue;
            bool known = false;
            for (short d : doomed)
                known = known || d == e->path;
            // Skipping known folders also ends the search when parents form a loop.
            if (known)
                continue;
            doomed.push_back(e->path);
            if (recursive)
                parents.push_back(e->path);
        }
    }
    remove_where(list, [&doomed](t_pathlink *e) {
        for (short d : doomed)
            if (d == e->path)
                return true;
        return false;
    });
}

void path_removefromlist(t_pathlink **list, short root)
{
    if (!list)
        return;
    PathListLock lock;
    // The notice goes out before the removal, while the root's element can still be found, and
    // only if the folder is in the list as its own root.
    if (list == &s_search)
        for (t_pathlink *e = *list; e; e = e->next)
            if (e->root == root && e->path == root)
                pathsync_notifyremoved(root);
    // Matches the root, not the path: with /a built recursively, asking for /a removes /a and
    // /a/b, but asking for /a/b removes nothing.
    remove_where(list, [root](t_pathlink *e) { return e->root == root; });
}

void path_removepath(short path)
{
    path_removefromlist(&s_search, path);
}

void path_removenamed(void *, const char *pathname)
{
    if (short id = folder_named(pathname))
        path_removefromlist(&s_search, id);
}

// ---- the default list ----------------------------------------------------------

short path_getdefault(void)
{
    return s_default_first;
}

short defvolume(void)
{
    return path_getdefault();
}

namespace {

// The default list is already the one folder, unwalked, that a non-recursive
// setting would build. Every box made in a patcher sets and restores the
// default folder, mostly to the folder it already is.
bool default_is_just(short path)
{
    const t_pathlink *e = s_default;
    // A fresh non-recursive element has no mark and no watcher, so one that carries either is not
    // the same and is built again.
    return e && !e->next && e->path == path && e->root == path && e->parent == 0 && !e->recursive && !e->mark &&
           !e->watcher;
}

} // namespace

void path_setdefault(short path, short recursive)
{
    // Folder identifiers are negative here, so 0 and positive values are ignored; passing 0 does
    // not clear the default folder.
    if (path >= 0)
        return;
    PathListLock lock;
    if (!recursive && default_is_just(path))
        return;
    path_freelist(s_default);
    // The head must be cleared before building, because pathlink_append would otherwise walk the
    // freed elements.
    s_default = nullptr;
    path_build(&s_default, path, recursive);
    // Needed although pathlink_append updates the copy too: when the build adds nothing, as for a
    // recursive root directory, the first folder must fall back to 0.
    default_changed();
}

void path_restoredefault(short path)
{
    path_setdefault(path, 0);
}

void path_setdefaultlist(t_pathlink *list)
{
    PathListLock lock;
    // Copied before the old list is freed, so the caller may pass the current default list itself.
    t_pathlink *copy = path_copylist(list);
    path_freelist(s_default);
    s_default = copy;
    default_changed();
}

t_pathlink *path_copylist(t_pathlink *list)
{
    PathListLock lock;
    t_pathlink *head = nullptr;
    t_pathlink **tail = &head;
    for (t_pathlink *e = list; e; e = e->next) {
        // Watchers and marks are not copied; each watcher keeps its single owner. If memory runs
        // out, the copy ends at that point.
        t_pathlink *c = pathlink_new(e->path, e->root, e->parent, e->recursive);
        if (!c)
            break;
        *tail = c;
        tail = &c->next;
    }
    return head;
}

// Frees only the chain: the caller's head pointer still has to be cleared, and the file-name cache
// is not told.
void path_freelist(t_pathlink *list)
{
    while (list) {
        t_pathlink *next = list->next;
        pathlink_free(list);
        list = next;
    }
}

void path_settemp(t_pathlink *list, short path, short descendants, short mark)
{
    PathListLock lock;
    std::vector<short> marked{path};
    for (size_t i = 0; i < marked.size(); i++) {
        // Every pass goes through the whole list, so children are found even when they stand
        // before their parent. With descendants, marking A queues its child B, and B's pass marks
        // B and queues B's children; without it, only A is marked.
        for (t_pathlink *e = list; e; e = e->next) {
            if (e->path == marked[i])
                e->mark = mark;
            else if (descendants && e->parent == marked[i] && e->path != path)
                marked.push_back(e->path);
        }
    }
}

// ---- reading -------------------------------------------------------------------------

long path_getnext(t_pathlink *list, short *path)
{
    if (!path)
        return -1;
    PathListLock lock;
    t_pathlink *e = list;
    // 0 asks for the first folder. The place is kept as an identifier, not a pointer, so the list
    // may change between calls; if the current folder has left the list, the answer is -1 as at
    // the end, and *path stays as it was.
    if (*path) {
        while (e && e->path != *path)
            e = e->next;
        e = e ? e->next : nullptr;
    }
    if (!e)
        return -1;
    *path = e->path;
    return 0;
}

long path_getnextlink(t_pathlink *list, t_pathlink **link)
{
    if (!link)
        return -1;
    // Takes no lock, unlike path_getnext, and steps from the element itself, so that element must
    // still be in place when the next one is asked for.
    t_pathlink *e = *link ? (*link)->next : list;
    if (!e)
        return -1;
    *link = e;
    return 0;
}

long path_inlist(t_pathlink *list, short path)
{
    PathListLock lock;
    for (t_pathlink *e = list; e; e = e->next)
        if (e->path == path)
            return 1;
    return 0;
}

long path_listcount(t_pathlink *list)
{
    PathListLock lock;
    long n = 0;
    for (t_pathlink *e = list; e; e = e->next)
        n++;
    return n;
}

// The element stays the list's own: the caller must not free it, and it is good only until the
// folder is removed.
t_pathlink *path_topathlink(short path)
{
    PathListLock lock;
    for (t_pathlink *e = s_search; e; e = e->next)
        if (e->path == path)
            return e;
    return nullptr;
}

t_handle path_tobuffer(t_pathlink *list)
{
    std::string text;
    {
        PathListLock lock;
        for (t_pathlink *e = list; e; e = e->next)
            text += pathname_of(e->path) + "\n";
    }
    // The extra byte holds the terminator, so an empty list gives a handle with one zero byte. The
    // caller owns the handle; a folder without a path name leaves an empty line.
    t_handle h = sysmem_newhandle(long(text.size() + 1));
    if (h)
        memcpy(*h, text.c_str(), text.size() + 1);
    return h;
}

void path_printlist(t_pathlink *list)
{
    PathListLock lock;
    for (t_pathlink *e = list; e; e = e->next)
        post(" %s", pathname_of(e->path).c_str());
}

namespace {

// The names of the search-list folders read during one look-up, by path
// identifier (empty: the folder has none): a look-up that walks the list
// more than once reads each folder's name once.
using FolderNames = std::map<short, std::string>;

const std::string &folder_name(short path, FolderNames &names)
{
    // try_emplace puts in an empty name and tells whether it is new, so a folder whose name could
    // not be read is not tried again. The returned reference stays good because map entries do not
    // move.
    auto [at, fresh] = names.try_emplace(path);
    char own[MAX_PATH_CHARS];
    if (fresh && path_getname(path, own, nullptr) == 0)
        at->second = own;
    return at->second;
}

long name_in_path(const char *name, short root, short *outpath, FolderNames &names)
{
    // An empty name has to be refused, since it would match a folder whose name could not be read.
    if (!name || !*name || !outpath)
        return -1;
    PathListLock lock;
    for (t_pathlink *e = s_search; e; e = e->next) {
        // With a root, only that folder and its direct children are compared, not deeper ones; 0
        // compares the whole list. The first match in list order wins, and letter case counts.
        if (root && e->parent != root && e->path != root)
            continue;
        if (folder_name(e->path, names) == name) {
            *outpath = e->path;
            return 0;
        }
    }
    return -1;
}

} // namespace

long path_nameinpath(const char *name, short root, short *outpath)
{
    FolderNames names;
    return name_in_path(name, root, outpath, names);
}

long nameinpath(const char *name, short *outpath)
{
    return path_nameinpath(name, 0, outpath);
}

// Goes from the program's own places to the general ones: the application folder, "support" inside
// the contents folder, the support folder, then the whole search list. names is shared by all
// these walks. *outpath is written only when a folder is found.
long path_sysnameinpath(const char *name, short *outpath)
{
    FolderNames names;
    if (name_in_path(name, path_getapppath(), outpath, names) == 0)
        return 0;
    short support = 0;
    short contents = path_contentspath();
    if (contents && path_getpath(contents, "support", &support) == 0 &&
        name_in_path(name, support, outpath, names) == 0)
        return 0;
    if (path_getsupportpath() && name_in_path(name, path_getsupportpath(), outpath, names) == 0)
        return 0;
    return name_in_path(name, 0, outpath, names);
}

void path_printnamed(const char *name)
{
    short found = 0;
    if (path_sysnameinpath(name, &found) == 0)
        post(" %s", pathname_of(found).c_str());
    else
        post(" <no named path>");
}

void path_printpaths(void)
{
    post("-- startup paths:");
    path_printnamed("zun-startup");
    post("-- search paths:");
    path_printlist(s_search);
    post("-- help paths:");
    path_printlist(s_help);
    post("-- action paths:");
    post("-- current default paths:");
    path_printlist(s_default);
}

// ---- start-up ----------------------------------------------------------------------

std::string path_userdatafolder(void)
{
    const char *data = getenv("XDG_DATA_HOME");
    // Only absolute paths count; a relative or empty XDG_DATA_HOME falls through to HOME. "/data"
    // gives "/data/Zun", HOME "/home/me" gives "/home/me/.local/share/Zun", and with neither the
    // result is empty, which path_startuplists takes as no folder.
    if (data && *data == '/')
        return std::string(data) + "/Zun";
    const char *home = getenv("HOME");
    if (home && *home == '/')
        return std::string(home) + "/.local/share/Zun";
    return std::string();
}

void path_startuplists(short app, short support, short contents, bool single)
{
    PathListLock lock;
    if (!single && support) {
        // Set only around this one build and cleared right after, or the walks below would leave
        // out "images" folders as well.
        s_skipname = gensym("images");
        path_build(&s_search, support, 1);
        s_skipname = nullptr;
    }
    // The application folder is skipped without an error when it is the root directory. In single
    // mode it is added without its subfolders, since the contents folder is built separately
    // below.
    if (app && path_isroot(app) == 0)
        path_build(&s_search, app, single ? 0 : 1);
    if (single && contents) {
        path_build(&s_search, contents, 1);
        path_build(&s_support, contents, 1);
    }
    // The user's own data folder ($XDG_DATA_HOME/Zun) is searched after
    // the program's folders, with its subfolders, when it exists.
    std::string user = path_userdatafolder();
    t_fsref ref;
    // Each step may fail quietly: a missing folder simply adds nothing to the search list.
    if (!single && !user.empty() && path_fsref_at(&ref, user) == 0)
        if (short id = path_fromfsref(&ref))
            path_build(&s_search, id, 1);
    bind_list_symbols();
}

void path_freealllists(void)
{
    PathListLock lock;
    // Goes through remove_where rather than path_freelist, so search folders also leave the
    // file-name cache, the heads end as null and the default folder's copy returns to 0.
    for (t_pathlink **list : {&s_search, &s_startup, &s_help, &s_default, &s_support}) {
        remove_where(list, [](t_pathlink *) { return true; });
    }
}
