// File kinds: named groups of suffix and type pairs ("patcher", "helpfile"),
// refined by the folder a file lies in, for the locating functions and the
// file-name cache. Registrations run on the main thread at start-up.
#include <cstdio>
#include <cstring>
#include <string>

#include "core/kernel/messages/atom.h"
#include "core/kernel/containers/attr.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/containers/class_attr.h"
#include "core/kernel/containers/dictionary.h"
#include "core/files/io/filetype.h"
#include "core/files/paths/fileref.h"
#include "core/kernel/containers/hashtab.h"
#include "core/kernel/containers/linklist.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/containers/object_attr.h"
#include "core/files/paths/path.h"
#include "core/kernel/base/post.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/memory/sysmem.h"

namespace {

// Finds the kind of a file through two hash tables, one from a kind's name to its object and one
// from a combined suffix-and-type key to the kind owning that pair. filekind_add fills both
// tables, and filekind_define sets a kind's parent, folder and display setting. filekind_getobj
// gets a file's suffix and type from the file-type table, looks the key up, then lets the folders
// above the file replace the kind by one of its children. Kinds are made on first mention, and
// nothing here takes one out of the tables.
struct t_filekind {
    // Must stay the first member: the tables hold &fk_ob, and look-ups cast that pointer back to
    // the whole kind.
    t_object fk_ob;
    t_symbol *fk_name;
    // Mirrors membership in the parent's fk_children; filekind_define changes both together.
    t_filekind *fk_parent;
    char fk_showextension;
    t_symbol *fk_definedfoldername;
    t_linklist *fk_children;
    t_linklist *fk_pairs;          // t_kindpair blocks
};

struct t_kindpair {
    t_symbol *suffix;
    t_symbol *type;
};

// How many folders filekind_getobj tries, counting the file's own folder as the first.
constexpr int k_folder_levels = 4;

t_class *s_filekind_class = nullptr;
t_hashtab *s_filekind_symbolmap = nullptr;
t_hashtab *s_filekind_typemap = nullptr;

void *filekind_new(t_symbol *name)
{
    auto *x = static_cast<t_filekind *>(object_alloc(s_filekind_class));
    if (!x)
        return nullptr;
    x->fk_name = name;
    x->fk_parent = nullptr;
    x->fk_showextension = 0;
    x->fk_definedfoldername = ps_nothing;
    x->fk_children = linklist_new();
    x->fk_pairs = linklist_new();
    linklist_flags(x->fk_children, 1);
    linklist_flags(x->fk_pairs, 4);
    return x;
}

void filekind_free(t_filekind *x)
{
    linklist_chuck(x->fk_children);
    object_free(x->fk_pairs);
}

// Hands out one atom the way attribute getters do.
t_err hand_out(long *ac, t_atom **av, const t_atom &value)
{
    char alloc = 0;
    if (atom_alloc(ac, av, &alloc) != 0)
        return ERR_OUT_OF_MEM;
    **av = value;
    *ac = 1;
    return ERR_NONE;
}

// The field holds a pointer to another kind, so the attribute needs this getter to answer with the
// parent's name; a kind without a parent answers ps_nothing.
t_err get_parent(t_filekind *x, void *, long *ac, t_atom **av)
{
    t_atom a;
    atom_setsym(&a, x->fk_parent ? x->fk_parent->fk_name : ps_nothing);
    return hand_out(ac, av, a);
}

// The folder named by "definedfoldername" is not searched for on this
// platform's search list yet: the kind answers 0, as for no folder.
t_err get_definedpath(t_filekind *, void *, long *ac, t_atom **av)
{
    t_atom a;
    atom_setlong(&a, 0);
    return hand_out(ac, av, a);
}

// Looks up without creating: null for a null name, before the tables exist, or for a name not
// mentioned so far.
t_filekind *find_kind(t_symbol *name)
{
    t_object *o = nullptr;
    if (!name || !s_filekind_symbolmap || hashtab_lookup(s_filekind_symbolmap, name, &o) != 0)
        return nullptr;
    return reinterpret_cast<t_filekind *>(o);
}

t_filekind *find_or_make_kind(t_symbol *name)
{
    if (t_filekind *k = find_kind(name))
        return k;
    auto *k = static_cast<t_filekind *>(filekind_new(name));
    if (k)
        hashtab_store(s_filekind_symbolmap, name, &k->fk_ob);
    return k;
}

// Joins both parts into one symbol so that a single table can map the pair: ".pat" and "zunb" give
// "suff_.pat/type_zunb". Registration and look-up must both build their keys here, or they will
// not meet.
t_symbol *pair_key(t_symbol *suffix, t_symbol *type)
{
    std::string key = std::string("suff_") + suffix->s_name + "/type_" + type->s_name;
    return gensym(key.c_str());
}

// The last component of a slash path name; cuts it off.
bool pop_component(std::string &path, std::string &leaf)
{
    // Trailing slashes go first, so "/a/b/" yields the leaf "b" and leaves "/a". A lone "/" is
    // kept and ends the walk below.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos || path.size() <= 1)
        return false;
    leaf = path.substr(slash + 1);
    path.erase(slash);
    return !leaf.empty();
}

// Searches direct children only and compares the folder name exactly, case included. The first
// child in list order wins.
t_filekind *child_for_folder(t_filekind *kind, const std::string &folder)
{
    long n = linklist_getsize(kind->fk_children);
    for (long i = 0; i < n; i++) {
        auto *c = static_cast<t_filekind *>(linklist_getindex(kind->fk_children, i));
        if (c && folder == c->fk_definedfoldername->s_name)
            return c;
    }
    return nullptr;
}

}  // namespace

ZUN_EXTERN void filekind_initclass(void)
{
    // The class pointer is set only after registration, so it doubles as the "already done" mark;
    // after a failed class_new the next call tries again.
    if (s_filekind_class)
        return;
    t_class *c = class_new("filekind", as_method(filekind_new), as_method(filekind_free), sizeof(t_filekind),
                           nullptr, ATOMTYPE_SYMBOL, 0);
    if (!c)
        return;
    t_symbol *sym = gensym("symbol");
    class_addattr(c, (t_object *)attr_offset_new("name", sym, 0x2, nullptr, nullptr,
                                                 offsetof(t_filekind, fk_name)));
    class_addattr(c, (t_object *)attr_offset_new("parent", sym, 0x2, as_method(get_parent), nullptr,
                                                 offsetof(t_filekind, fk_parent)));
    class_addattr(c, (t_object *)attr_offset_new("showextension", gensym("char"), 0, nullptr, nullptr,
                                                 offsetof(t_filekind, fk_showextension)));
    class_addattr(c, (t_object *)attr_offset_new("definedfoldername", sym, 0, nullptr, nullptr,
                                                 offsetof(t_filekind, fk_definedfoldername)));
    class_addattr(c, (t_object *)attr_offset_new("definedpath", gensym("long"), 0x2,
                                                 as_method(get_definedpath), nullptr, 0));
    class_register(gensym("nobox"), c);
    s_filekind_class = c;
    s_filekind_symbolmap = hashtab_new(0);
    s_filekind_typemap = hashtab_new(0);
    hashtab_flags(s_filekind_symbolmap, 1);
    hashtab_flags(s_filekind_typemap, 1);
}

ZUN_EXTERN void filekind_add(t_symbol *kind, t_symbol *suffix, t_symbol *type, t_symbol *)
{
    if (!kind || !suffix || !type)
        return;
    filekind_initclass();
    // Still null when the class could not be made; nothing can be registered then.
    if (!s_filekind_typemap)
        return;
    t_symbol *key = pair_key(suffix, type);
    t_object *owner = nullptr;
    // The first kind to claim a pair keeps it. A repeated registration, even under another kind,
    // changes nothing and adds no second block to fk_pairs.
    if (hashtab_lookup(s_filekind_typemap, key, &owner) == 0 && owner)
        return;
    t_filekind *k = find_or_make_kind(kind);
    auto *pair = reinterpret_cast<t_kindpair *>(sysmem_newptr(sizeof(t_kindpair)));
    if (!k || !pair) {
        // Either of the two may have failed. A kind made just before stays in the name table
        // without this pair.
        sysmem_freeptr(pair);
        return;
    }
    *pair = {suffix, type};
    hashtab_store(s_filekind_typemap, key, &k->fk_ob);
    linklist_append(k->fk_pairs, pair);
}

ZUN_EXTERN void filekind_define(long ac, t_atom *av)
{
    if (ac < 1 || !av || av[0].a_type != ATOMTYPE_SYMBOL || av[0].a_w.w_sym == ps_nothing)
        return;
    filekind_initclass();
    t_filekind *k = find_or_make_kind(av[0].a_w.w_sym);
    t_dictionary *d = dictionary_new();
    if (!k || !d) {
        if (d)
            object_free(d);
        return;
    }
    // The first atom is the kind's name, so the attribute arguments start at the second.
    attr_args_dictionary(d, (short)(ac - 1), av + 1);
    t_symbol *s = nullptr;
    t_atom_long n = 0;
    if (dictionary_getsym(d, gensym("parent"), &s) == 0) {
        // The parent must have been mentioned earlier: an unknown name is ignored, not created, so
        // parents have to be defined before their children.
        t_filekind *parent = find_kind(s);
        if (parent && parent != k) {
            // A kind sits in one parent's list at a time, so it leaves the former parent before
            // joining the new one. The index test below keeps a repeated definition from listing
            // it twice.
            if (k->fk_parent && k->fk_parent != parent)
                linklist_chuckobject(k->fk_parent->fk_children, k);
            if (linklist_objptr2index(parent->fk_children, k) < 0)
                linklist_append(parent->fk_children, k);
            k->fk_parent = parent;
        }
    }
    // Settings missing from the arguments keep their earlier values, so a kind can be defined in
    // several steps.
    if (dictionary_getlong(d, gensym("showextension"), &n) == 0)
        k->fk_showextension = (char)n;
    if (dictionary_getsym(d, gensym("folder"), &s) == 0)
        k->fk_definedfoldername = s;
    object_free(d);
}

ZUN_EXTERN long filekind_getobj(const char *name, short path, t_object **kind)
{
    if (kind)
        *kind = nullptr;
    if (!name || !s_filekind_typemap)
        return -1;
    t_fourcc type = 0;
    t_symbol *typesym = ps_nothing;
    // A return of 1 is not enough: fileformat_filetype also answers 1 with type 0 for an
    // unregistered suffix, hence the extra test on type.
    if (fileformat_filetype(name, path, &type, nullptr, 0, 1) && type)
        typesym = fileformat_filetypetosym(type, nullptr);
    char suffix[MAX_FILENAME_CHARS];
    // Tried first because it can return a double suffix ending in ".xml"; the plain last suffix is
    // the fallback when the table has no entry for the suffix and type.
    fileformat_typesuffix(name, suffix, type ? &type : nullptr, type ? 1 : 0);
    if (!suffix[0])
        fileformat_suffix(name, suffix);
    // Keys are compared exactly, so the suffix is lowered first: "NOTES.TXT" then finds the pair
    // registered as ".txt".
    for (char *p = suffix; *p; p++)
        *p = (char)tolower((unsigned char)*p);
    t_object *o = nullptr;
    long err = hashtab_lookup(s_filekind_typemap, pair_key(gensym(suffix), typesym), &o);
    if (err || !o)
        return err ? err : -1;
    auto *k = reinterpret_cast<t_filekind *>(o);
    char folder[MAX_PATH_CHARS];
    if (linklist_getsize(k->fk_children) > 0 && path != -1 && path_topathname(path, "", folder) == 0) {
        char slash[MAX_PATH_CHARS];
        std::string dir = path_nameconform(folder, slash, PATH_STYLE_SLASH, PATH_TYPE_BOOT) == 0 ? slash : folder;
        std::string leaf;
        // Walks from the file's folder outward and stops at the first match, so the innermost
        // folder decides. For a file in "/x/help/a/b" the leaves tried are "b", "a", "help", "x";
        // a child defined for "help" wins at the third.
        for (int level = 0; level < k_folder_levels && pop_component(dir, leaf); level++)
            if (t_filekind *c = child_for_folder(k, leaf)) {
                k = c;
                break;
            }
    }
    if (kind)
        *kind = &k->fk_ob;
    return 0;
}

// Fills in a name even when it fails: with no registered kind the answer is "folder" or "file"
// together with -1, so callers must use the return value to tell these from a real kind.
ZUN_EXTERN long filekind_getname(const char *name, short path, t_symbol **kindname)
{
    t_object *k = nullptr;
    if (filekind_getobj(name, path, &k) == 0 && k) {
        if (kindname)
            *kindname = reinterpret_cast<t_filekind *>(k)->fk_name;
        return 0;
    }
    if (kindname)
        *kindname = gensym(path_namesfolder(path, name, 0) ? "folder" : "file");
    return -1;
}

ZUN_EXTERN long filekind_getproperty(t_symbol *kind, t_symbol *attr, long *ac, t_atom **av)
{
    t_filekind *k = find_kind(kind);
    if (!k)
        return -1;
    return object_attr_getvalueof(&k->fk_ob, attr, ac, av);
}

// The array passes to the caller, who frees it with sysmem_freeptr. Types may repeat, one for each
// pair: the built-in "patcher" pairs give zunb, zunb, TEXT, JSON and a count of 4.
ZUN_EXTERN long filekind_getfiletypes(t_symbol *kind, long *count, t_fourcc **types, char *found)
{
    if (count)
        *count = 0;
    if (types)
        *types = nullptr;
    if (found)
        *found = 0;
    t_filekind *k = find_kind(kind);
    if (!k)
        return -1;
    long n = linklist_getsize(k->fk_pairs);
    // At least one element is allocated, so a kind without pairs still succeeds, with a count of 0
    // and found 0.
    auto *out = reinterpret_cast<t_fourcc *>(sysmem_newptr(std::max(n, 1L) * (long)sizeof(t_fourcc)));
    if (!out)
        return -1;
    for (long i = 0; i < n; i++)
        fileformat_symtofiletype(static_cast<t_kindpair *>(linklist_getindex(k->fk_pairs, i))->type, &out[i]);
    if (types)
        *types = out;
    else
        sysmem_freeptr(out);
    if (count)
        *count = n;
    if (found)
        *found = n > 0;
    return 0;
}

ZUN_EXTERN void filekind_dump(void)
{
    post("current kind mappings:");
    if (!s_filekind_typemap)
        return;
    long kc = 0;
    t_symbol **kv = nullptr;
    if (hashtab_getkeys(s_filekind_typemap, &kc, &kv) != 0)
        return;
    for (long i = 0; i < kc; i++) {
        t_object *o = nullptr;
        if (hashtab_lookup(s_filekind_typemap, kv[i], &o) == 0 && o)
            post(" %s -> %s", kv[i]->s_name, reinterpret_cast<t_filekind *>(o)->fk_name->s_name);
    }
    // The key array was allocated for this call and is released here; the symbols in it are not.
    sysmem_freeptr(kv);
}
