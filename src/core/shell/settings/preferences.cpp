// The preferences store and its files: reading the preferences file into the
// zun object's attributes at start-up, writing the saved attributes back at
// shutdown, the accessors by name, and the settings dictionaries of other
// components. Files are replaced whole by the file layer's writer (which
// follows a link to the file it names), the previous good version kept as
// NAME.bak and read when the file is broken; only regular files of a
// preferences file's size are read.
#include "core/shell/settings/preferences.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/kernel/base/post.h"
#include "core/kernel/containers/attr.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/class_attr.h"
#include "core/kernel/containers/dictionary.h"
#include "core/kernel/containers/hashtab.h"
#include "core/kernel/containers/object_attr.h"
#include "core/files/paths/path.h"
#include "core/files/paths/path_file.h"
#include "core/files/paths/path_runtime.h"
#include "core/files/io/textpreferences.h"
#include "core/files/search/userchoice_runtime.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/obex.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/shell/settings/preferences_internal.h"
#include "core/shell/zun/zun.h"
#include "core/kernel/containers/jsonreader.h"
#include "core/kernel/containers/jsonwriter.h"

namespace {

// The root read at start-up and its section, kept until shutdown.
t_dictionary *s_root = nullptr;
t_dictionary *s_section = nullptr;

std::string backup_name(const std::string &name)
{
    return name + ".bak";
}

bool file_exists(const std::string &full)
{
    struct stat st;
    return stat(full.c_str(), &st) == 0;
}

// Preferences files are small: a larger one is not a preferences file.
constexpr off_t k_max_bytes = 8 << 20;

// True when the file (read through its links) may be read as a preferences
// file: a regular file of at most k_max_bytes. A device or a pipe would
// never end or never start, so it is refused (the refusal posted) before it
// is opened. A missing file is quietly false.
bool readable_file(const std::string &full, const char *filename)
{
    struct stat st;
    if (stat(full.c_str(), &st) != 0)
        return false;
    if (!S_ISREG(st.st_mode)) {
        object_warn(nullptr, "%s: not a regular file, not read", filename);
        return false;
    }
    if (st.st_size > k_max_bytes) {
        object_warn(nullptr, "%s: larger than %ld bytes, not read", filename, (long)k_max_bytes);
        return false;
    }
    return true;
}

// The whole file, or false when it cannot be read.
bool read_text(const std::string &full, const char *filename, std::string &out)
{
    if (!readable_file(full, filename))
        return false;
    int fd = open(full.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    out.clear();
    char buf[8192];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0 && out.size() <= (size_t)k_max_bytes)
        out.append(buf, (size_t)n);
    close(fd);
    return n == 0;
}

// True when the text is JSON whose root holds a dictionary under key; quiet.
bool holds_section(const std::string &text, t_symbol *key)
{
    t_object *reader = jsonreader_new();
    if (!reader)
        return false;
    t_atom result{};
    bool ok = false;
    if (jsonreader_parse_len(reader, text.c_str(), (long)text.size(), &result) == ERR_NONE) {
        auto *root = (t_dictionary *)atom_getobj(&result);
        t_object *section = nullptr;
        ok = root && object_classname(root) == gensym("dictionary") &&
             dictionary_getdictionary(root, key, &section) == ERR_NONE && section;
        if (root)
            object_free(root);
    }
    object_free(reader);
    return ok;
}

// Keeps the current file as the backup when it is a good one (a broken file
// never replaces a good backup).
void keep_backup(const std::string &full, const char *filename, short path, t_symbol *key)
{
    std::string old;
    if (!read_text(full, filename, old) || !holds_section(old, key))
        return;
    path_writefile(backup_name(filename).c_str(), path, old.data(), (long)old.size(), 0);
}

// A dictionary from a JSON file; the reader posts its syntax errors.
t_dictionary *read_dictionary(const std::string &full)
{
    t_dictionary *d = nullptr;
    if (dictionary_read(full.c_str(), 0, &d) != ERR_NONE)
        return nullptr;
    return d;
}

// The root and its section from a file, or false (nothing kept).
bool read_section(const std::string &full, const char *filename, t_symbol *key, t_dictionary **root,
                  t_dictionary **section)
{
    t_dictionary *d = readable_file(full, filename) ? read_dictionary(full) : nullptr;
    t_object *s = nullptr;
    if (d && dictionary_getdictionary(d, key, &s) == ERR_NONE && s) {
        *root = d;
        *section = (t_dictionary *)s;
        return true;
    }
    if (d)
        object_free(d);
    return false;
}

// An attribute for a key no component has defined: any atoms, its value in
// the attribute itself, written back at shutdown unchanged.
void make_kept_preference(t_object *x, t_symbol *name)
{
    t_attr *attr = attribute_new(name->s_name, gensym("atom"), 0, nullptr, nullptr);
    if (!attr || object_addattr(x, (t_object *)attr) != ERR_NONE)
        return;
    object_attr_addattr_parse(x, name->s_name, "instanceattr", gensym("long"), 0, "1");
    object_attr_addattr_parse(x, name->s_name, "save", gensym("long"), 0, "1");
}

void apply_section(t_object *x, t_dictionary *section)
{
    long count = 0;
    t_symbol **keys = nullptr;
    if (dictionary_getkeys_ordered(section, &count, &keys) != ERR_NONE)
        return;
    for (long i = 0; i < count; i++) {
        if (!object_attr_get(x, keys[i]))
            make_kept_preference(x, keys[i]);
        dictionary_getattribute(section, keys[i], keys[i], x);
    }
    dictionary_freekeys(section, count, keys);
}

// ---- the saving walk ----

struct t_psiter {
    t_object *object;
    t_dictionary *section;
    long flags;
    t_dictionary *prototype;
};

bool equals_prototype(t_psiter *it, t_symbol *name)
{
    long pc = 0, vc = 0;
    t_atom *pv = nullptr, *vv = nullptr;
    if (!it->prototype || dictionary_getatoms(it->prototype, name, &pc, &pv) != ERR_NONE)
        return false;
    if (object_attr_getvalueof(it->object, name, &vc, &vv) != ERR_NONE)
        return false;
    bool same = vc == pc;
    for (long i = 0; same && i < vc; i++)
        same = atom_equal(vv + i, pv + i);
    if (vv)
        sysmem_freeptr(vv);
    return same;
}

void preferences_appendattribute_cb(t_hashtab_entry *e, void *arg)
{
    auto *it = (t_psiter *)arg;
    t_symbol *name = e ? e->key : nullptr;
    if (!name)
        return;
    if (!(it->flags & 1) && !object_attr_attr_getlong(it->object, name, gensym("save")))
        return;
    if ((it->flags & 2) && equals_prototype(it, name))
        return;
    dictionary_appendattribute(it->section, name, name, it->object);
}

// The object's own attribute table, when it has one.
t_hashtab *own_attributes(t_object *x)
{
    t_object *table = nullptr;
    if (object_obex_lookup(x, gensym("attributes"), &table) != ERR_NONE)
        return nullptr;
    return (t_hashtab *)table;
}

long sort_by_name(void *a, void *b)
{
    auto *ea = (t_hashtab_entry *)a;
    auto *eb = (t_hashtab_entry *)b;
    return strcmp(ea->key->s_name, eb->key->s_name) <= 0;   // true: a comes first
}

} // namespace

// ---- paths ----

bool preferences_fullname(const char *filename, short path, std::string &out)
{
    if (!filename || !*filename || strchr(filename, '/'))
        return false;
    char full[MAX_PATH_CHARS], native[MAX_PATH_CHARS];
    if (path_topotentialname(path, filename, full, 0) != 0 ||
        path_nameconform(full, native, PATH_STYLE_SLASH, PATH_TYPE_BOOT) != 0)
        return false;
    out = native;
    return true;
}

bool preferences_folderpath(short *path)
{
    return preferences_path(nullptr, 1, path) == 0;
}

// ---- lifecycle ----

void preferences_startup(void)
{
    if (s_root)
        object_free(s_root);
    s_root = nullptr;
    s_section = nullptr;
    short path = 0;
    if (!preferences_folderpath(&path))
        return;
    // A quit that was ended while writing leaves its temporary files here.
    path_removestaletemps(path);
    // The user's own file: the settings only the user may change are taken
    // from it too.
    UserChoice user;
    if (preferences_restore(zun_object(), PREFERENCES_FILENAME, gensym(PREFERENCES_KEY), path, &s_root,
                            &s_section) != ERR_NONE)
        preferences_defaults();
}

void preferences_shutdown(void)
{
    short path = 0;
    if (preferences_folderpath(&path))
        preferences_savefile(zun_object(), gensym(PREFERENCES_KEY), PREFERENCES_FILENAME, path, 0);
    if (s_root)
        object_free(s_root);
    s_root = nullptr;
    s_section = nullptr;
}

// ---- building blocks ----

t_err preferences_restore(t_object *x, const char *filename, t_symbol *key, short path, t_dictionary **root,
                          t_dictionary **section)
{
    t_dictionary *r = nullptr, *s = nullptr;
    if (root)
        *root = nullptr;
    if (section)
        *section = nullptr;
    std::string full;
    if (!x || !key || !preferences_fullname(filename, path, full) || !file_exists(full))
        return ERR_GENERIC;
    if (!read_section(full, filename, key, &r, &s)) {
        std::string backup = backup_name(full);
        if (!file_exists(backup) || !read_section(backup, backup_name(filename).c_str(), key, &r, &s)) {
            object_warn(nullptr, "%s could not be read: the defaults are used", filename);
            return ERR_GENERIC;
        }
        object_warn(nullptr, "%s could not be read: its backup %s.bak is used", filename, filename);
    }
    apply_section(x, s);
    if (root)
        *root = r;
    else
        object_free(r);
    if (section)
        *section = root ? s : nullptr;
    return ERR_NONE;
}

t_err preferences_savetohandle(t_object *x, t_symbol *key, t_handle *text, long flags)
{
    if (text)
        *text = nullptr;
    if (!x || !key || !text)
        return ERR_GENERIC;
    t_dictionary *outer = dictionary_new();
    t_dictionary *section = dictionary_new();
    dictionary_appenddictionary(outer, key, (t_object *)section);
    t_class *c = object_class(x);
    t_psiter it = {x, section, flags, dictionary_prototypefromclass(c)};
    if (c->c_attributes)
        hashtab_funall_sorted(c->c_attributes, preferences_appendattribute_cb, &it, sort_by_name);
    if (t_hashtab *own = own_attributes(x))
        hashtab_funall_sorted(own, preferences_appendattribute_cb, &it, sort_by_name);
    t_object *writer = jsonwriter_new();
    if (writer) {
        jsonwriter_writedictionary(writer, (t_object *)outer);
        jsonwriter_getoutput(writer, text);
        jsonwriter_detachoutput(writer, 1);
        object_free(writer);
    }
    object_free(outer);
    return ERR_NONE;
}

t_err preferences_savefile(t_object *x, t_symbol *key, const char *filename, short path, long flags)
{
    std::string full;
    t_handle text = nullptr;
    long err = preferences_fullname(filename, path, full) ? 0 : ENOENT;
    if (!err)
        preferences_savetohandle(x, key, &text, flags);
    if (!err && !text)
        err = ENOMEM;
    if (!err) {
        keep_backup(full, filename, path, key);
        err = path_writefile(filename, path, *text, (long)strlen(*text), 0);
    }
    if (text)
        sysmem_freehandle(text);
    if (err)
        zun::error("error %d writing %s", (int)err, filename ? filename : "");
    return err ? ERR_GENERIC : ERR_NONE;
}

t_err preferences_fromjsonfile(const char *filename, short path, t_dictionary **d)
{
    std::string full;
    if (!d)
        return ERR_GENERIC;
    *d = nullptr;
    if (!preferences_fullname(filename, path, full))
        return ERR_GENERIC;
    return dictionary_read(full.c_str(), 0, d);
}

// ---- settings files of other components ----

t_err preferences_writedictionary(t_dictionary *d, const char *filename)
{
    short path = 0;
    std::string full;
    if (!d)
        return ERR_GENERIC;
    if (!preferences_folderpath(&path) || !preferences_fullname(filename, path, full))
        return ENOENT;
    t_object *writer = jsonwriter_new();
    if (!writer)
        return ENOMEM;
    t_handle text = nullptr;
    long err = jsonwriter_writedictionary(writer, (t_object *)d) == ERR_NONE ? 0 : EINVAL;
    if (!err)
        jsonwriter_getoutput(writer, &text);
    if (!err && text)
        err = path_writefile(filename, path, *text, (long)strlen(*text), 0);
    object_free(writer);
    return err;
}

t_err preferences_readdictionary(const char *filename, t_dictionary **d)
{
    short path = 0;
    if (!d)
        return ERR_GENERIC;
    *d = nullptr;
    if (!preferences_folderpath(&path))
        return ENOENT;
    return preferences_fromjsonfile(filename, path, d);
}

// ---- accessors by name ----

t_err preferences_getatomforkey(t_symbol *key, t_atom *a)
{
    if (!s_section)
        return ERR_GENERIC;
    return dictionary_getatom(s_section, key, a);
}

t_symbol *preferences_getsym(const char *name)
{
    return object_attr_getsym(zun_object(), gensym(name));
}

void preferences_setsym(const char *name, t_symbol *value)
{
    object_attr_setsym(zun_object(), gensym(name), value);
}

t_atom_long preferences_getlong(const char *name)
{
    return object_attr_getlong(zun_object(), gensym(name));
}

void preferences_setlong(const char *name, t_atom_long value)
{
    object_attr_setlong(zun_object(), gensym(name), value);
}

double preferences_getfloat(const char *name)
{
    double value = 0;
    object_attr_getdouble_array(zun_object(), gensym(name), 1, &value);
    return value;
}

void preferences_setfloat(const char *name, double value)
{
    object_attr_setdouble_array(zun_object(), gensym(name), 1, &value);
}

char preferences_getchar(const char *name)
{
    return object_attr_getchar(zun_object(), gensym(name));
}

void preferences_setchar(const char *name, char value)
{
    object_attr_setchar(zun_object(), gensym(name), value);
}

t_err preferences_getatoms(const char *name, long *ac, t_atom **av)
{
    if (ac)
        *ac = 0;
    if (av)
        *av = nullptr;
    return object_attr_getvalueof(zun_object(), gensym(name), ac, av);
}

t_err preferences_setatoms(const char *name, long ac, t_atom *av)
{
    return object_attr_setvalueof(zun_object(), gensym(name), ac, av);
}
