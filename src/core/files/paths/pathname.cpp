// Path names as text: the colon, slash and backslash styles, the volume, root,
// application-relative and support-relative kinds, conversion between them,
// and turning names into (path identifier, file name) pairs and back.
// "/" is the boot volume. In slash-style names only '/' separates, so file
// names holding ':' or '\' survive every round trip.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "core/kernel/base/charset.h"
#include "core/files/paths/fileref.h"
#include "core/files/paths/path.h"
#include "core/files/paths/path_internal.h"
#include "core/kernel/base/post.h"
#include "core/kernel/memory/sysmem.h"

namespace {

// Converts names between styles and kinds, and links the text form to folder records and path
// identifiers. A conversion goes through path_nameconform: classify finds the kind and rewrites
// the name in the target style, convert changes the kind, and put copies the result out if it
// fits. Lookups first turn a name into a platform path, then item_from_syspath splits that into a
// folder record and a leaf, and pathobject_genpath gives the identifier. The way back starts from
// a platform path and runs it through path_nameconform. The text operations at the end work on
// characters alone and do not touch the disk.
constexpr size_t k_max_name = MAX_PATH_CHARS - 1;

bool is_sep(char c)
{
    return c == ':' || c == '/' || c == '\\';
}

// The separators of a name: slash-style names split at '/' only.
struct Seps {
    bool slash_only;
    bool operator()(char c) const { return slash_only ? c == '/' : is_sep(c); }
};

// The view need not end in a zero, so it is copied before path_getstyle reads it as a C string. A
// name with no recognised style, such as "a\b", splits at all three separators.
Seps seps_of(std::string_view s)
{
    std::string tmp(s);
    return Seps{path_getstyle(tmp.c_str()) == PATH_STYLE_SLASH};
}

struct Style {
    char sep;
    std::string volform;         // follows a volume name
    std::string root;
    std::string rel;
    std::string boot;            // the boot volume in volume form
    std::string support;         // "TDL" in volume form
};

Style style_of(long style)
{
    // The five literal members are set first; boot and support are built from volform afterwards.
    // A style that is neither colon nor backslash gets the slash forms.
    Style st;
    if (style == PATH_STYLE_COLON)
        st = {':', ":", "^:", ":", "", ""};
    else if (style == PATH_STYLE_BACKSLASH)
        st = {'\\', ":\\", "\\", ".\\", "", ""};
    else
        st = {'/', ":/", "/", "./", "", ""};
    st.boot = std::string(path_getboot()) + st.volform;
    st.support = "TDL" + st.volform;
    return st;
}

enum class Kind { Empty, Relative, Root, Support, Volume };

// Matches in either case, so "tdl:/x" and "/Volumes/TDL/x" both become support names. A disk of
// that name therefore cannot be addressed as a volume.
bool is_support_name(std::string_view first)
{
    return first.size() == 3 && (first[0] == 'T' || first[0] == 't') && (first[1] == 'D' || first[1] == 'd') &&
           (first[2] == 'L' || first[2] == 'l');
}

bool starts_with(std::string_view s, std::string_view p)
{
    return s.substr(0, p.size()) == p;
}

// Appends the rest of a name, separators written in the target style.
void append_rest(std::string &w, std::string_view rest, Seps seps, char sep)
{
    for (char c : rest) {
        if (w.size() >= k_max_name)
            return;
        w += seps(c) ? sep : c;
    }
}

// Steps over at most the given number of separators and never passes the end of s, so the result
// is a valid start for substr even when nothing follows.
size_t skip_seps(std::string_view s, size_t i, size_t most, Seps seps)
{
    for (size_t n = 0; i < s.size() && n < most && seps(s[i]); n++)
        i++;
    return i;
}

// The volume that a name of the form "/Volumes/NAME/..." names, with the end
// of NAME; "" for other names. With no name after the folder ("/Volumes/",
// "/Volumes//x"), with "." or "..", or with a name that begins with "^",
// the name is a plain path from the root: as a volume name it would read
// back as a name of another kind.
std::string mounted_volume(const std::string &s, const Seps &seps, size_t &end)
{
    if (s.size() <= 9 || !is_sep(s[0]) || s.compare(1, 7, "Volumes") != 0 || !is_sep(s[8]))
        return "";
    // The first 9 characters are "/Volumes/". For "/Volumes/Data/a" the scan stops at 13, which
    // gives the volume "Data" and leaves "/a" for the caller.
    end = 9;
    while (end < s.size() && !seps(s[end]))
        end++;
    std::string vol = s.substr(9, end - 9);
    return vol == "." || vol == ".." || vol[0] == '^' ? "" : vol;
}

// Steps 2 to 5: the kind of the name and its text in the target style.
Kind classify(std::string s, const Style &st, std::string &w)
{
    // A leading "../" has to become "./../" before the tests below, or the name would be read as a
    // volume called "..".
    if (s.size() > 2 && s[0] == '.' && s[1] == '.' && is_sep(s[2]))
        s = "./" + s;
    Seps seps = seps_of(s);
    if (s.empty()) {
        w.clear();
        return Kind::Empty;
    }
    // This test comes before the ones for relative and root names, because "/Volumes/Data/a" also
    // begins like a root name. It comes out as "Data:/a" in slash style.
    size_t vol_end = 0;
    std::string vol = mounted_volume(s, seps, vol_end);
    if (!vol.empty()) {
        w = vol + st.volform;
        append_rest(w, std::string_view(s).substr(skip_seps(s, vol_end, SIZE_MAX, seps)), seps, st.sep);
        return is_support_name(vol) ? Kind::Support : Kind::Volume;
    }
    // One character is dropped for ":a" and two for "./a", since st.rel already supplies the
    // opening in the target style.
    if (s[0] == ':' || (s[0] == '.' && s.size() > 1 && (s[1] == '/' || s[1] == '\\'))) {
        w = st.rel;
        append_rest(w, std::string_view(s).substr(s[0] == ':' ? 1 : 2), seps, st.sep);
        return Kind::Relative;
    }
    if (s[0] == '^' || s[0] == '/' || s[0] == '\\') {
        w = st.root;
        // "^:a" and "//a" lose two characters, "/a" and "^a" lose one; each comes out as "/a" in
        // slash style.
        append_rest(w, std::string_view(s).substr(s.size() > 1 && is_sep(s[1]) ? 2 : 1), seps, st.sep);
        return Kind::Root;
    }
    // A volume or support name ends at the first separator of any style:
    // "Vol:/a" and "Vol:a" both begin with the volume Vol.
    size_t end = 0;
    // A name without separators ends up here too: "notes" is read as a volume and becomes
    // "notes:/". Where plain names are possible, path_tourl and path_resolvefile_pack test for
    // separators before converting.
    while (end < s.size() && !is_sep(s[end]) && end < k_max_name)
        end++;
    std::string first = s.substr(0, end);
    w = first + st.volform;
    append_rest(w, std::string_view(s).substr(skip_seps(s, end, 2, Seps{false})), seps, st.sep);
    return is_support_name(first) ? Kind::Support : Kind::Volume;
}

// The absolute name of a folder in the style, with a final separator.
bool folder_base(short path, long style, std::string &out)
{
    char abs[MAX_PATH_CHARS], conv[MAX_PATH_CHARS];
    if (!path || path_topathname(path, nullptr, abs) != 0 ||
        path_nameconform(abs, conv, style, PATH_TYPE_SAME) != 0)
        return false;
    // relative_to depends on this separator: with the base "Disk:/app/" the path "Disk:/apple" is
    // not taken for something inside "Disk:/app".
    path_finalseparator(conv, style);
    out = conv;
    return true;
}

// X made relative to a folder's base; empty when X is not inside it.
bool relative_to(const std::string &x, const std::string &base, const std::string &prefix, std::string &out)
{
    if (base.empty())
        return false;
    // The folder itself may come with or without its final separator; both give the bare prefix.
    // For the base "Disk:/app/", "Disk:/app" gives "./" and "Disk:/app/a.txt" gives "./a.txt".
    std::string bare = base.substr(0, base.size() - 1);
    if (x == bare || x == base) {
        out = prefix;
        return true;
    }
    if (!starts_with(x, base))
        return false;
    out = prefix + x.substr(base.size());
    return true;
}

// Takes a name in volume form and compares it with the boot volume's form character by character.
// With "Disk:/" as the boot form, "Disk:/a" becomes "/a" and "Data:/a" becomes "/Volumes/Data/a".
std::string to_root(const std::string &x, const Style &st)
{
    size_t i = 0;
    while (i < x.size() && i < st.boot.size() && x[i] == st.boot[i])
        i++;
    // The name is on another volume only if the two differ before either ends. A name that merely
    // stops early, such as "Disk:" against "Disk:/", still counts as the boot volume.
    bool other = i < x.size() && i < st.boot.size();
    if (!other) {
        std::string rest = x.substr(i);
        if (!rest.empty() && rest[0] == st.sep)
            rest.erase(0, 1);
        return st.root + rest;
    }
    size_t end = x.find(':');
    if (end == std::string::npos)
        end = x.find(st.sep);
    if (end == std::string::npos)
        end = x.size();
    // Skips the whole run after the volume name: in "Data:/a" end is 4 and r is 6, so just "a"
    // follows the separator written here.
    size_t r = end;
    while (r < x.size() && (x[r] == ':' || x[r] == st.sep))
        r++;
    return st.root + "Volumes" + st.sep + x.substr(0, end) + st.sep + x.substr(r);
}

// w must come from classify with the same style, because the opening is cut off by its length in
// that style. For support names this also makes the case of the letters irrelevant: "tdl:/x" and
// "TDL:/x" both lose five characters.
bool to_absolute(Kind kind, const std::string &w, long style, const Style &st, std::string &out)
{
    std::string base;
    switch (kind) {
    case Kind::Relative:
        if (!folder_base(path_getapppath(), style, base))
            return false;
        out = base + w.substr(st.rel.size());
        return true;
    case Kind::Root:
        out = st.boot + w.substr(st.root.size());
        return true;
    case Kind::Support:
        if (!folder_base(path_getsupportpath(), style, base))
            return false;
        out = base + w.substr(std::min(w.size(), st.support.size()));
        return true;
    default:
        out = w;
        return true;
    }
}

bool convert(Kind kind, const std::string &w, long style, long type, std::string &out)
{
    Style st = style_of(style);
    std::string abs, base;
    // An empty name, or a type outside the known range, is passed through in the target style
    // without a change of kind and counts as success.
    if (kind == Kind::Empty || type == PATH_TYPE_SAME || type < 0 || type > PATH_TYPE_PATH) {
        out = w;
        return true;
    }
    if (type == PATH_TYPE_ABSOLUTE)
        return to_absolute(kind, w, style, st, out);
    if (type == PATH_TYPE_RELATIVE) {
        if (kind == Kind::Relative) {
            out = w;
            return true;
        }
        // Support names are not made relative, and relative names are not made support names
        // below, even if one folder lies inside the other. Both cases fail without a lookup.
        if (kind == Kind::Support || !to_absolute(kind, w, style, st, abs))
            return false;
        return folder_base(path_getapppath(), style, base) && relative_to(abs, base, st.rel, out);
    }
    if (type == PATH_TYPE_SUPPORT) {
        if (kind == Kind::Support) {
            out = w;
            return true;
        }
        if (kind == Kind::Relative || !to_absolute(kind, w, style, st, abs))
            return false;
        return folder_base(path_getsupportpath(), style, base) && relative_to(abs, base, st.support, out);
    }
    // What remains asks for the root form. Other kinds go through the absolute form first, as
    // to_root needs a volume name at the front.
    if (kind == Kind::Root) {
        out = w;
        return true;
    }
    if (!to_absolute(kind, w, style, st, abs))
        return false;
    out = to_root(abs, st);
    return true;
}

long put(char *dst, const std::string &s)
{
    // A result that is too long is refused with an empty dst, since a cut path could name a
    // different item.
    if (s.size() > k_max_name) {
        *dst = 0;
        return -1;
    }
    path_copyname(dst, s);
    return 0;
}

// The root form of a path name: the platform path.
bool syspath_of(const char *name, std::string &out)
{
    char buf[MAX_PATH_CHARS];
    if (!name || !*name || path_nameconform(name, buf, PATH_STYLE_SLASH, PATH_TYPE_PATH) != 0)
        return false;
    out = buf;
    return true;
}

// The path with every link and "." or ".." resolved; the path itself when it
// cannot be resolved (then resolved, when given, is set false).
// The resolved path of an existing item as the system names its open handle:
// three calls however deep the path, where resolving part by part reads each
// part. False when the item or the handle's name cannot be had.
bool handle_name(const std::string &p, std::string &out)
{
    // O_PATH gives a handle that only stands for the item, so no read permission on the item
    // itself is needed; opening follows the links on the way.
    int fd = open(p.c_str(), O_PATH | O_CLOEXEC);
    if (fd < 0)
        return false;
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char buf[PATH_MAX];
    ssize_t n = readlink(link, buf, sizeof buf);
    close(fd);
    // A result that fills the buffer may have been cut, and one without a leading "/" is not a
    // path. Both make canonical fall back to realpath.
    if (n <= 0 || n >= ssize_t(sizeof buf) || buf[0] != '/')
        return false;
    // readlink writes no closing zero, so the length has to come from n.
    out.assign(buf, size_t(n));
    return true;
}

// "/a/b/c" has three slashes and goes straight to realpath, "/a/b/c/d" has four and tries
// handle_name first. If neither works the path comes back unchanged, and the resolved flag tells
// item_from_syspath that the folder still needs resolving.
std::string canonical(const std::string &p, bool *resolved = nullptr)
{
    // Short paths cost no more part by part.
    constexpr long k_deep = 4;
    std::string out;
    bool ok = std::count(p.begin(), p.end(), '/') >= k_deep && handle_name(p, out);
    char buf[PATH_MAX];
    if (!ok && realpath(p.c_str(), buf)) {
        out = buf;
        ok = true;
    }
    if (resolved)
        *resolved = ok;
    return ok ? out : p;
}

// The folder that holds an item, found without following the item itself. A
// folder path known to be resolved already is not resolved again: that costs
// one read of each of its parts.
long folder_record(const std::string &folder, t_pathobject *po, bool resolved = false)
{
    return pathobject_at(po, resolved ? folder : canonical(folder));
}

// A failure at any of the three steps counts as not being a package, so the folder is then treated
// as a plain one.
bool is_package(const std::string &syspath)
{
    t_fsref ref;
    t_fileref fr;
    return path_fsref_at(&ref, syspath) == 0 && fileref_fromfsref(&fr, &ref) == 0 && fileref_ispackage(&fr);
}

// An existing item at a platform path: a plain folder gives its own record and
// an empty name, a file or package its folder's record and its name.
long item_from_syspath(std::string p, t_pathobject *po, char *filename, bool resolve, bool pack)
{
    struct stat st;
    // With lstat a symbolic link to a folder is not a directory, so it is handled below as an item
    // with a name in its own folder.
    if ((resolve ? stat(p.c_str(), &st) : lstat(p.c_str(), &st)) != 0)
        return -1;
    // A resolved path's folder part is resolved too.
    bool resolved = false;
    if (resolve)
        p = canonical(p, &resolved);
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    if (S_ISDIR(st.st_mode) && !(pack && is_package(p))) {
        if (folder_record(p, po, resolved) != 0)
            return -1;
        if (filename)
            *filename = 0;
        return 0;
    }
    std::string leaf = path_leafof(p);
    // An unresolved path can still end in "." or "..", which is no entry name. Without this check
    // a package reached that way would be given such a name.
    if (!path_namesafe(leaf) || folder_record(path_parentof(p), po, resolved) != 0)
        return -1;
    if (filename)
        path_copyname(filename, leaf);
    return 0;
}

} // namespace

// ---- conversion ---------------------------------------------------------------

short path_nameconform(const char *src, char *dst, long style, long type)
{
    // dst is emptied before src is read, so the two must not be the same buffer: a conversion in
    // place would see an empty name.
    if (dst)
        *dst = 0;
    if (!src || !dst || strnlen(src, MAX_PATH_CHARS) > k_max_name)
        return -1;
    if (style != PATH_STYLE_COLON && style != PATH_STYLE_BACKSLASH)
        style = PATH_STYLE_SLASH;
    std::string w, out;
    Kind kind = classify(std::string(src), style_of(style), w);
    if (!convert(kind, w, style, type, out)) {
        *dst = 0;
        return -1;
    }
    return short(put(dst, out));
}

// ---- identifiers and names ---------------------------------------------------------

long pathobject_topotentialname(const t_pathobject *po, const char *name, char *dst)
{
    std::string p;
    if (!po || !dst || pathobject_syspath(po, p) != 0)
        return -1;
    if (name && *name) {
        if (!path_namesafe(name))
            return -1;
        // The root folder already ends in "/", so a second one is not added: "/" and "a" give
        // "/a".
        p += (p == "/" ? "" : "/") + std::string(name);
    }
    return path_nameconform(p.c_str(), dst, PATH_STYLE_SLASH, PATH_TYPE_ABSOLUTE);
}

long pathobject_tostring(const t_pathobject *po, char *dst)
{
    return pathobject_topotentialname(po, nullptr, dst);
}

short path_topotentialname(short path, const char *name, char *dst, short check)
{
    std::string p;
    struct stat st;
    if (!dst || path_syspath(path, name, p) != 0)
        return -1;
    // lstat does not follow links, so a link whose target is gone still passes as an existing
    // item.
    if (check && lstat(p.c_str(), &st) != 0)
        return -1;
    return path_nameconform(p.c_str(), dst, PATH_STYLE_SLASH, PATH_TYPE_ABSOLUTE);
}

short path_topathname(short path, const char *name, char *dst)
{
    return path_topotentialname(path, name, dst, 1);
}

long pathobject_parse(const char *name, t_pathobject *po, char *filename, long flags)
{
    std::string p;
    if (!po || !syspath_of(name, p))
        return -1;
    // Bit 0 of flags asks for a link itself instead of what it points to. Packages are reported as
    // items, not as folders.
    return item_from_syspath(p, po, filename, !(flags & 1), true);
}

short path_frompathname(const char *name, short *path, char *filename)
{
    t_pathobject po;
    if (!path || pathobject_parse(name, &po, filename, 0) != 0)
        return -1;
    // An identifier of 0 means failure here. *path is written last and so keeps its value on
    // failure, while filename may already have been filled.
    short id = pathobject_genpath(&po);
    if (!id)
        return -1;
    *path = id;
    return 0;
}

short path_frompotentialpathname(const char *name, short *path, char *filename)
{
    if (!name || !path)
        return -1;
    // An existing item is preferred. Otherwise the last part may be missing, but the folder before
    // it must exist.
    if (path_frompathname(name, path, filename) == 0)
        return 0;
    char folder[MAX_PATH_CHARS], last[MAX_PATH_CHARS], rest[MAX_FILENAME_CHARS];
    path_splitnames(name, folder, last);
    short id = 0;
    // A non-empty rest means that the folder part led to a file or a package, which cannot hold
    // the new item. A name without separators fails as well, because path_splitnames leaves last
    // empty.
    if (!*last || !path_namesafe(last) || path_frompathname(folder, &id, rest) != 0 || *rest)
        return -1;
    *path = id;
    if (filename)
        strcpy(filename, last);
    return 0;
}

short path_fromunicodepathname(const unsigned short *name, short *path, char *filename, long exact)
{
    if (!name)
        return -1;
    long read = 0;
    char *utf8 = charset_unicodetoutf8(name, 0, &read);
    if (!utf8)
        return -1;
    short r = exact ? path_frompathname(utf8, path, filename) : path_frompotentialpathname(utf8, path, filename);
    sysmem_freeptr(utf8);
    return r;
}

short path_topotentialunicodename(short path, const char *name, unsigned short **out, long *len)
{
    char abs[MAX_PATH_CHARS], root[MAX_PATH_CHARS];
    // path_topathname checks the disk, so the item has to exist.
    if (!out || !len || path_topathname(path, name, abs) != 0 ||
        path_nameconform(abs, root, PATH_STYLE_SLASH, PATH_TYPE_PATH) != 0)
        return -1;
    *out = charset_utf8tounicode(root, len);
    return *out ? 0 : -1;
}

long pathobject_fromstring(t_pathobject *po, const char *name)
{
    std::string p;
    t_fsref ref;
    if (!po || !syspath_of(name, p) || path_fsref_at(&ref, canonical(p)) != 0)
        return -1;
    return pathobject_fromfsref(po, &ref);
}

t_pathobject *pathobject_newfromstring(const char *name)
{
    t_pathobject po;
    if (pathobject_fromstring(&po, name) != 0)
        return nullptr;
    // The caller owns the copy; null stands for both an unknown name and a failed allocation.
    auto *copy = reinterpret_cast<t_pathobject *>(sysmem_newptr(long(sizeof(t_pathobject))));
    if (copy)
        *copy = po;
    return copy;
}

short path_resolvefile(char *name, short path, short *outpath)
{
    return path_resolvefile_pack(name, path, outpath, 1);
}

// name is both input and output. Links are followed, so outpath can differ from path, and a link
// to a plain folder gives that folder with an empty name. With pack 0 a package is treated as a
// plain folder too.
short path_resolvefile_pack(char *name, short path, short *outpath, long pack)
{
    if (!name || !outpath)
        return -1;
    std::string p;
    long hasseps = 0;
    // Only with path 0 may name be a whole path name; with any other folder it has to be a single
    // name inside it.
    bool pathname = path == 0 && path_namehasseparators(name, &hasseps);
    if (pathname ? !syspath_of(name, p) : path_syspath(path, name, p) != 0)
        return -1;
    t_pathobject po;
    char leaf[MAX_FILENAME_CHARS];
    if (item_from_syspath(p, &po, leaf, true, pack != 0) != 0)
        return -1;
    short id = pathobject_genpath(&po);
    if (!id)
        return -1;
    // The copy waits until nothing can fail any more, so the caller's name is unchanged after an
    // error.
    strcpy(name, leaf);
    *outpath = id;
    return 0;
}

long pathobject_getname(const t_pathobject *po, char *name)
{
    std::string p;
    if (!po || !name || pathobject_syspath(po, p) != 0)
        return -1;
    // "/" has no last part, so the root folder answers with the name of the boot volume.
    path_copyname(name, p == "/" ? std::string(path_getboot()) : path_leafof(p));
    return 0;
}

short path_getname(short path, char *name, short *parent)
{
    t_pathobject *po = path_indexlookup(path);
    t_pathobject up;
    if (!po || !name || pathobject_getname(po, name) != 0)
        return -1;
    // The parent is 0 for a root folder and also when the parent cannot be found; neither makes
    // the call fail.
    if (parent)
        *parent = (pathobject_isroot(po) == 0 && pathobject_getparent(po, &up) == 0) ? pathobject_genpath(&up) : 0;
    return 0;
}

long pathname_fromfsref(short *path, char *name, const t_fsref *ref)
{
    t_pathobject po;
    // Links are not followed, so a reference to a link gives the link's own name and folder.
    // path_fsreftopath differs here: it follows them.
    if (!path || !ref || item_from_syspath(ref->path, &po, name, false, true) != 0)
        return -1;
    short id = pathobject_genpath(&po);
    if (!id)
        return -1;
    *path = id;
    return 0;
}

long path_fsreftopath(const t_fsref *ref, char *name, short *path)
{
    if (!ref || !ref->path[0])
        return -1;
    return path_frompathname(ref->path, path, name);
}

long path_tourl(const char *name, char *url)
{
    if (!name || !url)
        return -1;
    *url = 0;
    char abs[MAX_PATH_CHARS], root[MAX_PATH_CHARS], file[MAX_FILENAME_CHARS];
    short path = 0;
    long flag = 0;
    // Path names are taken as they are; a plain name is looked up in the default folder.
    bool found = path_namehasseparators(name, &flag) ? path_frompathname(name, &path, file) == 0
                                                      : (path_copyname(file, name), path_exists(0, name) != 0);
    if (!found || path_topathname(path, file, abs) != 0 ||
        path_nameconform(abs, root, PATH_STYLE_SLASH, PATH_TYPE_BOOT) != 0)
        return -1;
    std::string out = "file://";
    for (const char *c = root; *c; c++)
        out += *c == ' ' ? std::string("%20") : std::string(1, *c);
    // Each space grows to three characters, so a path that fitted can become too long; put then
    // returns -1 and leaves url empty.
    return put(url, out);
}

void path_test(void *x, t_symbol *name, long n)
{
    (void)x, (void)n;
    char abs[MAX_PATH_CHARS] = "";
    short r = path_topathname(0, name ? name->s_name : nullptr, abs);
    post("result is %d", r);
    if (r == 0)
        post("filename is %s and vol is %d", abs, 0);
}

// ---- text operations on names -------------------------------------------------------

long path_getstyle(const char *name)
{
    if (!name)
        return -1;
    // The first "/" or ":" decides, and a colon looks at the character after it: "Vol:/a" is
    // slash, "Vol:\a" backslash, "Vol:a" colon. A backslash alone decides nothing, so "a\b" gives
    // -1.
    for (const char *c = name; *c; c++) {
        if (*c == '/')
            return PATH_STYLE_SLASH;
        if (*c == ':')
            return c[1] == '/' ? PATH_STYLE_SLASH : c[1] == '\\' ? PATH_STYLE_BACKSLASH : PATH_STYLE_COLON;
    }
    return -1;
}

char path_getseparator(const char *name)
{
    if (!name)
        return 0;
    // Unlike in path_getstyle, a backslash counts by itself here: "a\b" gives the backslash.
    for (const char *c = name; *c; c++) {
        if (*c == '/' || *c == '\\')
            return *c;
        if (*c == ':')
            return c[1] == '/' ? '/' : ':';
    }
    return 0;
}

long path_nameisrelative(const char *name, long *kind)
{
    long k = 0;
    if (name && name[0] == ':')
        k = 1;
    else if (name && name[0] == '.' && (name[1] == '/' || name[1] == '\\'))
        k = 2;
    if (kind)
        *kind = k;
    return k ? 1 : 0;
}

long path_namehasseparators(const char *name, long *flag)
{
    if (flag)
        *flag = 0;
    if (!name)
        return 0;
    if (path_nameisrelative(name, nullptr)) {
        if (flag)
            *flag = 1;
        return 1;
    }
    size_t i = strcspn(name, ":/\\");
    if (!name[i])
        return 0;
    // The flag is 0 only for names like "a/b", whose first separator is a "/" past the start.
    // "/a", "Vol:/a" and "./a" set it to 1.
    if (flag)
        *flag = (i == 0 || name[i] != '/') ? 1 : 0;
    return 1;
}

void path_finalseparator(char *name, long style)
{
    if (!name)
        return;
    size_t n = strlen(name);
    // A final separator of any style is enough. The buffer must hold MAX_PATH_CHARS; a name with
    // no room left is not changed.
    if ((n && is_sep(name[n - 1])) || n + 1 > k_max_name)
        return;
    name[n] = style == PATH_STYLE_COLON ? ':' : style == PATH_STYLE_BACKSLASH ? '\\' : '/';
    name[n + 1] = 0;
}

void path_namefrompathname(const char *pathname, char *name)
{
    if (!name)
        return;
    *name = 0;
    if (!pathname)
        return;
    std::string_view s(pathname);
    Seps seps = seps_of(s);
    size_t cut = std::string_view::npos;
    // Starting at 1 keeps a leading separator from cutting: "/a" is returned whole, "/a/b" gives
    // "b", and "a/b/" gives an empty name.
    for (size_t i = 1; i < s.size(); i++)
        if (seps(s[i]))
            cut = i;
    if (cut == std::string_view::npos)
        path_copyname(name, s);
    else
        path_copyname(name, s.substr(cut + 1));
}

void path_splitnames(const char *pathname, char *folder, char *name)
{
    if (folder)
        *folder = 0;
    if (name)
        *name = 0;
    if (!pathname)
        return;
    std::string_view s(pathname);
    Seps seps = seps_of(s);
    size_t cut = std::string_view::npos;
    // The last character is left out, so a final separator does not cut: "/a/b/" splits into "/a"
    // and "b".
    for (size_t i = 0; i + 1 < s.size(); i++)
        if (seps(s[i]))
            cut = i;
    std::string_view tail = cut == std::string_view::npos ? s : s.substr(cut + 1);
    if (!tail.empty() && seps(tail.back()))
        tail.remove_suffix(1);
    // With nothing to split, the whole text goes to folder and name stays empty. path_lastname and
    // path_frompotentialpathname both rely on this.
    if (cut == std::string_view::npos) {
        if (folder)
            path_copyname(folder, tail);
        return;
    }
    if (folder)
        path_copyname(folder, s.substr(0, cut));
    if (name)
        path_copyname(name, tail);
}

void path_lastname(const char *pathname, char *name)
{
    if (!name)
        return;
    char folder[MAX_PATH_CHARS];
    path_splitnames(pathname, folder, name);
    if (!*name)
        strcpy(name, folder);
}

void path_concat(char *out, const char *folder, const char *name, char sep)
{
    if (!out)
        return;
    // The result is built apart from out, so out may be the same buffer as folder or name.
    std::string s = folder ? folder : "";
    if (!s.empty() && !is_sep(s.back()))
        s += sep;
    s += name ? name : "";
    path_copyname(out, s);
}

void add_percent_escapes(const char *name, char *out)
{
    if (!out)
        return;
    std::string s;
    for (const char *c = name ? name : ""; *c; c++)
        s += *c == ' ' ? std::string("%20") : std::string(1, *c);
    path_copyname(out, s);
}
