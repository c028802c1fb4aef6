// A patcher's list of dependencies: kept as small blocks in a list made on
// the first addition, saved and restored with the patcher dictionary. The
// "dependency" message that edits and reports it, the computed list of a
// whole tree and building a collective from it belong to the documents
// library; the patcher only keeps (and frees) the computed list.
#include "jpatcherlib/patcher/file/jpatcher_depend.h"

#include <vector>

#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/dictionary.h"
#include "core/kernel/containers/linklist.h"
#include "core/files/io/filetype.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/obex.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/patcher/jpatcher_internal.h"

namespace {

// The lookup behind the accessors below: a null patcher, a patcher without a list and a negative
// index all give null here, while an index past the end is left to linklist_getindex.
t_jpatcher_dependency *entry_at(t_jpatcher *x, long index)
{
    if (!x || !x->p_dependencies || index < 0)
        return nullptr;
    return (t_jpatcher_dependency *)linklist_getindex(x->p_dependencies, index);
}

// The symbol starts as null, so a type that fileformat_filetypetosym gives no symbol for comes out
// as the empty symbol, and the caller can store the result without a check.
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

} // namespace

long jpatcher_getnumdependencies(t_jpatcher *x)
{
    return x && x->p_dependencies ? linklist_getsize(x->p_dependencies) : 0;
}

t_err jpatcher_getdependencyat(t_jpatcher *x, long index, t_symbol **name, t_fourcc *type)
{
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

// The block is changed in place, so this index and those of the other entries stay as they were.
t_err jpatcher_setdependencyat(t_jpatcher *x, long index, t_symbol *name, t_fourcc type)
{
    t_jpatcher_dependency *e = entry_at(x, index);
    if (!e)
        return ERR_GENERIC;
    e->d_name = name;
    e->d_type = type;
    return ERR_NONE;
}

// Names are compared as symbols, by pointer. With entries (a, 'fold') and (a, 'JSON'), searching a
// with type 0 gives 0, with 'JSON' it gives 1, and with 'TEXT' it gives -1.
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
    // Both name and type must be equal here. Type 0 is not a wildcard as it is in
    // jpatcher_getdependencyindex, so (a, 0) can be added beside (a, 'fold').
    for (long i = 0, n = jpatcher_getnumdependencies(x); i < n; i++) {
        t_jpatcher_dependency *e = entry_at(x, i);
        if (e->d_name == name && e->d_type == type)
            return ERR_GENERIC;
    }
    if (!x->p_dependencies) {
        if (!(x->p_dependencies = linklist_new()))
            return ERR_GENERIC;
        // The list owns its entries as plain memory blocks, so they must come from sysmem and not
        // from object_alloc.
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
    // This one test covers a null patcher, a missing list and a bad index, so the list can be used
    // directly below.
    if (!entry_at(x, index))
        return ERR_GENERIC;
    // The entry goes with its memory, and later ones move down by one: after removing index 1 of
    // three, the old index 2 is 1.
    linklist_deleteindex(x->p_dependencies, index);
    tell_editor(x);
    return ERR_NONE;
}

// Only the first match goes. With type 0 that is the first entry of the name, whatever its type.
t_err jpatcher_removedependency(t_jpatcher *x, t_symbol *name, t_fourcc type)
{
    long index = jpatcher_getdependencyindex(x, name, type);
    return index < 0 ? ERR_GENERIC : jpatcher_removedependencyat(x, index);
}

void jpatcher_cleardependencies(t_jpatcher *x)
{
    if (!x || !x->p_dependencies)
        return;
    object_free(x->p_dependencies);
    // Null stands for "no entries" throughout, and lets the next addition make a fresh list.
    x->p_dependencies = nullptr;
}

void jpatcher_cleardependencylist(t_jpatcher *x)
{
    jpatcher_keepdependencylist(x, nullptr);
}

t_object *jpatcher_keptdependencylist(t_jpatcher *x)
{
    return x ? x->p_dependencylist : nullptr;
}

// The patcher takes over the list it is given, so the caller must not free it. Passing the list
// already kept changes nothing; without that test it would be freed and then stored.
void jpatcher_keepdependencylist(t_jpatcher *x, t_object *list)
{
    if (!x || x->p_dependencylist == list)
        return;
    if (x->p_dependencylist)
        object_free(x->p_dependencylist);
    x->p_dependencylist = list;
}

void jpatcher_updatedependencies(t_jpatcher *x)
{
    t_object *editor = nullptr;
    if (x && object_obex_lookup(x, gensym("dependencies_editor"), &editor) == ERR_NONE && editor)
        object_method(editor, gensym("updatedependencies"));
}

t_err jpatcher_savedependencies(t_jpatcher *x, t_dictionary *d)
{
    long n = jpatcher_getnumdependencies(x);
    // Without entries no key is written at all, which jpatcher_restoredependencies reads back as
    // an empty list.
    if (!d || n == 0)
        return ERR_NONE;
    std::vector<t_atom> entries((size_t)n);
    for (long i = 0; i < n; i++) {
        t_jpatcher_dependency *e = entry_at(x, i);
        t_dictionary *entry = dictionary_new();
        dictionary_appendsym(entry, gensym("name"), e->d_name);
        // The type is written as a symbol, not as its number; restoring turns it back with
        // fileformat_symtofiletype.
        dictionary_appendsym(entry, gensym("type"), type_symbol(e->d_type));
        atom_setobj(&entries[(size_t)i], entry);
    }
    dictionary_appendatoms(d, gensym("dependencies"), n, entries.data());
    return ERR_NONE;
}

t_err jpatcher_restoredependencies(t_jpatcher *x, t_dictionary *d)
{
    if (!x)
        return ERR_NONE;
    // The old entries go before the dictionary is looked at, so one without the key leaves the
    // patcher with none.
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
        // An entry without a name is skipped, while one without a type is kept with type 0.
        if (dictionary_getsym(entry, gensym("name"), &name) != ERR_NONE)
            continue;
        t_fourcc type = 0;
        if (dictionary_getsym(entry, gensym("type"), &typesym) == ERR_NONE && typesym)
            fileformat_symtofiletype(typesym, &type);
        // Going through the normal addition drops repeated entries: (a, 'fold'), (a, 'fold') and a
        // nameless one restore as a single entry. A refused entry does not stop the rest.
        jpatcher_adddependency(x, name, type);
    }
    return ERR_NONE;
}
