// The patcher's computed dependency list and the message "dependency": its
// subcommands edit the patcher's own entries (kept by the patcher library),
// report them with or without the computed list, and build a collective of
// the patcher and every file it uses. Main thread.
#include "core/documents/jpatcher_dependencylist.h"

#include <ctime>
#include <string>

#include "core/documents/dependencylist.h"
#include "core/files/collectives/xpcoll.h"
#include "core/files/io/filedialog.h"
#include "core/files/io/filetype.h"
#include "core/files/search/locatefile.h"
#include "core/kernel/base/post.h"
#include "core/kernel/base/strings.h"
#include "core/kernel/containers/atomarray.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/patcher/file/jpatcher_depend.h"
#include "jpatcherlib/patcher/file/jpatcher_file.h"

namespace {

constexpr t_fourcc k_folder = 0x666f6c64;       // 'fold'
constexpr t_fourcc k_collective = 0x7a6e4063;   // 'zn@c'
constexpr t_fourcc k_buildkey = 0x63626c64;     // 'cbld'

// Null from the lookup becomes the empty symbol, so callers can read s_name without a check of
// their own.
t_symbol *type_symbol(t_fourcc type)
{
    t_symbol *s = nullptr;
    fileformat_filetypetosym(type, &s);
    return s ? s : gensym("");
}

// A change of the list is a change of the patcher's content.
void changed(t_jpatcher *x)
{
    jpatcher_dirty(x);
    jpatcher_updatedependencies(x);
}

void dump(t_jpatcher *x)
{
    post("patcher dependencies:");
    for (long i = 0, n = jpatcher_getnumdependencies(x); i < n; i++) {
        t_symbol *name = nullptr;
        t_fourcc type = 0;
        // An entry that cannot be read or has no name is skipped, and the loop goes on to the next
        // index.
        if (jpatcher_getdependencyat(x, i, &name, &type) == ERR_NONE && name)
            post("  %s (%s)", name->s_name, type_symbol(type)->s_name);
    }
}

// Joins the symbols with ", ": sources a and b give "a, b". Without a source array, ac stays 0 and
// the result is empty, which dump_entry shows as "sources=[]".
std::string source_names(t_dependency *d)
{
    long ac = 0;
    t_atom *av = nullptr;
    std::string out;
    if (d->d_sources)
        atomarray_getatoms(d->d_sources, &ac, &av);
    for (long i = 0; i < ac; i++) {
        if (i)
            out += ", ";
        out += atom_getsym(av + i)->s_name;
    }
    return out;
}

void dump_entry(t_dependency *d)
{
    std::string flagtext = "    flags=";
    if (d->d_flags & DEPENDENCY_FLAG_EXPLICIT)
        flagtext += "DEPENDENCY_FLAG_EXPLICIT";
    if (d->d_flags & DEPENDENCY_FLAG_FROMONLYFOLDER)
        flagtext += ", DEPENDENCY_FLAG_FROMONLYFOLDER";
    auto when = (time_t)d->d_diskfilemodtime;
    struct tm t {};
    localtime_r(&when, &t);
    post("  name=%s\n", d->d_name->s_name);
    // The type is printed as a decimal number, where dump prints its symbol: 0x666f6c64 would show
    // as 1718578276.
    post("    type=%d\n", (int)d->d_type);
    post("%s\n", flagtext.c_str());
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 2 print as 2024-03.
    post("    diskfilemodtime=%.4d-%.2d-%.2d %.2d:%.2d:%.2d\n", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
         t.tm_hour, t.tm_min, t.tm_sec);
    post("    diskfilesize=%d\n", (int)d->d_diskfilesize);
    post("    sources=[%s]\n", source_names(d).c_str());
}

void dumpall(t_jpatcher *x)
{
    // Going through jpatcher_getdependencylist makes or refreshes the list first, so the report
    // does not show an outdated one.
    auto *list = (t_dependencylist *)jpatcher_getdependencylist(x);
    if (!list)
        return;
    long size = dependencylist_getsize(list);
    post("dependencies: %d total\n", (int)size);
    // Null entries are passed over, so fewer entries than the posted total may follow.
    for (long i = 0; i < size; i++)
        if (t_dependency *d = dependencylist_getindex(list, i))
            dump_entry(d);
}

// Asks for the collective's file, lets the patcher's dependency list write
// the patcher and its files into it and finishes it; a build that could not
// be written is reported and leaves no file behind.
void build(t_jpatcher *x)
{
    char name[MAX_FILENAME_CHARS] = "";
    short path = 0;
    t_fourcc type = k_collective;
    // The key and the automatic extension are set before the dialog opens, since they apply to it.
    dialog_setkey(k_buildkey);
    saveas_autoextension(1);
    // type is passed twice, as the dialog's type and as its list of one choice. A nonzero answer
    // ends the build before anything is written.
    if (saveasdialog_extended(name, &path, &type, &type, 1) != 0)
        return;
    t_xpcoll *writer = nullptr;
    if (xpcoll_beginwrite(name, path, &writer) != 0 || !writer)
        return;
    auto *list = (t_dependencylist *)jpatcher_getdependencylist(x);
    // A missing list counts as an error instead of returning here, because the writer is open and
    // must still be finished and freed.
    long err = list ? dependencylist_buildcollective(list, writer, 0) : -1;
    // Runs after a failed build too; a failure to finish turns a successful build into an error.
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
    // A refused entry leaves the patcher unmarked.
    if (jpatcher_adddependency(x, name, type) == ERR_NONE)
        jpatcher_dirty(x);
}

// Looks the file up only to learn its type. The entry keeps the name as it was given, and a file
// that is not found is still added, with type 0.
void add_found(t_jpatcher *x, t_symbol *name)
{
    char found[MAX_FILENAME_CHARS];
    // The search gets a writable copy, because the symbol's own text is shared and must not
    // change.
    strncpy_zero(found, name->s_name, MAX_FILENAME_CHARS);
    short path = 0;
    t_fourcc type = 0;
    if (locatefile_extended(found, &path, &type, nullptr, 0) != 0)
        type = 0;
    add_and_mark(x, name, type);
}

} // namespace

t_object *jpatcher_getdependencylist(t_jpatcher *x)
{
    if (!x)
        return nullptr;
    // A kept list is brought up to date on each request; a new one is returned as made.
    if (t_object *kept = jpatcher_keptdependencylist(x)) {
        dependencylist_refresh((t_dependencylist *)kept);
        return kept;
    }
    auto *made = (t_object *)dependencylist_new((t_object *)x);
    jpatcher_keepdependencylist(x, made);
    return made;
}

void jpatcher_dependency(t_jpatcher *x, t_symbol *, long argc, t_atom *argv)
{
    if (!x || argc < 1 || !argv || argv->a_type != ATOMTYPE_SYMBOL)
        return;
    std::string sub = argv->a_w.w_sym->s_name;
    // Stays null when the second argument is missing or no symbol. The subcommands that need a
    // name then match no branch, so "add 5" does nothing and posts nothing.
    t_symbol *named = argc > 1 && argv[1].a_type == ATOMTYPE_SYMBOL ? argv[1].a_w.w_sym : nullptr;
    if (sub == "add" && named) {
        add_found(x, named);
    } else if (sub == "addfolder" && named) {
        add_and_mark(x, named, k_folder);
    } else if (sub == "remove" && named) {
        if (jpatcher_removedependency(x, named, 0) == ERR_NONE)
            changed(x);
    } else if (sub == "removeat" && argc > 1 && argv[1].a_type == ATOMTYPE_LONG) {
        if (jpatcher_removedependencyat(x, (long)argv[1].a_w.w_long) == ERR_NONE)
            changed(x);
    } else if (sub == "clear") {
        // Clearing an empty list does not mark the patcher as changed.
        if (jpatcher_getnumdependencies(x)) {
            jpatcher_cleardependencies(x);
            changed(x);
        }
    } else if (sub == "dump") {
        dump(x);
    } else if (sub == "dumpall") {
        dumpall(x);
    } else if (sub == "cleardependencylist") {
        // Leaves out changed(), as this concerns the computed list and not the patcher's own
        // entries.
        jpatcher_cleardependencylist(x);
    } else if (sub == "build") {
        build(x);
    }
}

void jpatcher_dependencylist_addmethods(t_class *c)
{
    if (!c)
        return;
    // GIMME passes the selector, count and atoms unchecked, so jpatcher_dependency tests them
    // itself. CANT keeps the second method from being called by a patcher message; C callers must
    // match its signature, which the cast hides.
    class_addmethod(c, (method)jpatcher_dependency, "dependency", ATOMTYPE_GIMME, 0);
    class_addmethod(c, (method)jpatcher_getdependencylist, "getdependencylist", ATOMTYPE_CANT, 0);
}
