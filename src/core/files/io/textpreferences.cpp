// The preferences folder and text preference files: finding (and making) the
// folder, writing lines of messages to the zun object and reading them back.
// The remembered dialog folders, the search-path entries and plug-ins use
// them; also the resource-copy entry points of older plug-ins.
#include "core/files/io/textpreferences.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/kernel/base/post.h"
#include "core/files/paths/fileref.h"
#include "core/files/paths/path.h"
#include "core/files/paths/path_file.h"
#include "core/files/paths/path_internal.h"
#include "core/files/search/pathlist.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/binbuf.h"
#include "core/kernel/messages/binbuf_eval.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/symbol.h"

namespace {

constexpr long k_prefs_resource = 4011;
constexpr long k_old_prefs_resource = 4012;
constexpr size_t k_max_prefs_name = 255;
constexpr t_fourcc k_text = ('T' << 24) | ('E' << 16) | ('X' << 8) | 'T';

// The user's folder for settings: $XDG_CONFIG_HOME, else ~/.config.
std::string config_base()
{
    const char *config = getenv("XDG_CONFIG_HOME");
    if (config && *config == '/')
        return config;
    const char *home = getenv("HOME");
    if (home && *home == '/')
        return std::string(home) + "/.config";
    return std::string();
}

// Makes every missing folder of an absolute path (new ones private to the user).
long make_folders(const std::string &path)
{
    // A folder that stands already has every folder above it: one status read
    // in place of making each of them again.
    struct stat st;
    if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return 0;
    for (size_t at = 1; at <= path.size(); at++) {
        if (at < path.size() && path[at] != '/')
            continue;
        if (mkdir(path.substr(0, at).c_str(), 0700) != 0 && errno != EEXIST)
            return errno;
    }
    return 0;
}

// The folder's name: the program's own is "Zun" (the older location "Zun
// Folder"); a caller's name N gives "N Folder".
bool folder_name(const char *name, long resource, std::string &out)
{
    if (!name || !*name) {
        out = resource == k_old_prefs_resource ? "Zun Folder" : "Zun";
        return true;
    }
    out = std::string(name) + " Folder";
    return path_namesafe(name) && path_namesafe(out);
}

// The atoms of a type text and its values.
std::vector<t_atom> atoms_of(const char *types, va_list args)
{
    std::vector<t_atom> atoms;
    for (const char *p = types; p && *p; p++) {
        t_atom a;
        switch (*p) {
        case 'l': atom_setlong(&a, (t_atom_long)va_arg(args, long)); break;
        case 'f': atom_setfloat(&a, va_arg(args, double)); break;
        case 's': atom_setsym(&a, va_arg(args, t_symbol *)); break;
        case 'o': atom_setobj(&a, va_arg(args, t_object *)); break;
        default: continue;
        }
        atoms.push_back(a);
    }
    return atoms;
}

void insert_line(t_binbuf *b, std::vector<t_atom> atoms)
{
    if (b)
        binbuf_insert(b, nullptr, long(atoms.size()), atoms.data());
}

std::vector<t_atom> prefixed(std::initializer_list<const char *> words, std::vector<t_atom> rest)
{
    std::vector<t_atom> atoms(words.size());
    size_t i = 0;
    for (const char *w : words)
        atom_setsym(&atoms[i++], gensym(w));
    atoms.insert(atoms.end(), rest.begin(), rest.end());
    return atoms;
}

// Sends one line of a preferences file to the zun object: only a line that
// begins with "zun" and names a message, and only to that object.
void eval_line(const char *file, std::vector<t_atom> &line)
{
    if (line.empty())
        return;
    t_symbol *zun = gensym("zun");
    if (atom_gettype(&line[0]) != ATOMTYPE_SYMBOL || atom_getsym(&line[0]) != zun) {
        zun::error("%s: only lines to zun are read: line ignored", file);
        return;
    }
    if (line.size() < 2 || atom_gettype(&line[1]) != ATOMTYPE_SYMBOL)
        return;
    for (size_t i = 2; i < line.size(); i++) {
        short t = atom_gettype(&line[i]);
        if (t != ATOMTYPE_LONG && t != ATOMTYPE_FLOAT && t != ATOMTYPE_SYMBOL) {
            zun::error("%s: %s: line ignored", file, atom_getsym(&line[1])->s_name);
            return;
        }
    }
    t_object *to = zun->s_thing;
    if (!to || !object_isalive(to)) {
        zun::error("%s: zun: no such object", file);
        return;
    }
    typedmess(to, atom_getsym(&line[1]), long(line.size() - 2), line.data() + 2);
}

void eval_lines(t_binbuf *b, const char *file)
{
    long typepos = 0, valuepos = 0;
    t_atom a;
    std::vector<t_atom> line;
    while (binbuf_getatom(b, &typepos, &valuepos, &a) == 0) {
        if (a.a_type == ATOMTYPE_SEMI || a.a_type == ATOMTYPE_COMMA) {
            // A comma goes on with the same receiver.
            std::vector<t_atom> message = line;
            eval_line(file, message);
            if (a.a_type == ATOMTYPE_SEMI || line.empty())
                line.clear();
            else
                line.resize(1);
            continue;
        }
        line.push_back(a);
    }
    eval_line(file, line);
}

} // namespace

// ---- the preferences folder ---------------------------------------------------------

long preferences_dopath(const char *name, long create, short *path, long resource)
{
    std::string base = config_base();
    std::string leaf;
    if (!path || !folder_name(name, resource, leaf))
        return -1;
    if (base.empty())
        return ENOENT;
    struct stat st;
    if (create) {
        if (long err = make_folders(base))
            return err;
    } else if (stat(base.c_str(), &st) != 0) {
        return errno;
    }
    t_pathobject po;
    short baseid = pathobject_at(&po, base) == 0 ? pathobject_genpath(&po) : 0;
    if (!baseid)
        return -1;
    if (path_getpath(baseid, leaf.c_str(), path) == 0)
        return 0;
    if (!create)
        return -1;
    return path_createfolder(baseid, leaf.c_str(), path);
}

long preferences_path(const char *name, long create, short *path)
{
    return preferences_dopath(name, create, path, k_prefs_resource);
}

long preferences_oldpath(const char *name, short *path)
{
    return preferences_dopath(name, 0, path, k_old_prefs_resource);
}

long preferences_subpath(const char *name, short path, long create, short *outpath)
{
    if (!outpath || !name)
        return -1;
    if (path_getpath(path, name, outpath) == 0)
        return 0;
    if (!create)
        return -1;
    return path_createfolder(path, name, outpath);
}

// ---- reading ---------------------------------------------------------------------------

long textpreferences_read(const char *name, short path, long deflt)
{
    if (path != 0)
        return 0;
    short folder = 0;
    long err = name ? preferences_path(nullptr, 1, &folder) : -1;
    char file[k_max_prefs_name + 1] = "";
    t_fileinfo info;
    if (!err) {
        strncpy(file, name, k_max_prefs_name);
        if (path_fileinfo(file, folder, &info) != 0)
            err = -1;
    }
    if (err)
        return deflt ? textpreferences_default() : err;
    t_binbuf *b = binbuf_new();
    if (!b)
        return -1;
    if (binbuf_read(b, file, folder, 0) == 0) {
        // A line may move the default folder; it comes back as it was.
        t_pathlink *saved = path_copylist(*path_defaultlist());
        eval_lines(b, file);
        path_setdefaultlist(saved);
        path_freelist(saved);
    }
    object_free(b);
    return 0;
}

long textpreferences_default(void)
{
    bug("textprefernces_default: not longer supported");
    return -1;
}

// ---- writing ---------------------------------------------------------------------------

t_binbuf *textpreferences_open(void)
{
    return binbuf_new();
}

long textpreferences_addraw(t_binbuf *b, const char *types, ...)
{
    va_list args;
    va_start(args, types);
    std::vector<t_atom> atoms = atoms_of(types, args);
    va_end(args);
    insert_line(b, atoms);
    return 0;
}

void textpreferences_add(t_binbuf *b, const char *types, ...)
{
    va_list args;
    va_start(args, types);
    std::vector<t_atom> atoms = atoms_of(types, args);
    va_end(args);
    insert_line(b, prefixed({"zun"}, atoms));
}

void textpreferences_addoption(t_binbuf *b, const char *types, ...)
{
    va_list args;
    va_start(args, types);
    std::vector<t_atom> atoms = atoms_of(types, args);
    va_end(args);
    insert_line(b, prefixed({"zun", "setoption"}, atoms));
}

void textpreferences_addrect(t_binbuf *b, const char *name, short left, short top, short right, short bottom)
{
    std::vector<t_atom> atoms(4);
    atom_setlong(&atoms[0], left);
    atom_setlong(&atoms[1], top);
    atom_setlong(&atoms[2], right);
    atom_setlong(&atoms[3], bottom);
    insert_line(b, prefixed({"zun", name ? name : ""}, atoms));
}

long textpreferences_closetohandle(t_binbuf *b, t_handle *h, long *length)
{
    t_handle text = sysmem_newhandle(0);
    long n = 0;
    if (b && text)
        binbuf_totext(b, text, &n);
    if (b)
        object_free(b);
    if (h)
        *h = text;
    else
        sysmem_freehandle(text);
    if (length)
        *length = n;
    return 0;
}

long textpreferences_close(t_binbuf *b, const char *name, short path)
{
    t_handle text = nullptr;
    long length = 0;
    textpreferences_closetohandle(b, &text, &length);
    if (!text)
        return -1;
    // The file is replaced whole: a failed write leaves the old one.
    long err = path_writefile(name, path, *text, length, k_text);
    sysmem_freehandle(text);
    return err;
}

// ---- resources of older plug-ins -------------------------------------------------------

long rescopy(uint32_t type, long id)
{
    if (type == (('S' << 24) | ('T' << 16) | ('R' << 8) | '#'))
        return 0;                // no open resource file holds string lists here
    bug("rescopy is no longer supported (called with %c%c%c%c %ld)", char(type >> 24), char(type >> 16),
        char(type >> 8), char(type), id);
    return 0;
}

long resnamecopy(uint32_t type, const char *name)
{
    bug("resnamecopy is no longer supported (called with %c%c%c%c %s)", char(type >> 24), char(type >> 16),
        char(type >> 8), char(type), name ? name : "");
    return 0;
}

long residcopy(void)
{
    return 0;
}
