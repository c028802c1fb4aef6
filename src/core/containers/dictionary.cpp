// The dictionary and its entries: an ordered table from symbols to atoms.
// The hash table finds an entry by key, the list keeps the entries in the
// order of addition and owns them; an entry owns its object value unless
// its flags say it only refers to it.
#include "core/containers/dictionary.h"
#include "core/containers/dictionary_internal.h"

#include <atomic>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/messages/atom.h"
#include "core/containers/atomarray.h"
#include "core/messages/binbuf.h"
#include "core/base/file_hooks.h"
#include "core/containers/class_attr.h"
#include "core/objects/class.h"
#include "core/containers/linklist_internal.h"
#include "core/objects/mess.h"
#include "core/objects/object.h"
#include "core/containers/object_attr.h"
#include "core/base/post.h"
#include "core/containers/string_object.h"
#include "core/objects/symbol.h"
#include "jpatcherlib/jsonreader.h"
#include "jpatcherlib/jsonwriter.h"

// Routes the appends through dictionary_appendatom_flags, which drops an earlier entry of the key,
// indexes the new one in the hash table and puts it at the end of the list. Reads start at
// dictionary_findentry; the long, float, symbol and object getters pass through
// dictionary_getatom, which rewrites a stored string as a symbol, so a read can change the
// dictionary. Removal takes an entry out of both containers before freeing it, since the two must
// hold the same entries. Both constructors run dictionary_initclass first, and the JSON reader and
// writer turn whole dictionaries into text and back.
t_class *g_dictionary_class = nullptr;
t_class *g_dictionary_entry_class = nullptr;

// Dictionaries alive now, nested ones included: dictionary_new raises it and dictionary_free
// lowers it.
static std::atomic<long> s_instances{0};

// Either bit alone is enough to make an entry leave its object value to someone else.
static constexpr long k_entry_shared = DICTIONARY_ENTRY_REFERENCE | DICTIONARY_ENTRY_DATA;

// ---- values held as objects ----

static bool owns_value(const t_dictionary_entry *e)
{
    return !(e->de_flags & k_entry_shared);
}

static const char *string_text(t_object *s)
{
    const char *text = string_getptr((t_string *)s);
    return text ? text : "";
}

// A string value read as a symbol for good: the stored atom itself becomes
// the symbol of the text, and the string goes when it was owned.
static void string_to_symbol(t_atom *a, bool owned)
{
    if (!atomisstring(a))
        return;
    // The object pointer is saved first because atom_setsym overwrites the word of the atom that
    // holds it; the free below still needs it.
    t_object *s = a->a_w.w_obj;
    t_symbol *sym = gensym(string_text(s));
    atom_setsym(a, sym);
    if (owned)
        object_free(s);
}

// Turns the entry's string, or the strings directly inside its atom array, into symbols in place.
// Arrays nested within that array are not entered.
static void convert_value(t_dictionary_entry *e)
{
    t_atom *a = &e->de_value;
    if (atomisstring(a)) {
        string_to_symbol(a, owns_value(e));
        return;
    }
    if (!atomisatomarray(a))
        return;
    auto *array = (t_atomarray *)a->a_w.w_obj;
    long ac = 0;
    t_atom *av = nullptr;
    atomarray_getatoms(array, &ac, &av);
    // For items the array's own flag decides ownership, not the entry's flags. A list stored with
    // DICTIONARY_ENTRY_REFERENCE sits in an array without this flag, so its strings are replaced
    // by symbols here but not freed.
    bool owned = atomarray_getflags(array) & ATOMARRAY_FLAG_FREECHILDREN;
    for (long i = 0; i < ac; i++)
        string_to_symbol(av + i, owned);
}

static bool has_class(const t_atom *a, t_symbol *name)
{
    // The type and null tests come first, so owned_classname is asked only about a real object
    // pointer. Names are compared as pointers, which works because gensym returns one symbol per
    // text.
    return a->a_type == ATOMTYPE_OBJECT && a->a_w.w_obj && owned_classname(a->a_w.w_obj) == name;
}

static t_symbol *sym_dictionary()
{
    // A local static is set on the first call, so gensym does not run during static initialization
    // of the program.
    static t_symbol *s = gensym("dictionary");
    return s;
}

static t_symbol *sym_atomarray()
{
    static t_symbol *s = gensym("atomarray");
    return s;
}

// ---- entries ----

t_dictionary_entry *dictionary_entry_new(t_symbol *key, const t_atom *value)
{
    dictionary_initclass();
    auto *e = (t_dictionary_entry *)object_alloc(g_dictionary_entry_class);
    if (!e)
        return nullptr;
    e->de_key = key;
    e->de_flags = 0;
    // The atom is copied as it is: an object in it is not duplicated, and with flags 0 the entry
    // now owns it. A null value gives a zeroed atom.
    if (value)
        e->de_value = *value;
    else
        e->de_value = t_atom{};
    return e;
}

// Free method of the entry class, reached through object_free. To keep an object alive, callers
// either set a sharing flag or overwrite de_value before freeing the entry, as
// drop_entry_keep_value and remove_entry do.
void dictionary_entry_free(t_dictionary_entry *e)
{
    if (!e)
        return;
    t_atom *a = &e->de_value;
    if (a->a_type == ATOMTYPE_OBJECT && a->a_w.w_obj && owns_value(e))
        object_free(a->a_w.w_obj);
    a->a_type = ATOMTYPE_NONE;
}

t_symbol *dictionary_entry_getkey(t_dictionary_entry *e)
{
    return e ? e->de_key : nullptr;
}

// Hands out a shallow copy, so an object in it still belongs to whoever owned it before. With a
// null entry *value is left as it was.
void dictionary_entry_getvalue(t_dictionary_entry *e, t_atom *value)
{
    if (e && value)
        *value = e->de_value;
}

// ---- life cycle ----

static bool make_containers(t_dictionary *d)
{
    d->d_hashtab = hashtab_new(0);
    d->d_linklist = linklist_new();
    if (d->d_hashtab)
        hashtab_flags(d->d_hashtab, ITEMFLAG_SILENT);   // private table: nobody listens
    // One container may exist while the other failed; free_containers tests each pointer by
    // itself, so it can clean up after that.
    return d->d_hashtab && d->d_linklist;
}

// The table only indexes the entries, so it goes without its values; the
// list then frees the entries and with them their owned values.
static void free_containers(t_dictionary *d)
{
    if (d->d_hashtab)
        hashtab_chuck(d->d_hashtab);
    if (d->d_linklist)
        object_free(d->d_linklist);
    // With both pointers null, a second call finds nothing to release.
    d->d_hashtab = nullptr;
    d->d_linklist = nullptr;
}

t_dictionary *dictionary_new(void)
{
    dictionary_initclass();
    auto *d = (t_dictionary *)object_alloc(g_dictionary_class);
    if (!d)
        return nullptr;
    // Counted before the containers are made, because on failure object_free runs dictionary_free,
    // which lowers the count again.
    s_instances++;
    if (!make_containers(d)) {
        object_free(d);
        return nullptr;
    }
    return d;
}

void dictionary_free(t_dictionary *d)
{
    if (!d)
        return;
    free_containers(d);
    s_instances--;
}

long dictionary_instancecount(void)
{
    return s_instances.load();
}

// Empties by replacing both containers instead of removing entries one by one. Entry pointers and
// atom arrays obtained earlier dangle afterwards, while the dictionary's own address stays valid.
t_err dictionary_clear(t_dictionary *d)
{
    if (!d)
        return ERR_INVALID_PTR;
    free_containers(d);
    return make_containers(d) ? ERR_NONE : ERR_OUT_OF_MEM;
}

// Both containers get the flag, since an entry has to go into or out of the two together.
t_err dictionary_readonly(t_dictionary *d, long flag)
{
    if (!d)
        return ERR_INVALID_PTR;
    hashtab_readonly(d->d_hashtab, flag);
    linklist_readonly(d->d_linklist, flag);
    return ERR_NONE;
}

// ---- adding ----

t_dictionary_entry *dictionary_findentry(t_dictionary *d, t_symbol *key)
{
    t_object *e = nullptr;
    // A null dictionary, a null key and an unknown key all end here with null, so callers need
    // just one test.
    if (!d || !key || hashtab_lookup(d->d_hashtab, key, &e) != ERR_NONE)
        return nullptr;
    return (t_dictionary_entry *)e;
}

// Frees an entry whose value the caller keeps.
static void drop_entry_keep_value(t_dictionary_entry *e)
{
    // Clearing the value first stops dictionary_entry_free from seeing an object and releasing it.
    e->de_value = t_atom{};
    object_free(e);
}

// On success the entry takes over an object value unless a sharing flag is set; on each error path
// the value stays the caller's. The flags must be set before the entry is stored, because they
// decide what its free method releases.
t_err dictionary_appendatom_flags(t_dictionary *d, t_symbol *key, const t_atom *value, long flags)
{
    if (!d || !key || !value)
        return ERR_GENERIC;
    t_dictionary_entry *e = dictionary_entry_new(key, value);
    if (!e)
        return ERR_GENERIC;
    e->de_flags = (int32_t)flags;
    // The earlier entry is freed together with an object it owns, so putting that same object back
    // under its key needs dictionary_chuckentry first. A replaced key also moves to the end:
    // adding a, b and then a again gives the order b, a.
    dictionary_deleteentry(d, key);
    t_err err = hashtab_store(d->d_hashtab, key, (t_object *)e);
    if (err) {
        drop_entry_keep_value(e);
        return err;
    }
    // linklist_append gives a negative result on failure. The key is then taken back out of the
    // table, which would otherwise point at a freed entry.
    if (linklist_append(d->d_linklist, e) < 0) {
        hashtab_chuckkey(d->d_hashtab, key);
        drop_entry_keep_value(e);
        return ERR_GENERIC;
    }
    return ERR_NONE;
}

t_err dictionary_appendatom(t_dictionary *d, t_symbol *key, const t_atom *value)
{
    return dictionary_appendatom_flags(d, key, value, 0);
}

t_err dictionary_appendlong(t_dictionary *d, t_symbol *key, t_atom_long value)
{
    // A stack atom will do, as dictionary_entry_new copies it into the entry.
    t_atom a;
    atom_setlong(&a, value);
    return dictionary_appendatom(d, key, &a);
}

t_err dictionary_appendfloat(t_dictionary *d, t_symbol *key, double value)
{
    t_atom a;
    atom_setfloat(&a, value);
    return dictionary_appendatom(d, key, &a);
}

t_err dictionary_appendsym(t_dictionary *d, t_symbol *key, t_symbol *value)
{
    t_atom a;
    atom_setsym(&a, value);
    return dictionary_appendatom(d, key, &a);
}

// With flags 0 the dictionary becomes the owner once this succeeds; after an error the caller
// still has to free the object.
t_err dictionary_appendobject_flags(t_dictionary *d, t_symbol *key, t_object *value, long flags)
{
    t_atom a;
    a.a_type = ATOMTYPE_OBJECT;
    a.a_w.w_obj = value;
    return dictionary_appendatom_flags(d, key, &a, flags);
}

t_err dictionary_appendobject(t_dictionary *d, t_symbol *key, t_object *value)
{
    return dictionary_appendobject_flags(d, key, value, 0);
}

t_err dictionary_appendstring(t_dictionary *d, t_symbol *key, const char *text)
{
    if (!d)
        return ERR_GENERIC;
    auto *s = (t_object *)string_new(text);
    if (!s)
        return ERR_GENERIC;
    t_err err = dictionary_appendobject(d, key, s);
    // A failed append leaves the string with its caller, which is this function, so it is released
    // here.
    if (err)
        object_free(s);
    return err;
}

t_err dictionary_appendatoms_flags(t_dictionary *d, t_symbol *key, long argc, const t_atom *argv, long flags)
{
    if (!d)
        return ERR_GENERIC;
    t_atomarray *array = atomarray_new(argc, (t_atom *)argv);
    if (!array)
        return ERR_GENERIC;
    // The flags govern the items, not the array. The array itself is added below with flags 0, so
    // the dictionary owns it in both cases, and the free-children flag decides whether the objects
    // inside go with it.
    if (!(flags & k_entry_shared))
        atomarray_flags(array, ATOMARRAY_FLAG_FREECHILDREN);
    t_err err = dictionary_appendatomarray(d, key, (t_object *)array);
    if (err) {
        atomarray_flags(array, 0);   // the objects are still the caller's
        object_free(array);
    }
    return err;
}

t_err dictionary_appendatoms(t_dictionary *d, t_symbol *key, long argc, const t_atom *argv)
{
    return dictionary_appendatoms_flags(d, key, argc, argv, 0);
}

// Accepts just an object of class "atomarray" and then takes ownership of it; a refused object
// stays the caller's.
t_err dictionary_appendatomarray(t_dictionary *d, t_symbol *key, t_object *array)
{
    if (!array || object_classname(array) != sym_atomarray())
        return ERR_GENERIC;
    return dictionary_appendobject(d, key, array);
}

t_err dictionary_appenddictionary(t_dictionary *d, t_symbol *key, t_object *value)
{
    if (!value || object_classname(value) != sym_dictionary())
        return ERR_GENERIC;
    return dictionary_appendobject(d, key, value);
}

t_err dictionary_appendbinbuf(t_dictionary *d, t_symbol *key, void *binbuf)
{
    auto *b = (t_binbuf *)binbuf;
    // A null buffer counts as 0 atoms and is refused below just like an empty one.
    long count = b ? binbuf_countatoms(b) : 0;
    if (count <= 0)
        return ERR_GENERIC;
    std::vector<t_atom> atoms;
    // Running out of memory becomes an error code here, so no exception leaves the function.
    try {
        atoms.resize((size_t)count);
    } catch (...) {
        return ERR_GENERIC;
    }
    long typepos = 0, valuepos = 0, n = 0;
    // Each call moves typepos and valuepos on to the next atom. Reading stops early when one
    // fails: with a count of 5 and a failure on the fourth call, n is 3 and three atoms are
    // stored.
    while (n < count && binbuf_getatom(b, &typepos, &valuepos, &atoms[(size_t)n]) == 0)
        n++;
    return dictionary_appendatoms(d, key, n, atoms.data());
}

// ---- reading ----

t_err dictionary_getatom(t_dictionary *d, t_symbol *key, t_atom *value)
{
    t_dictionary_entry *e = dictionary_findentry(d, key);
    if (!e)
        return ERR_GENERIC;
    // The conversion is stored, not just returned: after this call dictionary_entryisstring
    // answers 0 for the key, and an owned string object is gone.
    if (atomisstring(&e->de_value))
        string_to_symbol(&e->de_value, owns_value(e));
    // A null value is allowed and turns the call into a test for presence, as dictionary_hasentry
    // uses it. An object in the copied atom is borrowed.
    if (value)
        *value = e->de_value;
    return ERR_NONE;
}

t_err dictionary_getlong(t_dictionary *d, t_symbol *key, t_atom_long *value)
{
    t_atom a;
    if (dictionary_getatom(d, key, &a))
        return ERR_GENERIC;
    // The entry's type is not checked: a key that exists gives ERR_NONE with whatever atom_getlong
    // makes of the atom. dictionary_getsym and dictionary_getobject do insist on their type.
    if (value)
        *value = atom_getlong(&a);
    return ERR_NONE;
}

t_err dictionary_getfloat(t_dictionary *d, t_symbol *key, double *value)
{
    t_atom a;
    if (dictionary_getatom(d, key, &a))
        return ERR_GENERIC;
    if (value)
        *value = atom_getfloat(&a);
    return ERR_NONE;
}

t_err dictionary_getsym(t_dictionary *d, t_symbol *key, t_symbol **value)
{
    t_atom a;
    if (dictionary_getatom(d, key, &a))
        return ERR_GENERIC;
    bool is_sym = a.a_type == ATOMTYPE_SYMBOL;
    // An entry that is no symbol still writes a symbol to *value before the error is returned,
    // whereas a missing key leaves *value untouched.
    if (value)
        *value = is_sym ? a.a_w.w_sym : gensym("");
    return is_sym ? ERR_NONE : ERR_GENERIC;
}

t_err dictionary_getobject(t_dictionary *d, t_symbol *key, t_object **value)
{
    t_atom a;
    // String objects do not come out here: dictionary_getatom has already turned them into
    // symbols, so they fail the type test.
    if (dictionary_getatom(d, key, &a) || a.a_type != ATOMTYPE_OBJECT)
        return ERR_GENERIC;
    if (value)
        *value = a.a_w.w_obj;
    return ERR_NONE;
}

// Serves the dictionary and atom array getters. The object is borrowed, so it must not be freed
// and lasts no longer than its owner keeps it.
static t_err get_classed_object(t_dictionary *d, t_symbol *key, t_object **value, t_symbol *name)
{
    t_atom a;
    if (dictionary_getatom(d, key, &a) || !has_class(&a, name))
        return ERR_GENERIC;
    if (value)
        *value = a.a_w.w_obj;
    return ERR_NONE;
}

t_err dictionary_getdictionary(t_dictionary *d, t_symbol *key, t_object **value)
{
    return get_classed_object(d, key, value, sym_dictionary());
}

t_err dictionary_getatomarray(t_dictionary *d, t_symbol *key, t_object **value)
{
    return get_classed_object(d, key, value, sym_atomarray());
}

// Texts that must outlive the call; a dollar atom of 10 or more reads as $0.
static const char *dollar_text(t_atom_long n)
{
    static const char *const k_texts[] = {"$0", "$1", "$2", "$3", "$4", "$5", "$6", "$7", "$8", "$9"};
    // Negative numbers take the first text too: 9 gives "$9", while 12 and -1 both give "$0".
    return (n >= 0 && n <= 9) ? k_texts[n] : k_texts[0];
}

// Gives a text without changing the atom. Numbers fall to the default case and are not formatted.
static const char *value_text(const t_atom *a)
{
    switch (a->a_type) {
    case ATOMTYPE_SYMBOL:
        return a->a_w.w_sym ? a->a_w.w_sym->s_name : "";
    case ATOMTYPE_SEMI:
        return ";";
    case ATOMTYPE_COMMA:
        return ",";
    case ATOMTYPE_DOLLAR:
        return dollar_text(a->a_w.w_long);
    case ATOMTYPE_DOLLSYM: {
        // The text is built in a local string that ends with this block, so it is interned and the
        // symbol's name is returned instead. A symbol foo gives "$foo".
        std::string text = "$";
        text += a->a_w.w_sym ? a->a_w.w_sym->s_name : "";
        return gensym(text.c_str())->s_name;
    }
    case ATOMTYPE_OBJECT:
        return atomisstring(a) ? string_text(a->a_w.w_obj) : "";
    default:
        return "";
    }
}

t_err dictionary_getstring(t_dictionary *d, t_symbol *key, const char **value)
{
    t_dictionary_entry *e = dictionary_findentry(d, key);
    if (!e)
        return ERR_GENERIC;
    // For a string value this points into the string object. A later dictionary_getatom or
    // converting dictionary_getatoms on the key frees an owned string, so the text must be used or
    // copied before that.
    if (value)
        *value = value_text(&e->de_value);
    return ERR_NONE;
}

t_err dictionary_getatoms_ext(t_dictionary *d, t_symbol *key, long convert, long *argc, t_atom **argv)
{
    if (!argc || !argv)
        return ERR_GENERIC;
    t_dictionary_entry *e = dictionary_findentry(d, key);
    if (!e)
        return ERR_GENERIC;
    // Conversion rewrites the stored strings for good; with convert 0 they come out as objects and
    // the entry is unchanged.
    if (convert)
        convert_value(e);
    // The caller gets pointers to stored atoms and must not free them: an array lends its own, and
    // a single value is shown as a list of one inside the entry. They hold until the entry is
    // replaced, removed or cleared.
    if (atomisatomarray(&e->de_value))
        return atomarray_getatoms((t_atomarray *)e->de_value.a_w.w_obj, argc, argv);
    *argc = 1;
    *argv = &e->de_value;
    return ERR_NONE;
}

t_err dictionary_getatoms(t_dictionary *d, t_symbol *key, long *argc, t_atom **argv)
{
    return dictionary_getatoms_ext(d, key, 1, argc, argv);
}

t_err dictionary_copyatoms(t_dictionary *d, t_symbol *key, long *argc, t_atom **argv)
{
    long n = 0;
    t_atom *own = nullptr;
    t_err err = dictionary_getatoms(d, key, &n, &own);
    if (err)
        return err;
    // The atoms in own are still the dictionary's; copyatoms fills the caller's count and array
    // from them.
    return copyatoms(n, own, argc, argv);
}

t_err dictionary_getdeflong(t_dictionary *d, t_symbol *key, t_atom_long *value, t_atom_long def)
{
    t_err err = dictionary_getlong(d, key, value);
    // The default is written but the error is still returned, so a caller content with the default
    // has to ignore the result.
    if (err && value)
        *value = def;
    return err;
}

t_err dictionary_getdeffloat(t_dictionary *d, t_symbol *key, double *value, double def)
{
    t_err err = dictionary_getfloat(d, key, value);
    if (err && value)
        *value = def;
    return err;
}

t_err dictionary_getdefsym(t_dictionary *d, t_symbol *key, t_symbol **value, t_symbol *def)
{
    t_err err = dictionary_getsym(d, key, value);
    // This also covers an entry of another type, where dictionary_getsym has already written a
    // symbol that def now replaces.
    if (err && value)
        *value = def;
    return err;
}

t_err dictionary_getdefatom(t_dictionary *d, t_symbol *key, t_atom *value, t_atom *def)
{
    t_err err = dictionary_getatom(d, key, value);
    // A null def leaves *value as it was.
    if (err && value && def)
        *value = *def;
    return err;
}

t_err dictionary_getdefstring(t_dictionary *d, t_symbol *key, const char **value, char *def)
{
    t_err err = dictionary_getstring(d, key, value);
    // The def pointer itself is handed out, so its text has to live as long as the result is used.
    if (err && value)
        *value = def;
    return err;
}

t_err dictionary_getdefatoms(t_dictionary *d, t_symbol *key, long *argc, t_atom **argv, t_atom *def)
{
    t_err err = dictionary_getatoms(d, key, argc, argv);
    if (err && argv)
        *argv = def;
    return err;
}

t_err dictionary_copydefatoms(t_dictionary *d, t_symbol *key, long *argc, t_atom **argv, t_atom *def)
{
    return dictionary_getdefatoms(d, key, argc, argv, def);
}

// ---- tests and keys ----

long dictionary_hasentry(t_dictionary *d, t_symbol *key)
{
    // Testing this way converts a stored string to a symbol, so ask dictionary_entryisstring first
    // if that matters.
    return dictionary_getatom(d, key, nullptr) == ERR_NONE ? 1 : 0;
}

long dictionary_entryisstring(t_dictionary *d, t_symbol *key)
{
    // Looks at the entry directly, because dictionary_getatom would convert the string and make
    // the answer 0.
    t_dictionary_entry *e = dictionary_findentry(d, key);
    return e && atomisstring(&e->de_value) ? 1 : 0;
}

long dictionary_entryisatomarray(t_dictionary *d, t_symbol *key)
{
    t_atom a;
    return dictionary_getatom(d, key, &a) == ERR_NONE && has_class(&a, sym_atomarray()) ? 1 : 0;
}

long dictionary_entryisdictionary(t_dictionary *d, t_symbol *key)
{
    t_atom a;
    return dictionary_getatom(d, key, &a) == ERR_NONE && has_class(&a, sym_dictionary()) ? 1 : 0;
}

t_atom_long dictionary_getentrycount(t_dictionary *d)
{
    return d ? (t_atom_long)linklist_getsize(d->d_linklist) : 0;
}

t_err dictionary_getkeys(t_dictionary *d, long *numkeys, t_symbol ***keys)
{
    if (!d || !numkeys || !keys)
        return ERR_GENERIC;
    *numkeys = 0;
    *keys = nullptr;
    // An empty dictionary succeeds with a null array. Without this early return the null check at
    // the end could report it as an error.
    if (dictionary_getentrycount(d) == 0)
        return ERR_NONE;
    hashtab_getkeys(d->d_hashtab, numkeys, keys);
    return *keys ? ERR_NONE : ERR_GENERIC;
}

t_err dictionary_getkeys_ordered(t_dictionary *d, long *numkeys, t_symbol ***keys)
{
    if (!d || !numkeys || !keys)
        return ERR_GENERIC;
    *numkeys = 0;
    *keys = nullptr;
    // The count is taken before the lock, so the list may change in between. The loop stops at
    // count to stay inside the buffer, and *numkeys gets the number really written: with 3 counted
    // and 4 present, 3 keys are returned.
    long count = dictionary_getentrycount(d);
    if (count == 0)
        return ERR_NONE;
    auto *out = (t_symbol **)sysmem_newptr(count * (long)sizeof(t_symbol *));
    if (!out)
        return ERR_GENERIC;
    long n = 0;
    ListLock lock(d->d_linklist);
    for (t_llelem *el = d->d_linklist->l_head; el && n < count; el = el->l_next)
        out[n++] = ((t_dictionary_entry *)el->l_item)->de_key;
    *numkeys = n;
    *keys = out;
    return ERR_NONE;
}

void dictionary_freekeys(t_dictionary *, long, t_symbol **keys)
{
    // Null is accepted, so the result for an empty dictionary can be passed straight back.
    if (keys)
        sysmem_freeptr(keys);
}

// ---- removing and walking ----

static t_err remove_entry(t_dictionary *d, t_symbol *key, bool keep_value)
{
    t_dictionary_entry *e = dictionary_findentry(d, key);
    if (!e)
        return ERR_GENERIC;
    // The entry leaves the table and the list before it is freed, so neither is left pointing at
    // released memory.
    hashtab_chuckkey(d->d_hashtab, key);
    linklist_chuckobject(d->d_linklist, e);
    // Turning the value into a number hides the object from dictionary_entry_free. The caller must
    // have fetched the object beforehand, because its pointer is lost here.
    if (keep_value)
        atom_setlong(&e->de_value, 0);
    object_free(e);
    return ERR_NONE;
}

t_err dictionary_deleteentry(t_dictionary *d, t_symbol *key)
{
    return remove_entry(d, key, false);
}

t_err dictionary_chuckentry(t_dictionary *d, t_symbol *key)
{
    return remove_entry(d, key, true);
}

void dictionary_funall(t_dictionary *d, t_dictionary_entryfun fun, void *arg)
{
    // The list's items are the entries themselves, which is why a callback taking an entry can
    // stand in for one taking a list item.
    if (d && fun)
        linklist_funall(d->d_linklist, (t_llfun)fun, arg);
}

// ---- attributes ----

t_err dictionary_appendattribute(t_dictionary *d, t_symbol *key, t_symbol *attrname, t_object *obj)
{
    return dictionary_appendattribute_frozen(d, key, attrname, 0, obj);
}

// The value stays its owner's: a single object atom is only referenced,
// and a list is held in an array that does not own its objects.
t_err dictionary_appendattribute_frozen(t_dictionary *d, t_symbol *key, t_symbol *attrname, long frozen,
                                        t_object *obj)
{
    t_object *attr = obj ? object_attr_get(obj, attrname) : nullptr;
    if (!attr)
        return ERR_GENERIC;
    // A count of 0 and a null array ask the getter to supply the storage, which is why av is freed
    // below.
    long ac = 0;
    t_atom *av = nullptr;
    t_err err = frozen ? object_attr_getvalueof_frozen(obj, attrname, 0, &ac, &av)
                       : object_attr_getvalueof(obj, attrname, &ac, &av);
    if (err)
        return err;
    // An array attribute is stored as an array even with one item, so its form does not depend on
    // its length. Other attributes with one atom become a plain value; those with 0 or several
    // atoms become a list.
    if (ac == 1 && object_classname(attr) != gensym("attr_offset_array"))
        err = dictionary_appendatom_flags(d, key, av, DICTIONARY_ENTRY_REFERENCE);
    else
        err = dictionary_appendatoms_flags(d, key, ac, av, DICTIONARY_ENTRY_REFERENCE);
    if (av)
        sysmem_freeptr(av);
    return err;
}

t_err dictionary_getattribute(t_dictionary *d, t_symbol *key, t_symbol *attrname, t_object *obj)
{
    if (!obj)
        return ERR_GENERIC;
    auto *prototype = (t_dictionary *)class_extra_lookup(object_class(obj), gensym("prototype"));
    // Without a dictionary the values come from the "prototype" dictionary kept with the object's
    // class.
    t_dictionary *source = d ? d : prototype;
    if (!source)
        return ERR_GENERIC;
    long ac = 0;
    t_atom *av = nullptr;
    t_err err = dictionary_getatoms(source, key, &ac, &av);
    // A key missing in d is looked up in the prototype as well. When d is null the prototype has
    // already been searched, so d is tested to skip a second try.
    if (err && d && prototype)
        err = dictionary_getatoms(prototype, key, &ac, &av);
    if (err)
        return err;
    return object_attr_setvalueof(obj, attrname, ac, av);
}

// ---- storage as JSON text ----

t_err dictionary_serializeblob(t_dictionary *d, t_handle *out)
{
    if (!d || !out)
        return ERR_GENERIC;
    t_object *writer = jsonwriter_new();
    if (!writer)
        return ERR_GENERIC;
    t_err err = jsonwriter_writedictionary(writer, (t_object *)d);
    if (err == ERR_NONE) {
        jsonwriter_getoutput(writer, out);
        // The writer is freed just below while *out stays in use, so the output is detached from
        // it first. The handle is then the caller's to free.
        jsonwriter_detachoutput(writer, 1);
    }
    object_free(writer);
    return err;
}

// Swaps the containers of two dictionaries, so that each holds the other's entries.
static void swap_contents(t_dictionary *a, t_dictionary *b)
{
    std::swap(a->d_hashtab, b->d_hashtab);
    std::swap(a->d_linklist, b->d_linklist);
}

t_err dictionary_deserializeblob(t_dictionary *d, long size, const char *text)
{
    if (!d || !text || size < 0)
        return ERR_GENERIC;
    t_object *reader = jsonreader_new();
    if (!reader)
        return ERR_GENERIC;
    t_atom result{};
    t_err err = jsonreader_parse_len(reader, text, size, &result);
    // The reader can go at once, as the parsed value in result is used without it.
    object_free(reader);
    if (err)
        return err;
    t_object *parsed = result.a_type == ATOMTYPE_OBJECT ? result.a_w.w_obj : nullptr;
    // Swapping keeps the address of d, so pointers to it stay good. The former entries move into
    // parsed and are freed with it. A document that parses to something else leaves the entries of
    // d alone.
    if (parsed && has_class(&result, sym_dictionary()))
        swap_contents(d, (t_dictionary *)parsed);
    if (parsed)
        object_free(parsed);
    return err;
}

// ---- dictionary files ----

// The type of dictionary files: 'JSON'.
static constexpr uint32_t k_json_file_type = 0x4a534f4e;

t_err dictionary_read(const char *filename, short path, t_dictionary **d)
{
    if (!d)
        return ERR_GENERIC;
    *d = nullptr;
    t_handle text = nullptr;
    long length = 0;
    t_err err = file_hooks_read(filename, path, &text, &length);
    if (err)
        return err;
    // A leading UTF-8 byte-order mark is not part of the document.
    static const unsigned char k_bom[] = {0xEF, 0xBB, 0xBF};
    // The extra byte moves the terminating zero along, which the parser needs because it is given
    // no length. For a length of 10, 8 bytes move: 7 of text and the zero.
    if (length >= 3 && !memcmp(*text, k_bom, 3))
        memmove(*text, *text + 3, (size_t)(length - 3 + 1));
    t_object *reader = jsonreader_new();
    if (!reader) {
        sysmem_freehandle(text);
        return ERR_GENERIC;
    }
    t_atom result{};
    err = jsonreader_parse(reader, *text, &result);
    // Three outcomes follow: a parse error is reported, a dictionary is handed to the caller to
    // free, and another object is freed, leaving *d null with no error.
    if (err) {
        char message[256];
        // The message is made from both the reader and the text, so neither may be freed before
        // this point.
        jsonreader_errorstring(reader, *text, message);
        printf("dictionary_read error in %s:\n", filename);
        printf("%s", message);
        printf("\n");
        fflush(stdout);
        zun::error("dictionary_read error in %s: %s", filename, message);
    } else if (has_class(&result, sym_dictionary())) {
        *d = (t_dictionary *)result.a_w.w_obj;
    } else if (result.a_type == ATOMTYPE_OBJECT && result.a_w.w_obj) {
        object_free(result.a_w.w_obj);
    }
    sysmem_freehandle(text);
    object_free(reader);
    return err;
}

t_err dictionary_write(t_dictionary *d, const char *filename, short path)
{
    t_object *writer = jsonwriter_new();
    if (!writer)
        return ERR_GENERIC;
    t_err err = jsonwriter_writedictionary(writer, (t_object *)d);
    t_handle text = nullptr;
    jsonwriter_getoutput(writer, &text);
    // The text is used just when writing the JSON succeeded. It is still the writer's, so it goes
    // to the file before the writer is freed and has no free of its own here.
    if (!err)
        err = file_hooks_write(filename, path, *text, (long)strlen(*text), k_json_file_type);
    if (err)
        object_error(nullptr, "error %d writing %s", (int)err, filename ? filename : "");
    object_free(writer);
    return err;
}

// ---- debug output ----

static void dump_line(long tostdout, const char *text)
{
    // The text goes through "%s" so that percent signs in keys or values are not taken as format
    // codes.
    if (tostdout)
        cpost("%s\n", text);
    else
        post("%s", text);
}

static void dump_entries(t_dictionary *d, long recurse, long tostdout);

// Prints the inside of a dictionary or an atom array and returns at once for other values, whose
// text the caller has already printed.
static void dump_value(const t_atom *a, long recurse, long tostdout)
{
    char line[512];
    if (has_class(a, sym_dictionary())) {
        dump_line(tostdout, "--begin--");
        dump_entries((t_dictionary *)a->a_w.w_obj, recurse, tostdout);
        dump_line(tostdout, "--end--");
        return;
    }
    if (!has_class(a, sym_atomarray()))
        return;
    auto *array = (t_atomarray *)a->a_w.w_obj;
    long ac = 0;
    t_atom *av = nullptr;
    atomarray_getatoms(array, &ac, &av);
    snprintf(line, sizeof line, "-> atomarray (%ld items)", ac);
    dump_line(tostdout, line);
    for (long i = 0; i < ac; i++) {
        snprintf(line, sizeof line, "%ld: %s", i, atom_string(av + i));
        dump_line(tostdout, line);
        // Just dictionaries are opened further; an array inside an array stays a single item line.
        if (has_class(av + i, sym_dictionary()))
            dump_value(av + i, recurse, tostdout);
    }
}

static void dump_entries(t_dictionary *d, long recurse, long tostdout)
{
    if (!d)
        return;
    // The lock is held while nested values are printed as well, so the list cannot change under
    // the walk.
    ListLock lock(d->d_linklist);
    for (t_llelem *el = d->d_linklist->l_head; el; el = el->l_next) {
        auto *e = (t_dictionary_entry *)el->l_item;
        char line[1024];
        snprintf(line, sizeof line, "key: %s, type %ld, value %s", e->de_key ? e->de_key->s_name : "",
                 (long)e->de_value.a_type, atom_string(&e->de_value));
        dump_line(tostdout, line);
        // A flag and not a depth: it is handed down unchanged, so nested dictionaries are followed
        // to the bottom.
        if (recurse)
            dump_value(&e->de_value, recurse, tostdout);
    }
}

void dictionary_dump(t_dictionary *d, long recurse, long tostdout)
{
    dump_entries(d, recurse, tostdout);
}

void postdictionary(t_object *d)
{
    t_object *writer = jsonwriter_new();
    if (!writer)
        return;
    jsonwriter_writedictionary(writer, d);
    t_handle text = nullptr;
    jsonwriter_getoutput(writer, &text);
    // The text is the writer's, so it is posted before the writer is freed. post cuts its output
    // at POST_MAXLEN, 2048, so a large dictionary is shown in part.
    if (text && *text)
        post("%s", *text);
    object_free(writer);
}

// ---- the classes ----

struct Binding {
    // The message name need not match the function: "getorderedkeys" is bound to
    // dictionary_getkeys_ordered.
    const char *name;
    method fn;
};

void dictionary_initclass(void)
{
    // The class pointer is set last, so this flag is what stops a nested call from starting over
    // while the classes are being made.
    static bool making = false;
    if (g_dictionary_class || making)
        return;
    making = true;
    // Dictionary values may be atom arrays and strings, so those classes are prepared before the
    // first dictionary can exist.
    atomarray_init();
    string_initclass();
    t_class *ec = class_new("dictionary_entry", as_method(dictionary_entry_new), as_method(dictionary_entry_free),
                            (long)sizeof(t_dictionary_entry), nullptr, ATOMTYPE_CANT, 0);
    if (ec) {
        class_addmethod(ec, as_method(dictionary_entry_getkey), "getkey", ATOMTYPE_CANT, 0);
        class_addmethod(ec, as_method(dictionary_entry_getvalue), "getvalue", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), ec);
    }
    t_class *c = class_new("dictionary", as_method(dictionary_new), as_method(dictionary_free),
                           (long)sizeof(t_dictionary), nullptr, 0);
    if (c) {
        // Functions absent from this table, such as dictionary_chuckentry, dictionary_hasentry and
        // dictionary_getstring, are reached by direct call and not by message through this class.
        const Binding bindings[] = {
            {"appendlong", as_method(dictionary_appendlong)},
            {"appendfloat", as_method(dictionary_appendfloat)},
            {"appendsym", as_method(dictionary_appendsym)},
            {"appendatom", as_method(dictionary_appendatom)},
            {"appendattribute", as_method(dictionary_appendattribute)},
            {"appendatoms", as_method(dictionary_appendatoms)},
            {"appendatomarray", as_method(dictionary_appendatomarray)},
            {"appenddictionary", as_method(dictionary_appenddictionary)},
            {"getlong", as_method(dictionary_getlong)},
            {"getfloat", as_method(dictionary_getfloat)},
            {"getsym", as_method(dictionary_getsym)},
            {"getatom", as_method(dictionary_getatom)},
            {"getattribute", as_method(dictionary_getattribute)},
            {"getatoms", as_method(dictionary_getatoms)},
            {"copyatoms", as_method(dictionary_copyatoms)},
            {"getatomarray", as_method(dictionary_getatomarray)},
            {"getdictionary", as_method(dictionary_getdictionary)},
            {"getentrycount", as_method(dictionary_getentrycount)},
            {"getkeys", as_method(dictionary_getkeys)},
            {"getorderedkeys", as_method(dictionary_getkeys_ordered)},
            {"freekeys", as_method(dictionary_freekeys)},
            {"deleteentry", as_method(dictionary_deleteentry)},
            {"clear", as_method(dictionary_clear)},
            {"funall", as_method(dictionary_funall)},
            {"object_clone", as_method(dictionary_clone)},
            {"copyunique", as_method(dictionary_copyunique)},
            {"readonly", as_method(dictionary_readonly)},
            {"serializeblob", as_method(dictionary_serializeblob)},
            {"deserializeblob", as_method(dictionary_deserializeblob)},
        };
        for (const Binding &b : bindings)
            class_addmethod(c, b.fn, b.name, ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), c);
    }
    // Published only once complete: instances point into the method list,
    // which moves while methods are added.
    g_dictionary_entry_class = ec;
    // Set after the entry class because the test at the top looks at this pointer. If the class
    // could not be made it stays null, and with the flag cleared the next call tries again.
    g_dictionary_class = c;
    making = false;
}
