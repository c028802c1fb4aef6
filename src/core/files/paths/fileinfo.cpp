// File information by (name, path identifier): type, creator and flags,
// sizes, dates and finder flags; folder listing in name order; and the
// folders and files inside plug-in bundles.
#include <dirent.h>
#include <dlfcn.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "core/files/paths/fileref.h"
#include "core/files/io/filetype.h"
#include "core/files/paths/path_internal.h"
#include "core/files/collectives/xpcoll_internal.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/memory/sysmem.h"

namespace {

constexpr t_fourcc k_folder_type = FOURCC('f', 'o', 'l', 'd');
// Finder flags kept in an extended attribute (2 bytes, big-endian).
constexpr uint16_t k_is_alias = 0x8000;
constexpr uint16_t k_has_bundle = 0x2000;
constexpr uint16_t k_has_custom_icon = 0x0400;

uint16_t finder_flags(const std::string &p)
{
    unsigned char b[2];
    if (getxattr(p.c_str(), ZUN_XATTR_FINDERFLAGS, b, sizeof b) != 2)
        return 0;
    return uint16_t((b[0] << 8) | b[1]);
}

long set_finder_flag(const std::string &p, uint16_t bit, bool on)
{
    uint16_t f = finder_flags(p);
    f = on ? uint16_t(f | bit) : uint16_t(f & ~bit);
    if (!f)
        return (removexattr(p.c_str(), ZUN_XATTR_FINDERFLAGS) == 0 || errno == ENODATA) ? 0 : -1;
    unsigned char b[2] = {uint8_t(f >> 8), uint8_t(f)};
    return setxattr(p.c_str(), ZUN_XATTR_FINDERFLAGS, b, sizeof b, 0) == 0 ? 0 : -1;
}

bool in_list(t_fourcc type, const t_fourcc *list, long n)
{
    return std::find(list, list + n, type) != list + n;
}

// The platform path of a name inside a folder record; the item need not exist.
bool item_path(const t_pathobject *po, const char *name, std::string &out)
{
    if (!po || pathobject_syspath(po, out) != 0)
        return false;
    if (!name || !*name)
        return true;
    if (!path_namesafe(name))
        return false;
    out += (out == "/" ? "" : "/") + std::string(name);
    return true;
}

bool item_stat(const t_pathobject *po, const char *name, std::string &p, struct stat &st)
{
    return item_path(po, name, p) && stat(p.c_str(), &st) == 0;
}

// Whether a folder just read (its path p and status st) is a package: its
// name decides, so a named item needs no second look.
bool folder_is_package(const t_pathobject *po, const char *name, const std::string &p, const struct stat &st)
{
    t_fileref fr;
    if (!name || !*name)
        return pathobject_getfileref_name(po, &fr, name) == 0 && fileref_ispackage(&fr);
    if (p.size() >= MAX_PATH_CHARS)
        return false;
    t_fsref ref;
    ref.dev = st.st_dev;
    ref.ino = st.st_ino;
    path_copyname(ref.path, p);
    return fileref_fromfsref_catinfo(&fr, &ref, &st, name, po) == 0 && fileref_ispackage(&fr);
}

t_pathobject *folder_of(short path)
{
    return path > 0 ? nullptr : path_indexlookup(path);
}

// A path name given with identifier 0 names its own folder.
bool split_pathname(const char *&name, short &path, char *leaf)
{
    long flag = 0;
    if (path != 0 || !name || !path_namehasseparators(name, &flag))
        return true;
    if (path_frompathname(name, &path, leaf) != 0)
        return false;
    name = leaf;
    return true;
}

} // namespace

// ---- file information ------------------------------------------------------------

long pathobject_getfileinfo(const t_pathobject *po, const char *name, t_fileinfo *info,
                            const t_fourcc *typelist, long numtypes, long sniff)
{
    std::string p;
    struct stat st, lst;
    // A missing file, the usual answer while a list is searched, is known
    // from one status read through the folder's handle; an item found so
    // needs no second read.
    bool read = false;
    if (po && po->id < 0 && name && *name) {
        read = path_statat(po->id, name, &st, true) == 0;
        if (!read && errno == ENOENT)
            return -1;
    }
    if (!info || !(read ? item_path(po, name, p) : item_stat(po, name, p, st)))
        return -1;
    t_fileinfo fi{};
    bool folder = S_ISDIR(st.st_mode);
    if (!folder) {
        fileref_xattr_typecreator(p.c_str(), &fi.type, &fi.creator);
        if (typelist && numtypes > 0 && fi.type && !in_list(fi.type, typelist, numtypes))
            fi.type = 0;
    }
    if (!fi.type && (!name || !*name)) {
        fi.type = k_folder_type;
    } else if (!fi.type) {
        t_pathobject f = *po;
        short id = pathobject_genpath(&f);
        t_fourcc t = 0;
        if (id && fileformat_filetype(name ? name : "", id, &t, typelist, numtypes, sniff))
            fi.type = t;
    }
    uint16_t ff = finder_flags(p);
    if (folder)
        fi.flags = FILEINFO_FOLDER;
    else if ((lstat(p.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) || (ff & k_is_alias))
        fi.flags = FILEINFO_ALIAS;
    bool package = folder && folder_is_package(po, name, p, st);
    if ((ff & k_has_bundle) || package)
        fi.flags |= FILEINFO_BUNDLE;
    info->type = fi.type;
    info->creator = fi.creator;
    info->flags = fi.flags;
    return 0;
}

long path_extendedfileinfo(const char *name, short path, t_fileinfo *info, const t_fourcc *typelist,
                           long numtypes, long sniff)
{
    char leaf[MAX_FILENAME_CHARS];
    if (path > 0) {
        // An entry of an open collective: its type, no creator or flags.
        t_fourcc type = 0;
        if (!info || xpcoll_gettype(name, path, typelist, numtypes, &type) != 0)
            return -1;
        *info = t_fileinfo{};
        info->type = type;
        return 0;
    }
    if (!split_pathname(name, path, leaf))
        return -1;
    return pathobject_getfileinfo(folder_of(path), name, info, typelist, numtypes, sniff);
}

long path_fileinfo(const char *name, short path, t_fileinfo *info)
{
    return path_extendedfileinfo(name, path, info, nullptr, 0, 0);
}

long path_getzunfiletype(const char *name, short path, t_fourcc *type)
{
    static const t_fourcc list[] = {FOURCC('z', 'u', 'n', 'b'), FOURCC('T', 'E', 'X', 'T')};
    t_fileinfo info;
    if (!type || path_extendedfileinfo(name, path, &info, list, 2, 1) != 0)
        return -1;
    *type = info.type;
    return 0;
}

long iszunfile(const char *name, short path, long *binary)
{
    t_fourcc type = 0;
    if (path_getzunfiletype(name, path, &type) != 0)
        return -1;
    if (type != FOURCC('z', 'u', 'n', 'b') && type != FOURCC('T', 'E', 'X', 'T'))
        return -1;
    if (binary)
        *binary = type == FOURCC('z', 'u', 'n', 'b');
    return 0;
}

long getfiletype(const char *name, short path, t_fourcc *type)
{
    t_fourcc t = 0;
    if (path > 0) {
        if (xpcoll_gettype(name, path, nullptr, 0, &t) != 0 || !t)
            return 1;
    } else if (!name || !fileformat_filetype_foldertest(name, path, &t, nullptr, 0, 0, 0) || !t) {
        return 1;
    }
    if (type)
        *type = t;
    return 0;
}

long pathobject_setfileinfo(const t_pathobject *po, const char *name, const t_fileinfo *info)
{
    std::string p;
    struct stat st;
    if (!info || !item_stat(po, name, p, st))
        return -1;
    if (fileref_xattr_setcode(p.c_str(), ZUN_XATTR_TYPE, info->type) != 0 ||
        fileref_xattr_setcode(p.c_str(), ZUN_XATTR_CREATOR, info->creator) != 0)
        return -1;
    return set_finder_flag(p, k_is_alias, info->flags == FILEINFO_ALIAS);
}

long path_setfileinfo(const char *name, short path, const t_fileinfo *info)
{
    return pathobject_setfileinfo(folder_of(path), name, info);
}

// ---- sizes and dates ---------------------------------------------------------------

long pathobject_getfilesize(const t_pathobject *po, const char *name, uint32_t *size)
{
    std::string p;
    struct stat st;
    if (size)
        *size = 0;
    if (!size || !item_stat(po, name, p, st))
        return -1;
    uint64_t full = S_ISDIR(st.st_mode) ? 0 : uint64_t(st.st_size);
    *size = uint32_t(full);
    return full > UINT32_MAX ? -1 : 0;
}

long path_getfilesize(const char *name, short path, uint32_t *size)
{
    if (path > 0) {
        t_xpcentry *e = xpcoll_volumeentry(name, path);
        if (size)
            *size = e ? e->e_size : 0;
        return e && size ? 0 : -1;
    }
    return pathobject_getfilesize(folder_of(path), name, size);
}

static long item_dates(const t_pathobject *po, const char *name, uint64_t *mod, uint64_t *creation)
{
    t_fileref fr;
    if (!po || pathobject_getfileref_name(po, &fr, name) != 0)
        return -1;
    return fileref_getdates(&fr, mod, nullptr, creation);
}

long pathobject_getfilemoddate(const t_pathobject *po, const char *name, uint32_t *date)
{
    uint64_t d = 0;
    long r = item_dates(po, name, &d, nullptr);
    if (date)
        *date = r == 0 ? Date64ToDate32(d) : 0;
    return date ? r : -1;
}

long pathobject_getfilecreationdate(const t_pathobject *po, const char *name, uint32_t *date)
{
    uint64_t d = 0;
    long r = item_dates(po, name, nullptr, &d);
    if (date)
        *date = r == 0 ? Date64ToDate32(d) : 0;
    return date ? r : -1;
}

long pathobject_setfilemoddate(const t_pathobject *po, const char *name, uint32_t date)
{
    t_fileref fr;
    if (!po || pathobject_getfileref_name(po, &fr, name) != 0)
        return -1;
    uint64_t d = Date32ToDate64(date);
    return fileref_setdates(&fr, &d, nullptr, nullptr);
}

long pathobject_getmoddate(const t_pathobject *po, uint32_t *date)
{
    return pathobject_getfilemoddate(po, nullptr, date);
}

long path_getfilemoddate(const char *name, short path, uint32_t *date)
{
    // An entry keeps the date of the file it was made from; it has no other.
    if (path > 0) {
        t_xpcentry *e = xpcoll_volumeentry(name, path);
        if (date)
            *date = e ? e->e_moddate : 0;
        return e && date ? 0 : -1;
    }
    return pathobject_getfilemoddate(folder_of(path), name, date);
}

long path_getfilecreationdate(const char *name, short path, uint32_t *date)
{
    if (path > 0)
        return path_getfilemoddate(name, path, date);
    return pathobject_getfilecreationdate(folder_of(path), name, date);
}

long path_setfilemoddate(const char *name, short path, uint32_t date)
{
    return pathobject_setfilemoddate(folder_of(path), name, date);
}

long path_getmoddate(short path, uint32_t *date)
{
    return pathobject_getmoddate(folder_of(path), date);
}

// ---- finder flags and permissions -------------------------------------------------------

long pathobject_setcustomiconbit(const t_pathobject *po, const char *name, long on)
{
    std::string p;
    struct stat st;
    return item_stat(po, name, p, st) ? set_finder_flag(p, k_has_custom_icon, on != 0) : -1;
}

long pathobject_setfilealias(const t_pathobject *po, const char *name, long on)
{
    std::string p;
    struct stat st;
    return item_stat(po, name, p, st) ? set_finder_flag(p, k_is_alias, on != 0) : -1;
}

long path_setcustomiconbit(const char *name, short path, long on)
{
    return pathobject_setcustomiconbit(folder_of(path), name, on);
}

long path_setfilealias(const char *name, short path, long on)
{
    return pathobject_setfilealias(folder_of(path), name, on);
}

long path_setpermissions(short path, const char *name, long mode)
{
    std::string p;
    if (path_syspath(path, name, p) == 0)
        chmod(p.c_str(), mode_t(mode) & 07777);
    return 0;
}

long path_exists(short path, const char *name)
{
    t_fileref fr;
    return fileref_frompath(&fr, path, name) == 0 ? 1 : 0;
}

long path_namesfolder(short path, const char *name, long pack)
{
    t_fileref fr;
    if (fileref_frompath(&fr, path, name) != 0 || !(fr.flags & FILEREF_FOLDER))
        return 0;
    return (pack && fileref_ispackage(&fr)) ? 0 : 1;
}

long path_fileisresource(const char *name, short path)
{
    (void)name;
    // Only entries of an open collective of the older format are resources.
    return path > 0 ? xpcoll_sourcetype(nullptr, path) : 0;
}

long path_extension(const char *name, t_fourcc *type, const t_fourcc *typelist, long numtypes)
{
    char suffix[MAX_FILENAME_CHARS];
    if (!name)
        return 0;
    fileformat_suffix(name, suffix);
    t_fourcc t = suffix[0] ? fileformat_suffixtotype(gensym(suffix)) : 0;
    if (!t || !typelist || !in_list(t, typelist, numtypes))
        return 0;
    if (type)
        *type = t;
    return 1;
}

char *path_returnname(const char *name)
{
    static char s_returned[MAX_PATH_CHARS];
    path_copyname(s_returned, name ? name : "");
    return s_returned;
}

// ---- folder listing ----------------------------------------------------------------------

struct _folderstate {
    t_fileref last;
    t_pathobject folder;
    long count;
    long folders;
    bool started;
    std::vector<std::string> names;   // the folder's items in name order
    std::vector<std::string> files;   // those the listing gave as plain files, in name order
    size_t next;
    std::string syspath;              // the folder's platform path when the listing started
};

namespace {

bool folderstate_start(t_folderstate *x)
{
    std::string p;
    if (pathobject_syspath(&x->folder, p) != 0)
        return false;
    DIR *d = opendir(p.c_str());
    if (!d)
        return false;
    x->syspath = p;
    while (struct dirent *e = readdir(d)) {
        std::string n = e->d_name;
        if (n == "." || n == ".." || n == ".DS_Store")
            continue;
        if (e->d_type == DT_REG)
            x->files.push_back(n);
        x->names.push_back(n);
    }
    closedir(d);
    // A stable order keeps the search list and file look-ups reproducible.
    std::sort(x->names.begin(), x->names.end());
    std::sort(x->files.begin(), x->files.end());
    x->started = true;
    return true;
}

long folderstate_getfileref_first(t_folderstate *x)
{
    return (x && (x->started || folderstate_start(x))) ? 0 : -1;
}

// The next item that can still be read; 0 at the end.
long folderstate_getfileref_next(t_folderstate *x, t_fileref *fr)
{
    if (folderstate_getfileref_first(x) != 0)
        return 0;
    // Each item's status is read once, by the path the listing started from.
    while (x->next < x->names.size()) {
        const std::string &n = x->names[x->next++];
        std::string p = x->syspath + (x->syspath == "/" ? "" : "/") + n;
        struct stat st;
        t_fsref ref;
        if (p.size() >= MAX_PATH_CHARS || stat(p.c_str(), &st) != 0)
            continue;
        ref.dev = st.st_dev;
        ref.ino = st.st_ino;
        path_copyname(ref.path, p);
        if (fileref_fromfsref_catinfo(fr, &ref, &st, n.c_str(), &x->folder) == 0)
            return 1;
    }
    return 0;
}

void folderstate_getfileref_close(t_folderstate *x)
{
    if (!x)
        return;
    x->names.clear();
    x->files.clear();
    x->started = false;
}

} // namespace

t_folderstate *path_openfolder(short path)
{
    t_pathobject *po = folder_of(path);
    struct stat st;
    std::string p;
    if (!po || pathobject_syspath(po, p) != 0 || stat(p.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return nullptr;
    auto *x = reinterpret_cast<t_folderstate *>(sysmem_newptrclear(long(sizeof(t_folderstate))));
    if (!x)
        return nullptr;
    new (x) t_folderstate{};
    x->folder = *po;
    return x;
}

namespace {

short path_foldernextfile_imp(t_folderstate *x, t_fourcc *type, char *name, short flags)
{
    t_fileref fr;
    if (!folderstate_getfileref_next(x, &fr))
        return 0;
    x->count++;
    if (fr.flags & FILEREF_FOLDER) {
        bool pkg = fileref_ispackage(&fr);
        if (pkg && !(flags & PATH_LIST_PACKAGEASFOLDER))
            fileref_forcepackage(&fr, 1);
        else
            x->folders++;
    }
    t_fourcc t = fileref_getfiletype(&fr, (flags & PATH_LIST_SNIFF) ? 1 : 0);
    if ((fr.flags & FILEREF_FOLDER) && (flags & PATH_LIST_PACKAGEASFOLDER))
        t = k_folder_type;
    if (type)
        *type = t;
    if (name)
        fileref_getname(&fr, name);
    x->last = fr;
    return 1;
}

} // namespace

long path_subfolders(short path, std::vector<std::string> &names)
{
    t_folderstate *x = path_openfolder(path);
    if (!x || folderstate_getfileref_first(x) != 0) {
        path_closefolder(x);
        return -1;
    }
    // Only folders are typed: a file's type is never asked for here, and
    // what the listing gave as a plain file needs no status read.
    for (const std::string &n : x->names) {
        if (std::binary_search(x->files.begin(), x->files.end(), n))
            continue;
        std::string p = x->syspath + (x->syspath == "/" ? "" : "/") + n;
        struct stat st;
        t_fsref ref;
        t_fileref fr;
        if (p.size() >= MAX_PATH_CHARS || stat(p.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            continue;
        ref.dev = st.st_dev;
        ref.ino = st.st_ino;
        path_copyname(ref.path, p);
        if (fileref_fromfsref_catinfo(&fr, &ref, &st, n.c_str(), &x->folder) == 0 && !fileref_ispackage(&fr))
            names.push_back(n);
    }
    path_closefolder(x);
    return 0;
}

short path_foldernextfile(t_folderstate *x, t_fourcc *type, char *name, short flags)
{
    return x ? path_foldernextfile_imp(x, type, name, flags) : 0;
}

void path_closefolder(t_folderstate *x)
{
    if (!x)
        return;
    folderstate_getfileref_close(x);
    x->~t_folderstate();
    sysmem_freeptr(x);
}

// ---- bundles --------------------------------------------------------------------------------

namespace {

// A file inside a bundle, given by its platform path relative to the bundle.
long bundle_item(const char *bundle, short path, const std::string &inside, char *name, short *outpath)
{
    std::string p;
    if (!bundle || path_syspath(path, bundle, p) != 0)
        return -1;
    p += "/" + inside;
    struct stat st;
    if (stat(p.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
        return -1;
    short id = 0;
    char leaf[MAX_FILENAME_CHARS];
    if (path_frompathname(p.c_str(), &id, leaf) != 0)
        return -1;
    if (name)
        strcpy(name, leaf);
    if (outpath)
        *outpath = id;
    return 0;
}

// The executable's name as the bundle's property list gives it.
std::string plist_executable(const std::string &plist)
{
    FILE *f = fopen(plist.c_str(), "r");
    if (!f)
        return "";
    std::string text;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0 && text.size() < 1 << 20)
        text.append(buf, n);
    fclose(f);
    size_t k = text.find("<key>CFBundleExecutable</key>");
    size_t a = k == std::string::npos ? k : text.find("<string>", k);
    size_t b = a == std::string::npos ? a : text.find("</string>", a);
    if (b == std::string::npos)
        return "";
    std::string exe = text.substr(a + 8, b - a - 8);
    return path_namesafe(exe) ? exe : "";
}

std::string bundle_basename(const char *bundle)
{
    char base[MAX_FILENAME_CHARS];
    path_copyname(base, bundle);
    static const t_fourcc plugin = FOURCC('i', 'L', 'a', 'X');
    fileformat_stripsuffix(base, &plugin, 1);
    return base;
}

} // namespace

long path_getbundleplist(const char *bundle, short path, char *name, short *outpath)
{
    return bundle_item(bundle, path, "Contents/Info.plist", name, outpath);
}

long path_getbundleexecutable(const char *bundle, short path, char *name, short *outpath)
{
    std::string p;
    if (!bundle || path_syspath(path, bundle, p) != 0)
        return -1;
    // A bundle rebuilt from a collective keeps its code under the bundle's own
    // name whatever its property list names, so that name is the fallback.
    std::string exe = plist_executable(p + "/Contents/Info.plist");
    if (!exe.empty() && bundle_item(bundle, path, "Contents/Linux/" + exe, name, outpath) == 0)
        return 0;
    return bundle_item(bundle, path, "Contents/Linux/" + bundle_basename(bundle), name, outpath);
}

long path_getbundleresfile(const char *bundle, short path, char *name, short *outpath)
{
    if (!bundle)
        return -1;
    return bundle_item(bundle, path, "Contents/Resources/" + bundle_basename(bundle) + ".rsrc", name, outpath);
}

long path_getbundlenamedresfiles(const char *bundle, short path, t_symbol ***names, long *count,
                                 short *outpath)
{
    short bid = 0, cid = 0, rid = 0;
    if (!names || !count || path_getpath(path, bundle, &bid) != 0 ||
        path_getpath(bid, "Contents", &cid) != 0 || path_getpath(cid, "Resources", &rid) != 0)
        return -1;
    std::vector<t_symbol *> found;
    t_folderstate *x = path_openfolder(rid);
    char item[MAX_FILENAME_CHARS];
    t_fourcc type;
    while (x && path_foldernextfile(x, &type, item, PATH_LIST_PACKAGEASFOLDER))
        if (!(x->last.flags & FILEREF_FOLDER))
            found.push_back(gensym(item));
    path_closefolder(x);
    *count = long(found.size());
    if (outpath)
        *outpath = rid;
    if (found.empty())
        return 0;
    auto *arr = reinterpret_cast<t_symbol **>(sysmem_newptr(long(found.size() * sizeof(t_symbol *))));
    if (!arr) {
        *count = 0;
        return -1;
    }
    std::copy(found.begin(), found.end(), arr);
    *names = arr;
    return 0;
}

void path_zilf_apppath(t_pathobject *po)
{
    Dl_info info;
    if (!po || !dladdr(reinterpret_cast<void *>(&path_zilf_apppath), &info) || !info.dli_fname)
        return;
    char real[PATH_MAX];
    if (!realpath(info.dli_fname, real))
        return;
    std::string image = real;
    std::string folder = image.substr(0, std::max<size_t>(image.find_last_of('/'), 1));
    t_fsref ref;
    if (path_fsref_at(&ref, folder) != 0 || pathobject_fromfsref(po, &ref) != 0)
        return;
    t_pathobject maker;
    size_t at = folder.find("support");
    if (pathobject_subfolder(po, "Tandrel", &maker) == 0 || at == std::string::npos || at == 0)
        return;
    std::string above = folder.substr(0, at);
    while (above.size() > 1 && above.back() == '/')
        above.pop_back();
    if (path_fsref_at(&ref, above) == 0)
        pathobject_fromfsref(po, &ref);
}
