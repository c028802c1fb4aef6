// The path table: negative path identifiers name folders for the life of the
// process. Folders are known by device and inode, so an identifier keeps
// naming its folder after a rename; the application's well-known folders
// are found here at start-up.
#include "core/files/paths/path.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/files/paths/path_internal.h"
#include "core/files/paths/path_runtime.h"
#include "core/files/paths/path_file.h"
#include "core/files/search/loader_internal.h"
#include "core/files/collectives/xpcoll.h"
#include "core/files/search/nametab.h"
#include "core/files/search/pathlist_internal.h"
#include "core/kernel/base/post.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/threads/systhread.h"

namespace {

// Slot 0 stays empty because identifier 0 stands for the default folder, so 1024 slots name 1023
// folders.
constexpr long k_initial_slots = 1024;
// From 1024 slots, 62 steps of 512 reach exactly 32768, whose last slot, 32767, still fits a
// negative 16-bit identifier.
constexpr long k_grow_slots = 512;
// Folders past this many keep no open handle; they are then found again by
// their recorded path (and, after a rename in place, by their inode).
constexpr long k_max_folder_handles = 512;

// A table record; the public record comes first so that a pointer to the
// slot is a pointer to its t_pathobject.
struct PathSlot {
    t_pathobject rec;
    int fd;                      // O_PATH handle that follows renames, or -1
};

// Slot j holds the folder with identifier -j. The array holds pointers, so growing it moves only
// those, and record pointers already handed out stay valid.
PathSlot **s_path_table = nullptr;
long s_path_size = 0;
// Highest slot filled so far; pathobject_lookup stops there instead of scanning the whole array.
long s_path_high = 0;
long s_path_handles = 0;
t_systhread_mutex s_path_table_mutex = nullptr;

bool s_path_inited = false;
char s_bootname[MAX_PATH_CHARS] = "Linux";
t_fsref s_appref;                // the application's own file
short s_app_path = 0;
short s_support_path = 0;
// Kept by value with id 0; meaningful only while s_contents_ok is true.
t_pathobject s_contents;
bool s_contents_ok = false;

// Holds the table mutex for a scope. Functions whose names end in _locked expect it to be held
// already and do not take it themselves.
class TableLock {
public:
    TableLock() { systhread_mutex_lock(s_path_table_mutex); }
    ~TableLock() { systhread_mutex_unlock(s_path_table_mutex); }
    TableLock(const TableLock &) = delete;
    TableLock &operator=(const TableLock &) = delete;
};

// The recorded paths are not compared, so a folder reached directly and through a symbolic link
// counts as one item.
bool same_item(const t_fsref &a, const t_fsref &b)
{
    return a.dev == b.dev && a.ino == b.ino;
}

bool stat_matches(const std::string &p, const t_fsref &ref)
{
    struct stat st;
    return stat(p.c_str(), &st) == 0 && st.st_dev == ref.dev && st.st_ino == ref.ino;
}

// Looks for the item in the folder it was last seen in: finds it again after
// a rename that did not move it.
bool find_in_old_parent(const t_fsref &ref, std::string &out)
{
    std::string parent = path_parentof(ref.path);
    DIR *d = opendir(parent.c_str());
    if (!d)
        return false;
    bool found = false;
    while (struct dirent *e = readdir(d)) {
        // The entry's inode number is a cheap first filter. "." and ".." are skipped so that a
        // result does not end in a dot name.
        if (e->d_ino != ref.ino || !strcmp(e->d_name, ".") || !strcmp(e->d_name, ".."))
            continue;
        // Under the root the prefix is empty, giving "/usr" and not "//usr".
        std::string cand = (parent == "/" ? "" : parent) + "/" + e->d_name;
        // Inode numbers are unique only within one device, so the full status has to agree as
        // well.
        if (stat_matches(cand, ref)) {
            out = cand;
            found = true;
            break;
        }
    }
    closedir(d);
    return found;
}

// Asks the kernel where an open folder stands now, by reading its link under /proc/self/fd.
bool handle_path(int fd, const t_fsref &ref, std::string &out)
{
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char buf[PATH_MAX];
    // readlink writes no terminating zero, so the text is taken by its length.
    ssize_t n = readlink(link, buf, sizeof buf - 1);
    if (n <= 0)
        return false;
    out.assign(buf, size_t(n));
    // For a removed folder the kernel adds " (deleted)" to the link text, so the path counts only
    // if it still leads to the same item.
    return out[0] == '/' && stat_matches(out, ref);
}

// Identifier -5 gives slot 5. Unlike path_indexlookup, 0 gives null here rather than the default
// folder. The slot may be used after the lock is released because slots in the table are not
// freed.
PathSlot *slot_for(short id)
{
    if (id >= 0 || !s_path_table)
        return nullptr;
    TableLock lock;
    long j = -long(id);
    return j < s_path_size ? s_path_table[j] : nullptr;
}

// The caller holds the lock and passes a count above the present size. New slots start null, which
// marks them empty; when memory runs out the old array stays in use.
long grow_locked(long count)
{
    auto **fresh = reinterpret_cast<PathSlot **>(sysmem_newptrclear(count * long(sizeof(PathSlot *))));
    if (!fresh)
        return -1;
    if (s_path_table) {
        memcpy(fresh, s_path_table, size_t(s_path_size) * sizeof(PathSlot *));
        sysmem_freeptr(s_path_table);
    }
    s_path_table = fresh;
    s_path_size = count;
    return 0;
}

// Returns 0 when the table is full, which cannot be mistaken for a slot because the search starts
// at 1.
long lowest_empty_locked()
{
    for (long j = 1; j < s_path_size; j++)
        if (!s_path_table[j])
            return j;
    return 0;
}

// Walks up to the application's executable and the folders around it.
void find_app_folders()
{
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return;
    std::string exe(buf, size_t(n));
    // If this fails, s_appref keeps its empty path, which path_appfileref takes as not known.
    path_fsref_at(&s_appref, exe);
    t_fsref folder;
    if (path_fsref_at(&folder, path_parentof(exe)) == 0)
        s_app_path = path_fromfsref(&folder);
    t_fsref contents;
    // For an executable "/a/Contents/Linux/zun" the application folder is "/a/Contents/Linux" and
    // this one is "/a/Contents". It gets no identifier here; path_init asks for one later.
    s_contents_ok = path_fsref_at(&contents, path_parentof(path_parentof(exe))) == 0 &&
                    pathobject_fromfsref(&s_contents, &contents) == 0;
}

void find_support_folder()
{
    short sub = 0;
    // Without a "Tandrel" folder beside the executable, the application folder serves as the
    // support folder too.
    s_support_path = path_getpath(s_app_path, "Tandrel", &sub) == 0 ? sub : s_app_path;
}

// The folder that the desktop setting of the user's folders names, else ~/Desktop.
std::string desktop_location()
{
    const char *home = getenv("HOME");
    std::string h = home ? home : "";
    const char *cfg = getenv("XDG_CONFIG_HOME");
    // An empty XDG_CONFIG_HOME counts as unset, and ~/.config is used.
    std::string dirs = (cfg && *cfg ? std::string(cfg) : h + "/.config") + "/user-dirs.dirs";
    if (FILE *f = fopen(dirs.c_str(), "r")) {
        char line[MAX_PATH_CHARS];
        std::string found;
        while (fgets(line, sizeof line, f)) {
            std::string_view v(line);
            // The prefix is 17 characters long, opening quote included, so what remains starts at
            // the value itself.
            if (v.substr(0, 17) != "XDG_DESKTOP_DIR=\"")
                continue;
            v.remove_prefix(17);
            v = v.substr(0, v.find('"'));
            // Dropping only the 5 characters of "$HOME" keeps the slash: with home "/home/u",
            // "$HOME/Bureau" becomes "/home/u/Bureau". The loop runs on, so the last matching line
            // wins.
            found = v.substr(0, 6) == "$HOME/" ? h + std::string(v.substr(5)) : std::string(v);
        }
        fclose(f);
        // Only an absolute path is accepted; anything else falls back to the Desktop folder under
        // home.
        if (!found.empty() && found[0] == '/')
            return found;
    }
    return h + "/Desktop";
}

// The private folder for temporary items, made on first use with mode 0700.
// An existing folder is used only when it is ours, a real folder, and private.
std::string temp_location()
{
    const char *run = getenv("XDG_RUNTIME_DIR");
    if (run && *run == '/')
        return std::string(run) + "/zun";
    // The user number keeps the folders of different users apart in the shared /tmp: user 1000
    // gets "/tmp/zun-1000".
    return "/tmp/zun-" + std::to_string(getuid());
}

long make_private_folder(const std::string &p)
{
    // An existing item is no failure yet; the checks below decide whether it can be used.
    if (mkdir(p.c_str(), 0700) != 0 && errno != EEXIST)
        return -1;
    struct stat st;
    // lstat does not follow links, so a symbolic link under this name is refused even when it
    // leads to a folder.
    if (lstat(p.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid())
        return -1;
    // Our own folder with another mode is set to 0700 rather than refused; only a failing chmod
    // gives -1.
    if ((st.st_mode & 0777) != 0700 && chmod(p.c_str(), 0700) != 0)
        return -1;
    return 0;
}

} // namespace

// ---- helpers shared with the other path files ----------------------------------

std::string path_parentof(const std::string &p)
{
    // Works on the text alone: "/usr/lib" gives "/usr", while "/usr", "/" and a name without a
    // slash give "/".
    size_t cut = p.find_last_of('/');
    if (cut == std::string::npos || cut == 0)
        return "/";
    return p.substr(0, cut);
}

std::string path_leafof(const std::string &p)
{
    size_t cut = p.find_last_of('/');
    return cut == std::string::npos ? p : p.substr(cut + 1);
}

// Accepts exactly one path component, so joining it to a folder cannot lead up or further down.
// The size must stay below MAX_FILENAME_CHARS to leave room for the final zero.
bool path_namesafe(std::string_view name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos && name.size() < MAX_FILENAME_CHARS;
}

// Copies at most MAX_PATH_CHARS - 1 bytes and a final zero; dst must have room for that many of
// the source.
void path_copyname(char *dst, std::string_view src)
{
    size_t n = src.size();
    if (n > MAX_PATH_CHARS - 1) {
        n = MAX_PATH_CHARS - 1;
        // In UTF-8, bytes of the form 10xxxxxx continue a character. When the first dropped byte
        // is the third of a character, n steps back two, and the whole character is left out.
        while (n > 0 && (static_cast<unsigned char>(src[n]) & 0xC0) == 0x80)
            n--;                 // do not cut a character in two
    }
    memcpy(dst, src.data(), n);
    dst[n] = 0;
}

long path_fsref_at(t_fsref *ref, const std::string &syspath)
{
    struct stat st;
    // An overlong path is refused because a shortened copy would name another item. stat follows
    // links, so the identity is the target's while the path is kept as given.
    if (!ref || syspath.empty() || syspath.size() >= MAX_PATH_CHARS || stat(syspath.c_str(), &st) != 0)
        return -1;
    ref->dev = st.st_dev;
    ref->ino = st.st_ino;
    path_copyname(ref->path, syspath);
    return 0;
}

long pathobject_at(t_pathobject *po, const std::string &syspath)
{
    struct stat st;
    if (!po || syspath.empty() || syspath.size() >= MAX_PATH_CHARS || stat(syspath.c_str(), &st) != 0 ||
        !S_ISDIR(st.st_mode))
        return -1;
    // Id 0 marks a record that has not been given an identifier; pathobject_genpath supplies one.
    po->id = 0;
    po->ref.dev = st.st_dev;
    po->ref.ino = st.st_ino;
    path_copyname(po->ref.path, syspath);
    return 0;
}

long pathobject_syspath(const t_pathobject *po, std::string &out)
{
    if (!po)
        return -1;
    // With an identifier, the table's own record and handle are used instead of the caller's copy.
    // The recorded path is not updated when the folder is found elsewhere, so a moved folder is
    // searched for again on each call.
    PathSlot *slot = po->id < 0 ? slot_for(po->id) : nullptr;
    const t_fsref &ref = slot ? slot->rec.ref : po->ref;
    // Most folders still stand where they were found: one status read says
    // so. A folder that moved is found through its handle.
    out = ref.path;
    if (stat_matches(out, ref))
        return 0;
    if (slot && slot->fd >= 0 && handle_path(slot->fd, ref, out))
        return 0;
    out = ref.path;
    return find_in_old_parent(ref, out) ? 0 : -1;
}

// Null or an empty name gives the folder's own path. The item itself is not looked up, so the path
// may name something that does not exist yet.
long path_syspath(short path, const char *name, std::string &out)
{
    t_pathobject *po = path_indexlookup(path);
    if (!po || pathobject_syspath(po, out) != 0)
        return -1;
    if (!name || !*name)
        return 0;
    if (!path_namesafe(name))
        return -1;
    if (out != "/")
        out += '/';
    out += name;
    return out.size() < MAX_PATH_CHARS ? 0 : -1;
}

long path_statat(short path, const char *name, struct stat *st, bool follow)
{
    if (!st || !name || !*name || !path_namesafe(name))
        return -1;
    // slot_for does not know 0, so the default folder is put in its place first.
    if (path == 0)
        path = path_getdefault();
    PathSlot *slot = slot_for(path);
    // Asking relative to the open handle needs no path text and still works after the folder was
    // moved.
    if (slot && slot->fd >= 0)
        return fstatat(slot->fd, name, st, follow ? 0 : AT_SYMLINK_NOFOLLOW) == 0 ? 0 : -1;
    std::string p;
    if (path_syspath(path, name, p) != 0)
        return -1;
    return (follow ? stat(p.c_str(), st) : lstat(p.c_str(), st)) == 0 ? 0 : -1;
}

// ---- start-up -------------------------------------------------------------------

void path_init(void)
{
    if (s_path_inited)
        return;
    s_path_inited = true;
    gensym("addpath");
    gensym("removepath");
    // The symbol carries the address of the function path_tempfolder, not an object, so it has to
    // be cast back before use.
    gensym("##temppath##")->s_thing = reinterpret_cast<t_object *>(&path_tempfolder);
    gensym("<none>");
    s_support_path = 0;
    if (!s_path_table_mutex)
        systhread_mutex_new(&s_path_table_mutex, SYSTHREAD_MUTEX_NORMAL);
    // The table must exist before the folders are looked for, since without it
    // path_newfrompathobject returns 0.
    path_allocate(k_initial_slots);
    path_watch_init();
    find_app_folders();
    path_setdefault(s_app_path, 0);
    find_support_folder();
    t_pathobject contents;
    // When no contents folder was found, 0 is passed on as its identifier.
    short contents_path = path_getcontentspathobject(&contents) == 0 ? pathobject_genpath(&contents) : 0;
    path_startuplists(s_app_path, s_support_path, contents_path, single_check() != 0);
    path_readprefpaths();
}

const char *path_getboot(void)
{
    return s_bootname;
}

// ---- well-known folders -----------------------------------------------------------

short path_getapppath(void) { return s_app_path; }
short path_getsupportpath(void) { return s_support_path; }

short path_contentspath(void)
{
    t_pathobject po;
    if (path_getcontentspathobject(&po) != 0)
        return 0;
    // The identifier is set only in the local copy; s_contents keeps id 0, and later calls find
    // the same slot through the lookup.
    return pathobject_genpath(&po);
}

long path_getcontentspathobject(t_pathobject *po)
{
    if (!po || !s_contents_ok)
        return -1;
    *po = s_contents;
    return 0;
}

long pathobject_getappresources(t_pathobject *po)
{
    t_pathobject contents;
    if (path_getcontentspathobject(&contents) != 0)
        return -1;
    return pathobject_subfolder(&contents, "Resources", po);
}

long path_getappresourcespath(short *path)
{
    t_pathobject po;
    if (!path || pathobject_getappresources(&po) != 0)
        return -1;
    *path = pathobject_genpath(&po);
    // A full table gives identifier 0, which is reported as failure.
    return *path ? 0 : -1;
}

long pathobject_tempfolder(t_pathobject *po)
{
    // The folder is made or checked on each call, so one that was deleted meanwhile is made again.
    std::string p = temp_location();
    t_fsref ref;
    if (!po || make_private_folder(p) != 0 || path_fsref_at(&ref, p) != 0)
        return -1;
    return pathobject_fromfsref(po, &ref);
}

short path_tempfolder(void)
{
    t_pathobject po;
    return pathobject_tempfolder(&po) == 0 ? pathobject_genpath(&po) : 0;
}

long pathobject_desktopfolder(t_pathobject *po)
{
    t_fsref ref;
    if (!po || path_fsref_at(&ref, desktop_location()) != 0)
        return -1;
    return pathobject_fromfsref(po, &ref);
}

short path_desktopfolder(void)
{
    t_pathobject po;
    return pathobject_desktopfolder(&po) == 0 ? pathobject_genpath(&po) : 0;
}

// ---- the table ----------------------------------------------------------------------

long path_allocate(long count)
{
    if (count <= 0)
        return -1;
    // Lets this be called before path_init: the lock below needs the mutex.
    if (!s_path_table_mutex)
        systhread_mutex_new(&s_path_table_mutex, SYSTHREAD_MUTEX_NORMAL);
    TableLock lock;
    if (count <= s_path_size)
        return 0;                // never drop slots that hold records
    return grow_locked(count);
}

short pathobject_lookup(t_pathobject *po)
{
    if (!po || !s_path_table)
        return 0;
    TableLock lock;
    for (long j = 1; j <= s_path_high; j++) {
        PathSlot *s = s_path_table[j];
        // pathobject_equal takes no lock, so it may be called while this one is held.
        if (s && pathobject_equal(&s->rec, po)) {
            po->id = s->rec.id;
            return po->id;
        }
    }
    return 0;
}

// Adds a record without looking for an existing one. Call pathobject_genpath instead unless the
// lookup was done, or a folder may get a second identifier.
short path_newfrompathobject(t_pathobject *po)
{
    if (!po || !s_path_table)
        return 0;
    auto *slot = reinterpret_cast<PathSlot *>(sysmem_newptrclear(long(sizeof(PathSlot))));
    if (!slot)
        return 0;
    slot->rec = *po;
    slot->fd = -1;
    TableLock lock;
    long j = lowest_empty_locked();
    // Identifiers are 16 bits: the table cannot name more than 32,767 folders.
    while (!j && s_path_size + k_grow_slots <= 32768 && grow_locked(s_path_size + k_grow_slots) == 0)
        j = lowest_empty_locked();
    if (!j) {
        sysmem_freeptr(slot);
        return 0;
    }
    if (s_path_handles < k_max_folder_handles) {
        // O_PATH needs no read permission on the folder, and O_CLOEXEC keeps the handle from
        // programs started later. If opening fails, fd stays -1 and the folder is found by its
        // path.
        slot->fd = open(slot->rec.ref.path, O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (slot->fd >= 0)
            s_path_handles++;
    }
    // The stored record and the caller's copy both get the identifier, so the caller's next
    // pathobject_genpath returns at once.
    slot->rec.id = short(-j);
    po->id = short(-j);
    s_path_table[j] = slot;
    if (j > s_path_high)
        s_path_high = j;
    return po->id;
}

short pathobject_genpath_dir(t_pathobject *po)
{
    if (!po)
        return 0;
    if (po->id)
        return po->id;
    short id = pathobject_lookup(po);
    return id ? id : path_newfrompathobject(po);
}

short pathobject_genpath(t_pathobject *po) { return pathobject_genpath_dir(po); }

// Packages and plain folders get identifiers alike, so pack has no effect.
short pathobject_genpath_pack(t_pathobject *po, long pack)
{
    (void)pack;
    return pathobject_genpath_dir(po);
}

long pathobject_equal(const t_pathobject *a, const t_pathobject *b)
{
    if (!a || !b)
        return 0;
    // Two identifiers settle it alone. If either is 0, as for a record just made from a path,
    // device and inode are compared.
    if (a->id && b->id)
        return a->id == b->id;
    return same_item(a->ref, b->ref);
}

// Returns the table's own record, not a copy, so the caller must not free it. An identifier beyond
// the table gives null silently; an empty slot also posts a message.
t_pathobject *path_indexlookup(short path)
{
    if (path == 0)
        path = path_getdefault();
    if (path >= 0 || !s_path_table)
        return nullptr;
    TableLock lock;
    long j = -long(path);
    if (j >= s_path_size)
        return nullptr;
    if (!s_path_table[j]) {
        cpost("path_indexlookup: NULL pointer at %ld\n", j);
        return nullptr;
    }
    return &s_path_table[j]->rec;
}

long pathobject_frompath(t_pathobject *po, short path)
{
    t_pathobject *rec = path_indexlookup(path);
    if (!po || !rec)
        return -1;
    *po = *rec;
    return 0;
}

// The caller owns the copy and frees it with sysmem_freeptr.
t_pathobject *pathobject_newfrompath(short path)
{
    t_pathobject *rec = path_indexlookup(path);
    if (!rec)
        return nullptr;
    auto *copy = reinterpret_cast<t_pathobject *>(sysmem_newptr(long(sizeof(t_pathobject))));
    if (copy)
        *copy = *rec;
    return copy;
}

long pathobject_fromfsref(t_pathobject *po, const t_fsref *ref)
{
    struct stat st;
    if (!po || !ref || stat(ref->path, &st) != 0 || !S_ISDIR(st.st_mode))
        return -1;
    if (st.st_dev != ref->dev || st.st_ino != ref->ino)
        return -1;               // the name now belongs to another item
    po->id = 0;
    po->ref = *ref;
    return 0;
}

short path_fromfsref(const t_fsref *ref)
{
    t_pathobject po;
    if (pathobject_fromfsref(&po, ref) != 0)
        return 0;
    return pathobject_genpath(&po);
}

// Builds the reference from where the folder stands now, so its path may differ from the recorded
// one.
long pathobject_tofsref(const t_pathobject *po, t_fsref *ref)
{
    std::string p;
    if (!po || !ref || pathobject_syspath(po, p) != 0)
        return -1;
    return path_fsref_at(ref, p);
}

long pathobject_getparent(const t_pathobject *po, t_pathobject *parent)
{
    std::string p;
    if (!po || !parent || pathobject_syspath(po, p) != 0)
        return -1;
    // The root is its own parent here, so a loop that walks upward needs its own stopping test.
    return pathobject_at(parent, path_parentof(p));
}

long pathobject_getparent_inplace(t_pathobject *po)
{
    // The result goes through a local record, so po is unchanged on failure.
    t_pathobject parent;
    if (pathobject_getparent(po, &parent) != 0)
        return -1;
    *po = parent;
    return 0;
}

long pathobject_subfolder(const t_pathobject *po, const char *name, t_pathobject *sub)
{
    std::string p;
    // The name must be a single component and lead to an existing folder; a symbolic link to a
    // folder will do.
    if (!po || !sub || !name || !path_namesafe(name) || pathobject_syspath(po, p) != 0)
        return -1;
    if (p != "/")
        p += '/';
    p += name;
    return pathobject_at(sub, p);
}

long pathobject_subfolder_inplace(t_pathobject *po, const char *name)
{
    t_pathobject sub;
    if (pathobject_subfolder(po, name, &sub) != 0)
        return -1;
    *po = sub;
    return 0;
}

// Returns 0 for a folder that is not a file system's root, and -1 both for such a root and when
// the folder cannot be read.
long pathobject_isroot(const t_pathobject *po)
{
    std::string p;
    struct stat self, up;
    if (!po || pathobject_syspath(po, p) != 0 || stat(p.c_str(), &self) != 0 ||
        stat((p == "/" ? p : p + "/..").c_str(), &up) != 0)
        return -1;
    // The root of a mounted file system is on another device than its parent,
    // or is its own parent.
    return (self.st_dev != up.st_dev || self.st_ino == up.st_ino) ? -1 : 0;
}

long path_isroot(short path)
{
    t_pathobject *po = path_indexlookup(path);
    return po ? pathobject_isroot(po) : -1;
}

// Gives the subfolder a table slot if it has none, and that slot stays taken for the life of the
// process. On failure *outpath is untouched.
long path_getpath(short path, const char *name, short *outpath)
{
    return path_getpath_pack(path, name, outpath, 1);
}

long path_getpath_pack(short path, const char *name, short *outpath, long pack)
{
    t_pathobject *po = path_indexlookup(path);
    t_pathobject sub;
    if (!po || !outpath || pathobject_subfolder(po, name, &sub) != 0)
        return -1;
    short id = pathobject_genpath_pack(&sub, pack);
    if (!id)
        return -1;
    *outpath = id;
    return 0;
}

// ---- kept for older callers ----------------------------------------------------------

void path_getapp(void) {}
void path_getprefpaths(void) {}

long path_setactionpath(void *x, t_symbol *s, long argc, t_atom *argv)
{
    (void)x, (void)s, (void)argc, (void)argv;
    return 0;
}

long path_getlibraryspec(void) { return -1; }
long pathobject_getfileref_potential(void) { return -1; }
long path_verbose(void) { return 0; }

// The application's own file, kept for file references to it.
const t_fsref *path_appfileref()
{
    // Null when the executable could not be found at start-up; otherwise a pointer to static data
    // that the caller must not free.
    return s_appref.path[0] ? &s_appref : nullptr;
}

// ---- the seam the file layer answers ----------------------------------------------

const t_files_seam *path_files_answers(void)
{
    // The entries are matched by position, so their order must follow the fields of t_files_seam.
    // Being static, the table outlives the call.
    static const t_files_seam table = {path_readall, path_writefile, nametab_makealiases, loader_classload};
    return &table;
}
