// Locating files by name: the main look-up with its fixed order (path name,
// open collectives, default list, file-name cache, search list) and its
// switches, the older look-ups, and the single steps: one folder, one list,
// the suffix search. Loaders, the shell and plug-ins call these.
#include "core/files/search/locatefile.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>

#include "core/kernel/base/post.h"
#include "core/files/collectives/xpcoll.h"
#include "core/files/paths/fileref.h"
#include "core/files/io/filetype.h"
#include "core/files/paths/path_internal.h"
#include "core/files/search/pathcache.h"
#include "core/files/search/pathlist_internal.h"
#include "core/kernel/objects/symbol.h"

namespace {

constexpr t_fourcc k_binary_patcher = ('z' << 24) | ('u' << 16) | ('n' << 8) | 'b';
constexpr t_fourcc k_text_file = ('T' << 24) | ('E' << 16) | ('X' << 8) | 'T';
constexpr long k_max_suffixes = 64;

std::atomic<long> s_exclusive{0};
std::atomic<long> s_slowsearch{0};

// What a look-up found.
struct Hit {
    short path = 0;
    t_fourcc type = 0;
};

bool listed(t_fourcc type, const t_fourcc *types, long count)
{
    return count <= 0 || !types || std::find(types, types + count, type) != types + count;
}

bool has_separator(const char *name)
{
    return strpbrk(name, ":/\\") != nullptr;
}

bool is_relative(const char *name)
{
    long kind = 0;
    return path_nameisrelative(name, &kind) != 0;
}

void report(const Hit &hit, short *outpath, t_fourcc *outtype)
{
    if (outpath)
        *outpath = hit.path;
    if (outtype)
        *outtype = hit.type;
}

// The open collectives; 0 found.
long collective_search(char *name, Hit &hit, const t_fourcc *types, long count, long *low)
{
    *low = 0;
    char copy[MAX_PATH_CHARS];
    path_copyname(copy, name);
    Hit h;
    if (xpcoll_filesearch(copy, 0, &h.path, &h.type, types, count, low) != 0)
        return 1;
    path_copyname(name, copy);
    hit = h;
    return 0;
}

// Calls try_one with each name the suffix search tries (the types in order,
// their suffixes in the registry's order), until it answers true.
template <typename Try> bool each_suffixed(const char *name, const t_fourcc *types, long count, Try try_one)
{
    char own[MAX_FILENAME_CHARS];
    fileformat_typesuffix(name, own, types, count);
    if (own[0])
        return false;            // the name has a suffix of a wanted type already
    for (long t = 0; t < count; t++) {
        t_symbol *suffixes[k_max_suffixes];
        long n = 0;
        fileformat_typetosuffix(types[t], suffixes, &n);
        for (long i = 0; i < n && i < k_max_suffixes; i++) {
            if (!fileformat_subok(suffixes[i]))
                continue;
            std::string candidate = std::string(name) + suffixes[i]->s_name;
            if (candidate.size() >= MAX_PATH_CHARS)
                continue;
            char buf[MAX_PATH_CHARS];
            strcpy(buf, candidate.c_str());
            if (try_one(buf))
                return true;
        }
    }
    return false;
}

long list_search(t_pathlink *list, char *name, Hit &hit, const t_fourcc *types, long count, t_fourcc creator,
                 bool follow)
{
    return path_searchfilelist(list, name, &hit.path, &hit.type, types, creator, short(count), follow);
}

long suffix_search(t_pathlink *list, char *name, Hit &hit, const t_fourcc *types, long count)
{
    return path_pathlistextendedsearch(list, name, &hit.path, &hit.type, types, short(count));
}

// The lists of the main look-up (step 6): default list, its suffix search,
// the cache, and with the slow complete search the search list.
bool search_lists(char *name, Hit &hit, const t_fourcc *types, long count)
{
    PathListLock lock;
    if (list_search(*path_defaultlist(), name, hit, types, count, 0, true) == 0)
        return true;
    if (count != 0 && suffix_search(*path_defaultlist(), name, hit, types, count) == 0)
        return true;
    if (t_pathcache_fast *cache = path_getcache())
        if (pathcache_fast_locatefile(cache, name, &hit.path, &hit.type, types, count) == 0)
            return true;
    if (!s_slowsearch)
        return false;
    if (list_search(*path_searchlist(), name, hit, types, count, 0, true) == 0)
        return true;
    return count != 0 && suffix_search(*path_searchlist(), name, hit, types, count) == 0;
}

bool support_search(char *name, Hit &hit, const t_fourcc *types, long count)
{
    PathListLock lock;
    t_pathlink *support = *path_supportlist();
    if (list_search(support, name, hit, types, count, 0, true) == 0)
        return true;
    return count != 0 && suffix_search(support, name, hit, types, count) == 0;
}

// The older look-ups: the collectives (unless skipped), then the default and
// search lists folder by folder, links not followed.
long default_then_search(char *name, Hit &hit, const t_fourcc *types, long count, t_fourcc creator)
{
    PathListLock lock;
    if (list_search(*path_defaultlist(), name, hit, types, count, creator, false) == 0)
        return 0;
    return list_search(*path_searchlist(), name, hit, types, count, creator, false);
}

long older_lookup(const char *name, Hit &hit, const t_fourcc *types, long count, t_fourcc creator)
{
    char buf[MAX_PATH_CHARS];
    path_copyname(buf, name ? name : "");
    long low = 0;
    if (collective_search(buf, hit, nullptr, 0, &low) == 0)
        return 0;
    if (s_exclusive) {
        zun::error("%s: can't find in collective", buf);
        return 1;
    }
    return default_then_search(buf, hit, types, count, creator);
}

} // namespace

// ---- the main look-up ------------------------------------------------------------------

short locatefile_extended(char *name, short *outpath, t_fourcc *outtype, const t_fourcc *typelist,
                          short numtypes)
{
    return locatefile_extended_flags(name, outpath, outtype, typelist, numtypes, 0);
}

short locatefile_extended_flags(char *name, short *outpath, t_fourcc *outtype, const t_fourcc *typelist,
                                short numtypes, long flags)
{
    if (!name || !*name)
        return 1;
    bool exclusive = s_exclusive || (flags & LOCATE_EXCLUSIVE);
    bool collectives = !(flags & LOCATE_NOCOLLECTIVES);
    char entry[MAX_PATH_CHARS];
    path_copyname(entry, name);
    Hit hit;
    // 1. The name as a path name.
    bool separators = has_separator(name);
    if ((separators || is_relative(name)) &&
        path_searchpathname(name, &hit.path, &hit.type, typelist, nullptr, numtypes) == 0) {
        report(hit, outpath, outtype);
        return 0;
    }
    // 2. From here on a path name stands for its last name.
    bool pathname = separators && !is_relative(entry);
    if (pathname)
        path_lastname(entry, name);
    // 3. The open collectives; an entry of low priority waits for the rest.
    Hit low;
    char lowname[MAX_PATH_CHARS] = "";
    long lowpriority = 0;
    if (collectives && collective_search(name, hit, typelist, numtypes, &lowpriority) == 0) {
        if (!lowpriority) {
            report(hit, outpath, outtype);
            return 0;
        }
        low = hit;
        path_copyname(lowname, name);
    }
    // 4. A path name is never looked for by its last name in the lists.
    if (pathname) {
        path_copyname(name, entry);
        return 1;
    }
    // 5. The suffix search in the collectives.
    char suffixed[MAX_PATH_CHARS];
    path_copyname(suffixed, name);
    if (collectives && numtypes != 0 &&
        path_xpcollextendedsearch(suffixed, &hit.path, &hit.type, typelist, numtypes, &lowpriority) == 0) {
        if (!lowpriority) {
            path_copyname(name, suffixed);
            report(hit, outpath, outtype);
            return 0;
        }
        if (!lowname[0]) {
            low = hit;
            path_copyname(lowname, suffixed);
        }
    }
    // 6. The lists and the cache.
    if (!exclusive && search_lists(name, hit, typelist, numtypes)) {
        report(hit, outpath, outtype);
        return 0;
    }
    // 7. A collective entry of low priority.
    if (lowname[0]) {
        path_copyname(name, lowname);
        report(low, outpath, outtype);
        return 0;
    }
    // 8. Collective-exclusive: the support list.
    if (exclusive) {
        if (support_search(name, hit, typelist, numtypes)) {
            report(hit, outpath, outtype);
            return 0;
        }
        zun::error("%s: no such file in collective", name);
    }
    path_copyname(name, entry);
    return 1;
}

short locatefile_pathlist(t_pathlink *list, char *name, short *outpath, t_fourcc *outtype,
                          const t_fourcc *typelist, short numtypes)
{
    if (!name || !*name)
        return 1;
    char entry[MAX_PATH_CHARS];
    path_copyname(entry, name);
    Hit hit;
    if ((has_separator(name) || is_relative(name)) &&
        path_searchpathname(name, &hit.path, &hit.type, typelist, nullptr, numtypes) == 0) {
        report(hit, outpath, outtype);
        return 0;
    }
    Hit low;
    long lowpriority = 0;
    bool kept = false;
    if (collective_search(name, hit, typelist, numtypes, &lowpriority) == 0) {
        if (!lowpriority) {
            report(hit, outpath, outtype);
            return 0;
        }
        low = hit;
        kept = true;
    }
    if (!s_exclusive && list_search(list, name, hit, typelist, numtypes, 0, true) == 0) {
        report(hit, outpath, outtype);
        return 0;
    }
    if (kept) {
        report(low, outpath, outtype);
        return 0;
    }
    if (s_exclusive)
        zun::error("%s: no such file in collective", name);
    path_copyname(name, entry);
    return 1;
}

// ---- the older look-ups ---------------------------------------------------------------

short locatefilelist(char *name, short *outpath, t_fourcc *outtype, const t_fourcc *typelist, short numtypes)
{
    if (!name || !*name)
        return 1;
    Hit hit;
    if (default_then_search(name, hit, typelist, numtypes, 0) != 0)
        return 1;
    report(hit, outpath, outtype);
    return 0;
}

short locatefile(const char *name, short *outpath, short *binary)
{
    static const t_fourcc patchers[] = {k_binary_patcher, k_text_file};
    Hit hit;
    if (older_lookup(name, hit, patchers, 2, 0) != 0)
        return 1;
    if (outpath)
        *outpath = hit.path;
    if (binary)
        *binary = hit.type == k_binary_patcher;
    return 0;
}

short locatefiletype(const char *name, short *outpath, t_fourcc type, t_fourcc creator)
{
    Hit hit;
    if (older_lookup(name, hit, &type, type ? 1 : 0, creator) != 0)
        return 1;
    if (outpath)
        *outpath = hit.path;
    return 0;
}

short locateanyfile(const char *name, char *outname, short *outpath)
{
    if (!name || !*name)
        return 1;
    char buf[MAX_PATH_CHARS];
    path_copyname(buf, name);
    Hit hit;
    bool separators = has_separator(buf);
    bool found = (separators || is_relative(buf)) &&
                 path_searchpathname(buf, &hit.path, &hit.type, nullptr, nullptr, 0) == 0;
    if (!found) {
        if (separators)
            path_lastname(name, buf);
        PathListLock lock;
        found = path_searchanyfile(*path_defaultlist(), buf, &hit.path) == 0 ||
                path_searchanyfile(*path_searchlist(), buf, &hit.path) == 0;
    }
    if (!found)
        return 1;
    if (outname)
        path_copyname(outname, buf);
    if (outpath)
        *outpath = hit.path;
    return 0;
}

// ---- single steps ----------------------------------------------------------------------

short path_searchpathname(char *name, short *outpath, t_fourcc *outtype, const t_fourcc *typelist,
                          const t_fourcc *creator, short numtypes)
{
    if (!name || !*name)
        return -1;
    char buf[MAX_PATH_CHARS];
    path_copyname(buf, name);
    short folder = 0;
    if (path_resolvefile(buf, 0, &folder) != 0)
        return -1;
    t_fileinfo info;
    if (path_extendedfileinfo(buf, folder, &info, typelist, numtypes, numtypes > 0) != 0)
        return -1;
    if ((creator && *creator && *creator != info.creator) || !listed(info.type, typelist, numtypes))
        return -1;
    path_copyname(name, buf);
    report(Hit{folder, info.type}, outpath, outtype);
    return 0;
}

short path_findfile(char *name, short path, short *outpath, t_fourcc *outtype, const t_fourcc *typelist,
                    t_fourcc creator, short numtypes, short followalias)
{
    if (!name || !*name)
        return -1;
    t_fileinfo info;
    if (path_extendedfileinfo(name, path, &info, typelist, numtypes, numtypes > 0) != 0)
        return -1;
    char buf[MAX_PATH_CHARS];
    path_copyname(buf, name);
    short folder = path;
    if (info.flags & FILEINFO_ALIAS) {
        if (!followalias || path_resolvefile(buf, path, &folder) != 0 ||
            path_extendedfileinfo(buf, folder, &info, typelist, numtypes, numtypes > 0) != 0)
            return -1;
    }
    if ((creator && creator != info.creator) || !listed(info.type, typelist, numtypes))
        return -1;
    path_copyname(name, buf);
    report(Hit{folder, info.type}, outpath, outtype);
    return 0;
}

short path_searchfilelist(t_pathlink *list, char *name, short *outpath, t_fourcc *outtype,
                          const t_fourcc *typelist, t_fourcc creator, short numtypes, short followalias)
{
    if (!name || !*name)
        return 1;
    PathListLock lock;
    for (t_pathlink *e = list; e; e = e->next)
        if (path_findfile(name, e->path, outpath, outtype, typelist, creator, numtypes, followalias) == 0)
            return 0;
    return 1;
}

short path_searchanyfile(t_pathlink *list, char *name, short *outpath)
{
    t_fourcc type = 0;
    return path_searchfilelist(list, name, outpath, &type, nullptr, 0, 0, 1);
}

short path_pathlistextendedsearch(t_pathlink *list, char *name, short *outpath, t_fourcc *outtype,
                                  const t_fourcc *typelist, short numtypes)
{
    if (!name || !*name)
        return 1;
    PathListLock lock;
    Hit hit;
    bool found = each_suffixed(name, typelist, numtypes, [&](char *candidate) {
        if (path_searchfilelist(list, candidate, &hit.path, &hit.type, nullptr, 0, 0, 1) != 0)
            return false;
        path_copyname(name, candidate);
        return true;
    });
    if (found)
        report(hit, outpath, outtype);
    return found ? 0 : 1;
}

short path_xpcollextendedsearch(char *name, short *outpath, t_fourcc *outtype, const t_fourcc *typelist,
                                short numtypes, long *lowpriority)
{
    if (!name || !*name)
        return 1;
    Hit hit;
    long low = 0;
    bool found = each_suffixed(name, typelist, numtypes, [&](char *candidate) {
        if (collective_search(candidate, hit, nullptr, 0, &low) != 0)
            return false;
        path_copyname(name, candidate);
        return true;
    });
    if (!found)
        return 1;
    if (lowpriority)
        *lowpriority = low;
    report(hit, outpath, outtype);
    return 0;
}

short path_extendedsearch(char *name, short *outpath, t_fourcc *outtype, const t_fourcc *typelist,
                          short numtypes)
{
    if (!name || !*name)
        return 1;
    PathListLock lock;
    Hit hit, low;
    char lowname[MAX_PATH_CHARS] = "";
    bool found = each_suffixed(name, typelist, numtypes, [&](char *candidate) {
        long lowpriority = 0;
        if (collective_search(candidate, hit, nullptr, 0, &lowpriority) == 0) {
            if (!lowpriority) {
                path_copyname(name, candidate);
                return true;
            }
            if (!lowname[0]) {
                low = hit;
                path_copyname(lowname, candidate);
            }
        }
        if (s_exclusive)
            return false;
        if (list_search(*path_defaultlist(), candidate, hit, nullptr, 0, 0, true) == 0 ||
            list_search(*path_searchlist(), candidate, hit, nullptr, 0, 0, true) == 0) {
            path_copyname(name, candidate);
            return true;
        }
        return false;
    });
    if (!found && lowname[0]) {
        path_copyname(name, lowname);
        hit = low;
        found = true;
    }
    if (found)
        report(hit, outpath, outtype);
    return found ? 0 : 1;
}

long path_apply(t_path_applyfn fn, const char *name, short path, const t_fourcc *typelist, short numtypes)
{
    if (!fn || !name)
        return 0;
    if (numtypes <= 0 || !typelist || path_exists(path, name))
        return fn(name, path);
    std::string found;
    each_suffixed(name, typelist, numtypes, [&](char *candidate) {
        if (!path_exists(path, candidate))
            return false;
        found = candidate;
        return true;
    });
    if (found.empty()) {
        char own[MAX_FILENAME_CHARS];
        fileformat_typesuffix(name, own, typelist, numtypes);
        return own[0] ? fn(name, path) : 0;
    }
    return fn(found.c_str(), path);
}

// ---- switches ---------------------------------------------------------------------------

void locatefile_setexclusive(long on) { s_exclusive = on != 0; }
long locatefile_getexclusive(void) { return s_exclusive; }
void locatefile_setslowsearch(long on) { s_slowsearch = on != 0; }
long locatefile_getslowsearch(void) { return s_slowsearch; }
