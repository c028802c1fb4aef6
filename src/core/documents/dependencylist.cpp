// The "dependency" and "dependencylist" classes: a list walks its patcher's
// boxes, subpatchers, file-usage lines and own dependency entries, looks each
// file up on the search path, and looks into the patchers and folders it
// finds. The patcher keeps one; the collective builder reads one. Main
// thread.
#include "core/documents/dependencylist.h"
#include "core/documents/dependencylist_internal.h"

#include <cstring>
#include <string>
#include <unordered_set>

#include "core/kernel/base/strings.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/atomarray.h"
#include "core/kernel/containers/attr.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/class_attr.h"
#include "core/kernel/containers/linklist.h"
#include "core/files/io/filedialog.h"
#include "core/files/io/filetype.h"
#include "core/files/paths/fileref.h"
#include "core/files/search/classproperty.h"
#include "core/files/search/locatefile.h"
#include "core/documents/lowload.h"
#include "core/files/search/nametab.h"
#include "core/files/search/pathlist.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/binbuf.h"
#include "core/kernel/messages/binbuf_eval.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/patcher.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/patcher/box/jbox.h"
#include "jpatcherlib/patcher/jpatcher.h"
#include "jpatcherlib/patcher/file/jpatcher_depend.h"
#include "jpatcherlib/patcher/access/jpatcher_traverse.h"

namespace {

// Collects the files a patcher needs into a flat list of entries, each with its type, folder,
// date, size and the names that asked for it. dependencylist_refresh walks the root with
// append_patcher, which adds the patcher's own entries and then hands its boxes to append_box.
// Both add files through add_dependency, which merges repeats and looks into new patchers and
// folders, so the walk recurses. l_cursource, l_curfile and l_fromfolder tell where the walk
// stands, and nested steps put them back on return. The previous list stays at hand during a
// refresh, so unchanged patchers need not be loaded again.
constexpr t_fourcc k_folder = FOURCC('f', 'o', 'l', 'd');
constexpr t_fourcc k_application = FOURCC('A', 'P', 'P', 'L');
// Names are kept to 511 characters.
constexpr long k_maxname = 511;

// Both are null until dependencylist_initclass has run; dependency_new and dependencylist_new call
// it before they allocate.
t_class *s_dependency_class = nullptr;
t_class *s_dependencylist_class = nullptr;

using NameSet = std::unordered_set<t_symbol *>;

t_symbol *empty_symbol()
{
    return gensym("");
}

bool has_text(t_symbol *s)
{
    return s && *s->s_name;
}

// The types of a type-list flag set (patchers, externals, or both).
struct TypeList {
    t_fourcc types[16];
    short count = 0;
    explicit TypeList(long flags) { typelist_make(types, flags, &count); }
};

// Files of these types are loaded and walked by investigate(); other files are listed without
// being looked into.
bool is_patcher_type(t_fourcc type)
{
    return type == FOURCC('J', 'S', 'O', 'N') || type == FOURCC('z', 'u', 'n', 'b') ||
           type == FOURCC('T', 'E', 'X', 'T');
}

// ---- what a list reads of patchers and boxes ----

t_jpatcher *as_patcher(t_object *p)
{
    return p && ispatcher(p) ? (t_jpatcher *)p : nullptr;
}

t_symbol *or_empty(t_symbol *s)
{
    return s ? s : empty_symbol();
}

// The file name the patcher was read from or saved to (never its title).
t_symbol *patcher_filename(t_object *p)
{
    t_jpatcher *x = as_patcher(p);
    return or_empty(x ? jpatcher_get_filename(x) : nullptr);
}

// The file a patcher loaded as an abstraction was read from; empty for a
// subpatcher embedded in its parent.
t_symbol *patcher_abstractionname(t_object *p)
{
    t_jpatcher *x = as_patcher(p);
    return or_empty(x ? jpatcher_get_sourcefilename(x) : nullptr);
}

short patcher_path(t_object *p)
{
    t_jpatcher *x = as_patcher(p);
    return x ? jpatcher_get_path(x) : (short)0;
}

// ---- dependencies ----

// name, or name followed by a suffix registered for one of the types.
bool name_matches(t_symbol *have, t_symbol *name, const t_fourcc *types, long count)
{
    // Symbols are unique per text, so comparing pointers compares names. An exact name matches
    // without a look at its type.
    if (have == name)
        return true;
    // For the name "foo", "foo.json" has its dot at index 3 and ".json" is looked up as a suffix,
    // while "foobar.json" has "b" there and fails. The suffix must have a registered type, and one
    // of the given types if there are some.
    size_t n = std::strlen(name->s_name);
    if (std::strncmp(have->s_name, name->s_name, n) != 0 || have->s_name[n] != '.')
        return false;
    t_fourcc type = fileformat_suffixtotype(gensym(have->s_name + n));
    if (!type)
        return false;
    if (count <= 0 || !types)
        return true;
    for (long i = 0; i < count; i++)
        if (types[i] == type)
            return true;
    return false;
}

// The first match in list order wins, so an entry listed as "foo.json" can also answer a later
// request for "foo".
t_dependency *find_named(t_linklist *deps, t_symbol *name, const t_fourcc *types, long count)
{
    if (!deps || !name)
        return nullptr;
    for (long i = 0, n = linklist_getsize(deps); i < n; i++) {
        auto *d = (t_dependency *)linklist_getindex(deps, i);
        if (d && d->d_name && name_matches(d->d_name, name, types, count))
            return d;
    }
    return nullptr;
}

bool has_source(t_dependency *d, t_symbol *source)
{
    long ac = 0;
    t_atom *av = nullptr;
    atomarray_getatoms(d->d_sources, &ac, &av);
    for (long i = 0; i < ac; i++)
        if (atom_getsym(av + i) == source)
            return true;
    return false;
}

void add_source(t_dependency *d, t_symbol *source)
{
    // Keeps the sources free of duplicates and in the order they were met.
    if (!source || has_source(d, source))
        return;
    t_atom a;
    atom_setsym(&a, source);
    atomarray_appendatom(d->d_sources, &a);
}

// The "sources" getter: the caller's storage when it is large enough, a new
// block when the count is 0; -1 for storage too small.
t_err sources_get(t_dependency *d, void *, long *ac, t_atom **av)
{
    if (!ac || !av)
        return ERR_GENERIC;
    long n = atomarray_getsize(d->d_sources);
    if (*ac > 0 && *av && *ac < n)
        return ERR_GENERIC;
    return atomarray_copyatoms(d->d_sources, ac, av);
}

void *dependency_construct(t_symbol *name, t_ptr_int type)
{
    return dependency_new(name, (t_fourcc)type);
}

void dependency_free(t_dependency *d)
{
    if (d->d_sources)
        object_free(d->d_sources);
    d->d_sources = nullptr;
}

// ---- the walk ----

t_linklist *new_list()
{
    return linklist_new();
}

void free_list(t_linklist *deps)
{
    if (deps)
        object_free(deps);
}

// Declared ahead because the walk is mutually recursive: add_dependency looks into a patcher,
// append_patcher walks it, and its boxes add further dependencies.
t_dependency *add_dependency(t_dependencylist *x, t_symbol *name, short path, const t_fourcc *types, long count,
                             long flags, t_symbol *source, bool investigate);
void append_patcher(t_dependencylist *x, t_object *patcher, t_symbol *source);

// Adds every file of the folder dependency's folder (not its subfolders).
void investigate_folder(t_dependencylist *x, t_dependency *d)
{
    short folder = 0;
    // A folder that cannot be resolved keeps its entry but adds no files.
    if (nameinpath(d->d_name->s_name, &folder) != 0)
        return;
    t_folderstate *items = path_openfolder(folder);
    if (!items)
        return;
    t_symbol *source = d->d_name;
    // The flag also covers what a patcher in the folder names, as add_dependency looks into it
    // before returning. The old value is put back, not 0, because this folder may itself have been
    // named by a patcher in another folder.
    long wasfromfolder = x->l_fromfolder;
    char name[MAX_FILENAME_CHARS];
    t_fourcc type = 0;
    while (path_foldernextfile(items, &type, name, 0)) {
        if (type == k_folder || type == k_application || name[0] == '.')
            continue;
        x->l_fromfolder = 1;
        // Passing the folder makes add_dependency check the file there instead of searching for
        // its name.
        add_dependency(x, gensym(name), folder, &type, 1, 0, source, true);
        x->l_fromfolder = wasfromfolder;
    }
    path_closefolder(items);
}

// Takes over, from the previous refresh, what the walk of the patcher file
// named source found (the files it names and those its objects' usage lines
// name) when those files did not change; a name is followed once.
void copy_source(t_dependencylist *x, t_symbol *source)
{
    auto *done = static_cast<NameSet *>(x->l_takenover);
    // The insert fails for a source already handled in this refresh, which ends the recursion when
    // two patchers name each other.
    if (!x->l_prevdeps || !done || !done->insert(source).second)
        return;
    t_symbol *curfile = x->l_curfile;
    long fromfolder = x->l_fromfolder;
    // New entries store l_curfile in d_foundin, so the next refresh can take them over in the same
    // way.
    x->l_curfile = source;
    for (long i = 0, n = linklist_getsize(x->l_prevdeps); i < n; i++) {
        auto *q = (t_dependency *)linklist_getindex(x->l_prevdeps, i);
        // An old entry belongs to this source in two ways: source is among its sources, or the
        // entry was found while that file was being walked, through an object's usage lines or a
        // folder.
        bool named = q && has_source(q, source);
        if (!q || (!named && q->d_foundin != source))
            continue;
        uint32_t date = 0;
        path_getfilemoddate(q->d_name->s_name, (short)q->d_path, &date);
        t_fourcc type = (t_fourcc)q->d_type;
        // Folders and files that were not found have a stored date of 0, so they count as changed
        // and are looked at again.
        bool same = q->d_diskfilemodtime != 0 && (uint32_t)q->d_diskfilemodtime == date;
        // A file named through an object or a folder of that patcher keeps
        // the sources it had.
        x->l_fromfolder = named ? 0 : (q->d_flags & DEPENDENCY_FLAG_FROMONLYFOLDER) ? 1 : 0;
        long ac = 0;
        t_atom *av = nullptr;
        atomarray_getatoms(q->d_sources, &ac, &av);
        // A named entry gets only this source here; others are added as their own patchers are
        // walked or taken over. An entry found indirectly gets its old sources back, the first
        // through the call and the rest in the loop below.
        t_symbol *first = named || ac == 0 ? source : atom_getsym(av);
        // A changed file is looked into afresh. An unchanged one is only listed, and a patcher's
        // contents then follow from the recursive call below.
        t_dependency *d = add_dependency(x, q->d_name, (short)q->d_path, &type, 1, 0, first, !same);
        for (long k = 0; d && !named && k < ac; k++)
            add_source(d, atom_getsym(av + k));
        x->l_fromfolder = fromfolder;
        if (same && is_patcher_type(type))
            copy_source(x, q->d_name);
    }
    x->l_curfile = curfile;
}

// Loads the patcher file, with its load-bangs held back, and walks it; an
// unchanged file of the previous refresh is taken over instead.
void investigate_patcher(t_dependencylist *x, t_dependency *d)
{
    t_fourcc type = (t_fourcc)d->d_type;
    // add_dependency has already stored the file's present date in d, so equal nonzero dates mean
    // the patcher need not be loaded. Changed files that it names are still caught inside
    // copy_source.
    t_dependency *prev = find_named(x->l_prevdeps, d->d_name, &type, 1);
    if (prev && prev->d_diskfilemodtime != 0 && prev->d_diskfilemodtime == d->d_diskfilemodtime) {
        copy_source(x, d->d_name);
        return;
    }
    // Path 0 means that no file was located, so there is nothing to load.
    if (!d->d_path)
        return;
    short defaultpath = path_getdefault();
    // No return lies between this call and loadbang_resume, even when the load gives null. An
    // early return added here would leave load-bangs suspended.
    loadbang_suspend();
    auto *p = (t_object *)primload(d->d_name->s_name, (short)d->d_path);
    path_setdefault(defaultpath, 0);
    if (p) {
        t_symbol *curfile = x->l_curfile;
        x->l_curfile = d->d_name;
        append_patcher(x, p, d->d_name);
        x->l_curfile = curfile;
        // The patcher was loaded only to be read, and the entries keep names and numbers instead
        // of pointers into it. It is freed before load-bangs resume.
        object_free(p);
    }
    loadbang_resume();
}

void investigate(t_dependencylist *x, t_dependency *d)
{
    auto type = (t_fourcc)d->d_type;
    if (type == k_folder)
        investigate_folder(x, d);
    else if (is_patcher_type(type))
        investigate_patcher(x, d);
}

t_dependency *add_dependency(t_dependencylist *x, t_symbol *name, short path, const t_fourcc *types, long count,
                             long flags, t_symbol *source, bool look)
{
    if (!name || !x->l_deps)
        return nullptr;
    // A file already listed is neither located nor looked into again; it only gains flags and a
    // source below.
    t_dependency *d = find_named(x->l_deps, name, types, count);
    if (!d) {
        char found[MAX_PATH_CHARS];
        // The search gets a copy because it may write the name of the file it found into the
        // buffer, and a symbol's text must stay unchanged.
        strncpy_zero(found, name->s_name, k_maxname + 1);
        t_fourcc type = 0;
        uint32_t date = 0, size = 0;
        bool wantsfolder = false;
        for (long i = 0; i < count && types; i++)
            wantsfolder = wantsfolder || types[i] == k_folder;
        if (path) {
            t_fileinfo info{};
            if (path_extendedfileinfo(found, path, &info, types, count, 0) == 0)
                type = info.type;
        } else if (count && wantsfolder) {
            // A folder asked for without a path is not searched for here. It is listed with path
            // 0, and investigate_folder resolves it by name.
            type = k_folder;
        } else {
            short at = 0;
            t_fourcc foundtype = 0;
            if (locatefile_extended(found, &at, &foundtype, types, (short)count) == 0) {
                path = at;
                type = foundtype;
            } else {
                // The failed search may have altered the buffer, so the name as asked for is put
                // back and listed with path and type 0.
                strncpy_zero(found, name->s_name, k_maxname + 1);
            }
        }
        if (path && type != k_folder) {
            path_getfilemoddate(found, path, &date);
            path_getfilesize(found, path, &size);
        }
        d = dependency_new(gensym(found), type);
        if (!d)
            return nullptr;
        d->d_diskfilemodtime = (t_atom_long)date;
        d->d_diskfilesize = (t_atom_long)size;
        d->d_path = path;
        d->d_flags = x->l_fromfolder ? (t_atom_long)DEPENDENCY_FLAG_FROMONLYFOLDER : 0;
        d->d_foundin = x->l_curfile ? x->l_curfile : empty_symbol();
        // The entry joins the list before its contents are read. A patcher that names itself,
        // directly or through others, then meets its own entry and stops; with the two steps
        // swapped the recursion would not end.
        linklist_append(x->l_deps, d);
        if (look)
            investigate(x, d);
    }
    d->d_flags |= flags;
    // The mark is set only when an entry is made, so one mention outside a folder clears it for
    // good: a file first met in a folder and later named by a box loses it.
    if (!x->l_fromfolder)
        d->d_flags &= ~DEPENDENCY_FLAG_FROMONLYFOLDER;
    add_source(d, source);
    return d;
}

// The usage lines of one object: "#CX" reaches the list while they run.
void read_fileusage(t_dependencylist *x, t_object *o, t_symbol *classname)
{
    t_binbuf *b = binbuf_new();
    if (!b)
        return;
    // The object writes its usage lines into the binbuf; evaluating them below turns them into
    // messages such as "addfile".
    object_method(o, gensym("fileusage"), b);
    char filename[MAX_FILENAME_CHARS];
    nametab_filename(filename, classname);
    t_symbol *name = gensym(filename);
    TypeList externals(TYPELIST_EXTERNALS);
    // If the class's file is already listed, the name it has there, possibly with a suffix,
    // becomes the source, so sources and entry names agree.
    if (t_dependency *listed = find_named(x->l_deps, name, externals.types, externals.count))
        name = listed->d_name;
    t_symbol *saved = x->l_cursource;
    x->l_cursource = name;
    t_symbol *cx = gensym("#CX");
    // The symbol's binding is shared by the whole program, so the previous one is saved and put
    // back. Leaving the list bound would send it later messages for "#CX".
    t_object *bound = cx->s_thing;
    cx->s_thing = (t_object *)x;
    binbuf_eval(b, 0, nullptr, nullptr);
    cx->s_thing = bound;
    x->l_cursource = saved;
    object_free(b);
}

long append_box(void *arg, t_object *box)
{
    auto *x = static_cast<t_dependencylist *>(arg);
    t_object *o = jbox_get_object((t_jbox *)box);
    if (!o)
        return 0;
    t_symbol *classname = object_classname(o);
    // Taken before the object is sent messages, so that its subpatchers are credited to the
    // patcher that holds the box.
    t_symbol *entrysource = x->l_cursource;
    if (classname && classname_isexternal(classname)) {
        char filename[MAX_FILENAME_CHARS];
        nametab_filename(filename, classname);
        TypeList externals(TYPELIST_EXTERNALS);
        add_dependency(x, gensym(filename), 0, externals.types, externals.count, 0, x->l_cursource, true);
    }
    if (object_getmethod(o, gensym("makecollective")))
        object_method(o, gensym("makecollective"));
    if (classname && object_getmethod(o, gensym("fileusage")))
        read_fileusage(x, o, classname);
    long index = 0;
    TypeList patchers(TYPELIST_PATCHERS);
    // The index carries over from call to call, so an object with several subpatchers yields them
    // in turn until null.
    while (auto *sub = (t_object *)object_subpatcher(o, &index, nullptr)) {
        t_symbol *name = patcher_filename(sub);
        if (!has_text(name))
            name = patcher_abstractionname(sub);
        if (has_text(name)) {
            // The subpatcher is already in memory, so its file is listed without being loaded (the
            // last argument is false) and the live patcher is walked instead.
            add_dependency(x, name, 0, patchers.types, patchers.count, 0, entrysource, false);
            append_patcher(x, sub, name);
        } else {
            // A patcher without a file name gets no entry; what it contains counts for the source
            // around it.
            append_patcher(x, sub, entrysource);
        }
    }
    return 0;
}

void append_patcher(t_dependencylist *x, t_object *patcher, t_symbol *source)
{
    short defaultpath = path_getdefault();
    // Making the patcher's folder the default lets files beside it be found by name. Its file name
    // becomes the source of what it names, with the given or current source standing in when it
    // has none.
    if (short path = patcher_path(patcher)) {
        t_symbol *name = patcher_filename(patcher);
        if (!has_text(name))
            name = has_text(source) ? source : x->l_cursource;
        path_setdefault(path, 0);
        source = name;
    }
    t_symbol *saved = x->l_cursource;
    x->l_cursource = source;
    t_jpatcher *p = as_patcher(patcher);
    long own = jpatcher_getnumdependencies(p);
    for (long i = 0; i < own; i++) {
        t_symbol *name = nullptr;
        t_fourcc type = 0;
        if (jpatcher_getdependencyat(p, i, &name, &type) != 0 || !name)
            continue;
        // A missing type is worked out from the suffix. If that gives nothing, the type count
        // passed below is 0, which puts no limit on the type.
        if (!type) {
            char suffix[MAX_FILENAME_CHARS];
            fileformat_suffix(name->s_name, suffix);
            type = *suffix ? fileformat_suffixtotype(gensym(suffix)) : 0;
        }
        // Only the root patcher's own entries get this flag, not those of patchers met further
        // down.
        long flags = patcher == x->l_patcher ? (long)DEPENDENCY_FLAG_EXPLICIT : 0L;
        add_dependency(x, name, 0, &type, type ? 1 : 0, flags, source, true);
    }
    long result = 0;
    if (p)
        jpatcher_iterate(p, append_box, x, JPATCHER_ITERATE_BOXES, &result);
    // The caller may be halfway through its own boxes, so its source and default folder must be
    // back in place before this returns.
    x->l_cursource = saved;
    path_setdefault(defaultpath, 0);
}

// ---- the usage lines' messages ----

void list_copyfolder(t_dependencylist *, t_symbol *, t_atom_long) {}
// Usage lines may carry "copyfolder" and "makefolder"; both are accepted and add nothing to the
// list.
void list_makefolder(t_dependencylist *, t_symbol *) {}

void *list_construct(t_object *patcher)
{
    return dependencylist_new(patcher);
}

void add_long_attr(t_class *c, const char *name, long offset)
{
    class_addattr(c, (t_object *)attr_offset_new(name, gensym("long"), 0, nullptr, nullptr, offset));
}

} // namespace

void dependencylist_initclass(void)
{
    // The list class is stored last, so testing it alone covers both classes.
    if (s_dependencylist_class)
        return;
    t_class *c = class_new("dependency", (method)dependency_construct, (method)dependency_free,
                           (long)sizeof(t_dependency), nullptr, ATOMTYPE_CANT, 0);
    class_addattr(c, (t_object *)attr_offset_new("name", gensym("symbol"), 0, nullptr, nullptr,
                                                 offsetof(t_dependency, d_name)));
    add_long_attr(c, "type", offsetof(t_dependency, d_type));
    // The value is built by sources_get, so there is no field offset, and the flags bar writing to
    // it.
    class_addattr(c, (t_object *)attr_offset_new("sources", gensym("symbol"), ATTRFLAG_NOSET | ATTRFLAG_USER_NOSET,
                                                 (method)sources_get, nullptr, 0));
    add_long_attr(c, "flags", offsetof(t_dependency, d_flags));
    add_long_attr(c, "path", offsetof(t_dependency, d_path));
    add_long_attr(c, "diskfilemodtime", offsetof(t_dependency, d_diskfilemodtime));
    add_long_attr(c, "diskfilesize", offsetof(t_dependency, d_diskfilesize));
    class_register(gensym("nobox"), c);
    s_dependency_class = c;

    c = class_new("dependencylist", (method)list_construct, (method)dependencylist_free,
                  (long)sizeof(t_dependencylist), nullptr, ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)dependencylist_refresh, "refresh", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)dependencylist_getsize, "getsize", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)dependencylist_getfilteredsize, "getfilteredsize", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)dependencylist_getindex, "getindex", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)dependencylist_getnamed, "getnamed", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)dependencylist_funall, "funall", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)dependencylist_buildcollective, "buildcollective", ATOMTYPE_CANT, 0);
    // These messages arrive as atoms from evaluated usage lines, so their argument types are
    // declared. They must follow the C parameters after the list itself: flags, name and path for
    // "addfile".
    class_addmethod(c, (method)dependencylist_addfile, "addfile", ATOMTYPE_LONG, ATOMTYPE_SYMBOL, ATOMTYPE_LONG, 0);
    class_addmethod(c, (method)dependencylist_addfilename, "addfilename", ATOMTYPE_LONG, ATOMTYPE_SYMBOL, 0);
    class_addmethod(c, (method)dependencylist_addfilename, "addpathname", ATOMTYPE_LONG, ATOMTYPE_SYMBOL, 0);
    class_addmethod(c, (method)list_copyfolder, "copyfolder", ATOMTYPE_SYMBOL, ATOMTYPE_LONG, 0);
    class_addmethod(c, (method)list_makefolder, "makefolder", ATOMTYPE_SYMBOL, 0);
    class_register(gensym("nobox"), c);
    s_dependencylist_class = c;
}

bool dependency_isfactoryexternal(t_dependency *d)
{
    auto type = (t_fourcc)d->d_type;
    // The class property is looked up only for these two types; other entries answer false without
    // it.
    return (type == FOURCC('i', 'L', 'a', 'X') || type == FOURCC('i', 'L', 'a', 'F')) &&
           classfilename_getproperty(d->d_name, gensym("tdlfactoryexternal")) == gensym("yes");
}

t_dependency *dependency_new(t_symbol *name, t_fourcc type)
{
    dependencylist_initclass();
    auto *d = (t_dependency *)object_alloc(s_dependency_class);
    if (!d)
        return nullptr;
    d->d_name = name ? name : empty_symbol();
    d->d_type = (t_atom_long)type;
    d->d_sources = atomarray_new(0, nullptr);
    d->d_flags = d->d_path = d->d_diskfilemodtime = d->d_diskfilesize = 0;
    d->d_foundin = empty_symbol();
    return d;
}

t_dependencylist *dependencylist_new(t_object *patcher)
{
    dependencylist_initclass();
    auto *x = (t_dependencylist *)object_alloc(s_dependencylist_class);
    if (!x)
        return nullptr;
    x->l_patcher = patcher;
    // With both lists null, the first refresh has nothing to take over and walks everything. With
    // a null patcher it returns at once, and dependencylist_getsize then gives 0.
    x->l_deps = x->l_prevdeps = nullptr;
    x->l_cursource = nullptr;
    x->l_fromfolder = 0;
    x->l_takenover = nullptr;
    x->l_curfile = nullptr;
    dependencylist_refresh(x);
    return x;
}

void dependencylist_free(t_dependencylist *x)
{
    if (!x)
        return;
    // The patcher is only referenced by the list, so it is left alone here.
    free_list(x->l_deps);
    x->l_deps = nullptr;
}

void dependencylist_refresh(t_dependencylist *x)
{
    // l_prevdeps is set only while a refresh runs over an earlier list, so a call arriving from
    // inside that walk returns without swapping the lists again.
    if (!x || !x->l_patcher || x->l_prevdeps)
        return;
    t_linklist *fresh = new_list();
    if (!fresh)
        return;
    // The set lives on the stack for this refresh alone, so l_takenover is nulled before
    // returning.
    NameSet takenover;
    x->l_prevdeps = x->l_deps;
    x->l_deps = fresh;
    x->l_takenover = &takenover;
    x->l_cursource = nullptr;
    x->l_curfile = empty_symbol();
    x->l_fromfolder = 0;
    append_patcher(x, x->l_patcher, empty_symbol());
    // The old entries go with their list, so a t_dependency pointer must not be kept across a
    // refresh.
    free_list(x->l_prevdeps);
    x->l_prevdeps = nullptr;
    x->l_takenover = nullptr;
}

long dependencylist_getsize(t_dependencylist *x)
{
    return x && x->l_deps ? linklist_getsize(x->l_deps) : 0;
}

long dependencylist_getfilteredsize(t_dependencylist *x, long flags)
{
    long count = 0;
    for (long i = 0, n = dependencylist_getsize(x); i < n; i++) {
        t_dependency *d = dependencylist_getindex(x, i);
        if ((flags & DEPENDENCYLIST_BUILD_NOFACTORY) && dependency_isfactoryexternal(d))
            continue;
        // A folder with a path is left out, while one with path 0 is counted. Five entries, among
        // them one such folder and one factory external, give 3 with
        // DEPENDENCYLIST_BUILD_NOFACTORY and 4 without.
        if ((t_fourcc)d->d_type == k_folder && d->d_path)
            continue;
        count++;
    }
    return count;
}

t_dependency *dependencylist_getindex(t_dependencylist *x, long index)
{
    if (!x || !x->l_deps || index < 0)
        return nullptr;
    return (t_dependency *)linklist_getindex(x->l_deps, index);
}

t_dependency *dependencylist_getnamed(t_dependencylist *x, t_symbol *name, const t_fourcc *types, long count)
{
    return x ? find_named(x->l_deps, name, types, count) : nullptr;
}

void dependencylist_funall(t_dependencylist *x, t_dependency_fn fn, void *arg)
{
    // The count is read once, so entries that the callback adds are not passed to it. A null
    // callback ends the loop before it starts.
    for (long i = 0, n = dependencylist_getsize(x); fn && i < n; i++)
        fn(dependencylist_getindex(x, i), arg);
}

void dependencylist_addfile(t_dependencylist *x, t_atom_long flags, t_symbol *name, t_atom_long path)
{
    // An odd flags value drops the request, as does a null name.
    if (!x || !name || (flags & 1))
        return;
    TypeList types(TYPELIST_PATCHERS | TYPELIST_EXTERNALS);
    // While usage lines run, l_cursource names the object's file; outside a walk it is null and
    // the empty symbol stands in.
    add_dependency(x, name, (short)path, types.types, types.count, 0, x->l_cursource ? x->l_cursource : empty_symbol(),
                   true);
}

void dependencylist_addfilename(t_dependencylist *x, t_atom_long flags, t_symbol *name)
{
    // Path 0 makes add_dependency search for the name instead of checking one folder.
    dependencylist_addfile(x, flags, name, 0);
}
