// A patcher's list of dependencies: kept as small blocks in a list made on
// the first addition, saved and restored with the patcher dictionary, and
// changed or reported by the "dependency" message. The computed list of a
// whole tree and building a collective from it belong to the file layer's
// "dependencylist" objects, reached by message.
#include "jpatcherlib/patcher/jpatcher_depend.h"

#include <ctime>
#include <string>
#include <vector>

#include "core/kernel/base/post.h"
#include "core/kernel/base/strings.h"
#include "core/kernel/base/sysmem.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/dictionary.h"
#include "core/kernel/containers/linklist.h"
#include "core/kernel/containers/object_attr.h"
#include "core/files/documents/dependencylist.h"
#include "core/files/documents/dependencylist_hooks.h"
#include "core/files/io/filedialog.h"
#include "core/files/io/filetype.h"
#include "core/files/search/locatefile.h"
#include "core/files/collectives/xpcoll.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/obex.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/patcher.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/patcher/box/jbox.h"
#include "jpatcherlib/patcher/jpatcher_internal.h"
#include "jpatcherlib/patcher/jpatcher_traverse.h"

namespace {

// File type codes, each packing four ASCII characters into 32 bits: 0x66 0x6f 0x6c 0x64 reads 'f'
// 'o' 'l' 'd'. k_folder is stored in entries as their type, so changing its value would orphan
// entries added with it.
constexpr t_fourcc k_folder = 0x666f6c64;       // 'fold'
constexpr t_fourcc k_collective = 0x7a6e4063;   // 'zn@c'
constexpr t_fourcc k_buildkey = 0x63626c64;     // 'cbld'

// Borrowed pointer into the patcher's list, valid until that entry is removed or the list is
// cleared. Null for a null patcher, a list not made yet, a negative index or one past the end.
t_jpatcher_dependency *entry_at(t_jpatcher *x, long index)
{
    if (!x || !x->p_dependencies || index < 0)
        return nullptr;
    return (t_jpatcher_dependency *)linklist_getindex(x->p_dependencies, index);
}

// Starts from null so that a type without a known symbol is detected and becomes the empty symbol.
// Callers can therefore read s_name without a check.
t_symbol *type_symbol(t_fourcc type)
{
    t_symbol *s = nullptr;
    fileformat_filetypetosym(type, &s);
    return s ? s : gensym("");
}

// Tells the dependency editor, when one is open for the patcher.
void tell_editor(t_jpatcher *x)
{
    jpatcher_updatedependencies(x);
}

// A change of the list is a change of the patcher's content.
void changed(t_jpatcher *x)
{
    // Both the flag and the editor belong to a change made by message. The plain list functions
    // leave p_dirty alone, so restoring a saved list does not mark the patcher as modified.
    x->p_dirty = 1;
    tell_editor(x);
}

// Posts the patcher's own entries, in list order. dumpall posts the computed list instead.
void dump(t_jpatcher *x)
{
    post("patcher dependencies:");
    for (long i = 0, n = jpatcher_getnumdependencies(x); i < n; i++) {
        t_jpatcher_dependency *e = entry_at(x, i);
        post("  %s (%s)", e->d_name->s_name, type_symbol(e->d_type)->s_name);
    }
}

// Joins the entry's "sources" symbols with ", ". With no sources, ac stays 0 and the result is
// empty.
std::string source_names(t_object *entry)
{
    long ac = 0;
    t_atom *av = nullptr;
    std::string out;
    object_attr_getvalueof(entry, gensym("sources"), &ac, &av);
    for (long i = 0; i < ac; i++) {
        if (i)
            out += ", ";
        out += atom_getsym(av + i)->s_name;
    }
    // The attribute getter allocated the atom array for this call, so it is released here; the
    // symbols themselves are not owned by it.
    sysmem_freeptr(av);
    return out;
}

void dumpall(t_jpatcher *x)
{
    // Fetching the list also builds or refreshes it, so the output reflects the present state of
    // the patcher rather than an earlier computation.
    t_object *list = jpatcher_getdependencylist(x);
    if (!list)
        return;
    long size = (long)(t_ptr_int)object_method(list, gensym("getsize"));
    post("dependencies: %d total\n", (int)size);
    for (long i = 0; i < size; i++) {
        auto *entry = (t_object *)object_method(list, gensym("getindex"), (void *)(t_ptr_int)i);
        if (!entry)
            continue;
        // The flags are tested bit by bit, so a value of 3 prints both names, separated by a
        // comma.
        long flags = (long)object_attr_getlong(entry, gensym("flags"));
        std::string flagtext = "    flags=";
        if (flags & 1)
            flagtext += "DEPENDENCY_FLAG_EXPLICIT";
        if (flags & 2)
            flagtext += ", DEPENDENCY_FLAG_FROMONLYFOLDER";
        time_t when = (time_t)object_attr_getlong(entry, gensym("diskfilemodtime"));
        struct tm t {};
        localtime_r(&when, &t);
        post("  name=%s\n", object_attr_getsym(entry, gensym("name"))->s_name);
        post("    type=%d\n", (int)object_attr_getlong(entry, gensym("type")));
        post("%s\n", flagtext.c_str());
        // struct tm counts years from 1900 and months from 0: tm_year 124 with tm_mon 0 prints as
        // 2024-01.
        post("    diskfilemodtime=%.4d-%.2d-%.2d %.2d:%.2d:%.2d\n", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
             t.tm_hour, t.tm_min, t.tm_sec);
        post("    diskfilesize=%d\n", (int)object_attr_getlong(entry, gensym("diskfilesize")));
        post("    sources=[%s]\n", source_names(entry).c_str());
    }
}

// Asks for the collective's file, lets the patcher's dependency list write
// the patcher and its files into it and finishes it; a build that could not
// be written is reported and leaves no file behind.
void build(t_jpatcher *x)
{
    char name[MAX_FILENAME_CHARS] = "";
    short path = 0;
    t_fourcc type = k_collective;
    dialog_setkey(k_buildkey);
    saveas_autoextension(1);
    // The one type serves both as the list of allowed types, with a count of 1, and as the place
    // for the chosen type. A nonzero result ends the build silently, before a writer exists.
    if (saveasdialog_extended(name, &path, &type, &type, 1) != 0)
        return;
    t_xpcoll *writer = nullptr;
    if (xpcoll_beginwrite(name, path, &writer) != 0 || !writer)
        return;
    auto *list = (t_dependencylist *)jpatcher_getdependencylist(x);
    // A missing list counts as a failed build, but the writer is already open by now, so control
    // still runs on to end the write and free it.
    long err = list ? dependencylist_buildcollective(list, writer, 0) : -1;
    // Ending the write is needed after a failed build too, and its own failure turns a successful
    // build into an error. It must come before the writer is freed.
    if (xpcoll_endwrite(writer) != 0)
        err = -1;
    freeobject((t_object *)writer);
    if (err)
        object_error((t_object *)x, "%s: can't write collective", name);
}

// The message's changes go to the list directly: they become undoable
// commands when patchers have an edit controller.
void add_and_mark(t_jpatcher *x, t_symbol *name, t_fourcc type)
{
    // A refused addition, such as a duplicate, leaves p_dirty as it was. The editor needs no call
    // here because jpatcher_adddependency tells it.
    if (jpatcher_adddependency(x, name, type) == ERR_NONE)
        x->p_dirty = 1;
}

// ---- what the file layer's dependency lists ask of patchers ----

t_jpatcher *as_patcher(t_object *p)
{
    // Gate for the hooks below: an object that is not a patcher becomes null, which each of them
    // turns into an empty answer, so none reads patcher fields from a foreign object.
    return p && ispatcher(p) ? (t_jpatcher *)p : nullptr;
}

void iterate_boxes(t_object *p, t_dependency_boxfn fn, void *arg)
{
    // jpatcher_iterate needs somewhere to put its result; the hook returns nothing, so the value
    // is dropped.
    long result = 0;
    if (t_jpatcher *x = as_patcher(p))
        jpatcher_iterate(x, fn, arg, JPATCHER_ITERATE_BOXES, &result);
}

t_object *box_object(t_object *box)
{
    return jbox_get_object((t_jbox *)box);
}

t_symbol *own_filename(t_object *p)
{
    // An unset name is reported as the empty symbol instead of null, as in abstraction_name.
    t_jpatcher *x = as_patcher(p);
    return x && x->p_filename ? x->p_filename : gensym("");
}

t_symbol *abstraction_name(t_object *p)
{
    t_jpatcher *x = as_patcher(p);
    return x && x->p_sourcefilename ? x->p_sourcefilename : gensym("");
}

short own_path(t_object *p)
{
    t_jpatcher *x = as_patcher(p);
    return x ? (short)x->p_path : (short)0;
}

long own_count(t_object *p)
{
    // A null from as_patcher is fine here: the count is then 0, and own_entry likewise reports an
    // error.
    return jpatcher_getnumdependencies(as_patcher(p));
}

long own_entry(t_object *p, long index, t_symbol **name, t_fourcc *type)
{
    return jpatcher_getdependencyat(as_patcher(p), index, name, type);
}

} // namespace

// Connects the file layer's lists to patchers. The current hooks are fetched first and then
// overwritten field by field, so any hook not assigned here keeps its value when the set is
// written back.
void jpatcher_depend_init(void)
{
    dependencylist_initclass();
    t_dependencylist_hooks hooks = dependencylist_hooks_get();
    hooks.iterate_boxes = iterate_boxes;
    hooks.box_object = box_object;
    hooks.patcher_filename = own_filename;
    hooks.patcher_abstractionname = abstraction_name;
    hooks.patcher_path = own_path;
    hooks.patcher_numdependencies = own_count;
    hooks.patcher_dependencyat = own_entry;
    dependencylist_hooks_set(&hooks);
}

long jpatcher_getnumdependencies(t_jpatcher *x)
{
    return x && x->p_dependencies ? linklist_getsize(x->p_dependencies) : 0;
}

t_err jpatcher_getdependencyat(t_jpatcher *x, long index, t_symbol **name, t_fourcc *type)
{
    // Outputs are cleared before the lookup, so after a failure they hold null and 0 rather than
    // stale values. Either pointer may be null if the caller doesn't want that part.
    if (name)
        *name = nullptr;
    if (type)
        *type = 0;
    t_jpatcher_dependency *e = entry_at(x, index);
    if (!e)
        return ERR_GENERIC;
    if (name)
        *name = e->d_name;
    if (type)
        *type = e->d_type;
    return ERR_NONE;
}

// Overwrites the entry in place, so its index and the order of the list stay the same. Neither
// p_dirty nor the editor is touched; that is left to the caller.
t_err jpatcher_setdependencyat(t_jpatcher *x, long index, t_symbol *name, t_fourcc type)
{
    t_jpatcher_dependency *e = entry_at(x, index);
    if (!e)
        return ERR_GENERIC;
    e->d_name = name;
    e->d_type = type;
    return ERR_NONE;
}

// First match by name, or -1. Type 0 acts as a wildcard: with (a, 'fold') at index 0, asking for a
// with type 0 gives 0, while another nonzero type gives -1. Names compare by pointer because
// symbols are unique per string.
long jpatcher_getdependencyindex(t_jpatcher *x, t_symbol *name, t_fourcc type)
{
    for (long i = 0, n = jpatcher_getnumdependencies(x); i < n; i++) {
        t_jpatcher_dependency *e = entry_at(x, i);
        if (e->d_name == name && (!type || e->d_type == type))
            return i;
    }
    return -1;
}

t_err jpatcher_adddependency(t_jpatcher *x, t_symbol *name, t_fourcc type)
{
    if (!x || !name)
        return ERR_GENERIC;
    // Duplicates need the same name and the same type, and here 0 is an ordinary type, not a
    // wildcard. The same name may thus stand in the list twice with different types.
    for (long i = 0, n = jpatcher_getnumdependencies(x); i < n; i++) {
        t_jpatcher_dependency *e = entry_at(x, i);
        if (e->d_name == name && e->d_type == type)
            return ERR_GENERIC;
    }
    if (!x->p_dependencies) {
        if (!(x->p_dependencies = linklist_new()))
            return ERR_GENERIC;
        // Entries are plain memory blocks, not objects. The flag makes the list release them as
        // memory when it deletes an entry or is freed itself; without it they would be treated as
        // objects.
        linklist_flags(x->p_dependencies, ITEMFLAG_MEMORY);
    }
    auto *e = (t_jpatcher_dependency *)sysmem_newptrclear(sizeof(t_jpatcher_dependency));
    if (!e) {
        tell_editor(x);
        return ERR_GENERIC;
    }
    *e = {name, type};
    linklist_append(x->p_dependencies, e);
    tell_editor(x);
    return ERR_NONE;
}

t_err jpatcher_removedependencyat(t_jpatcher *x, long index)
{
    if (!entry_at(x, index))
        return ERR_GENERIC;
    linklist_deleteindex(x->p_dependencies, index);
    tell_editor(x);
    return ERR_NONE;
}

// With type 0 this removes the first entry of that name, whatever its type; further entries of the
// same name remain.
t_err jpatcher_removedependency(t_jpatcher *x, t_symbol *name, t_fourcc type)
{
    long index = jpatcher_getdependencyindex(x, name, type);
    return index < 0 ? ERR_GENERIC : jpatcher_removedependencyat(x, index);
}

// Frees the list with its entries and returns to the state before the first addition. The editor
// is not told, so callers that need it updated do so afterwards.
void jpatcher_cleardependencies(t_jpatcher *x)
{
    if (!x || !x->p_dependencies)
        return;
    object_free(x->p_dependencies);
    x->p_dependencies = nullptr;
}

// Drops the computed list, not the patcher's own entries. The next jpatcher_getdependencylist
// builds a new one.
void jpatcher_cleardependencylist(t_jpatcher *x)
{
    if (!x || !x->p_dependencylist)
        return;
    object_free(x->p_dependencylist);
    x->p_dependencylist = nullptr;
}

// The editor is found through the patcher's obex under "dependencies_editor"; when nothing is
// stored there, the call does nothing.
void jpatcher_updatedependencies(t_jpatcher *x)
{
    t_object *editor = nullptr;
    if (x && object_obex_lookup(x, gensym("dependencies_editor"), &editor) == ERR_NONE && editor)
        object_method(editor, gensym("updatedependencies"));
}

t_err jpatcher_savedependencies(t_jpatcher *x, t_dictionary *d)
{
    long n = jpatcher_getnumdependencies(x);
    // An empty list writes no "dependencies" key, which restoring reads back as an empty list.
    if (!d || n == 0)
        return ERR_NONE;
    std::vector<t_atom> entries((size_t)n);
    for (long i = 0; i < n; i++) {
        t_jpatcher_dependency *e = entry_at(x, i);
        t_dictionary *entry = dictionary_new();
        dictionary_appendsym(entry, gensym("name"), e->d_name);
        dictionary_appendsym(entry, gensym("type"), type_symbol(e->d_type));
        // Each entry dictionary travels as an object atom and passes to d with the array, so it is
        // not freed here.
        atom_setobj(&entries[(size_t)i], entry);
    }
    dictionary_appendatoms(d, gensym("dependencies"), n, entries.data());
    return ERR_NONE;
}

t_err jpatcher_restoredependencies(t_jpatcher *x, t_dictionary *d)
{
    if (!x)
        return ERR_NONE;
    // Cleared before d is examined, so a null dictionary or one without the key leaves the patcher
    // with no entries instead of its former ones.
    jpatcher_cleardependencies(x);
    long ac = 0;
    t_atom *av = nullptr;
    if (!d || dictionary_getatoms(d, gensym("dependencies"), &ac, &av) != ERR_NONE)
        return ERR_NONE;
    for (long i = 0; i < ac; i++) {
        if (!atomisdictionary(av + i))
            continue;
        auto *entry = (t_dictionary *)av[i].a_w.w_obj;
        t_symbol *name = nullptr, *typesym = nullptr;
        // An entry without a name is skipped, whereas one without a type is kept with type 0.
        if (dictionary_getsym(entry, gensym("name"), &name) != ERR_NONE)
            continue;
        t_fourcc type = 0;
        if (dictionary_getsym(entry, gensym("type"), &typesym) == ERR_NONE && typesym)
            fileformat_symtofiletype(typesym, &type);
        // The result is ignored on purpose of the loop: a repeated name and type is refused and
        // the remaining entries are still restored.
        jpatcher_adddependency(x, name, type);
    }
    return ERR_NONE;
}

t_object *jpatcher_getdependencylist(t_jpatcher *x)
{
    if (!x)
        return nullptr;
    // Made on first use and kept in p_dependencylist, then refreshed on each later request. The
    // patcher keeps ownership, so callers must not free what they get.
    if (x->p_dependencylist)
        dependencylist_refresh((t_dependencylist *)x->p_dependencylist);
    else
        x->p_dependencylist = (t_object *)dependencylist_new((t_object *)x);
    return x->p_dependencylist;
}

void jpatcher_dependency(t_jpatcher *x, t_symbol *, long argc, t_atom *argv)
{
    if (!x || argc < 1 || !argv || argv->a_type != ATOMTYPE_SYMBOL)
        return;
    std::string sub = argv->a_w.w_sym->s_name;
    bool named = argc > 1 && argv[1].a_type == ATOMTYPE_SYMBOL;
    if (sub == "add" && named) {
        char name[MAX_FILENAME_CHARS];
        // The search works on a writable copy, cut to the buffer size if need be, while the entry
        // below stores the symbol exactly as it was sent.
        strncpy_zero(name, argv[1].a_w.w_sym->s_name, MAX_FILENAME_CHARS);
        short path = 0;
        t_fourcc type = 0;
        // A file that can't be found is still added, with type 0, so a dependency may be named
        // before its file exists.
        if (locatefile_extended(name, &path, &type, nullptr, 0) != 0)
            type = 0;
        add_and_mark(x, argv[1].a_w.w_sym, type);
    } else if (sub == "addfolder" && named) {
        add_and_mark(x, argv[1].a_w.w_sym, k_folder);
    } else if (sub == "remove" && named) {
        if (jpatcher_removedependency(x, argv[1].a_w.w_sym, 0) == ERR_NONE)
            changed(x);
    } else if (sub == "removeat" && argc > 1 && argv[1].a_type == ATOMTYPE_LONG) {
        if (jpatcher_removedependencyat(x, (long)argv[1].a_w.w_long) == ERR_NONE)
            changed(x);
    } else if (sub == "clear") {
        // Clearing an already empty list does not mark the patcher as modified.
        if (jpatcher_getnumdependencies(x)) {
            jpatcher_cleardependencies(x);
            changed(x);
        }
    } else if (sub == "dump") {
        dump(x);
    } else if (sub == "dumpall") {
        dumpall(x);
    } else if (sub == "cleardependencylist") {
        jpatcher_cleardependencylist(x);
    } else if (sub == "build") {
        build(x);
    }
}
