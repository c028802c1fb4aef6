// The file-name cache of the search list: adding and removing folders,
// looking names up (with and without their suffixes), the check on disk of
// a hit, and the duplicate-name warning. The search list keeps it current;
// the main look-up asks it after the default list.
#include "core/files/search/pathcache.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/kernel/base/post.h"
#include "core/kernel/containers/hashtab.h"
#include "core/kernel/containers/linklist.h"
#include "core/files/io/filetype.h"
#include "core/files/paths/path_internal.h"
#include "core/files/search/pathlist.h"
#include "core/files/search/pathlist_internal.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"

namespace {

constexpr long k_start_slots = 101;
constexpr size_t k_key_bytes = 511;

t_class *s_cache_class = nullptr;
t_class *s_filename_class = nullptr;
t_class *s_file_class = nullptr;
t_pathcache_fast *s_pathcache_fast = nullptr;
uint64_t s_serial = 0;

// The entries of each folder and of each lower-case full name (in the order
// added), so that a folder leaves and a name passes on without a full walk.
struct Index {
    std::unordered_map<short, std::vector<t_file_entry *>> byfolder;
    std::unordered_map<t_symbol *, std::vector<t_file_entry *>> byname;
};

Index &index_of(t_pathcache_fast *x)
{
    return *static_cast<Index *>(x->pc_index);
}

// The name's first 511 bytes in lower case (letters of ASCII only, so that
// other characters keep their bytes).
std::string lower_key(const char *name)
{
    std::string s(name, strnlen(name, k_key_bytes));
    for (char &c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return s;
}

// The lower-case key of the name without its suffix, when the suffix belongs
// to one of the types.
std::string base_key(const char *name, const t_fourcc *types, long count)
{
    char base[k_key_bytes + 1];
    size_t n = strnlen(name, k_key_bytes);
    memcpy(base, name, n);
    base[n] = 0;
    fileformat_stripsuffix(base, types, count);
    return lower_key(base);
}

// The folder's place in the search list; folders outside it come after all.
long search_position(short path)
{
    long at = 0;
    for (t_pathlink *l = *path_searchlist(); l; l = l->next, at++)
        if (l->path == path)
            return at;
    return LONG_MAX;
}

// The first of the entries that a file of the folder comes before: a name
// found in several folders is answered by the earliest in search order,
// also when a folder is read again after a change.
template <typename Entries> auto first_after(const Entries &entries, short path)
{
    long mine = search_position(path);
    return std::find_if(entries.begin(), entries.end(),
                        [&](const t_file_entry *other) { return search_position(other->fe_path) > mine; });
}

void erase_one(std::vector<t_file_entry *> &v, t_file_entry *e)
{
    auto at = std::find(v.begin(), v.end(), e);
    if (at != v.end())
        v.erase(at);
}

// ---- the classes ---------------------------------------------------------------------

void *filename_entry_new(t_symbol *key)
{
    auto *x = static_cast<t_filename_entry *>(object_alloc(s_filename_class));
    if (!x)
        return nullptr;
    x->fn_name = key;
    x->fn_entries = linklist_new();
    if (!x->fn_entries) {
        object_free(x);
        return nullptr;
    }
    linklist_readonly(x->fn_entries, 1);     // the search-path lock guards it
    return x;
}

void filename_entry_free(t_filename_entry *x)
{
    if (x->fn_entries)
        object_free(x->fn_entries);
}

void *file_entry_new(t_symbol *name, short path, t_fourcc type)
{
    auto *x = static_cast<t_file_entry *>(object_alloc(s_file_class));
    if (!x)
        return nullptr;
    x->fe_type = type;
    x->fe_name = name;
    x->fe_lowername = gensym(lower_key(name->s_name).c_str());
    x->fe_path = path;
    x->fe_stale = 0;
    x->fe_flags = 0;
    x->fe_serial = ++s_serial;
    x->fe_base = nullptr;
    x->fe_known = 0;
    return x;
}

void file_entry_free(t_file_entry *) {}

t_hashtab *table_new(long slots, long flags)
{
    t_hashtab *t = hashtab_new(slots);
    if (t) {
        hashtab_flags(t, flags);
        hashtab_readonly(t, 1);               // the search-path lock guards it
    }
    return t;
}

void pathcache_fast_init()
{
    if (s_cache_class)
        return;
    s_filename_class = class_new("filename_entry", as_method(filename_entry_new), as_method(filename_entry_free),
                                 sizeof(t_filename_entry), nullptr, ATOMTYPE_SYMBOL, 0);
    s_file_class = class_new("file_entry", as_method(file_entry_new), as_method(file_entry_free),
                             sizeof(t_file_entry), nullptr, ATOMTYPE_CANT, 0);
    s_cache_class = class_new("pathcache_fast", as_method(pathcache_fast_new), as_method(pathcache_fast_free),
                              sizeof(t_pathcache_fast), nullptr, 0);
    for (t_class *c : {s_filename_class, s_file_class, s_cache_class})
        if (c)
            class_register(gensym("nobox"), c);
}

// ---- growing ---------------------------------------------------------------------------

void copy_entry(t_hashtab_entry *e, void *arg)
{
    hashtab_storeflags(static_cast<t_hashtab *>(arg), e->key, e->value, e->flags);
}

// A table past two entries a slot moves to one four times larger, so that
// a look-up stays a short walk however many files the search path holds.
void grow_if_full(t_hashtab **table, long count)
{
    t_hashtab *old = *table;
    if (count <= 2 * old->slotcount)
        return;
    t_hashtab *fresh = table_new(old->slotcount * 4 + 1, hashtab_getflags(old));
    if (!fresh)
        return;
    hashtab_funall(old, copy_entry, fresh);
    hashtab_chuck(old);
    *table = fresh;
}

// ---- removing --------------------------------------------------------------------------

// Takes the entry out of the full-name table and of the name's list; when it
// held the name, the name passes to the earliest other file of that name.
void release_name(t_pathcache_fast *x, t_file_entry *e)
{
    Index &ix = index_of(x);
    auto found = ix.byname.find(e->fe_lowername);
    if (found == ix.byname.end())
        return;
    std::vector<t_file_entry *> &same = found->second;
    erase_one(same, e);
    t_object *holder = nullptr;
    hashtab_lookup(x->pc_fullnames, e->fe_lowername, &holder);
    if (holder == &e->fe_ob) {
        hashtab_chuckkey(x->pc_fullnames, e->fe_lowername);
        x->pc_fullcount--;
        if (!same.empty() && hashtab_store(x->pc_fullnames, e->fe_lowername, &same.front()->fe_ob) == 0)
            x->pc_fullcount++;
    }
    if (!same.empty())
        same.front()->fe_flags = same.size() > 1 ? FILEENTRY_DUPLICATE : 0;
    else
        ix.byname.erase(found);
}

// Removes the entry (freeing it) from its base name's list, and the base
// name when its list is left empty.
void drop_entry(t_pathcache_fast *x, t_filename_entry *fn, t_file_entry *e)
{
    release_name(x, e);
    Index &ix = index_of(x);
    auto folder = ix.byfolder.find(e->fe_path);
    if (folder != ix.byfolder.end()) {
        erase_one(folder->second, e);
        if (folder->second.empty())
            ix.byfolder.erase(folder);
    }
    linklist_chuckobject(fn->fn_entries, e);
    object_free(e);
    if (linklist_getsize(fn->fn_entries) == 0 && hashtab_delete(x->pc_basenames, fn->fn_name) == 0)
        x->pc_basecount--;
}

// ---- the check on disk ---------------------------------------------------------------

// The file's information as path_extendedfileinfo gives it (no type list, no
// sniffing); -1 when the file is gone. One status read answers while the
// item and its status-change time stay the same (a changed type, flag or
// content changes that time); links are always read whole.
long entry_info(t_file_entry *e, t_fileinfo *info)
{
    struct stat st;
    if (path_statat(e->fe_path, e->fe_name->s_name, &st, false) != 0)
        return -1;
    bool link = S_ISLNK(st.st_mode);
    if (!link && e->fe_known && e->fe_ino == uint64_t(st.st_ino) && e->fe_ctimesec == st.st_ctim.tv_sec &&
        e->fe_ctimensec == st.st_ctim.tv_nsec) {
        *info = e->fe_info;
        return 0;
    }
    if (path_extendedfileinfo(e->fe_name->s_name, e->fe_path, info, nullptr, 0, 0) != 0)
        return -1;
    e->fe_known = !link;
    e->fe_ino = uint64_t(st.st_ino);
    e->fe_ctimesec = st.st_ctim.tv_sec;
    e->fe_ctimensec = st.st_ctim.tv_nsec;
    e->fe_info = *info;
    return 0;
}

long type_rank(t_fourcc type, const t_fourcc *types, long count)
{
    for (long i = 0; i < count; i++)
        if (types[i] == type)
            return i;
    return -1;
}

// Step 2 of a look-up: by the whole name. A holder whose file is gone is
// dropped and the name's next file is tried.
t_file_entry *find_fullname(t_pathcache_fast *x, t_symbol *full, t_fileinfo *info)
{
    for (;;) {
        t_object *o = nullptr;
        if (hashtab_lookup(x->pc_fullnames, full, &o) != 0 || !o)
            return nullptr;
        auto *e = reinterpret_cast<t_file_entry *>(o);
        if (entry_info(e, info) == 0)
            return e;
        drop_entry(x, e->fe_base, e);
    }
}

// Step 3: by the name without its suffix, among the wanted types.
t_file_entry *find_basename(t_pathcache_fast *x, t_symbol *base, t_symbol *full, const t_fourcc *types,
                            long count, t_fileinfo *info)
{
    t_object *o = nullptr;
    if (hashtab_lookup(x->pc_basenames, base, &o) != 0 || !o)
        return nullptr;
    auto *fn = reinterpret_cast<t_filename_entry *>(o);
    t_file_entry *best = nullptr;
    t_fileinfo bestinfo{};
    std::vector<t_file_entry *> stale;
    for (t_llelem *el = fn->fn_entries->l_head; el; el = el->l_next) {
        auto *e = static_cast<t_file_entry *>(el->l_item);
        t_fileinfo i;
        if (entry_info(e, &i) != 0) {
            e->fe_stale = 1;
            stale.push_back(e);
            continue;
        }
        e->fe_type = i.type;
        long rank = type_rank(e->fe_type, types, count);
        if (rank < 0)
            continue;
        if (e->fe_lowername == full) {
            best = e;
            bestinfo = i;
            break;
        }
        if (!best || rank < type_rank(best->fe_type, types, count)) {
            best = e;
            bestinfo = i;
        }
    }
    // The last stale entry to go may take the base name with it.
    for (auto at = stale.rbegin(); at != stale.rend(); ++at)
        drop_entry(x, fn, *at);
    *info = bestinfo;
    return best;
}

void warn_duplicate(const t_file_entry *e)
{
    char full[MAX_PATH_CHARS];
    if (path_topathname(e->fe_path, e->fe_name->s_name, full) != 0)
        strcpy(full, e->fe_name->s_name);
    post("Warning: you have multiple files in your search path with the name %s", e->fe_name->s_name);
    post("  using this file: %s", full);
}

// The first file of a name holds it in the full-name table and carries the
// duplicate mark; the others do not.
void take_name(t_pathcache_fast *x, std::vector<t_file_entry *> &same)
{
    t_file_entry *first = same.front();
    for (t_file_entry *other : same)
        other->fe_flags &= ~FILEENTRY_DUPLICATE;
    first->fe_flags |= FILEENTRY_DUPLICATE;
    hashtab_chuckkey(x->pc_fullnames, first->fe_lowername);    // the holder's entry lives on
    hashtab_store(x->pc_fullnames, first->fe_lowername, &first->fe_ob);
}

// Files that share a base name keep their folders' search order.
void add_to_base(t_filename_entry *fn, t_file_entry *e)
{
    if (linklist_getsize(fn->fn_entries) == 0) {
        linklist_append(fn->fn_entries, e);
        return;
    }
    std::vector<t_file_entry *> entries;
    for (t_llelem *el = fn->fn_entries->l_head; el; el = el->l_next)
        entries.push_back(static_cast<t_file_entry *>(el->l_item));
    auto at = first_after(entries, e->fe_path);
    if (at == entries.end())
        linklist_append(fn->fn_entries, e);
    else
        linklist_insertindex(fn->fn_entries, e, long(at - entries.begin()));
}

} // namespace

// ---- the cache ------------------------------------------------------------------------

t_pathcache_fast *pathcache_fast_new(void)
{
    pathcache_fast_init();
    auto *x = s_cache_class ? static_cast<t_pathcache_fast *>(object_alloc(s_cache_class)) : nullptr;
    if (!x)
        return nullptr;
    x->pc_basenames = table_new(k_start_slots, ITEMFLAG_SILENT);
    x->pc_fullnames = table_new(k_start_slots, ITEMFLAG_DATA | ITEMFLAG_SILENT);
    x->pc_basecount = 0;
    x->pc_fullcount = 0;
    x->pc_index = new Index;
    if (!x->pc_basenames || !x->pc_fullnames) {
        object_free(x);
        return nullptr;
    }
    return x;
}

void pathcache_fast_free(t_pathcache_fast *x)
{
    if (!x)
        return;
    if (x->pc_fullnames)
        object_free(x->pc_fullnames);
    if (x->pc_basenames)
        object_free(x->pc_basenames);
    delete static_cast<Index *>(x->pc_index);
    x->pc_fullnames = x->pc_basenames = nullptr;
    x->pc_index = nullptr;
}

void pathcache_fast_clear(t_pathcache_fast *x)
{
    if (!x)
        return;
    PathListLock lock;
    hashtab_clear(x->pc_fullnames);
    hashtab_clear(x->pc_basenames);
    x->pc_basecount = x->pc_fullcount = 0;
    index_of(x) = Index{};
}

long pathcache_fast_getsize(t_pathcache_fast *x)
{
    return x ? x->pc_fullcount : 0;
}

long pathcache_fast_addfile(t_pathcache_fast *x, const char *name, short path, t_fourcc type)
{
    if (!x || !name || !*name || name[0] == '.')
        return 0;
    PathListLock lock;
    t_symbol *basekey = gensym(base_key(name, &type, 1).c_str());
    auto *e = static_cast<t_file_entry *>(file_entry_new(gensym(name), path, type));
    if (!e)
        return -1;
    t_object *o = nullptr;
    hashtab_lookup(x->pc_basenames, basekey, &o);
    auto *fn = reinterpret_cast<t_filename_entry *>(o);
    if (!fn) {
        fn = static_cast<t_filename_entry *>(filename_entry_new(basekey));
        t_err err = fn ? hashtab_store(x->pc_basenames, basekey, &fn->fn_ob) : -1;
        if (err) {
            if (fn)
                object_free(fn);
            object_free(e);
            return err;
        }
        x->pc_basecount++;
        grow_if_full(&x->pc_basenames, x->pc_basecount);
    }
    Index &ix = index_of(x);
    std::vector<t_file_entry *> &same = ix.byname[e->fe_lowername];
    if (same.empty()) {
        hashtab_store(x->pc_fullnames, e->fe_lowername, &e->fe_ob);
        x->pc_fullcount++;
        grow_if_full(&x->pc_fullnames, x->pc_fullcount);
        same.push_back(e);
    } else {
        same.insert(first_after(same, path), e);
        take_name(x, same);
    }
    ix.byfolder[path].push_back(e);
    e->fe_base = fn;
    add_to_base(fn, e);
    return 0;
}

long pathcache_fast_addfolder(t_pathcache_fast *x, short path)
{
    if (!x)
        return -1;
    PathListLock lock;
    t_folderstate *folder = path_openfolder(path);
    if (!folder)
        return -1;
    char name[MAX_FILENAME_CHARS];
    t_fourcc type = 0;
    long err = 0;
    while (!err && path_foldernextfile(folder, &type, name, PATH_LIST_SNIFF))
        err = pathcache_fast_addfile(x, name, path, type);
    path_closefolder(folder);
    return err;
}

void pathcache_fast_removefolder(t_pathcache_fast *x, short path)
{
    if (!x)
        return;
    PathListLock lock;
    Index &ix = index_of(x);
    auto found = ix.byfolder.find(path);
    if (found == ix.byfolder.end())
        return;
    std::vector<t_file_entry *> entries = found->second;
    for (t_file_entry *e : entries)
        drop_entry(x, e->fe_base, e);
    ix.byfolder.erase(path);
}

long pathcache_fast_locatefile(t_pathcache_fast *x, char *name, short *path, t_fourcc *type,
                               const t_fourcc *typelist, long numtypes)
{
    if (!x || !name || !*name)
        return 1;
    PathListLock lock;
    std::string basekey = base_key(name, typelist, numtypes);
    std::string fullkey = lower_key(name);
    t_symbol *full = gensym(fullkey.c_str());
    t_fileinfo info{};
    t_file_entry *e = nullptr;
    if (basekey != fullkey || numtypes <= 0)
        e = find_fullname(x, full, &info);
    else
        e = find_basename(x, gensym(basekey.c_str()), full, typelist, numtypes, &info);
    if (!e)
        return 1;
    if (e->fe_flags & FILEENTRY_DUPLICATE)
        warn_duplicate(e);
    path_copyname(name, e->fe_name->s_name);
    if (type)
        *type = e->fe_type;
    if (info.flags & FILEINFO_ALIAS) {
        short target = 0;
        long r = path_resolvefile(name, e->fe_path, &target);
        if (path)
            *path = target;
        return r;
    }
    if (path)
        *path = e->fe_path;
    return 0;
}

t_pathcache_fast *path_getcache(void)
{
    return s_pathcache_fast;
}

void path_buildcache(void)
{
    PathListLock lock;
    if (s_pathcache_fast) {
        cpost("error: s_pathcache_fast is already allocated!\n");
        object_free(s_pathcache_fast);
        s_pathcache_fast = nullptr;
    }
    s_pathcache_fast = pathcache_fast_new();
    if (!s_pathcache_fast)
        return;
    for (t_pathlink *e = *path_searchlist(); e; e = e->next)
        pathcache_fast_addfolder(s_pathcache_fast, e->path);
}
