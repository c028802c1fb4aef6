// File references: one file or folder with its cached name, folder, type and
// package state. Type and creator codes live in user.* extended attributes;
// a folder whose suffix the file-type registry knows is a package (bundle).
#include "core/files/paths/fileref.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/files/io/filetype.h"
#include "core/files/paths/path_internal.h"
#include "core/kernel/objects/symbol.h"

namespace {

constexpr t_fourcc k_folder_type = FOURCC('f', 'o', 'l', 'd');
// Seconds from 1 January 1904 to 1 January 1970: file dates count from 1904.
constexpr int64_t k_epoch_offset = 2082844800;

// Counts whole seconds and drops the nanoseconds. Unix time 0 becomes 2082844800, while a time
// before 1904, such as -2082844801, would give -1 and is held at 0, since the result is unsigned.
uint64_t to_date64(const struct timespec &t)
{
    int64_t s = int64_t(t.tv_sec) + k_epoch_offset;
    return s < 0 ? 0 : uint64_t(s);
}

// The inverse of to_date64 for whole seconds: date 2082844800 gives tv_sec 0, and date 0 gives
// -2082844800, a time before 1970.
struct timespec from_date64(uint64_t d)
{
    struct timespec t;
    t.tv_sec = time_t(int64_t(d) - k_epoch_offset);
    t.tv_nsec = 0;
    return t;
}

// The item's current platform path: the reference's own path while it still
// names the item.
std::string current_path(const t_fileref *fr)
{
    return fr->ref.path;
}

} // namespace

// ---- codes kept in extended attributes ------------------------------------------

t_fourcc fileref_xattr_code(const char *syspath, const char *attr)
{
    unsigned char b[4];
    // Only a value of exactly four bytes counts. A missing attribute or a longer value makes
    // getxattr return -1 and a shorter one returns its length, so each of these reads as 0, the
    // same as no code.
    if (getxattr(syspath, attr, b, sizeof b) != 4)
        return 0;
    // The first byte stored is the highest, whatever the byte order of the machine: bytes 54 45 58
    // 54 (hex) give 0x54455854. fileref_xattr_setcode writes them in the same order.
    return (t_fourcc(b[0]) << 24) | (t_fourcc(b[1]) << 16) | (t_fourcc(b[2]) << 8) | t_fourcc(b[3]);
}

void fileref_xattr_typecreator(const char *syspath, t_fourcc *type, t_fourcc *creator)
{
    char none;
    // With size 0, listxattr writes nothing to none and only returns the length of the name list.
    // A file without attributes is thus settled in one call; an error (-1) goes on to the two
    // reads, which give 0 if they fail too.
    if (listxattr(syspath, &none, 0) == 0) {
        *type = *creator = 0;
        return;
    }
    *type = fileref_xattr_code(syspath, ZUN_XATTR_TYPE);
    *creator = fileref_xattr_code(syspath, ZUN_XATTR_CREATOR);
}

long fileref_xattr_setcode(const char *syspath, const char *attr, t_fourcc code)
{
    // Code 0 is kept as the absence of the attribute, so it reads back as 0. ENODATA means it was
    // absent already, which counts as success.
    if (!code) {
        if (removexattr(syspath, attr) != 0 && errno != ENODATA)
            return -1;
        return 0;
    }
    unsigned char b[4] = {uint8_t(code >> 24), uint8_t(code >> 16), uint8_t(code >> 8), uint8_t(code)};
    return setxattr(syspath, attr, b, sizeof b, 0) == 0 ? 0 : -1;
}

// ---- dates --------------------------------------------------------------------------

uint64_t utcDateTimeToDate64(const t_utcdatetime *d)
{
    // Joins 16 high and 32 low bits into one count of seconds and ignores the fraction:
    // highSeconds 1 with lowSeconds 5 gives 4294967301. A null d gives 0.
    return d ? (uint64_t(d->highSeconds) << 32) | d->lowSeconds : 0;
}

void Date64ToUtcDateTime(uint64_t date, t_utcdatetime *d)
{
    if (!d)
        return;
    d->highSeconds = uint16_t(date >> 32);
    d->lowSeconds = uint32_t(date);
    d->fraction = 0;
}

// Keeps the low 32 bits only, so 4294967296 becomes 0 and Date32ToDate64 cannot bring the lost
// part back.
uint32_t Date64ToDate32(uint64_t date) { return uint32_t(date); }
uint64_t Date32ToDate64(uint32_t date) { return date; }

// ---- making references ------------------------------------------------------------

long fsref_frompath(t_fsref *ref, const char *syspath)
{
    return syspath ? path_fsref_at(ref, syspath) : -1;
}

// The other makers of references end up here. info may hold a struct stat the caller already has;
// when null, the item is looked up with stat, which follows links. A null name or folder leaves
// that cache empty, to be filled on demand by fileref_getname and fileref_getparentpath.
long fileref_fromfsref_catinfo(t_fileref *fr, const t_fsref *ref, const void *info, const char *name,
                               const t_pathobject *folder)
{
    struct stat own;
    const struct stat *st = static_cast<const struct stat *>(info);
    if (!fr || !ref)
        return -1;
    if (!st) {
        if (stat(ref->path, &own) != 0)
            return -1;
        st = &own;
    }
    *fr = t_fileref{};
    // The whole of fr has just been cleared, so ref must not point at fr's own ref.
    fr->ref = *ref;
    if (S_ISDIR(st->st_mode)) {
        fr->flags = FILEREF_FOLDER;
        fr->type = k_folder_type;
    } else {
        fileref_xattr_typecreator(ref->path, &fr->type, &fr->creator);
        // State 2 settles that this is no package. A folder keeps state 0, undecided, until
        // fileref_ispackage looks at its suffix.
        fr->packagestate = 2;
    }
    if (name)
        fr->name = gensym(name);
    if (folder) {
        t_pathobject f = *folder;
        fr->path = pathobject_genpath(&f);
    }
    return 0;
}

long fileref_fromfsref(t_fileref *fr, const t_fsref *ref)
{
    return fileref_fromfsref_catinfo(fr, ref, nullptr, nullptr, nullptr);
}

long pathobject_tofileref(const t_pathobject *po, t_fileref *fr)
{
    t_fsref ref;
    if (!po || !fr || pathobject_tofsref(po, &ref) != 0)
        return -1;
    return fileref_fromfsref(fr, &ref);
}

long pathobject_getfileref_name(const t_pathobject *po, t_fileref *fr, const char *name)
{
    if (!po || !fr)
        return -1;
    // Without a name the reference is to po itself.
    if (!name || !*name)
        return pathobject_tofileref(po, fr);
    std::string one(name);
    // A folder name may come with one closing slash: "Kit/" becomes "Kit". The size test keeps a
    // lone "/" from turning into an empty name.
    if (one.size() > 1 && one.back() == '/')
        one.pop_back();
    std::string p;
    t_fsref ref;
    if (!path_namesafe(one) || pathobject_syspath(po, p) != 0)
        return -1;
    // The root already ends in a slash: "/" and "a" give "/a", while "/home" and "a" give
    // "/home/a".
    p += (p == "/" ? "" : "/") + one;
    if (path_fsref_at(&ref, p) != 0)
        return -1;
    return fileref_fromfsref_catinfo(fr, &ref, nullptr, one.c_str(), po);
}

long fileref_frompath(t_fileref *fr, short path, const char *name)
{
    if (!fr)
        return -1;
    long hasseps = 0;
    // A name with separators and no folder number is taken as a path of its own; otherwise it is
    // looked up inside the folder that path stands for.
    if (path == 0 && name && path_namehasseparators(name, &hasseps))
        return fileref_fromstring(fr, name);
    t_pathobject *po = path_indexlookup(path);
    return po ? pathobject_getfileref_name(po, fr, name) : -1;
}

long fileref_fromstring(t_fileref *fr, const char *name)
{
    char root[MAX_PATH_CHARS];
    t_fsref ref;
    if (!fr || !name || path_nameconform(name, root, PATH_STYLE_SLASH, PATH_TYPE_PATH) != 0 ||
        path_fsref_at(&ref, root) != 0 || fileref_fromfsref(fr, &ref) != 0)
        return -1;
    std::string p = root;
    // Closing slashes go before the leaf is taken, so "/a/b/" is named "b". The size test stops at
    // "/", which has no leaf and gets the name from path_getboot instead.
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    fr->name = gensym(p == "/" ? path_getboot() : path_leafof(p).c_str());
    return 0;
}

long fileref_fromapp(t_fileref *fr)
{
    const t_fsref *app = path_appfileref();
    if (!fr || !app)
        return -1;
    return fileref_fromfsref(fr, app);
}

// ---- what a reference knows -----------------------------------------------------------

long fileref_getparent(const t_fileref *fr, t_pathobject *parent)
{
    t_fsref ref;
    if (!fr || !parent || path_fsref_at(&ref, path_parentof(current_path(fr))) != 0)
        return -1;
    return pathobject_fromfsref(parent, &ref);
}

short fileref_getparentpath(t_fileref *fr)
{
    if (!fr)
        return 0;
    // 0 stands for a folder not yet worked out, so a failed attempt is not remembered and the next
    // call tries again.
    if (fr->path)
        return fr->path;
    t_pathobject parent;
    if (fileref_getparent(fr, &parent) != 0)
        return 0;
    fr->path = pathobject_genpath(&parent);
    return fr->path;
}

long fileref_getname(t_fileref *fr, char *name)
{
    if (!fr || !name)
        return -1;
    if (!fr->name)
        fr->name = gensym(path_leafof(current_path(fr)).c_str());
    path_copyname(name, fr->name->s_name);
    return 0;
}

long fileref_isfolder(const t_fileref *fr)
{
    // Only the forced flag takes a folder out here. One recognised by suffix in fileref_ispackage
    // changes packagestate and type, not this answer.
    return fr && (fr->flags & FILEREF_FOLDER) && !(fr->flags & FILEREF_PACKAGE);
}

long fileref_ispackage(t_fileref *fr)
{
    if (!fr)
        return 0;
    if (fr->flags & FILEREF_PACKAGE)
        return 1;
    // A file has state 2 and is never a package.
    if (fr->packagestate)
        return fr->packagestate == 1;
    char name[MAX_FILENAME_CHARS], suffix[MAX_FILENAME_CHARS];
    fileref_getname(fr, name);
    fileformat_suffix(name, suffix);
    t_fourcc type = suffix[0] ? fileformat_suffixtotype(gensym(suffix)) : 0;
    // An unknown suffix leaves the state at 0, so the registry is asked again on the next call;
    // only a positive answer is remembered.
    if (!type)
        return 0;
    fr->packagestate = 1;
    fr->type = type;
    return 1;
}

t_fourcc fileref_getfiletype(t_fileref *fr, long sniff)
{
    if (!fr)
        return 0;
    // Once a type has been worked out, even 0, it is returned as it is and sniff no longer
    // matters.
    if (fr->flags & FILEREF_TYPEKNOWN)
        return fr->type;
    t_fourcc type = 0;
    if (fr->flags & FILEREF_FOLDER) {
        // fileref_ispackage must run before fr->type is read, because it stores the type found for
        // the suffix there.
        type = fileref_ispackage(fr) ? fr->type : k_folder_type;
    } else {
        char name[MAX_FILENAME_CHARS];
        fileref_getname(fr, name);
        short folder = fileref_getparentpath(fr);
        if (!fileformat_filetype_foldertest(name, folder, &type, nullptr, 0, sniff, 0))
            type = 0;
        if (!type)
            type = fr->type;     // the code kept with the file, when the name says nothing
    }
    fr->type = type;
    fr->flags |= FILEREF_TYPEKNOWN;
    return type;
}

long fileref_forcepackage(t_fileref *fr, long flag)
{
    if (!fr)
        return 0;
    // Clearing the flag undoes only an earlier forcing: a folder already recognised by its suffix
    // stays a package through packagestate.
    if (flag)
        fr->flags |= FILEREF_PACKAGE;
    else
        fr->flags &= ~long(FILEREF_PACKAGE);
    return 0;
}

long fileref_resolvealias(t_fileref *fr, long chains, long *isfolder, long *wasalias)
{
    struct stat st;
    // lstat looks at the link itself, so a link whose target is gone still gets as far as setting
    // wasalias.
    if (!fr || lstat(fr->ref.path, &st) != 0)
        return -1;
    bool link = S_ISLNK(st.st_mode);
    if (wasalias)
        *wasalias = link;
    std::string target = fr->ref.path;
    if (link) {
        char buf[PATH_MAX];
        if (chains) {
            // realpath follows every link in the path, including those in parent folders, and
            // fails when the target does not exist.
            if (!realpath(fr->ref.path, buf))
                return -1;
            target = buf;
        } else {
            ssize_t n = readlink(fr->ref.path, buf, sizeof buf - 1);
            if (n <= 0)
                return -1;
            // readlink adds no terminating zero, so the string is built from the returned length.
            // This branch takes one step only, and the target may be a link again.
            std::string to(buf, size_t(n));
            // A relative target counts from the link's own folder: "/a/link" holding "b/c" gives
            // "/a/b/c".
            target = to[0] == '/' ? to : path_parentof(fr->ref.path) + "/" + to;
        }
        t_fsref ref;
        // Rebuilding fr drops its cached name, folder and type and any forced package flag. An
        // item that is no link keeps them all.
        if (path_fsref_at(&ref, target) != 0 || fileref_fromfsref(fr, &ref) != 0)
            return -1;
    }
    if (isfolder)
        *isfolder = (fr->flags & FILEREF_FOLDER) ? 1 : 0;
    return 0;
}

long fileref_getdates(const t_fileref *fr, uint64_t *mod, uint64_t *access, uint64_t *creation)
{
    // The results are zeroed first, so a caller that ignores the return value still finds 0 after
    // a failure.
    if (mod)
        *mod = 0;
    if (access)
        *access = 0;
    if (creation)
        *creation = 0;
    if (!fr)
        return 0;
    struct statx sx;
    if (statx(AT_FDCWD, current_path(fr).c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0)
        return -1;
    if (mod)
        *mod = to_date64({time_t(sx.stx_mtime.tv_sec), 0});
    if (access)
        *access = to_date64({time_t(sx.stx_atime.tv_sec), 0});
    if (creation) {
        // File systems that keep no birth time give the time of the last change.
        auto &t = (sx.stx_mask & STATX_BTIME) ? sx.stx_btime : sx.stx_ctime;
        *creation = to_date64({time_t(t.tv_sec), 0});
    }
    return 0;
}

long fileref_setdates(const t_fileref *fr, const uint64_t *mod, const uint64_t *access, const uint64_t *creation)
{
    if (!fr || (access && !creation))
        return -1;
    struct timespec times[2];
    // UTIME_OMIT tells utimensat to leave that time alone. Slot 0 is access and slot 1
    // modification; from_date64 overwrites the marker where a date was given.
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_nsec = UTIME_OMIT;
    if (access)
        times[0] = from_date64(*access);
    if (mod)
        times[1] = from_date64(*mod);
    // The birth time of a file cannot be set on this platform; it stays as it is.
    return utimensat(AT_FDCWD, current_path(fr).c_str(), times, 0) == 0 ? 0 : -1;
}

long fileref_getsize(const t_fileref *fr, uint64_t *size)
{
    struct stat st;
    if (size)
        *size = 0;
    if (!fr || !size || stat(current_path(fr).c_str(), &st) != 0)
        return -1;
    *size = S_ISDIR(st.st_mode) ? 0 : uint64_t(st.st_size);
    return 0;
}

long fileref_tofsref(const t_fileref *fr, t_fsref *ref)
{
    if (!fr || !ref)
        return -1;
    *ref = fr->ref;
    return 0;
}

long path_tofsref(short path, const char *name, t_fsref *ref)
{
    std::string p;
    if (!ref || path_syspath(path, name, p) != 0)
        return -1;
    return path_fsref_at(ref, p);
}

long fileref_tostring(const t_fileref *fr, char *dst)
{
    if (!fr || !dst)
        return -1;
    return path_nameconform(current_path(fr).c_str(), dst, PATH_STYLE_SLASH, PATH_TYPE_ABSOLUTE);
}

long FSRefMakePathFormC(const t_fsref *ref, char *buf, long size)
{
    // The length must be below size to leave room for the terminating zero: a path of 9 characters
    // needs 10. A path that does not fit is refused, not cut short, and buf stays untouched.
    if (!ref || !buf || size <= 0 || long(strlen(ref->path)) >= size)
        return -1;
    strcpy(buf, ref->path);
    return 0;
}
