// Creating, opening, replacing, copying, renaming and deleting files and
// folders named by (name, path identifier), and the temporary files that
// are deleted when the program quits. Names given here are single names:
// no separator or "." / ".." may walk out of the folder they are given with.
#include "core/files/paths/path_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <vector>
#include <unistd.h>

#include "core/files/paths/fileref.h"
#include "core/files/io/filetype.h"
#include "core/kernel/containers/linklist.h"
#include "core/files/paths/path.h"
#include "core/files/paths/path_internal.h"
#include "core/files/paths/path_runtime.h"
#include "core/files/collectives/xpcoll.h"
#include "core/kernel/base/post.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/memory/sysmem.h"
#include "core/files/io/sysfile_internal.h"

namespace {

constexpr t_fourcc k_creator = FOURCC('z', 'u', 'n', '2');
constexpr t_fourcc k_binary_patcher = FOURCC('z', 'u', 'n', 'b');
// The start of the names of the whole-file writer's temporary files.
constexpr const char *k_temp_prefix = ".zun-save-";

std::mutex s_lock;                 // guards the template and the temp list
std::string s_existing_name;
short s_existing_path = 0;
t_linklist *s_tempfiles = nullptr;

long errno_code()
{
    return errno ? errno : -1;
}

bool is_access_error(int e)
{
    return e == EACCES || e == EPERM || e == EROFS;
}

// A single name that stays inside its folder.
bool valid_name(const char *name)
{
    if (!name || !*name || std::strlen(name) >= MAX_FILENAME_CHARS)
        return false;
    if (std::strchr(name, '/'))
        return false;
    return std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0;
}

// The absolute folder a folder record stands for on disk now.
bool record_folder(const t_pathobject *po, std::string &out)
{
    return po && pathobject_syspath(po, out) == 0 && !out.empty();
}

// The absolute folder a path identifier stands for (0: the default folder).
bool folder_path(short path, std::string &out)
{
    return record_folder(path_indexlookup(path), out);
}

std::string join(const std::string &folder, const char *name)
{
    if (!folder.empty() && folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

bool record_item(const t_pathobject *po, const char *name, std::string &out)
{
    std::string folder;
    if (!valid_name(name) || !record_folder(po, folder))
        return false;
    out = join(folder, name);
    return true;
}

bool item_path(const char *name, short path, std::string &out)
{
    return record_item(path_indexlookup(path), name, out);
}

bool is_read_only(const std::string &full)
{
    struct stat st;
    if (stat(full.c_str(), &st) != 0)
        return false;
    return access(full.c_str(), W_OK) != 0 || (st.st_mode & 0222) == 0;
}

void set_type(const t_pathobject *po, const char *name, t_fourcc type, bool set_creator)
{
    t_fileinfo info{};
    if (pathobject_getfileinfo(po, name, &info, nullptr, 0, 0) != 0)
        return;
    info.type = type;
    if (set_creator)
        info.creator = k_creator;
    pathobject_setfileinfo(po, name, &info);
}

void set_type(const char *name, short path, t_fourcc type, bool set_creator)
{
    set_type(path_indexlookup(path), name, type, set_creator);
}

// A new file takes the template's dates and file information when the
// template names an existing file; otherwise the given type.
void type_new_file(const t_pathobject *po, const char *name, const std::string &full, t_fourcc type)
{
    std::string tname;
    short tpath;
    {
        std::lock_guard<std::mutex> guard(s_lock);
        tname = s_existing_name;
        tpath = s_existing_path;
    }
    std::string tfull;
    struct stat st;
    t_fileinfo info{};
    if (!tname.empty() && item_path(tname.c_str(), tpath, tfull) && stat(tfull.c_str(), &st) == 0
        && path_fileinfo(tname.c_str(), tpath, &info) == 0) {
        if (type == k_binary_patcher)
            info.creator = k_creator;
        pathobject_setfileinfo(po, name, &info);
        struct timespec times[2] = {st.st_atim, st.st_mtim};
        utimensat(AT_FDCWD, full.c_str(), times, 0);
        return;
    }
    if (type != 0)
        set_type(po, name, type, true);
}

int open_fd(const std::string &full, int flags, mode_t mode = 0666)
{
    int fd;
    do {
        fd = ::open(full.c_str(), flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Removes an item and, for a folder, everything in it. Works relative to
// open folder descriptors and never follows a symbolic link: a link is
// removed as a link.
long remove_contents(int dirfd);

long remove_entry(int dirfd, const char *name)
{
    struct stat st;
    if (fstatat(dirfd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno_code();
    if (!S_ISDIR(st.st_mode))
        return unlinkat(dirfd, name, 0) != 0 ? errno_code() : 0;
    int sub = openat(dirfd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (sub < 0)
        return errno_code();
    long err = remove_contents(sub);
    close(sub);
    if (unlinkat(dirfd, name, AT_REMOVEDIR) != 0 && !err)
        err = errno_code();
    return err;
}

long remove_contents(int dirfd)
{
    int listfd = dup(dirfd);
    DIR *dir = listfd >= 0 ? fdopendir(listfd) : nullptr;
    if (!dir) {
        if (listfd >= 0)
            close(listfd);
        return errno_code();
    }
    long err = 0;
    while (struct dirent *e = readdir(dir)) {
        if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, ".."))
            continue;
        long r = remove_entry(dirfd, e->d_name);
        if (r && !err)
            err = r;
    }
    closedir(dir);
    return err;
}

long remove_tree(const std::string &full)
{
    std::string parent = full.substr(0, full.find_last_of('/'));
    std::string leaf = full.substr(full.find_last_of('/') + 1);
    int pfd = ::open(parent.empty() ? "/" : parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (pfd < 0)
        return errno_code();
    long err = remove_entry(pfd, leaf.c_str());
    close(pfd);
    return err;
}

// Copies the bytes of one open file into another; 0 or an error.
long copy_fd(int from, int to)
{
    t_filehandle src = nullptr, dst = nullptr;
    sysfile_openfd(from, SYSFILE_DONTCLOSE, &src);
    sysfile_openfd(to, SYSFILE_DONTCLOSE, &dst);
    long err = (src && dst) ? sysfile_spoolcopy(src, dst, 0) : -1;
    sysfile_close(src);
    sysfile_close(dst);
    return err;
}

// The file that saving to `full` replaces: `full` itself or, when it is a
// symbolic link, the file its chain of links ends at (a relative target is
// read from the link's folder), so that the link stays and the file it names
// gets the new contents. Empty when the links loop or run too deep.
std::string save_target(std::string full)
{
    for (int hops = 0; hops < 40; hops++) {
        struct stat st;
        if (lstat(full.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return full;
        char target[MAX_PATH_CHARS];
        ssize_t n = readlink(full.c_str(), target, sizeof target - 1);
        if (n <= 0)
            return {};
        target[n] = 0;
        full = target[0] == '/' ? std::string(target) : join(path_parentof(full), target);
    }
    return {};
}

// 0 when a save may put a regular file at full (read through its links):
// nothing is there, or a regular file is. A device, a pipe, a socket or a
// folder is never replaced nor written into: the refusal is posted and
// PATH_ERR_NOTREGULAR returned.
long refuse_irregular(const std::string &full)
{
    struct stat st;
    if (stat(full.c_str(), &st) != 0 || S_ISREG(st.st_mode))
        return 0;   // missing, or unreadable: the save itself reports that
    zun::error("%s: not a regular file, not saved", full.c_str());
    return PATH_ERR_NOTREGULAR;
}

// 0 when a save may replace the file at full (read through its links): it is
// missing or a regular file its mode lets the user write. A save renames a
// new file over the old one, which the folder alone allows, so the file's
// own mode is asked here: a write-protected file is kept, the refusal
// posted and PATH_ERR_READONLY returned. Devices, pipes and folders are
// refused as by refuse_irregular.
long refuse_unwritable(const std::string &full)
{
    if (long refused = refuse_irregular(full))
        return refused;
    if (!is_read_only(full))
        return 0;
    zun::error("%s: file is read-only", full.c_str());
    return PATH_ERR_READONLY;
}

// A fresh, exclusively created file in the folder; its path in tmp. The name
// carries the writer's process number, so that the temporary files of a
// writer killed before its rename can be told from those of a running one
// (path_removestaletemps).
int make_temp_in(const std::string &folder, std::string &tmp)
{
    std::string leaf = std::string(k_temp_prefix) + std::to_string(getpid()) + "-XXXXXX";
    std::string pattern = join(folder, leaf.c_str());
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back(0);
    int fd = mkostemp(buf.data(), O_CLOEXEC);
    if (fd >= 0)
        tmp = buf.data();
    return fd;
}

// Finishes a save written to the temporary file tmp (open as fd): gives it
// the permissions mode (-1: those of the file it replaces, 0644 for a new
// one), flushes it to disk and renames it over full. On any failure, an
// earlier one (err) included, the temporary file is removed and full stays
// as it was. 0 or the error.
long finish_save(int fd, const std::string &tmp, const std::string &full, long err, int mode = -1)
{
    struct stat st;
    if (mode < 0)
        mode = stat(full.c_str(), &st) == 0 ? (int)(st.st_mode & 07777) : 0644;
    fchmod(fd, (mode_t)mode);
    if (!err && fsync(fd) != 0)
        err = errno_code();
    close(fd);
    if (!err && rename(tmp.c_str(), full.c_str()) != 0)
        err = errno_code();
    if (err)
        unlink(tmp.c_str());
    return err;
}

// Copies a file's bytes and mode to dst through a temporary file renamed
// into place, so an existing dst is replaced whole or not at all.
long copy_file_atomic(const std::string &src, const std::string &dst)
{
    if (long refused = refuse_unwritable(dst))
        return refused;
    int in = open_fd(src, O_RDONLY);
    if (in < 0)
        return errno_code();
    struct stat st;
    fstat(in, &st);
    std::string tmp;
    int out = make_temp_in(dst.substr(0, dst.find_last_of('/')), tmp);
    if (out < 0) {
        long err = errno_code();
        close(in);
        return err;
    }
    long err = copy_fd(in, out);
    close(in);
    return finish_save(out, tmp, dst, err, (int)(st.st_mode & 07777));
}

long copy_item(const std::string &src, const std::string &dst)
{
    struct stat st;
    if (lstat(src.c_str(), &st) != 0)
        return errno_code();
    if (S_ISLNK(st.st_mode)) {
        char target[MAX_PATH_CHARS];
        ssize_t n = readlink(src.c_str(), target, sizeof target - 1);
        if (n < 0)
            return errno_code();
        target[n] = 0;
        return symlink(target, dst.c_str()) != 0 ? errno_code() : 0;
    }
    if (!S_ISDIR(st.st_mode))
        return copy_file_atomic(src, dst);
    if (mkdir(dst.c_str(), st.st_mode & 07777) != 0)
        return errno_code();
    DIR *dir = opendir(src.c_str());
    if (!dir)
        return errno_code();
    long err = 0;
    while (struct dirent *e = readdir(dir)) {
        if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, ".."))
            continue;
        long r = copy_item(join(src, e->d_name), join(dst, e->d_name));
        if (r && !err)
            err = r;
    }
    closedir(dir);
    return err;
}

bool same_item(const std::string &a, const std::string &b)
{
    struct stat sa, sb;
    return lstat(a.c_str(), &sa) == 0 && lstat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev
           && sa.st_ino == sb.st_ino;
}

// The temporary folder must be ours alone before names are made in it.
bool temp_folder_is_private(const std::string &folder)
{
    struct stat st;
    if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    return st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

}  // namespace

// ---- opening and creating ---------------------------------------------------

ZUN_EXTERN short pathobject_openfile(const t_pathobject *po, const char *name, t_filehandle *fh, short perm)
{
    if (!fh)
        return -1;
    *fh = nullptr;
    std::string full;
    if (!record_item(po, name, full))
        return -1;
    int mode = perm == RW_PERM ? O_RDWR : perm == WRITE_PERM ? O_WRONLY : O_RDONLY;
    // Opened without waiting: a pipe with no writer (or no reader) would
    // otherwise hold the caller until one comes, which may be never. Reads
    // and writes then wait as usual.
    int fd = open_fd(full, mode | O_NONBLOCK);
    if (fd < 0)
        return (short)errno_code();
    // Of the flags a handle may change, the file was opened with none but
    // the one cleared here: one call sets them all back.
    fcntl(fd, F_SETFL, 0);
    if (sysfile_openfd(fd, 0, fh) != 0) {
        close(fd);
        return -1;
    }
    return 0;
}

ZUN_EXTERN short path_opensysfile(const char *name, short path, t_filehandle *fh, short perm)
{
    if (fh)
        *fh = nullptr;
    // A positive identifier is an open collective's volume.
    if (path > 0)
        return (short)xpcoll_openfile(name, path, fh, perm);
    return pathobject_openfile(path_indexlookup(path), name, fh, perm);
}

ZUN_EXTERN short pathobject_createfile(const t_pathobject *po, const char *name, t_filehandle *fh, uint32_t type)
{
    if (!fh)
        return -1;
    *fh = nullptr;
    std::string full;
    if (!record_item(po, name, full))
        return -1;
    struct stat st;
    bool existed = lstat(full.c_str(), &st) == 0;
    if (long refused = refuse_unwritable(full))
        return refused == PATH_ERR_READONLY ? (short)PATH_ERR_READONLY : -1;
    int fd = open_fd(full, O_RDWR | O_CREAT);
    if (fd < 0)
        return is_access_error(errno) ? (short)PATH_ERR_READONLY : -1;
    if (!existed)
        type_new_file(po, name, full, type);
    else
        set_type(po, name, type, type == k_binary_patcher);
    if (sysfile_openfd(fd, 0, fh) != 0) {
        close(fd);
        return -1;
    }
    return 0;
}

ZUN_EXTERN short path_createsysfile(const char *name, short path, uint32_t type, t_filehandle *fh)
{
    if (!fh || !name)
        return -1;
    *fh = nullptr;
    char leaf[MAX_FILENAME_CHARS];
    if ((path == 0 || path == path_getdefault()) && std::strchr(name, '/')) {
        short folder = 0;
        if (path_frompotentialpathname(name, &folder, leaf) == 0) {
            name = leaf;
            path = folder;
        }
    }
    return pathobject_createfile(path_indexlookup(path), name, fh, type);
}

ZUN_EXTERN short path_openressysfile(const char *, short, t_filehandle *fh, short)
{
    if (fh)
        *fh = nullptr;
    return -1;
}

ZUN_EXTERN short path_createressysfile(const char *, short, uint32_t, t_filehandle *fh)
{
    if (fh)
        *fh = nullptr;
    return -1;
}

ZUN_EXTERN short path_infoforopensysfile(long refnum, char *name, short *path)
{
    char link[64];
    char target[MAX_PATH_CHARS];
    std::snprintf(link, sizeof link, "/proc/self/fd/%ld", refnum);
    ssize_t n = readlink(link, target, sizeof target - 1);
    if (n <= 0 || !name || !path)
        return -1;
    target[n] = 0;
    return path_frompathname(target, path, name) == 0 ? 0 : -1;
}

ZUN_EXTERN void path_setexistingfile(const char *name, short path)
{
    std::lock_guard<std::mutex> guard(s_lock);
    s_existing_name = name ? name : "";
    s_existing_path = path;
}

// ---- replacing, copying, renaming, deleting -----------------------------------

ZUN_EXTERN short path_overwritefile(const char *src, short path, const char *dst, uint32_t type)
{
    if (!src || !dst)
        return -1;
    if (!std::strcmp(src, dst))
        return 0;
    t_filehandle in = nullptr;
    short err = path_opensysfile(src, path, &in, READ_PERM);
    if (err) {
        post("%s: error %d renaming file", src, (int)err);
        return err;
    }
    std::string full, tmp;
    if (!item_path(dst, path, full) || (full = save_target(full)).empty()) {
        sysfile_close(in);
        post("%s: error %d creating file", dst, -1);
        return -1;
    }
    if (long refused = refuse_irregular(full)) {
        sysfile_close(in);
        return (short)refused;
    }
    std::string folder = path_parentof(full);
    bool locked = is_read_only(full);
    int out = locked ? -1 : make_temp_in(folder, tmp);
    int why = errno;
    if (out < 0) {
        sysfile_close(in);
        if (locked || is_access_error(why)) {
            post("%s: file is read-only", dst);
            return (short)PATH_ERR_READONLY;
        }
        post("%s: error %d creating file", dst, why);
        return -1;
    }
    t_filehandle outfh = nullptr;
    sysfile_openfd(out, SYSFILE_DONTCLOSE, &outfh);
    long copyerr = outfh ? sysfile_spoolcopy(in, outfh, 0) : -1;
    sysfile_close(outfh);
    sysfile_close(in);
    copyerr = finish_save(out, tmp, full, copyerr);
    if (copyerr) {
        post("%s: error %d renaming file", src, (int)copyerr);
        return (short)copyerr;
    }
    t_fileinfo info{};
    long result = path_fileinfo(dst, path, &info);
    if (result == 0)
        set_type(dst, path, type, false);
    return (short)result;
}

ZUN_EXTERN short pathobject_copyfile(const t_pathobject *src, const char *srcname, const t_pathobject *dst,
                                     const char *dstname)
{
    std::string from, to;
    if (!record_item(src, srcname, from) || !record_item(dst, dstname, to))
        return -1;
    struct stat st;
    if (lstat(from.c_str(), &st) != 0 || same_item(from, to))
        return -1;
    if (S_ISDIR(st.st_mode) && lstat(to.c_str(), &st) == 0 && remove_tree(to) != 0)
        return -1;
    return copy_item(from, to) == 0 ? 0 : -1;
}

ZUN_EXTERN short path_copyfile(short srcpath, const char *srcname, short dstpath, const char *dstname)
{
    return pathobject_copyfile(path_indexlookup(srcpath), srcname, path_indexlookup(dstpath), dstname);
}

ZUN_EXTERN short pathobject_renamefile(const t_pathobject *po, const char *name, const char *newname)
{
    std::string from, to;
    if (!record_item(po, name, from) || !record_item(po, newname, to))
        return -1;
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    return -1;
}

ZUN_EXTERN short path_renamefile(const char *name, short path, const char *newname)
{
    return pathobject_renamefile(path_indexlookup(path), name, newname);
}

ZUN_EXTERN short pathobject_deletefile(const t_pathobject *po, const char *name)
{
    std::string full;
    if (!record_item(po, name, full))
        return -1;
    return std::remove(full.c_str()) == 0 ? 0 : -1;
}

ZUN_EXTERN short path_deletefile(const char *name, short path)
{
    return pathobject_deletefile(path_indexlookup(path), name);
}

ZUN_EXTERN short pathobject_createfolder(const t_pathobject *po, const char *name, long replace, t_pathobject *sub)
{
    std::string full;
    if (!record_item(po, name, full))
        return -1;
    struct stat st;
    if (replace && lstat(full.c_str(), &st) == 0 && remove_tree(full) != 0)
        return -1;
    if (mkdir(full.c_str(), 0777) != 0 && (errno != EEXIST || stat(full.c_str(), &st) != 0
                                           || !S_ISDIR(st.st_mode)))
        return -1;
    t_pathobject made;
    if (pathobject_subfolder(po, name, &made) != 0)
        return -1;
    if (sub)
        *sub = made;
    return 0;
}

ZUN_EXTERN short path_docreatefolder(short path, const char *name, short *newpath, long replace)
{
    t_pathobject made;
    if (pathobject_createfolder(path_indexlookup(path), name, replace, &made) != 0)
        return -1;
    short id = pathobject_genpath(&made);
    if (id == 0)
        return -1;
    if (newpath)
        *newpath = id;
    return 0;
}

ZUN_EXTERN short path_createfolder(short path, const char *name, short *newpath)
{
    return path_docreatefolder(path, name, newpath, 0);
}

ZUN_EXTERN short path_createnewfolder(short path, const char *name, short *newpath)
{
    return path_docreatefolder(path, name, newpath, 1);
}

ZUN_EXTERN long path_deletefolder(short path, const char *subfolder)
{
    std::string full;
    if (subfolder && *subfolder) {
        if (!item_path(subfolder, path, full))
            return -1;
    } else if (!folder_path(path, full)) {
        return -1;
    }
    while (full.size() > 1 && full.back() == '/')
        full.pop_back();
    if (full == "/")
        return -1;
    return remove_tree(full);
}

ZUN_EXTERN long path_copyfolder(short srcpath, short dstpath, const char *name, long recursive,
                                short *newpath)
{
    short made = 0;
    short err = path_createnewfolder(dstpath, name, &made);
    if (err)
        return err;
    std::string from, to;
    if (!folder_path(srcpath, from) || !folder_path(made, to))
        return -1;
    DIR *dir = opendir(from.c_str());
    if (!dir)
        return -1;
    while (struct dirent *e = readdir(dir)) {
        if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, ".."))
            continue;
        struct stat st;
        std::string item = join(from, e->d_name);
        short sub = 0;
        if (recursive && lstat(item.c_str(), &st) == 0 && S_ISDIR(st.st_mode)
            && path_getpath(srcpath, e->d_name, &sub) == 0 && sub)
            path_copyfolder(sub, made, e->d_name, recursive, nullptr);
        else
            path_copyfile(srcpath, e->d_name, made, e->d_name);
    }
    closedir(dir);
    if (newpath)
        *newpath = made;
    return 0;
}

// ---- temporary files ------------------------------------------------------------

ZUN_EXTERN short path_tempfilename(const char *suffix, char *name, short *path)
{
    if (path)
        *path = path_tempfolder();
    if (!name)
        return 0;
    while (suffix && *suffix == '.')
        suffix++;
    std::snprintf(name, 256, "%s.%s", symbol_unique()->s_name, suffix ? suffix : "");
    return 0;
}

ZUN_EXTERN short path_copytotempfile(short path, const char *name, short *outpath, char *outname)
{
    char suffix[MAX_FILENAME_CHARS];
    fileformat_suffix(name ? name : "", suffix);
    short tpath = path_tempfolder();
    if (outpath)
        *outpath = tpath;
    std::string folder;
    if (!valid_name(name) || !folder_path(tpath, folder) || !temp_folder_is_private(folder))
        return -1;
    // Through the file handles, so that an entry of a collective's volume
    // (a positive identifier) is copied as a file of a folder is.
    t_filehandle in = nullptr;
    if (path_opensysfile(name, path, &in, READ_PERM) != 0 || !in)
        return -1;
    // Exclusive creation: a name already taken is never opened, whoever made
    // it; another fresh name is tried instead.
    char tname[256];
    int out = -1;
    for (int tries = 0; out < 0 && tries < 100; tries++) {
        path_tempfilename(suffix, tname, nullptr);
        out = open_fd(join(folder, tname), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
        if (out < 0 && errno != EEXIST)
            break;
    }
    if (out < 0) {
        sysfile_close(in);
        return -1;
    }
    t_fourcc type = 0;
    if (getfiletype(name, path, &type) == 0)
        set_type(tname, tpath, type, true);
    t_filehandle outfh = nullptr;
    sysfile_openfd(out, 0, &outfh);   // the handle closes the descriptor
    long err = outfh ? sysfile_spoolcopy(in, outfh, 0) : -1;
    sysfile_close(in);
    if (outfh)
        sysfile_close(outfh);
    else
        close(out);
    path_appendtempfile(tpath, tname);
    if (outname)
        std::snprintf(outname, 256, "%s", tname);
    return err ? -1 : 0;
}

ZUN_EXTERN short handle2tempfile(t_tempfile *out, t_fourcc type, t_handle h, const char *sourcename)
{
    constexpr t_fourcc k_picture = FOURCC('P', 'I', 'C', 'T');
    constexpr long k_picture_header = 512;
    char suffix[MAX_FILENAME_CHARS] = "";
    if (sourcename)
        fileformat_suffix(sourcename, suffix);
    short tpath = path_tempfolder();
    std::string folder;
    if (!out || !folder_path(tpath, folder) || !temp_folder_is_private(folder))
        return -1;
    // Exclusive creation: a name someone else made is never opened or
    // deleted, the next number is tried instead.
    char tname[256];
    int fd = -1;
    for (long n = 1; fd < 0 && n <= 10000; n++) {
        std::snprintf(tname, sizeof tname, "mtf_%ld-tmp%s", n, suffix);
        fd = open_fd(join(folder, tname), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
        if (fd < 0 && errno != EEXIST)
            return (short)errno_code();
    }
    if (fd < 0)
        return -1;
    auto put = [fd](const char *p, long n) {
        while (n > 0) {
            ssize_t w = ::write(fd, p, (size_t)n);
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                return false;
            p += w, n -= w;
        }
        return true;
    };
    static const char zeros[k_picture_header] = {};
    long size = h && *h ? sysmem_handlesize(h) : 0;
    bool ok = (type != k_picture || put(zeros, k_picture_header)) && put(size > 0 ? *h : nullptr, size);
    ok = ::close(fd) == 0 && ok;
    if (!ok) {
        long err = errno_code();
        ::unlink(join(folder, tname).c_str());
        return (short)err;
    }
    set_type(tname, tpath, type, true);
    std::snprintf(out->tf_name, sizeof out->tf_name, "%s", tname);
    out->tf_path = tpath;
    return 0;
}

ZUN_EXTERN void path_appendtempfile(short path, const char *name)
{
    if (!name)
        return;
    auto *rec = reinterpret_cast<t_tempfile *>(sysmem_newptrclear(sizeof(t_tempfile)));
    if (!rec)
        return;
    std::snprintf(rec->tf_name, sizeof rec->tf_name, "%s", name);
    rec->tf_path = path;
    std::lock_guard<std::mutex> guard(s_lock);
    if (!s_tempfiles)
        s_tempfiles = linklist_new();
    if (!s_tempfiles || linklist_append(s_tempfiles, rec) < 0)
        sysmem_freeptr(rec);
}

ZUN_EXTERN void path_deltempfile(t_tempfile *record)
{
    if (record)
        path_deletefile(record->tf_name, record->tf_path);
}

ZUN_EXTERN void path_deletetempfiles(void)
{
    t_linklist *list;
    {
        std::lock_guard<std::mutex> guard(s_lock);
        list = s_tempfiles;
        s_tempfiles = nullptr;
    }
    if (!list)
        return;
    while (linklist_getsize(list) > 0) {
        auto *rec = static_cast<t_tempfile *>(linklist_getindex(list, 0));
        linklist_chuckindex(list, 0);
        path_deltempfile(rec);
        sysmem_freeptr(rec);
    }
    linklist_chuck(list);
}

// ---- whole files ----------------------------------------------------------------------
// Read and written in one call: the kernel's message buffers and dictionaries
// through its files seam, and every file the runtime saves.

namespace {

// The platform path a whole-file access means: the name in the folder, or,
// with the default folder, a full path name (of an existing file when
// reading, of a file about to be made when writing).
bool whole_file_path(const char *name, short path, bool reading, std::string &full)
{
    if (!name)
        return false;
    char leaf[MAX_FILENAME_CHARS];
    if ((path == 0 || path == path_getdefault()) && std::strchr(name, '/')) {
        short folder = 0;
        short err = reading ? path_frompathname(name, &folder, leaf) : path_frompotentialpathname(name, &folder, leaf);
        if (err)
            return false;
        name = leaf;
        path = folder;
    }
    return item_path(name, path, full);
}

bool write_all(int fd, const char *bytes, long length)
{
    while (length > 0) {
        ssize_t put = write(fd, bytes, (size_t)length);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        bytes += put;
        length -= put;
    }
    return true;
}

} // namespace

long path_readall(const char *name, short path, t_handle *bytes, long *length)
{
    std::string full;
    if (!whole_file_path(name, path, true, full))
        return -1;
    // Not blocking: opening a pipe with no writer would wait for one.
    int fd = open_fd(full, O_RDONLY | O_NONBLOCK);
    if (fd < 0)
        return errno_code();
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return -1;
    }
    if (st.st_size >= INT32_MAX) {
        close(fd);
        return ERR_OUT_OF_MEM;
    }
    t_handle h = sysmem_newhandle((long)st.st_size + 1);
    if (!h) {
        close(fd);
        return ERR_OUT_OF_MEM;
    }
    long n = 0, err = 0;
    while (n < (long)st.st_size) {
        ssize_t got = read(fd, *h + n, (size_t)(st.st_size - n));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            err = errno_code();
        if (got <= 0)
            break;
        n += got;
    }
    close(fd);
    if (err) {
        sysmem_freehandle(h);
        return err;
    }
    (*h)[n] = 0;
    *bytes = h;
    *length = n;
    return 0;
}

long path_writefile(const char *name, short path, const char *bytes, long length, uint32_t type)
{
    if (!name || (!bytes && length > 0) || length < 0)
        return -1;
    return path_writefile_produced(name, path, type, [&](const std::function<bool(const char *, long)> &write) {
        return write(bytes, length) ? 0L : errno_code();
    });
}

long path_writefile_produced(const char *name, short path, uint32_t type,
                             const std::function<long(const std::function<bool(const char *, long)> &)> &produce)
{
    if (!name)
        return -1;
    std::string full;
    if (!whole_file_path(name, path, false, full))
        return -1;
    if (long err = path_savetarget(full, full))
        return err;
    struct stat old;
    bool existed = stat(full.c_str(), &old) == 0;
    std::string tmp;
    int fd = make_temp_in(path_parentof(full), tmp);
    if (fd < 0)
        return is_access_error(errno) ? PATH_ERR_READONLY : errno_code();
    long failed = 0;
    long err = produce([&](const char *bytes, long length) {
        if (failed)
            return false;
        if (!write_all(fd, bytes, length))
            failed = errno_code();
        return !failed;
    });
    err = finish_save(fd, tmp, full, failed ? failed : err);
    if (err)
        return err;
    if (type) {
        fileref_xattr_setcode(full.c_str(), ZUN_XATTR_TYPE, type);
        if (!existed)
            fileref_xattr_setcode(full.c_str(), ZUN_XATTR_CREATOR, k_creator);
    }
    return 0;
}

long path_savetarget(const std::string &full, std::string &target)
{
    std::string resolved = save_target(full);
    if (resolved.empty())
        return -1;
    if (long refused = refuse_unwritable(resolved))
        return refused;
    target = resolved;
    return 0;
}

bool path_boxmaywrite(t_object *box, const char *name, short path, const t_fourcc *types, short count)
{
    std::string full;
    if (!name || !*name || !whole_file_path(name, path, false, full))
        return true;   // no file to replace: the write itself reports what it cannot use
    std::string target = save_target(full);
    struct stat st;
    if (target.empty() || stat(target.c_str(), &st) != 0)
        return true;
    // Typed through the links, as the file that would be replaced.
    char leaf[MAX_FILENAME_CHARS];
    short folder = 0;
    t_fileinfo info{};
    if (S_ISREG(st.st_mode) && path_frompathname(target.c_str(), &folder, leaf) == 0 &&
        path_extendedfileinfo(leaf, folder, &info, types, count, 1) == 0)
        for (short i = 0; i < count; i++)
            if (info.type && info.type == types[i])
                return true;
    object_error(box, "%s: not replaced: the file there is not of the kind this box writes", name);
    return false;
}

namespace {

// The process number in a name the whole-file writer gave its temporary
// file (".zun-save-PID-XXXXXX"); 0 for any other name.
pid_t temp_writer(const char *name)
{
    size_t n = std::strlen(k_temp_prefix);
    if (std::strncmp(name, k_temp_prefix, n) != 0)
        return 0;
    char *end = nullptr;
    long pid = std::strtol(name + n, &end, 10);
    if (pid <= 0 || end == name + n || *end != '-' || std::strlen(end + 1) != 6)
        return 0;
    return (pid_t)pid;
}

bool process_runs(pid_t pid)
{
    return kill(pid, 0) == 0 || errno == EPERM;
}

} // namespace

long path_removestaletemps(short path)
{
    std::string folder;
    if (!folder_path(path, folder))
        return 0;
    int dirfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirfd < 0)
        return 0;
    std::vector<std::string> stale;
    if (DIR *dir = fdopendir(dirfd)) {
        while (struct dirent *e = readdir(dir)) {
            pid_t writer = temp_writer(e->d_name);
            if (writer && writer != getpid() && !process_runs(writer))
                stale.emplace_back(e->d_name);
        }
        for (const std::string &name : stale) {
            struct stat st;
            // Only the writer's own kind of file: a regular file owned by us.
            if (fstatat(dirfd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)
                && st.st_uid == geteuid())
                unlinkat(dirfd, name.c_str(), 0);
        }
        closedir(dir);
    } else {
        close(dirfd);
    }
    return (long)stale.size();
}
