// The object defaults' files: the definition files read at start-up, the
// user's defaults file read at start-up and written at shutdown, skins saved
// and loaded, class definitions dumped; and the messages of the "defaults"
// class that copy entries between defaults objects. Names that become file
// names are plain names; every file is written through a temporary file.
// Main thread only.
#include "core/shell/settings/defaults.h"
#include "core/shell/settings/defaults_internal.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/files/io/filetype.h"
#include "core/files/io/textpreferences.h"
#include "core/files/paths/fileref.h"
#include "core/files/paths/path.h"
#include "core/files/search/locatefile.h"
#include "core/files/search/pathlist.h"
#include "core/kernel/base/post.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/atomarray.h"
#include "core/kernel/containers/attr.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/class_attr.h"
#include "core/kernel/containers/dictionary.h"
#include "core/kernel/containers/hashtab.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/obex.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/shell/dialogs/dialog.h"
#include "core/shell/settings/preferences.h"

// Moves default entries between a defaults object and dictionaries on disk, and copies them from
// one defaults object to another. Start-up adds the definitions first and restores the user's file
// over them; shutdown writes that file back only when something was set in between. The definition
// dump writes the same keys that the definition reader looks up, so a dumped file can be read at a
// later start. Entries are always reached through sorted lists of names taken beforehand, and file
// and folder names go through two checks shared with the other defaults code.
ZUN_SEAM_DEFINE(skinmenu, t_skinmenu_seam, k_skinmenu_seam_slots)

namespace {

constexpr t_fourcc k_folder = FOURCC('f', 'o', 'l', 'd');
constexpr t_fourcc k_json = FOURCC('J', 'S', 'O', 'N');

// The user's defaults file as start-up read it, kept until shutdown.
t_dictionary *s_root = nullptr;
// Never freed on its own: release_kept frees s_root and only clears this pointer, so it must not
// be used once the root is gone.
t_dictionary *s_section = nullptr;

// The key under which the entries stand in the defaults file and in skins. Restoring and saving
// must use the same one, or a saved file would not be found again under its key.
t_symbol *sym_key()
{
    static t_symbol *s = gensym("defaults");
    return s;
}

bool ends_with(const std::string &s, const char *suffix)
{
    // The size test comes first because s.size() - n is unsigned and would wrap for a name shorter
    // than the suffix. For "a.json" and ".json" the comparison starts at 6 - 5 = 1; "x" is refused
    // before any subtraction.
    size_t n = strlen(suffix);
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

// The names of the object's own attributes (its entries), sorted.
std::vector<t_symbol *> entry_names(t_object *x)
{
    std::vector<t_symbol *> names;
    t_object *table = nullptr;
    long count = 0;
    t_symbol **keys = nullptr;
    if (object_obex_lookup(x, gensym("attributes"), &table) != ERR_NONE || !table ||
        hashtab_getkeys((t_hashtab *)table, &count, &keys) != ERR_NONE)
        return names;
    // The keys are copied out before their array is freed. Callers walk this snapshot, not the
    // table, while they set entries. Without a table the list is empty.
    names.assign(keys, keys + count);
    sysmem_freeptr(keys);
    // Sorted by bytes, so the order of the entries does not depend on how the table hashes them.
    std::sort(names.begin(), names.end(), [](t_symbol *a, t_symbol *b) { return strcmp(a->s_name, b->s_name) < 0; });
    return names;
}

// ---- definitions ----

void add_definition(t_object *x, t_dictionary *d)
{
    t_symbol *classname = nullptr, *attrname = nullptr;
    // Class and attribute together identify an entry, so a definition that lacks either one is
    // skipped silently; the other keys are optional.
    if (dictionary_getsym(d, gensym("class"), &classname) != ERR_NONE ||
        dictionary_getsym(d, gensym("attr"), &attrname) != ERR_NONE || !classname || !attrname)
        return;
    t_symbol *label = nullptr, *style = nullptr;
    dictionary_getdefsym(d, gensym("label"), &label, gensym(""));
    dictionary_getdefsym(d, gensym("style"), &style, gensym(""));
    // A definition without "default" gets the long 0.
    t_atom value;
    atom_setlong(&value, 0);
    t_atom found;
    if (dictionary_getatom(d, gensym("default"), &found) == ERR_NONE) {
        value = found;
        // The caller frees the dictionary read from the file, and the objects in it, once all
        // definitions are added. An object value is therefore cloned, or the entry would point at
        // freed memory.
        if (atom_gettype(&found) == ATOMTYPE_OBJECT)
            atom_setobj(&value, object_clone((t_object *)atom_getobj(&found)));
    }
    long ec = 0;
    t_atom *ev = nullptr;
    if (dictionary_getatoms(d, gensym("enumvals"), &ec, &ev) != ERR_NONE)
        ec = 0;
    // The null category makes defaults_define derive it from the class. The enumvals atoms still
    // belong to d, so they are not freed here.
    defaults::add_entry(x, defaults_define(classname, attrname, label, style, nullptr, ec, ev, &value));
}

void read_definition_file(t_object *x, const char *name, short folder)
{
    t_dictionary *d = nullptr;
    // An unreadable file is passed over and the remaining files are still read.
    if (dictionary_read(name, folder, &d) != ERR_NONE || !d)
        return;
    long ac = 0;
    t_atom *av = nullptr;
    if (dictionary_getatoms(d, gensym("definitions"), &ac, &av) == ERR_NONE)
        for (long i = 0; i < ac; i++)
            if (atomisdictionary(av + i))
                add_definition(x, (t_dictionary *)atom_getobj(av + i));
    object_free(d);
}


void mark_readonly(t_object *x)
{
    t_object *table = nullptr;
    if (object_obex_lookup(x, gensym("attributes"), &table) == ERR_NONE && table)
        hashtab_readonly((t_hashtab *)table, 1);
}

// Clears both pointers after freeing, so a repeated call does nothing. Start-up calls it before it
// restores, shutdown after it has saved.
void release_kept(void)
{
    if (s_root)
        object_free(s_root);
    s_root = nullptr;
    s_section = nullptr;
}

// ---- dumpclass ----

// The definition of one class attribute that names a default, or null.
t_dictionary *definition_of(t_class *c, t_symbol *attrname)
{
    t_object *attr = class_attr_get(c, attrname);
    long ac = 0;
    t_atom *av = nullptr;
    if (!attr || !object_attr_get(attr, gensym("defaultname")) ||
        object_attr_getvalueof(attr, gensym("defaultname"), &ac, &av) != ERR_NONE || ac < 1) {
        // The atoms are released on this path too, since the value may have been fetched and still
        // hold no atoms.
        sysmem_freeptr(av);
        return nullptr;
    }
    t_dictionary *d = dictionary_new();
    dictionary_appendatoms(d, gensym("default"), ac, av);
    sysmem_freeptr(av);
    dictionary_appendsym(d, gensym("class"), class_nameget(c));
    dictionary_appendsym(d, gensym("attr"), attrname);
    for (const char *key : {"label", "style"}) {
        t_symbol *s = object_attr_getsym(attr, gensym(key));
        // Empty texts are left out of the file; add_definition puts the empty symbol back when the
        // key is missing.
        if (s && *s->s_name)
            dictionary_appendsym(d, gensym(key), s);
    }
    long ec = 0;
    t_atom *ev = nullptr;
    if (object_attr_get(attr, gensym("enumvals")) &&
        object_attr_getvalueof(attr, gensym("enumvals"), &ec, &ev) == ERR_NONE && ec > 0)
        dictionary_appendatoms(d, gensym("enumvals"), ec, ev);
    sysmem_freeptr(ev);
    return d;
}

std::vector<t_symbol *> class_attribute_names(t_class *c)
{
    std::vector<t_symbol *> names;
    long count = 0;
    t_symbol **keys = nullptr;
    if (!c->c_attributes || hashtab_getkeys(c->c_attributes, &count, &keys) != ERR_NONE)
        return names;
    names.assign(keys, keys + count);
    sysmem_freeptr(keys);
    std::sort(names.begin(), names.end(), [](t_symbol *a, t_symbol *b) { return strcmp(a->s_name, b->s_name) < 0; });
    return names;
}

// A copy of the entry that shares nothing with it (its value cloned).
t_object *copy_entry(t_object *source)
{
    t_symbol *name = ((t_attr *)source)->name;
    auto *from = (t_attr *)source;
    // Type, flags, getter and setter come from the source, so the copy is read and set through the
    // same functions as the original.
    t_object *e = (t_object *)attribute_new(name->s_name, from->type, from->flags, from->get, from->set);
    if (!e)
        return nullptr;
    // Only the attributes listed here travel to the copy. One added to entries elsewhere must be
    // added to this list as well, or copies will lack it.
    for (const char *key : {"value", "label", "style", "classname", "attrname", "enumvals", "category",
                            "category_first"}) {
        long ac = 0;
        t_atom *av = nullptr;
        if (!object_attr_get(source, gensym(key)) ||
            object_attr_getvalueof(source, gensym(key), &ac, &av) != ERR_NONE || ac < 1) {
            sysmem_freeptr(av);
            continue;
        }
        // Copying the atom copies only the object pointer. The clone gives the new entry an object
        // of its own.
        if (!strcmp(key, "value") && atom_gettype(av) == ATOMTYPE_OBJECT)
            atom_setobj(av, object_clone((t_object *)atom_getobj(av)));
        auto *type = ((t_attr *)object_attr_get(source, gensym(key)))->type;
        if (t_object *a = attribute_new_atoms(key, type, 0, ac, av))
            if (object_addattr(e, a) != ERR_NONE)
                object_free(a);
        sysmem_freeptr(av);
    }
    return e;
}

} // namespace

// ---- shared with the entries ----

namespace defaults {

bool plain_name(const char *name)
{
    // The limit applies before callers append a suffix: 200 bytes plus ".zundefaults" make a file
    // name of 212.
    if (!name || !*name || strlen(name) > 200 || !strcmp(name, ".") || !strcmp(name, ".."))
        return false;
    for (const char *p = name; *p; p++)
        if (*p == '/' || *p == ':' || (unsigned char)*p < 0x20 || *p == 0x7F)
            return false;
    return true;
}

// The first match wins: the file search, then the search list, the default list and last the
// application's own folder. A plain file of that name does not count and the search goes on.
bool find_folder(const char *name, short *path)
{
    char found[MAX_PATH_CHARS];
    snprintf(found, sizeof found, "%s", name);
    short at = 0;
    t_fourcc type = 0;
    if (locatefile_extended(found, &at, &type, nullptr, 0) == 0 && type == k_folder &&
        path_getpath(at, found, path) == 0)
        return true;
    // Folders of the search list and the application's own folders, each
    // looked into for a subfolder of that name.
    for (t_pathlink **list : {path_searchlist(), path_defaultlist()}) {
        short p = 0;
        while (list && *list && path_getnext(*list, &p) == 0)
            if (path_getpath(p, name, path) == 0)
                return true;
    }
    return path_getpath(path_getapppath(), name, path) == 0;
}

} // namespace defaults

// ---- lifecycle ----

void defaults_readdefinitions(t_object *x)
{
    if (!x)
        return;
    short folder = 0;
    if (!defaults::find_folder("default-definitions", &folder))
        return;
    t_folderstate *listing = path_openfolder(folder);
    if (!listing)
        return;
    // The names are gathered and the listing closed before any file is read, so no file is opened
    // while the folder is still being walked.
    std::vector<std::string> files;
    char name[MAX_FILENAME_CHARS];
    t_fourcc type = 0;
    // Either the type code or the suffix is enough, so a definition file whose type is not JSON is
    // still accepted by its name.
    while (path_foldernextfile(listing, &type, name, 0))
        if (type == k_json || ends_with(name, ".zundefines") || ends_with(name, ".json"))
            files.emplace_back(name);
    path_closefolder(listing);
    for (const std::string &file : files)
        read_definition_file(x, file.c_str(), folder);
}

void defaults_startup(void)
{
    t_object *x = defaults_getinstance();
    if (!x)
        return;
    // Definitions must come before the restore, so that the user's values land on entries that
    // exist and are not replaced by the definitions' own.
    defaults_readdefinitions(x);
    mark_readonly(x);
    short folder = 0;
    if (preferences_path(nullptr, 1, &folder) != 0)
        return;
    release_kept();
    // Raised only around the restore, so that values read from the file do not count as changes
    // and cause a needless write at shutdown. Left raised, it would hide the user's later changes.
    defaults::g_restoring = true;
    preferences_restore(x, DEFAULTS_FILENAME, sym_key(), folder, &s_root, &s_section);
    defaults::g_restoring = false;
}

void defaults_shutdown(void)
{
    t_object *x = defaults_getinstance();
    short folder = 0;
    if (x && defaults::g_dirty && preferences_path(nullptr, 1, &folder) == 0)
        preferences_savefile(x, sym_key(), DEFAULTS_FILENAME, folder, 3);
    // Runs whether or not the file was written, and only after the save.
    release_kept();
}

// ---- messages ----

t_err defaults_loadskin(t_object *x, t_symbol *name)
{
    short folder = 0;
    if (!x || !name || !defaults::plain_name(name->s_name)) {
        object_error(x, "loadskin: %s is not a plain name", name ? name->s_name : "");
        return ERR_GENERIC;
    }
    if (!defaults::find_folder("default-settings", &folder))
        return ERR_GENERIC;
    std::string file = std::string(name->s_name) + ".zundefaults";
    t_dictionary *root = nullptr;
    // Unlike at start-up, g_restoring stays down, so a skin's values count as changes made by the
    // user. The root is freed whatever the result, because nothing here keeps it.
    t_err err = preferences_restore(x, file.c_str(), sym_key(), folder, &root, nullptr);
    if (root)
        object_free(root);
    return err;
}

t_err defaults_saveskin(t_object *x)
{
    short folder = 0;
    if (!x || !defaults::find_folder("default-settings", &folder))
        return ERR_GENERIC;
    char name[MAX_FILENAME_CHARS];
    // A cancelled dialog and an empty name end the same way, with an error code and nothing
    // written or posted.
    if (!dialog_asktext("Settings Filename", "untitled", name, sizeof name) || !*name)
        return ERR_GENERIC;
    if (!defaults::plain_name(name)) {
        object_error(x, "saveskin: %s is not a plain name", name);
        return ERR_GENERIC;
    }
    std::string file = std::string(name) + ".zundefaults";
    t_err err = preferences_savefile(x, sym_key(), file.c_str(), folder, 1);
    // The menu is rebuilt even when the save failed; the result returned is still that of the
    // save.
    if (auto rebuild = skinmenu_seam().rebuild)
        rebuild(gensym("loadskin"));
    return err;
}

void defaults_defaultdefaults(t_object *x)
{
    t_dictionary *reg = defaults::registered();
    if (!x || !reg)
        return;
    for (t_symbol *name : entry_names(x)) {
        long ac = 0;
        t_atom *av = nullptr;
        // Goes through the attribute setter, not entry_store, which would tell no one. Entries
        // without a registered default keep their value.
        if (dictionary_getatoms(reg, name, &ac, &av) == ERR_NONE && ac > 0)
            object_attr_setvalueof(x, name, ac, av);
    }
}

t_err defaults_dumpclass(t_object *x, t_symbol *classname, t_symbol *name_space)
{
    if (!name_space || !*name_space->s_name)
        name_space = gensym("box");
    t_class *c = classname ? class_findbyname(name_space, classname) : nullptr;
    if (!c) {
        object_error(x, "defaults dump: unknown class %s", classname ? classname->s_name : "");
        return ERR_GENERIC;
    }
    short folder = 0;
    if (!defaults::find_folder("default-definitions", &folder)) {
        object_error(x, "defaults dump: no default-definitions folder");
        return ERR_GENERIC;
    }
    std::vector<t_atom> definitions;
    for (t_symbol *name : class_attribute_names(c))
        if (t_dictionary *d = definition_of(c, name)) {
            t_atom a;
            atom_setobj(&a, (t_object *)d);
            definitions.push_back(a);
        }
    // Tested before the name, so a class without defaults succeeds even if its name could not
    // become a file name.
    if (definitions.empty())
        return ERR_NONE;
    if (!defaults::plain_name(classname->s_name)) {
        object_error(x, "defaults dump: %s is not a plain name", classname->s_name);
        // Until the atom array takes them, the dictionaries belong to this function and must be
        // freed one by one.
        for (t_atom &a : definitions)
            object_free((t_object *)atom_getobj(&a));
        return ERR_GENERIC;
    }
    t_dictionary *out = dictionary_new();
    // From here out owns the array and the array its dictionaries, so freeing out releases them
    // all.
    dictionary_appendatomarray(out, gensym("definitions"),
                               (t_object *)atomarray_new((long)definitions.size(), definitions.data()));
    std::string file = std::string(classname->s_name) + ".zundefines";
    t_err err = dictionary_write(out, file.c_str(), folder);   // a failure is posted there
    object_free(out);
    return err ? ERR_GENERIC : ERR_NONE;
}

t_object *defaults_initnameddefault(t_object *x, t_symbol *entryname)
{
    if (t_object *own = defaults::entry(x, entryname))
        return own;
    t_object *global = defaults::entry(defaults_getinstance(), entryname);
    t_atom v;
    // The value is fetched only as a test: a global entry without one is not copied.
    if (!x || !global || !defaults::entry_value(global, &v))
        return nullptr;
    t_object *copy = copy_entry(global);
    defaults::add_entry(x, copy);
    // Looked up again instead of returning copy, so the caller gets the entry the object really
    // holds, or null if it was not added.
    return defaults::entry(x, entryname);
}

t_dictionary *defaults_createoverridenprototype(t_object *x, t_class *c)
{
    auto *proto = c ? (t_dictionary *)class_extra_lookup(c, gensym("prototype")) : nullptr;
    // The changes go into a clone because the prototype is shared by the whole class.
    auto *clone = proto ? (t_dictionary *)object_clone((t_object *)proto) : nullptr;
    if (!clone)
        return nullptr;
    t_symbol *classname = class_nameget(c);
    for (t_symbol *name : entry_names(x)) {
        t_object *e = defaults::entry(x, name);
        t_atom v;
        // Symbols are unique, so comparing pointers is enough to pick this class's entries.
        if (object_attr_getsym(e, gensym("classname")) != classname || !defaults::entry_value(e, &v))
            continue;
        t_symbol *attrname = object_attr_getsym(e, gensym("attrname"));
        // A default of several atoms is held as one array object. It is unpacked so that the
        // prototype gets plain atoms: a four-atom colour is stored as four atoms under the
        // attribute's name, not as one object.
        if (atom_gettype(&v) == ATOMTYPE_OBJECT) {
            long ac = 0;
            t_atom *av = nullptr;
            atomarray_getatoms((t_atomarray *)atom_getobj(&v), &ac, &av);
            dictionary_appendatoms(clone, attrname, ac, av);
        } else {
            dictionary_appendatom(clone, attrname, &v);
        }
    }
    return clone;
}
