// The prototypes' table: built once at start-up from the folder
// "object-prototypes" (one subfolder per class), which then leaves the
// search path; a class's folder is rescanned, or made, on request. The
// records of the classes live until the process ends.
#include "core/shell/prototypes/prototype.h"
#include "core/shell/prototypes/prototype_internal.h"

#include <cstdio>
#include <cstring>
#include <deque>

#include "core/files/io/filedialog.h"
#include "core/files/io/filetype.h"
#include "core/files/paths/fileref.h"
#include "core/files/paths/path_file.h"
#include "core/files/search/pathlist.h"
#include "core/kernel/containers/hashtab.h"
#include "core/kernel/containers/linklist.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"

namespace {

constexpr t_fourcc k_folder = 0x666F6C64;   // 'fold'

// One instance, reached through state(), serves the whole file. The table holds bare pointers into
// the deque, which is why records are only ever appended: push_back on a deque leaves the existing
// elements where they are, while a vector would move them and leave the table dangling.
struct Prototypes {
    bool started = false;
    short folder = 0;
    t_fourcc types[6] = {};               // room for typelist_make
    short typecount = 0;
    t_hashtab *table = nullptr;              // class name -> t_protoclassrec (data)
    std::deque<t_protoclassrec> classes;     // the records, never moved
    t_class *protorec = nullptr;
    t_class *protoxxx = nullptr;
    t_object *sink = nullptr;                // bound to "#XXX"
};

Prototypes &state()
{
    static Prototypes p;
    return p;
}

// Messages sent to "#XXX" while a prototype file is read go nowhere.
void protoxxx_anything(t_object *, t_symbol *, long, t_atom *)
{
}

// A non-null protorec also tells prototype_startup that this has run, so the classes are made and
// the sink is bound once.
void make_classes(Prototypes &p)
{
    p.protorec = class_new("protorec", nullptr, nullptr, sizeof(t_protorec), nullptr, 0);
    class_register(gensym("nobox"), p.protorec);
    p.protoxxx = class_new("protoxxx", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    class_addmethod(p.protoxxx, (method)protoxxx_anything, "anything", ATOMTYPE_GIMME, 0);
    p.sink = (t_object *)object_alloc(p.protoxxx);
    gensym("#XXX")->s_thing = p.sink;
}

// Needs the table to exist. The record is a plain structure, not an object, hence the cast and the
// data flag when it is stored. Callers look the class up first, so that a class does not get a
// second record.
t_protoclassrec *protoclassrec_new(t_symbol *classname, short path)
{
    Prototypes &p = state();
    p.classes.push_back({linklist_new(), path});
    t_protoclassrec *c = &p.classes.back();
    hashtab_storeflags(p.table, classname, (t_object *)c, ITEMFLAG_DATA);
    return c;
}

bool is_zunproto(t_symbol *filename)
{
    return strstr(filename->s_name, ".zunproto") != nullptr;
}

} // namespace

// ---- What the other files share.

namespace prototypes {

t_hashtab *table()
{
    return state().table;
}

short folder()
{
    return state().folder;
}

// The list is built on first use and then reused; a count of zero means it has not been built yet.
// The array returned belongs to the shared state.
const t_fourcc *types(short *count)
{
    Prototypes &p = state();
    if (!p.typecount)
        typelist_make(p.types, 1, &p.typecount);
    if (count)
        *count = p.typecount;
    return p.types;
}

t_protoclassrec *record(t_symbol *classname)
{
    t_object *c = nullptr;
    if (!classname || hashtab_lookup(state().table, classname, &c) != 0)
        return nullptr;
    return (t_protoclassrec *)c;
}

// Names are compared as pointers, which works because gensym gives one symbol for each spelling.
t_protorec *find(t_protoclassrec *c, t_symbol *name)
{
    if (!c || !name)
        return nullptr;
    for (long i = 0, n = linklist_getsize(c->c_list); i < n; i++)
        if (auto *r = (t_protorec *)linklist_getindex(c->c_list, i); r && r->p_name == name)
            return r;
    return nullptr;
}

// With a class, *c is its record even when the name is not found in it, so a caller can tell an
// unknown class from an unknown name. Without a class, *c is set only together with a result.
t_protorec *lookup(t_symbol *classname, t_symbol *name, t_protoclassrec **c)
{
    *c = nullptr;
    if (classname) {
        *c = record(classname);
        return find(*c, name);
    }
    struct Search {
        t_symbol *name;
        t_protorec *found = nullptr;
        t_protoclassrec *in = nullptr;
    } search{name};
    hashtab_funall(
        state().table,
        [](t_hashtab_entry *e, void *arg) {
            auto *s = (Search *)arg;
            // The walk is not stopped at a match; this test makes the remaining entries pass
            // untouched, so the first match in table order stands.
            if (!s->found)
                if ((s->found = find((t_protoclassrec *)e->value, s->name)))
                    s->in = (t_protoclassrec *)e->value;
        },
        &search);
    *c = search.in;
    return search.found;
}

} // namespace prototypes

// Gives null until make_classes has run. The suffix is stripped from a local copy, so that
// p_filename still names the file on disk while p_name is the key used by look-ups.
t_protorec *protorec_new(const char *filename, short path)
{
    Prototypes &p = state();
    auto *r = p.protorec && filename ? (t_protorec *)object_alloc(p.protorec) : nullptr;
    if (!r)
        return nullptr;
    char name[MAX_FILENAME_CHARS];
    snprintf(name, sizeof name, "%s", filename);
    short count = 0;
    const t_fourcc *list = prototypes::types(&count);
    fileformat_stripsuffix(name, list, count);
    r->p_filename = gensym(filename);
    r->p_name = gensym(name);
    r->p_path = path;
    return r;
}

// Takes over the record, which is either appended or freed, so the caller must not use it
// afterwards. When "a.zunproto" arrives after another file named "a", the older record keeps its
// place in the list and only takes the new file name; in the opposite order the newcomer is just
// dropped. The folder is not copied, as prototype_findfiles gives all the records of one scan the
// same one.
void prototype_addrec(t_linklist *list, t_protorec *record)
{
    if (!list || !record)
        return;
    t_protorec *existing = nullptr;
    for (long i = 0, n = linklist_getsize(list); i < n && !existing; i++)
        if (auto *r = (t_protorec *)linklist_getindex(list, i); r && r->p_name == record->p_name)
            existing = r;
    if (!existing) {
        linklist_append(list, record);
        return;
    }
    if (is_zunproto(record->p_filename) && !is_zunproto(existing->p_filename))
        existing->p_filename = record->p_filename;
    object_free(record);
}

// A known class keeps its record and has its list emptied and refilled, so the table's pointer
// stays valid. Pointers to the old prototypes should not be kept across a rescan.
void prototype_findfiles(t_symbol *classname, short folder)
{
    t_protoclassrec *c = prototypes::record(classname);
    if (c) {
        linklist_clear(c->c_list);
        c->c_path = folder;
    } else if (!(c = protoclassrec_new(classname, folder))) {
        return;
    }
    short count = 0;
    const t_fourcc *list = prototypes::types(&count);
    t_folderstate *f = path_openfolder(folder);
    t_fourcc type = 0;
    char name[MAX_FILENAME_CHARS];
    // A folder that does not open skips the loop, leaving the class with an empty list.
    while (f && path_foldernextfile(f, &type, name, 0))
        if (typelist_included(type, list, count))
            prototype_addrec(c->c_list, protorec_new(name, folder));
    path_closefolder(f);
}

void prototype_gather(void)
{
    short root = state().folder;
    t_folderstate *f = path_openfolder(root);
    t_fourcc type = 0;
    char name[MAX_FILENAME_CHARS];
    while (f && path_foldernextfile(f, &type, name, PATH_LIST_PACKAGEASFOLDER)) {
        short inner = 0;
        // Each direct subfolder's name becomes a class name; loose files in the root are passed
        // over, and so is a subfolder whose path does not resolve.
        if (type == k_folder && path_getpath(root, name, &inner) == 0)
            prototype_findfiles(gensym(name), inner);
    }
    path_closefolder(f);
}

// The order matters: protorec_new needs the class and protoclassrec_new needs the table, so both
// come before the gathering. The classes and the sink are made even when there is no folder.
void prototype_startup(void)
{
    Prototypes &p = state();
    if (path_sysnameinpath("object-prototypes", &p.folder) != 0)
        p.folder = 0;
    if (!p.protorec)
        make_classes(p);
    prototypes::types(nullptr);
    if (!p.folder)
        return;
    if (!p.table) {
        p.table = hashtab_new(0);
        hashtab_flags(p.table, ITEMFLAG_DATA);
    }
    prototype_gather();
    // Comes last, and is why prototype_init5 lets this run once: a later search of the path would
    // no longer find the folder there.
    path_remove(path_searchlist(), p.folder, 1);
}

void prototype_init5(void)
{
    Prototypes &p = state();
    if (p.started)
        return;
    p.started = true;
    prototype_startup();
}

// A class that already has a record answers from it, whatever create says. Otherwise a folder is
// made on disk and an empty record is filed for it, without scanning.
short prototype_getpath(t_symbol *classname, long create)
{
    if (t_protoclassrec *c = prototypes::record(classname))
        return c->c_path;
    Prototypes &p = state();
    short made = 0;
    if (!create || !classname || !p.folder || !p.table ||
        path_createfolder(p.folder, classname->s_name, &made) != 0)
        return 0;
    return protoclassrec_new(classname, made) ? made : 0;
}

void prototype_updatelist(t_symbol *classname)
{
    // For a class not seen before, this call files the record, so prototype_findfiles then refills
    // that one instead of adding another. A result of 0 means no folder could be had, and nothing
    // is scanned.
    if (short folder = prototype_getpath(classname, 1))
        prototype_findfiles(classname, folder);
}
