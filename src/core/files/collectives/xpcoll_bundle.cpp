// External bundles inside collectives: a bundle "NAME.zno" is stored as a
// stand-in entry and its pieces ("NAME/executable", "NAME/plist", ...), and
// rebuilt as a folder when it must be loaded or written out. The collective
// builder adds bundles here, the class loader asks here first for an external
// of an open collective, and the collectives' start-up makes the private
// folder that loading rebuilds bundles in. Main thread.
#include "core/files/collectives/xpcoll.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/kernel/base/post.h"
#include "core/kernel/base/quittask.h"
#include "core/kernel/memory/sysmem.h"
#include "core/files/paths/fileref.h"
#include "core/files/io/filetype.h"
#include "core/files/search/loader.h"
#include "core/files/search/locatefile.h"
#include "core/files/paths/path_file.h"
#include "core/files/collectives/xpcoll_bundle_internal.h"
#include "core/files/collectives/xpcoll_internal.h"
#include "core/kernel/objects/symbol.h"
#include "core/files/io/sysfile_internal.h"

namespace {

constexpr t_fourcc k_bundletype = FOURCC('i', 'L', 'a', 'X');
constexpr t_fourcc k_fragmenttype = FOURCC('i', 'L', 'a', 'F');
constexpr t_fourcc k_otherplatformtype = FOURCC('x', 'd', 'l', 'l');

// This platform gives the program no bundle identifier: this one stands in.
constexpr const char *k_identifier = "org.zunruntime.Zun";

// The suffixes that make an entry a piece of a stored bundle.
constexpr const char *k_pieces[] = {"/plist", "/resfile", "/resource", "/executable"};

std::atomic<long> s_nativecode{0};
short s_temppath = 0;       // the private folder of rebuilt bundles; 0 when none
std::string s_tempdir;      // its platform path

// An open entry, closed with its scope.
struct Piece {
    t_filehandle fh = nullptr;
    Piece() = default;
    Piece(Piece &&o) noexcept : fh(std::exchange(o.fh, nullptr)) {}
    Piece &operator=(Piece &&) = delete;
    ~Piece()
    {
        if (fh)
            sysfile_close(fh);
    }
};

// A descriptor, closed with its scope.
struct Fd {
    int fd = -1;
    explicit Fd(int d = -1) : fd(d) {}
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    ~Fd()
    {
        if (fd >= 0)
            close(fd);
    }
    bool ok() const { return fd >= 0; }
};

// Copies a name into a MAX_FILENAME_CHARS buffer, cut when longer.
void copy_name(char *dst, const std::string &src)
{
    size_t n = std::min(src.size(), size_t(MAX_FILENAME_CHARS - 1));
    memcpy(dst, src.data(), n);
    dst[n] = '\0';
}

// The bundle's name without its external suffix (".zno").
std::string without_suffix(const std::string &name)
{
    char buf[MAX_FILENAME_CHARS];
    copy_name(buf, name);
    fileformat_stripsuffix(buf, &k_bundletype, 1);
    return buf;
}

// The folder's platform path; empty when it has none.
std::string folder_path(short path)
{
    t_pathobject po;
    t_fsref ref;
    if (path >= 0 || pathobject_frompath(&po, path) != 0 || pathobject_tofsref(&po, &ref) != 0)
        return "";
    return ref.path;
}

// One plain file name from a collective: an entry name without a '/'.
bool plain_name(const std::string &name)
{
    return name.find('/') == std::string::npos && xpcoll_entrynamesafe(name);
}

const char *collective_name(t_xpcoll *x)
{
    return x && x->c_name ? x->c_name->s_name : "";
}

// Opens the entry of the collective named so (in any letter case); false
// when there is none. *err is the error to open one that is there.
bool open_named(t_xpcoll *x, const std::string &name, Piece &piece, long *err)
{
    t_xpcentry *e = xpcoll_getnamedentry(x, gensym(name.c_str()));
    *err = e ? xpcoll_openentry(x, e, &piece.fh) : 0;
    return e != nullptr;
}

// The resource files stored for the bundle S: every entry whose look-up name
// begins with S + "/resfile/", by the rest of that name. A rest that is not a
// plain file name refuses the whole bundle (false, reported).
bool resfile_entries(t_xpcoll *x, const std::string &s, const char *bundle,
                     std::vector<std::pair<std::string, t_xpcentry *>> &out)
{
    const std::string prefix = s + "/resfile/";
    t_xpcentry **found = nullptr;
    long count = 0;
    xpcoll_getmatchingentries(x, gensym(prefix.c_str()), &found, &count);
    bool ok = true;
    for (long i = 0; i < count && ok; i++) {
        std::string look = found[i]->e_lookupname ? found[i]->e_lookupname->s_name : "";
        // The match is by content: another bundle's "xS/resfile/" is not ours.
        if (look.compare(0, prefix.size(), prefix) != 0)
            continue;
        std::string rest = look.substr(prefix.size());
        if (!plain_name(rest)) {
            zun::error("%s: resource file name \"%s\" in collective %s is not a plain file name", bundle,
                       rest.c_str(), collective_name(x));
            ok = false;
        }
        out.emplace_back(rest, found[i]);
    }
    if (found)
        sysmem_freeptr(found);
    return ok;
}

// Makes the subfolder (an existing folder will do) and opens it without
// following a link.
bool subfolder(int parent, const char *name, Fd &out)
{
    if (mkdirat(parent, name, 0755) != 0 && errno != EEXIST)
        return false;
    out.fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    return out.ok();
}

// Makes the bundle folder anew in the destination (whatever had its name is
// deleted first) and opens it; 0 or an error.
long fresh_bundle_folder(short dest, const std::string &bundle, Fd &out)
{
    std::string where = folder_path(dest);
    if (where.empty())
        return -1;
    Fd folder(open(where.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.ok())
        return errno;
    struct stat st;
    if (fstatat(folder.fd, bundle.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        long gone = S_ISDIR(st.st_mode) ? path_deletefolder(dest, bundle.c_str())
                                        : (unlinkat(folder.fd, bundle.c_str(), 0) == 0 ? 0 : errno);
        if (gone != 0)
            return gone;
    }
    if (mkdirat(folder.fd, bundle.c_str(), 0755) != 0)
        return errno;
    out.fd = openat(folder.fd, bundle.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    return out.ok() ? 0 : errno;
}

// Creates the file, which must not exist yet, in the open folder and copies
// the entry into it; 0 or an error.
long write_piece(int folder, const std::string &name, t_filehandle from, mode_t mode)
{
    int fd = openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0)
        return errno;
    t_filehandle to = nullptr;
    if (sysfile_openfd(fd, 0, &to) != 0) {
        close(fd);
        return -1;
    }
    long err = sysfile_setpos(from, SYSFILE_FROMSTART, 0);
    if (!err)
        err = sysfile_spoolcopy(from, to, 0);
    long closed = sysfile_close(to);
    return err ? err : closed;
}

long write_bytes(int folder, const char *name, const char *bytes, long size)
{
    t_filehandle from = nullptr;
    if (sysfile_openptrsize(const_cast<char *>(bytes), size, 0, &from) != 0)
        return -1;
    long err = write_piece(folder, name, from, 0644);
    sysfile_close(from);
    return err;
}

// The stored pieces of one bundle, opened.
struct StoredBundle {
    Piece plist, executable, resource;
    std::vector<std::pair<std::string, Piece>> resfiles;
};

// Opens the pieces of the bundle S; -1 without its executable.
long open_pieces(t_xpcoll *x, const std::string &s, const char *bundle,
                 const std::vector<std::pair<std::string, t_xpcentry *>> &resfiles, StoredBundle &b)
{
    long err = 0;
    if (open_named(x, s + "/plist", b.plist, &err) && err)
        zun::error("%s: error opening Info.plist in collective", bundle);
    if (!open_named(x, s + "/executable", b.executable, &err) || err)
        return -1;
    if (open_named(x, s + "/resource", b.resource, &err) && err)
        zun::error("%s: error opening Resource file in collective", bundle);
    for (const auto &[name, e] : resfiles) {
        Piece p;
        if (xpcoll_openentry(x, e, &p.fh) == 0)
            b.resfiles.emplace_back(name, std::move(p));
    }
    return 0;
}

// Writes the opened pieces into the new bundle folder: the code at
// Contents/Linux/T, where the loader looks.
long write_pieces(int bundle, const std::string &t, StoredBundle &b, bool had_resources)
{
    Fd contents, code, resources;
    if (!subfolder(bundle, "Contents", contents) || !subfolder(contents.fd, "Linux", code))
        return errno ? errno : -1;
    if ((had_resources || b.resource.fh) && !subfolder(contents.fd, "Resources", resources))
        return errno ? errno : -1;
    long err = write_piece(code.fd, t, b.executable.fh, 0755);
    if (!err && b.plist.fh) {
        err = write_piece(contents.fd, "Info.plist", b.plist.fh, 0644);
        if (!err)
            err = write_bytes(contents.fd, "PkgInfo", "iLaX????", 8);
    }
    // The resource file is usually among the resource files as well, and
    // look-up names may coincide: the first piece of a name is kept.
    std::set<std::string> written;
    if (!err && b.resource.fh) {
        err = write_piece(resources.fd, t + ".rsrc", b.resource.fh, 0644);
        written.insert(t + ".rsrc");
    }
    for (auto &[name, piece] : b.resfiles)
        if (!err && written.insert(name).second)
            err = write_piece(resources.fd, name, piece.fh, 0644);
    return err;
}

// The first symbolic link among what storing the bundle (its platform path)
// reads: the folders Contents, Contents/Linux and Contents/Resources, the
// property list and every item of the code and resources folders, as a path
// inside the bundle; empty when there is none. A link there would store the
// contents of a file outside the bundle. (The bundle folder itself may be a
// link: it is the file the user named.)
std::string link_inside(const std::string &bundle)
{
    struct stat st;
    for (const char *item : {"Contents", "Contents/Info.plist", "Contents/Linux", "Contents/Resources"})
        if (lstat((bundle + "/" + item).c_str(), &st) == 0 && S_ISLNK(st.st_mode))
            return item;
    for (const std::string folder : {"Contents/Linux", "Contents/Resources"}) {
        DIR *dir = opendir((bundle + "/" + folder).c_str());
        if (!dir)
            continue;
        std::string found;
        while (struct dirent *e = readdir(dir)) {
            std::string item = folder + "/" + e->d_name;
            if (lstat((bundle + "/" + item).c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
                found = item;
                break;
            }
        }
        closedir(dir);
        if (!found.empty())
            return found;
    }
    return "";
}

void remove_at_quit(void *)
{
    xpcoll_deletetempfolder();
}

} // namespace

// ---- pieces -------------------------------------------------------------------

long xpcentry_ismachosubfile(t_xpcentry *e)
{
    if (!e || !e->e_filename)
        return 0;
    for (const char *piece : k_pieces)
        if (strstr(e->e_filename->s_name, piece))
            return 1;
    return 0;
}

// ---- adding bundles to a writer -------------------------------------------------

long xpcoll_addmachoextern(t_xpcoll *w, const char *bundlename, short path, uint32_t date, long flags)
{
    if (!w || !bundlename)
        return 0;
    std::string where = folder_path(path);
    std::string link = where.empty() ? "" : link_inside(where + "/" + bundlename);
    if (!link.empty()) {
        zun::error("%s: %s is a symbolic link: the bundle is not added", bundlename, link.c_str());
        return -1;
    }
    t_handle standin = sysmem_newhandleclear(4);
    if (standin) {
        xpcoll_addhandle(w, standin, bundlename, k_bundletype, 0, 0, flags, date);
        sysmem_freehandle(standin);
    }
    const std::string s = without_suffix(bundlename);
    char name[MAX_FILENAME_CHARS];
    short at = 0;
    if (path_getbundleexecutable(bundlename, path, name, &at) == 0)
        xpcoll_addfile(w, name, (s + "/executable").c_str(), at, 0, date, flags);
    if (path_getbundleplist(bundlename, path, name, &at) == 0)
        xpcoll_addfile(w, name, (s + "/plist").c_str(), at, 0, date, flags);
    if (path_getbundleresfile(bundlename, path, name, &at) == 0)
        xpcoll_addfile(w, name, (s + "/resource").c_str(), at, 0, date, flags);
    xpcoll_addmachoresources(w, bundlename, s.c_str(), path, date, flags);
    return 0;
}

void xpcoll_addmachoresources(t_xpcoll *w, const char *bundlename, const char *stripped, short path,
                              uint32_t date, long flags)
{
    t_symbol **names = nullptr;
    long count = 0;
    short at = 0;
    if (!w || !bundlename || !stripped ||
        path_getbundlenamedresfiles(bundlename, path, &names, &count, &at) != 0 || count == 0)
        return;
    for (long i = 0; i < count; i++) {
        std::string entry = std::string(stripped) + "/resfile/" + names[i]->s_name;
        xpcoll_addfile(w, names[i]->s_name, entry.c_str(), at, 0, date, flags);
    }
    sysmem_freeptr(names);
}

void xpcoll_addwinexternformac(t_xpcoll *w, const char *bundlename, long flags)
{
    if (!w || !bundlename)
        return;
    char name[MAX_FILENAME_CHARS];
    copy_name(name, without_suffix(bundlename) + ".zne");
    short at = 0;
    t_fourcc type = 0;
    uint32_t date = 0;
    if (locatefile_extended(name, &at, &type, nullptr, 0) != 0)
        return;
    path_getfilemoddate(name, at, &date);
    xpcoll_addfile(w, name, name, at, k_otherplatformtype, date, flags);
}

// ---- rebuilding bundles -----------------------------------------------------------

long xpcoll_writemachoextern(t_xpcoll *x, t_xpcentry *e, const char *lowername, const char *bundlename,
                             short destpath, long setdate)
{
    if (!x || !e || !lowername || !bundlename)
        return -1;
    const std::string s = without_suffix(lowername), t = without_suffix(bundlename);
    // Names come from the collective: check them before anything is opened.
    for (const std::string &name : {std::string(bundlename), s, t})
        if (!plain_name(name)) {
            zun::error("%s: bundle name in collective %s is not a plain file name", bundlename, collective_name(x));
            return -1;
        }
    std::vector<std::pair<std::string, t_xpcentry *>> resfiles;
    if (!resfile_entries(x, s, bundlename, resfiles))
        return -1;
    // The stand-in must be readable; its bytes mean nothing. It stays open
    // to the end: closing the last file open inside a collective that
    // nothing else holds frees the collective.
    Piece standin;
    long err = xpcoll_openentry(x, e, &standin.fh);
    if (err)
        return err;
    t_handle bytes = nullptr;
    sysfile_readtohandle(standin.fh, &bytes);
    sysmem_freehandle(bytes);
    StoredBundle stored;
    if (open_pieces(x, s, bundlename, resfiles, stored) != 0)
        return -1;
    Fd bundle;
    err = fresh_bundle_folder(destpath, bundlename, bundle);
    if (!err)
        err = write_pieces(bundle.fd, t, stored, !resfiles.empty());
    if (!err && setdate)
        path_setfilemoddate(bundlename, destpath, e->e_moddate);
    return err;   // the collective may be gone once the pieces close
}

long xpcoll_copymachoextern(t_xpcoll *x, t_xpcentry *e, short destpath)
{
    if (!x || !e || !e->e_filename || !plain_name(e->e_filename->s_name))
        return -1;
    short found = 0;
    if (path_getpath(e->e_diskpath, e->e_filename->s_name, &found) != 0)
        return -1;
    return path_copyfolder(found, destpath, e->e_filename->s_name, 1, nullptr);
}

// ---- loading ------------------------------------------------------------------------

void xpcoll_allownativecode(long allow)
{
    s_nativecode = allow ? 1 : 0;
}

long xpcoll_nativecodeallowed(void)
{
    return s_nativecode;
}

long xpcoll_extload(const char *filename, t_symbol *classname, short vol)
{
    if (vol <= 0 || !filename || !classname)
        return -1;
    t_xpcoll *x = xpcoll_fromvolid(vol);
    if (!x)
        return -1;
    const std::string lower = xpcoll_lowername(filename);
    t_symbol *name = gensym(lower.c_str());
    // Old code fragments are not loaded on this platform; the loader says so.
    if (xpcoll_gettypenamedentry(x, name, k_fragmenttype)) {
        external_fragload(nullptr, filename, classname, vol, 0);
        return -1;
    }
    t_xpcentry *e = xpcoll_gettypenamedentry(x, name, k_bundletype);
    if (!e)
        return -1;
    if (!s_nativecode) {
        zun::error("%s: native code in collective %s not loaded (the preference \"collectivenativecode\" is off)",
                   filename, collective_name(x));
        return -1;
    }
    return xpcoll_machoload(x, e, lower.c_str(), filename, classname);
}

long xpcoll_machoload(t_xpcoll *x, t_xpcentry *e, const char *lowername, const char *filename, t_symbol *classname)
{
    if (!s_temppath) {
        zun::error("%s: no private folder to load the external of collective %s from", filename,
                   collective_name(x));
        return -1;
    }
    // Rebuilding may free a collective that nothing holds: keep its name.
    const std::string collective = collective_name(x);
    if (xpcoll_writemachoextern(x, e, lowername, filename, s_temppath, 0) != 0) {
        zun::error("%s: the external of collective %s could not be rebuilt", filename, collective.c_str());
        return -1;
    }
    return external_bundleload(nullptr, filename, classname, s_temppath);
}

// ---- the private folder ---------------------------------------------------------------

std::string xpcoll_tempfolderprefix(const char *identifier)
{
    std::string text = identifier && *identifier ? identifier : k_identifier;
    if (text.size() > 255)
        text.resize(255);
    text += "-znt";
    size_t dot = text.rfind('.');
    if (dot != std::string::npos)
        text.erase(0, dot + 1);
    if (text.size() > 20)
        text.resize(19);
    return text;
}

const char *xpcoll_privatefolderproblem(const char *syspath, uid_t uid)
{
    struct stat st;
    if (!syspath || lstat(syspath, &st) != 0 || !S_ISDIR(st.st_mode))
        return "it is not a folder";
    if (st.st_uid != uid)
        return "it is not the user's own";
    if ((st.st_mode & 07777) != 0700)
        return "others may use it (its mode is not 0700)";
    return nullptr;
}

long xpcoll_createtempfolder(void)
{
    xpcoll_deletetempfolder();
    const std::string prefix = xpcoll_tempfolderprefix(nullptr);
    short base = path_tempfolder();
    std::string where = folder_path(base);
    if (where.empty()) {
        cpost("error %d creating folder %s\n", -1, prefix.c_str());
        return -1;
    }
    if (const char *why = xpcoll_privatefolderproblem(where.c_str(), getuid())) {
        zun::error("%s: not used for externals in collectives: %s", where.c_str(), why);
        return -1;
    }
    std::string pattern = where + "/" + prefix + ".XXXXXX";
    std::vector<char> made(pattern.begin(), pattern.end());
    made.push_back('\0');
    if (!mkdtemp(made.data())) {
        int err = errno;
        cpost("error %d creating folder %s\n", err, prefix.c_str());
        return err;
    }
    std::string folder = made.data();
    Fd marker(open((folder + "/oobo").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (marker.ok() && write(marker.fd, "o", 1) != 1)
        cpost("error %d writing %s/oobo\n", errno, folder.c_str());
    t_pathobject po;
    short id = pathobject_fromstring(&po, folder.c_str()) == 0 ? pathobject_genpath(&po) : 0;
    if (!id) {
        cpost("error %d creating folder %s\n", -1, prefix.c_str());
        path_deletefolder(base, folder.substr(where.size() + 1).c_str());
        return -1;
    }
    s_temppath = id;
    s_tempdir = folder;
    static bool s_quittask = false;
    if (!s_quittask) {
        quittask_install((method)remove_at_quit, nullptr);
        s_quittask = true;
    }
    return 0;
}

void xpcoll_deletetempfolder(void)
{
    if (s_temppath)
        path_deletefolder(s_temppath, nullptr);
    s_temppath = 0;
    s_tempdir.clear();
}

const std::string &xpcoll_tempfoldername(void)
{
    return s_tempdir;
}

long xpcoll_istemppath(short path)
{
    return path != 0 && path == s_temppath ? 1 : 0;
}
