// Loading plug-in code: an external bundle's shared object is opened with
// the dynamic loader and its entry "main" sets its classes up inside a class
// installation. Bundles that fail are remembered until the main thread's
// next pass over deferred calls, so that one failing bundle is reported once
// however many boxes name it. Native code comes only from the folders of the
// search and start-up lists, the program's own folders, files the user
// chose and, when the user allows it, collectives. Main thread.
#include "core/files/search/loader.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/kernel/base/post.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/hashtab.h"
#include "core/files/paths/fileref.h"
#include "core/files/io/filetype.h"
#include "core/files/search/pathlist.h"
#include "core/files/collectives/xpcoll.h"
#include "core/kernel/objects/legacy.h"
#include "core/kernel/objects/symbol.h"
#include "core/sched/defer.h"

namespace {

// Full path names of bundles that failed (plain data, never freed as objects).
t_hashtab *s_external_loadfailhash = nullptr;

// The folder's absolute path on disk; empty for collectives and unknown ids.
std::string folder_of(short path)
{
    t_pathobject po{};
    if (path >= 0 || pathobject_frompath(&po, path) != 0)
        return "";
    return po.ref.path;
}

bool inside(const std::string &folder, const std::string &root)
{
    if (folder.empty() || root.empty())
        return false;
    if (folder.compare(0, root.size(), root) != 0)
        return false;
    return folder.size() == root.size() || folder[root.size()] == '/' || root.back() == '/';
}

// Native code may come from the search and start-up lists and from the
// program's own folders, never from a document's folder or a collective.
bool folder_may_hold_code(short path)
{
    if (path >= 0)
        return false;
    if (path_inlist(*path_searchlist(), path) || path_inlist(*path_startuplist(), path))
        return true;
    std::string folder = folder_of(path);
    return inside(folder, folder_of(path_getapppath())) || inside(folder, folder_of(path_contentspath()));
}

// The bundle's full path name, the memo's key; for an entry of an open
// collective, its volume and name.
t_symbol *memo_key(short path, const char *filename)
{
    char full[MAX_PATH_CHARS];
    if (path > 0)
        snprintf(full, sizeof full, "%d:%s", (int)path, filename ? filename : "");
    else if (path_topathname(path, filename, full) != 0)
        return nullptr;
    return gensym(full);
}

// Posts the loader's error text line by line, each as " %s".
void post_loader_error(const char *text)
{
    std::string all = text ? text : "";
    size_t at = 0;
    while (at < all.size()) {
        size_t end = all.find('\n', at);
        std::string line = all.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (!line.empty())
            post(" %s", line.c_str());
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
}

// Runs the bundle's entry inside a class installation of its class name.
void run_entry(void *handle, void *entry, t_symbol *classname, short path, const char *filename)
{
    auto *cell = (t_messlist *)sysmem_newptrclear(16);
    if (cell)
        cell->m_sym = classname;
    t_symbol *pound_i = gensym("#I");
    pound_i->s_thing = (t_object *)classname;
    c_setup(cell, classname, path, gensym(filename));
    ((int (*)(void *))entry)(handle);
    c_install(nullptr);
    pound_i->s_thing = nullptr;
    sysmem_freeptr(cell);
}

long s_refused = 0;

long load_checked(const char *filename, short path, t_symbol *classname, bool userchosen)
{
    if (!filename || !classname)
        return -1;
    // One box tries a bundle up to three times on its road (the class
    // loader, the class by file name, the file itself): a refusal goes into
    // the failure memo so that it is said once, like any failed load.
    if (s_refused > 0) {
        if (!external_loadfailcheck(path, filename)) {
            zun::error("%s: not loaded: native code is not loaded from pasted text", filename);
            external_loadfailset(path, filename);
        }
        return -1;
    }
    // A collective's external is rebuilt and loaded only when the user allows
    // native code from collectives; the collectives decide and say why not,
    // once for the box's roads, like any failed load.
    if (path > 0) {
        if (external_loadfailcheck(path, filename))
            return -1;
        long err = xpcoll_extload(filename, classname, path);
        if (err)
            external_loadfailset(path, filename);
        return err;
    }
    if (!userchosen && !folder_may_hold_code(path)) {
        if (!external_loadfailcheck(path, filename)) {
            zun::error("%s: not loaded: plug-in code is only loaded from the search path", filename);
            external_loadfailset(path, filename);
        }
        return -1;
    }
    char suffix[MAX_FILENAME_CHARS] = "";
    t_fourcc type = 0;
    if (fileformat_ispkg(filename, path, suffix, &type)) {
        if (type == FOURCC('i', 'L', 'a', 'X') || strcmp(suffix, ".zno") == 0)
            return external_bundleload(nullptr, filename, classname, path);
        return -1;
    }
    zun::error("%s: unknown external object type", filename);
    return -1;
}

} // namespace

long external_load(const char *filename, short path, t_symbol *classname)
{
    return load_checked(filename, path, classname, false);
}

long external_load_userchosen(const char *filename, short path, t_symbol *classname)
{
    return load_checked(filename, path, classname, true);
}

long external_refuse(long refuse)
{
    long before = s_refused;
    if (refuse)
        s_refused++;
    else if (s_refused > 0)
        s_refused--;
    return before;
}

long external_bundleload(void *memory, const char *filename, t_symbol *classname, short path)
{
    if (!filename || !classname)
        return -1;
    if (memory) {
        zun::error("can't load extern %s from memory", filename);
        return -1;
    }
    if (external_loadfailcheck(path, filename))
        return -1;
    char exename[MAX_FILENAME_CHARS];
    short exepath = 0;
    t_fsref ref{};
    if (path_getbundleexecutable(filename, path, exename, &exepath) != 0 ||
        path_tofsref(exepath, exename, &ref) != 0) {
        zun::error("%s: unable to create object bundle", classname->s_name);
        external_loadfailset(path, filename);
        return -1;
    }
    dlerror();
    void *handle = dlopen(ref.path, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        zun::error("%s: unable to load object bundle executable", classname->s_name);
        post_loader_error(dlerror());
        external_loadfailset(path, filename);
        return -1;
    }
    void *entry = dlsym(handle, "main");
    if (!entry) {
        zun::error("%s: unable to load extern, object has no 'main' function", classname->s_name);
        dlclose(handle);
        external_loadfailset(path, filename);
        return -1;
    }
    // The bundle stays loaded: its classes belong to the kernel from now on.
    run_entry(handle, entry, classname, path, filename);
    return 0;
}

t_symbol *external_fragload(void *, const char *filename, t_symbol *, short path, short)
{
    char full[MAX_PATH_CHARS] = "";
    if (path > 0 || !filename || path_topathname(path, filename, full) != 0)
        strncpy(full, filename ? filename : "", sizeof full - 1);
    zun::error("%s: loading old CFM externals disabled", full);
    return nullptr;
}

void external_loadfailset(short path, const char *filename)
{
    if (!s_external_loadfailhash) {
        s_external_loadfailhash = hashtab_new(0);
        if (!s_external_loadfailhash)
            return;
        hashtab_flags(s_external_loadfailhash, ITEMFLAG_DATA);
    }
    t_symbol *key = memo_key(path, filename);
    if (!key)
        return;
    hashtab_storeflags(s_external_loadfailhash, key, (t_object *)1, ITEMFLAG_DATA);
    defer_low(nullptr, (method)+[](void *, t_symbol *, short, t_atom *) { external_loadfailclear(); }, nullptr, 0,
              nullptr);
}

long external_loadfailcheck(short path, const char *filename)
{
    if (!s_external_loadfailhash)
        return 0;
    t_symbol *key = memo_key(path, filename);
    t_object *value = nullptr;
    return key && hashtab_lookup(s_external_loadfailhash, key, &value) == ERR_NONE ? 1 : 0;
}

void external_loadfailclear(void)
{
    if (s_external_loadfailhash)
        hashtab_clear(s_external_loadfailhash);
}
