// The dictionary and its entries: an ordered table from symbols to atoms.
// Every call takes the dictionary's lock for its whole work, so a dictionary
// can be shared between threads; values are copied out under the lock.
// The storage itself (slots, index, inline values) is dictionary_store.cpp.
#include "core/kernel/containers/dictionary.h"
#include "core/kernel/containers/dictionary_runtime.h"
#include "core/kernel/containers/dictionary_internal.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <iterator>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/kernel/messages/atom.h"
#include "core/kernel/containers/atomarray.h"
#include "core/kernel/messages/binbuf.h"
#include "core/kernel/seams/files_seam.h"
#include "core/kernel/containers/class_attr.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/containers/object_attr_runtime.h"
#include "core/kernel/base/post.h"
#include "core/kernel/containers/string_object.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/containers/jsonreader.h"
#include "core/kernel/containers/jsonwriter.h"

t_class *g_dictionary_class = nullptr;
t_class *g_dictionary_entry_class = nullptr;

// ---- values ----

static t_symbol *sym_dictionary()
{
    static t_symbol *s = gensym("dictionary");
    return s;
}

static t_symbol *sym_atomarray()
{
    static t_symbol *s = gensym("atomarray");
    return s;
}

static bool has_class(const t_atom *a, t_symbol *name)
{
    return a->a_type == ATOMTYPE_OBJECT && a->a_w.w_obj && owned_classname(a->a_w.w_obj) == name;
}

static bool is_array_value(const t_atom *a)
{
    return a->a_type == DICT_ATOM_ARRAY || has_class(a, sym_atomarray());
}

static bool is_dictionary_value(const t_atom *a)
{
    return a->a_type == DICT_ATOM_STORE || has_class(a, sym_dictionary());
}

// The value as the getters read it, without making objects of inline lists
// or tables (numbers read from them are 0 all the same).
static t_atom number_view(const t_atom *a)
{
    if (a->a_type == DICT_ATOM_TEXT) {
        t_atom s;
        atom_setsym(&s, gensym(dict_text(a)->text));
        return s;
    }
    if (dict_is_inline(a->a_type)) {
        t_atom o;
        atom_setobj(&o, nullptr);
        return o;
    }
    // A string made an object reads as its text, as it did inline.
    if (atomisstring(a)) {
        t_atom s;
        const char *text = string_getptr((t_string *)a->a_w.w_obj);
        atom_setsym(&s, gensym(text ? text : ""));
        return s;
    }
    return *a;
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
    if (value)
        e->de_value = *value;
    else
        e->de_value = t_atom{};
    return e;
}

void dictionary_entry_free(t_dictionary_entry *e)
{
    if (!e)
        return;
    t_atom *a = &e->de_value;
    if (a->a_type == ATOMTYPE_OBJECT && a->a_w.w_obj && !(e->de_flags & k_entry_shared))
        object_free(a->a_w.w_obj);
    a->a_type = ATOMTYPE_NONE;
}

t_symbol *dictionary_entry_getkey(t_dictionary_entry *e)
{
    return e ? e->de_key : nullptr;
}

void dictionary_entry_getvalue(t_dictionary_entry *e, t_atom *value)
{
    if (e && value)
        *value = e->de_value;
}

// ---- life cycle ----

t_dictionary *dictionary_new(void)
{
    DictStore *s = dictstore_new(4);
    if (!s)
        return nullptr;
    t_dictionary *d = dictionary_wrapstore(s);
    if (!d) {
        free(s);
        return nullptr;
    }
    dict_count_instances(1);
    return d;
}

// Also reached for a dictionary whose store a free loop has taken over.
void dictionary_free(t_dictionary *d)
{
    if (!d)
        return;
    DictStore *s = d->d_store;
    d->d_store = nullptr;
    dictstore_free(s);
    if (d->d_lock)
        d->d_lock->~DictMutex();
    d->d_lock = nullptr;
}

// A store of its own with room for at most this many entries is emptied in
// place, keeping its room: a dictionary filled and cleared again and again
// (a save's box dictionary) does not grow its room anew each time.
constexpr uint32_t k_kept_room = 64;

t_err dictionary_clear(t_dictionary *d)
{
    if (!d)
        return ERR_INVALID_PTR;
    {
        t_atom room[k_kept_room];
        long owned = -1;
        {
            DictLock lock(*d->d_lock);
            DictStore *s = d->d_store;
            if (!s->arena && s->capacity <= k_kept_room) {
                owned = dictstore_takevalues(s, room);
                d->d_readonly = 0;
                d->d_readonce = 0;
            }
        }
        if (owned >= 0) {
            dict_release_values(room, owned);
            return ERR_NONE;
        }
    }
    DictStore *fresh = dictstore_new(4);
    if (!fresh)
        return ERR_OUT_OF_MEM;
    dict_count_instances(1);
    DictStore *old;
    {
        DictLock lock(*d->d_lock);
        old = d->d_store;
        d->d_store = fresh;
        d->d_readonly = 0;
        d->d_readonce = 0;
    }
    dictstore_free(old);
    return ERR_NONE;
}

// Kept for callers that mark tables they only read; every call still locks.
t_err dictionary_readonly(t_dictionary *d, long flag)
{
    if (!d)
        return ERR_INVALID_PTR;
    DictLock lock(*d->d_lock);
    d->d_readonly = flag ? 1 : 0;
    return ERR_NONE;
}

// ---- adding ----

static bool same_object(const t_atom *a, const t_atom *b)
{
    return a->a_type == ATOMTYPE_OBJECT && b->a_type == ATOMTYPE_OBJECT && a->a_w.w_obj == b->a_w.w_obj;
}

// Replaces the key's entry, if any, by a new last one, as one step.
t_err dictionary_appendatom_flags(t_dictionary *d, t_symbol *key, const t_atom *value, long flags)
{
    if (!d || !key || !value)
        return ERR_GENERIC;
    DictLock lock(*d->d_lock);
    DictStore *s = d->d_store;
    if (DictSlot *old = dictstore_find(s, key)) {
        // Storing the object the entry already holds must not free it.
        bool keep = same_object(&old->value, value) && !(old->flags & k_entry_shared);
        dictstore_remove(s, old, keep);
    }
    return dictstore_append(s, key, value, (int32_t)flags) ? ERR_NONE : ERR_GENERIC;
}

t_err dictionary_appendatom(t_dictionary *d, t_symbol *key, const t_atom *value)
{
    return dictionary_appendatom_flags(d, key, value, 0);
}

t_err dictionary_appendlong(t_dictionary *d, t_symbol *key, t_atom_long value)
{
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

// The text is kept inline; it is made a string object only when asked for one.
t_err dictionary_appendstring(t_dictionary *d, t_symbol *key, const char *text)
{
    if (!d)
        return ERR_GENERIC;
    DictText *t = dicttext_new(text ? text : "", text ? strlen(text) : 0);
    if (!t)
        return ERR_GENERIC;
    t_atom a;
    dict_setinline(&a, DICT_ATOM_TEXT, t);
    t_err err = dictionary_appendatom(d, key, &a);
    if (err)
        free(t);
    return err;
}

// A list of plain atoms (no objects) kept as a block of the storage, which
// reads, copies and writes as the atom array it stands for and is made one
// only when asked for as an object; false when the list has objects. An
// empty list is a block too, as the JSON reader makes it from "[ ]" (a
// cord's midpoints, say).
static bool append_plain_list(t_dictionary *d, t_symbol *key, long argc, const t_atom *argv, t_err *err)
{
    if (argc < 0 || (argc > 0 && !argv) || argc > (long)UINT32_MAX)
        return false;
    for (long i = 0; i < argc; i++)
        if (argv[i].a_type == ATOMTYPE_OBJECT || dict_is_inline(argv[i].a_type))
            return false;
    DictArray *block = dictlist_new((uint32_t)argc);
    if (!block) {
        *err = ERR_GENERIC;
        return true;
    }
    if (argc)
        memcpy(block->atoms, argv, (size_t)argc * sizeof(t_atom));
    t_atom value;
    dict_setinline(&value, DICT_ATOM_ARRAY, block);
    *err = dictionary_appendatom_flags(d, key, &value, 0);
    if (*err)
        free(block);
    return true;
}

t_err dictionary_appendatoms_flags(t_dictionary *d, t_symbol *key, long argc, const t_atom *argv, long flags)
{
    if (!d)
        return ERR_GENERIC;
    t_err plain = ERR_NONE;
    if (append_plain_list(d, key, argc, argv, &plain))
        return plain;
    t_atomarray *array = atomarray_new(argc, (t_atom *)argv);
    if (!array)
        return ERR_GENERIC;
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
    long count = b ? binbuf_countatoms(b) : 0;
    if (count <= 0)
        return ERR_GENERIC;
    std::vector<t_atom> atoms;
    try {
        atoms.resize((size_t)count);
    } catch (...) {
        return ERR_GENERIC;
    }
    long typepos = 0, valuepos = 0, n = 0;
    while (n < count && binbuf_getatom(b, &typepos, &valuepos, &atoms[(size_t)n]) == 0)
        n++;
    return dictionary_appendatoms(d, key, n, atoms.data());
}

// ---- reading ----

// Runs fun with the key's slot under the dictionary's lock; -1 when the
// dictionary or the key is missing.
template <typename Fun> static t_err with_slot(t_dictionary *d, t_symbol *key, Fun &&fun)
{
    if (!d || !key)
        return ERR_GENERIC;
    DictLock lock(*d->d_lock);
    DictSlot *slot = dictstore_find(d->d_store, key);
    if (!slot)
        return ERR_GENERIC;
    return fun(slot);
}

// A string value reads as the symbol of its text; the stored value stays a
// string, whole, for later reads and saves.
t_err dictionary_getatom(t_dictionary *d, t_symbol *key, t_atom *value)
{
    return with_slot(d, key, [&](DictSlot *slot) {
        if (value) {
            if (slot->value.a_type == DICT_ATOM_ARRAY || slot->value.a_type == DICT_ATOM_STORE)
                dict_touch(d->d_store);   // made an object in place
            *value = dict_plain_atom(&slot->value);
        }
        return ERR_NONE;
    });
}

static t_err get_number_atom(t_dictionary *d, t_symbol *key, t_atom *out)
{
    return with_slot(d, key, [&](DictSlot *slot) {
        *out = number_view(&slot->value);
        return ERR_NONE;
    });
}

t_err dictionary_getlong(t_dictionary *d, t_symbol *key, t_atom_long *value)
{
    t_atom a;
    if (get_number_atom(d, key, &a))
        return ERR_GENERIC;
    if (value)
        *value = atom_getlong(&a);
    return ERR_NONE;
}

t_err dictionary_getfloat(t_dictionary *d, t_symbol *key, double *value)
{
    t_atom a;
    if (get_number_atom(d, key, &a))
        return ERR_GENERIC;
    if (value)
        *value = atom_getfloat(&a);
    return ERR_NONE;
}

t_err dictionary_getsym(t_dictionary *d, t_symbol *key, t_symbol **value)
{
    t_atom a;
    if (get_number_atom(d, key, &a))
        return ERR_GENERIC;
    bool is_sym = a.a_type == ATOMTYPE_SYMBOL;
    if (value)
        *value = is_sym ? a.a_w.w_sym : gensym("");
    return is_sym ? ERR_NONE : ERR_GENERIC;
}

t_err dictionary_getobject(t_dictionary *d, t_symbol *key, t_object **value)
{
    t_atom a;
    if (dictionary_getatom(d, key, &a) || a.a_type != ATOMTYPE_OBJECT)
        return ERR_GENERIC;
    if (value)
        *value = a.a_w.w_obj;
    return ERR_NONE;
}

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
    return (n >= 0 && n <= 9) ? k_texts[n] : k_texts[0];
}

static const char *value_text(const t_atom *a)
{
    if (const char *text = dict_string_text(a))
        return text;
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
        std::string text = "$";
        text += a->a_w.w_sym ? a->a_w.w_sym->s_name : "";
        return gensym(text.c_str())->s_name;
    }
    default:
        return "";
    }
}

t_err dictionary_getstring(t_dictionary *d, t_symbol *key, const char **value)
{
    return with_slot(d, key, [&](DictSlot *slot) {
        if (value)
            *value = value_text(&slot->value);
        return ERR_NONE;
    });
}

// The atoms stay the dictionary's: a list's own atoms when it holds no
// string (or when strings are wanted as they are), else a view of the value
// with strings read as symbols, kept with the entry (or written into the
// caller's room, when it has one they fit in).
static t_err slot_atoms(DictStore *owner, DictSlot *slot, long convert, long *argc, t_atom **argv,
                        t_atom *room = nullptr, long size = 0)
{
    t_atom *v = &slot->value;
    // A number or a symbol shows as itself.
    if (room && size >= 1 &&
        (v->a_type == ATOMTYPE_LONG || v->a_type == ATOMTYPE_FLOAT || v->a_type == ATOMTYPE_SYMBOL)) {
        dict_touch(owner);
        room[0] = *v;
        *argc = 1;
        *argv = room;
        return ERR_NONE;
    }
    if (!convert) {
        dict_touch(owner);
        if (!dict_materialize(v))
            return ERR_GENERIC;
    }
    // A list's own atoms when none needs making or reading as a symbol.
    const bool block = v->a_type == DICT_ATOM_ARRAY;
    if (block || has_class(v, sym_atomarray())) {
        long n = 0;
        t_atom *own = nullptr;
        if (block) {
            n = (long)dict_array(v)->count;
            own = dict_array(v)->atoms;
        } else {
            atomarray_getatoms((t_atomarray *)v->a_w.w_obj, &n, &own);
        }
        bool strings = false;
        for (long i = 0; i < n && !strings; i++)
            strings = (block && dict_is_inline(own[i].a_type)) || (convert && dict_string_text(&own[i]) != nullptr);
        if (!strings) {
            *argc = n;
            *argv = own;
            return ERR_NONE;
        }
    }
    if (room) {
        long n = dict_slot_values(owner, slot, room, size, convert != 0);
        if (n <= size) {
            *argc = n;
            *argv = room;
            return ERR_NONE;
        }
    }
    long n = 0;
    t_atom *view = dict_slot_view(owner, slot, &n, convert != 0);
    if (!view)
        return ERR_GENERIC;
    *argc = n;
    *argv = view;
    return ERR_NONE;
}

t_err dictionary_getatoms_ext(t_dictionary *d, t_symbol *key, long convert, long *argc, t_atom **argv)
{
    if (!argc || !argv)
        return ERR_GENERIC;
    return with_slot(d, key, [&](DictSlot *slot) { return slot_atoms(d->d_store, slot, convert, argc, argv); });
}

t_err dictionary_getatoms(t_dictionary *d, t_symbol *key, long *argc, t_atom **argv)
{
    return dictionary_getatoms_ext(d, key, 1, argc, argv);
}

t_err dictionary_getatoms_room(t_dictionary *d, t_symbol *key, t_atom *room, long size, long *argc, t_atom **argv)
{
    if (!argc || !argv || !room || size < 0)
        return ERR_GENERIC;
    return with_slot(d, key,
                     [&](DictSlot *slot) { return slot_atoms(d->d_store, slot, 1, argc, argv, room, size); });
}

t_err dictionary_getatoms_texts(t_dictionary *d, t_symbol *key, t_atom *room, const char **texts, long size,
                                long *argc)
{
    if (!argc || !room || !texts || size < 0)
        return ERR_GENERIC;
    return with_slot(d, key, [&](DictSlot *slot) -> t_err {
        t_atom *shown = &slot->value;
        long n = 1;
        if (shown->a_type == DICT_ATOM_ARRAY) {
            n = (long)dict_array(shown)->count;
            shown = dict_array(shown)->atoms;
        } else if (atomisatomarray(shown)) {
            atomarray_getatoms((t_atomarray *)shown->a_w.w_obj, &n, &shown);
        }
        if (n > size)
            return ERR_GENERIC;
        for (long i = 0; i < n; i++) {
            texts[i] = dict_string_text(&shown[i]);
            if (texts[i]) {
                room[i] = t_atom{};
                continue;
            }
            // Only a table or list of the document is made an object here.
            if (dict_is_inline(shown[i].a_type))
                dict_touch(d->d_store);
            room[i] = dict_plain_atom(&shown[i]);
        }
        *argc = n;
        return ERR_NONE;
    });
}

bool dictionary_keytable_init(t_dictionary_keytable *table, t_symbol *const *keys, long n)
{
    if (!table || n < 0 || n > (long)std::size(table->keys))
        return false;
    std::memset(table, 0, sizeof *table);
    for (long i = 0; i < n; i++) {
        if (table->find(keys[i]) >= 0)
            continue;
        unsigned at = t_dictionary_keytable::hash(keys[i]);
        while (table->index[at])
            at = (at + 1) & 127;
        table->keys[table->count] = keys[i];
        table->index[at] = (unsigned char)(++table->count);
    }
    return true;
}

uint64_t dictionary_getatoms_table(t_dictionary *d, const t_dictionary_keytable *table, uint64_t wanted,
                                   t_dictionary_read *out)
{
    if (!d || !table)
        return 0;
    uint64_t has = 0;
    DictLock lock(*d->d_lock);
    dictstore_each(d->d_store, [&](DictSlot *slot) {
        const long i = table->find(slot->key);
        if (i < 0 || (has >> i & 1))
            return;   // keys are not repeated; as with a look-up, the first counts
        has |= uint64_t(1) << i;
        if (out && (wanted >> i & 1))
            out[i].err = slot_atoms(d->d_store, slot, 1, &out[i].argc, &out[i].argv, out[i].room,
                                    (long)std::size(out[i].room));
    });
    return has;
}

t_err dictionary_copyatoms(t_dictionary *d, t_symbol *key, long *argc, t_atom **argv)
{
    return with_slot(d, key, [&](DictSlot *slot) {
        long n = 0;
        t_atom *own = nullptr;
        t_err err = slot_atoms(d->d_store, slot, 1, &n, &own);
        return err ? err : copyatoms(n, own, argc, argv);
    });
}

t_err dictionary_getdeflong(t_dictionary *d, t_symbol *key, t_atom_long *value, t_atom_long def)
{
    t_err err = dictionary_getlong(d, key, value);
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
    if (err && value)
        *value = def;
    return err;
}

t_err dictionary_getdefatom(t_dictionary *d, t_symbol *key, t_atom *value, t_atom *def)
{
    t_err err = dictionary_getatom(d, key, value);
    if (err && value && def)
        *value = *def;
    return err;
}

t_err dictionary_getdefstring(t_dictionary *d, t_symbol *key, const char **value, char *def)
{
    t_err err = dictionary_getstring(d, key, value);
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
    return with_slot(d, key, [](DictSlot *) { return ERR_NONE; }) == ERR_NONE ? 1 : 0;
}

template <typename Test> static long test_value(t_dictionary *d, t_symbol *key, Test &&test)
{
    return with_slot(d, key, [&](DictSlot *slot) { return test(&slot->value) ? ERR_NONE : ERR_GENERIC; }) ==
                   ERR_NONE
               ? 1
               : 0;
}

long dictionary_entryisstring(t_dictionary *d, t_symbol *key)
{
    return test_value(d, key, [](const t_atom *a) { return dict_string_text(a) != nullptr; });
}

long dictionary_entryisatomarray(t_dictionary *d, t_symbol *key)
{
    return test_value(d, key, is_array_value);
}

long dictionary_entryisdictionary(t_dictionary *d, t_symbol *key)
{
    return test_value(d, key, is_dictionary_value);
}

t_atom_long dictionary_getentrycount(t_dictionary *d)
{
    if (!d)
        return 0;
    DictLock lock(*d->d_lock);
    return (t_atom_long)d->d_store->live;
}

// The keys in order of addition, or in the order a table of 59 slots hashed
// by key address gives them (slot by slot, in order of addition within one).
static t_err collect_keys(t_dictionary *d, long *numkeys, t_symbol ***keys, bool hashed)
{
    if (!d || !numkeys || !keys)
        return ERR_GENERIC;
    *numkeys = 0;
    *keys = nullptr;
    DictLock lock(*d->d_lock);
    DictStore *s = d->d_store;
    if (!s->live)
        return ERR_NONE;
    auto *out = (t_symbol **)sysmem_newptr((long)s->live * (long)sizeof(t_symbol *));
    if (!out)
        return ERR_GENERIC;
    long n = 0;
    dictstore_each(s, [&](DictSlot *slot) { out[n++] = slot->key; });
    if (hashed)
        std::stable_sort(out, out + n, [](t_symbol *a, t_symbol *b) {
            return (uint32_t)(uintptr_t)a % 59 < (uint32_t)(uintptr_t)b % 59;
        });
    *numkeys = n;
    *keys = out;
    return ERR_NONE;
}

long dictionary_copykeys(t_dictionary *d, t_symbol **keys, long room)
{
    if (!d || !keys || room < 0)
        return -1;
    DictLock lock(*d->d_lock);
    long n = 0;
    dictstore_each(d->d_store, [&](DictSlot *slot) {
        if (n < room)
            keys[n] = slot->key;
        n++;
    });
    return n;
}

t_err dictionary_getkeys(t_dictionary *d, long *numkeys, t_symbol ***keys)
{
    return collect_keys(d, numkeys, keys, true);
}

t_err dictionary_getkeys_ordered(t_dictionary *d, long *numkeys, t_symbol ***keys)
{
    return collect_keys(d, numkeys, keys, false);
}

void dictionary_freekeys(t_dictionary *, long, t_symbol **keys)
{
    if (keys)
        sysmem_freeptr(keys);
}

// ---- removing and walking ----

static t_err remove_entry(t_dictionary *d, t_symbol *key, bool keep_value)
{
    return with_slot(d, key, [&](DictSlot *slot) {
        dictstore_remove(d->d_store, slot, keep_value);
        return ERR_NONE;
    });
}

t_err dictionary_deleteentry(t_dictionary *d, t_symbol *key)
{
    return remove_entry(d, key, false);
}

t_err dictionary_chuckentry(t_dictionary *d, t_symbol *key)
{
    return remove_entry(d, key, true);
}

// Each entry is shown to the function as an entry object holding the key,
// the value (made an object where it is one) and the flags, valid during
// the call. The lock is held throughout, so no other thread changes the
// dictionary meanwhile; the function itself may change it (entries it adds
// are not visited, entries it removes are skipped).
void dictionary_funall(t_dictionary *d, t_dictionary_entryfun fun, void *arg)
{
    if (!d || !fun)
        return;
    DictLock lock(*d->d_lock);
    std::vector<t_symbol *> keys;
    keys.reserve(d->d_store->live);
    dictstore_each(d->d_store, [&](DictSlot *slot) { keys.push_back(slot->key); });
    t_dictionary_entry *e = dictionary_entry_new(nullptr, nullptr);
    if (!e)
        return;
    dict_touch(d->d_store);   // values are made objects as they are shown
    for (t_symbol *key : keys) {
        DictSlot *slot = dictstore_find(d->d_store, key);
        if (!slot || !dict_materialize(&slot->value))
            continue;
        e->de_key = key;
        e->de_value = slot->value;
        e->de_flags = slot->flags;
        fun(e, arg);
    }
    e->de_value = t_atom{};
    object_free(e);
}

// Visits the entries pick accepts, in order, with the dictionary locked;
// the store is marked touched before the first is shown.
template <typename Visit>
static void each_picked(t_dictionary *d, bool (*pick)(t_symbol *key, void *arg), void *arg, Visit &&visit)
{
    DictLock lock(*d->d_lock);
    // A box dictionary's keys fit in room of the call's own.
    t_symbol *room[32];
    std::vector<t_symbol *> more;
    t_symbol **keys = room;
    if (d->d_store->used > std::size(room)) {
        more.resize(d->d_store->used);
        keys = more.data();
    }
    uint32_t count = 0;
    dictstore_each(d->d_store, [&](DictSlot *slot) { keys[count++] = slot->key; });
    bool touched = false;
    for (uint32_t pos = 0; pos < count; pos++) {
        t_symbol *key = keys[pos];
        // The key is where it was unless a callback moved the entries.
        DictStore *s = d->d_store;
        DictSlot *slot = pos < s->used && s->slots[pos].key == key ? &s->slots[pos] : dictstore_find(s, key);
        if (!slot || !pick(key, arg))
            continue;
        if (!touched) {
            dict_touch(d->d_store);   // values are made objects as they are shown
            touched = true;
        }
        visit(key, &slot->value);
    }
}

void dictionary_funpicked(t_dictionary *d, bool (*pick)(t_symbol *key, void *arg),
                          void (*fun)(t_symbol *key, t_atom *value, void *arg), void *arg)
{
    if (!d || !pick || !fun)
        return;
    each_picked(d, pick, arg, [&](t_symbol *key, t_atom *kept) {
        if (!dict_materialize(kept))
            return;
        t_atom value = *kept;
        fun(key, &value, arg);
    });
}

void dictionary_funpicked_kept(t_dictionary *d, bool (*pick)(t_symbol *key, void *arg),
                               void (*fun)(t_symbol *key, t_atom *value, void *arg), void *arg)
{
    if (!d || !pick || !fun)
        return;
    each_picked(d, pick, arg, [&](t_symbol *key, t_atom *kept) { fun(key, kept, arg); });
}

// ---- documents read once ----

void dictionary_readonce(t_dictionary *d)
{
    if (!d)
        return;
    DictLock lock(*d->d_lock);
    if (d->d_store->arena)
        d->d_readonce = 1;
}

// The atoms of the list under key, or null (with no count) when the entry
// is missing or holds a single value.
static t_atom *list_atoms(DictSlot *slot, long *count)
{
    *count = 0;
    if (slot->value.a_type == DICT_ATOM_ARRAY) {
        *count = (long)dict_array(&slot->value)->count;
        return dict_array(&slot->value)->atoms;
    }
    t_atom *atoms = nullptr;
    if (has_class(&slot->value, sym_atomarray()))
        atomarray_getatoms((t_atomarray *)slot->value.a_w.w_obj, count, &atoms);
    return atoms;
}

long dictionary_elementcount(t_dictionary *d, t_symbol *key)
{
    long count = 0;
    with_slot(d, key, [&](DictSlot *slot) {
        t_atom *atoms = list_atoms(slot, &count);
        if (!atoms)
            count = 1;   // a single value reads as a list of one
        return ERR_NONE;
    });
    return count;
}

t_dictionary *dictionary_elementdictionary(t_dictionary *d, t_symbol *key, long i)
{
    t_dictionary *element = nullptr;
    with_slot(d, key, [&](DictSlot *slot) {
        long count = 0;
        t_atom *atoms = list_atoms(slot, &count);
        t_atom *a = atoms ? (i >= 0 && i < count ? atoms + i : nullptr) : (i == 0 ? &slot->value : nullptr);
        if (!a || !is_dictionary_value(a))
            return ERR_GENERIC;
        dict_touch(d->d_store);   // made an object in place
        if (!dict_materialize(a))
            return ERR_GENERIC;
        element = (t_dictionary *)a->a_w.w_obj;
        return ERR_NONE;
    });
    return element;
}

t_dictionary *dictionary_elemententry(t_dictionary *d, t_symbol *key, long i, t_symbol *entry)
{
    t_dictionary *found = nullptr;
    with_slot(d, key, [&](DictSlot *slot) {
        long count = 0;
        t_atom *atoms = list_atoms(slot, &count);
        t_atom *a = atoms ? (i >= 0 && i < count ? atoms + i : nullptr) : (i == 0 ? &slot->value : nullptr);
        if (!a || a->a_type != DICT_ATOM_STORE)
            return ERR_GENERIC;
        DictSlot *sub = dictstore_find(dict_store(a), entry);
        if (!sub || !is_dictionary_value(&sub->value))
            return ERR_GENERIC;
        dict_touch(d->d_store);   // made an object in place
        if (!dict_materialize(&sub->value))
            return ERR_GENERIC;
        found = (t_dictionary *)sub->value.a_w.w_obj;
        return ERR_NONE;
    });
    return found;
}

void dictionary_elementdone(t_dictionary *d, t_symbol *key, long i)
{
    t_atom done{};
    with_slot(d, key, [&](DictSlot *slot) {
        long count = 0;
        t_atom *atoms = list_atoms(slot, &count);
        if (!d->d_readonce || !atoms || i < 0 || i >= count)
            return ERR_GENERIC;
        dict_touch(d->d_store);
        done = atoms[i];
        atoms[i] = t_atom{};
        return ERR_NONE;
    });
    // Released with no lock held: freeing an object may call back in.
    dict_release_value(&done);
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
    AttrValue v([&](long *ac, t_atom **av) {
        return frozen ? object_attr_getvalueof_frozen(obj, attrname, 0, ac, av)
                      : object_attr_getvalueof(obj, attrname, ac, av);
    });
    if (v.err)
        return v.err;
    static t_symbol *const array = gensym("attr_offset_array");
    if (v.ac == 1 && object_classname(attr) != array)
        return dictionary_appendatom_flags(d, key, v.av, DICTIONARY_ENTRY_REFERENCE);
    return dictionary_appendatoms_flags(d, key, v.ac, v.av, DICTIONARY_ENTRY_REFERENCE);
}

// The atoms are copied out under the lock and applied after it.
static t_err copy_entry_atoms(t_dictionary *d, t_symbol *key, std::vector<t_atom> &out)
{
    return with_slot(d, key, [&](DictSlot *slot) {
        long n = 0;
        t_atom *av = nullptr;
        t_err err = slot_atoms(d->d_store, slot, 1, &n, &av);
        if (!err)
            out.assign(av, av + n);
        return err;
    });
}

t_err dictionary_getattribute(t_dictionary *d, t_symbol *key, t_symbol *attrname, t_object *obj)
{
    if (!obj)
        return ERR_GENERIC;
    static t_symbol *const prototype_key = gensym("prototype");
    auto *prototype = (t_dictionary *)class_extra_lookup(object_class(obj), prototype_key);
    t_dictionary *source = d ? d : prototype;
    if (!source)
        return ERR_GENERIC;
    std::vector<t_atom> atoms;
    t_err err = copy_entry_atoms(source, key, atoms);
    if (err && d && prototype)
        err = copy_entry_atoms(prototype, key, atoms);
    if (err)
        return err;
    return object_attr_setvalueof(obj, attrname, (long)atoms.size(), atoms.data());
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
        jsonwriter_detachoutput(writer, 1);
    }
    object_free(writer);
    return err;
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
    object_free(reader);
    if (err)
        return err;
    t_object *parsed = result.a_type == ATOMTYPE_OBJECT ? result.a_w.w_obj : nullptr;
    if (parsed && has_class(&result, sym_dictionary())) {
        // The parsed dictionary takes the former entries and frees them.
        auto *p = (t_dictionary *)parsed;
        DictLock lock(*d->d_lock);
        std::swap(d->d_store, p->d_store);
    }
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
    t_err err = kernel_readfile(filename, path, &text, &length);
    if (err)
        return err;
    // A leading UTF-8 byte-order mark is not part of the document.
    static const unsigned char k_bom[] = {0xEF, 0xBB, 0xBF};
    if (length >= 3 && !memcmp(*text, k_bom, 3))
        memmove(*text, *text + 3, (size_t)(length - 3 + 1));
    t_object *reader = jsonreader_new();
    if (!reader) {
        sysmem_freehandle(text);
        return ERR_GENERIC;
    }
    t_atom result{};
    err = jsonreader_parse(reader, *text, &result);
    if (err) {
        char message[256];
        jsonreader_errorstring(reader, *text, message);
        printf("dictionary_read error in %s:\n", filename);
        printf("%s", message);
        printf("\n");
        fflush(stdout);
        zun::error("dictionary_read error in %s: %s", filename, message);
    } else if (has_class(&result, sym_dictionary())) {
        *d = (t_dictionary *)result.a_w.w_obj;
    } else {
        // A file whose top-level value is a list holds no dictionary: refused,
        // never reported as read.
        if (result.a_type == ATOMTYPE_OBJECT && result.a_w.w_obj)
            object_free(result.a_w.w_obj);
        zun::error("dictionary_read error in %s: the file holds no dictionary", filename);
        err = ERR_GENERIC;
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
    if (!err)
        err = kernel_writefile(filename, path, *text, (long)strlen(*text), k_json_file_type);
    if (err)
        object_error(nullptr, "error %d writing %s", (int)err, filename ? filename : "");
    object_free(writer);
    return err;
}


// ---- debug output ----

static void dump_line(long tostdout, const char *text)
{
    if (tostdout)
        cpost("%s\n", text);
    else
        post("%s", text);
}

namespace {
// A dictionary or an atom array being dumped, and how far.
struct DumpFrame {
    t_dictionary *d;               // null for an array
    std::vector<t_symbol *> keys;
    std::vector<t_atom> items;
    size_t next = 0;
    bool nested = false;           // framed by --begin-- and --end--
};
} // namespace

static DumpFrame dump_dictionary_frame(t_dictionary *d, bool nested)
{
    DumpFrame f{d, {}, {}, 0, nested};
    DictLock lock(*d->d_lock);
    dictstore_each(d->d_store, [&](DictSlot *slot) { f.keys.push_back(slot->key); });
    return f;
}

// The next value of a dictionary frame, made an object as it is shown; false
// when its entry is gone.
static bool dump_next_value(DumpFrame &f, t_symbol *key, t_atom *value)
{
    DictLock lock(*f.d->d_lock);
    DictSlot *slot = dictstore_find(f.d->d_store, key);
    dict_touch(f.d->d_store);
    if (!slot || !dict_materialize(&slot->value))
        return false;
    *value = slot->value;
    return true;
}

// Walks with a stack of its own, so that no nesting depth exhausts the
// thread's stack.
void dictionary_dump(t_dictionary *d, long recurse, long tostdout)
{
    if (!d)
        return;
    std::vector<DumpFrame> stack;
    stack.push_back(dump_dictionary_frame(d, false));
    char line[1024];
    while (!stack.empty()) {
        DumpFrame &f = stack.back();
        size_t count = f.d ? f.keys.size() : f.items.size();
        if (f.next == count) {
            if (f.nested)
                dump_line(tostdout, "--end--");
            stack.pop_back();
            continue;
        }
        size_t i = f.next++;
        t_atom value{};
        if (f.d) {
            t_symbol *key = f.keys[i];
            if (!dump_next_value(f, key, &value))
                continue;
            snprintf(line, sizeof line, "key: %s, type %ld, value %s", key->s_name, (long)value.a_type,
                     atom_string(&value));
        } else {
            value = f.items[i];
            snprintf(line, sizeof line, "%ld: %s", (long)i, atom_string(&value));
        }
        dump_line(tostdout, line);
        if (!recurse)
            continue;
        if (has_class(&value, sym_dictionary())) {
            dump_line(tostdout, "--begin--");
            stack.push_back(dump_dictionary_frame((t_dictionary *)value.a_w.w_obj, true));
        } else if (f.d && has_class(&value, sym_atomarray())) {
            long ac = 0;
            t_atom *av = nullptr;
            atomarray_getatoms((t_atomarray *)value.a_w.w_obj, &ac, &av);
            snprintf(line, sizeof line, "-> atomarray (%ld items)", ac);
            dump_line(tostdout, line);
            DumpFrame items{nullptr, {}, std::vector<t_atom>(av, av + ac), 0, false};
            stack.push_back(std::move(items));
        }
    }
}

void postdictionary(t_object *d)
{
    t_object *writer = jsonwriter_new();
    if (!writer)
        return;
    jsonwriter_writedictionary(writer, d);
    t_handle text = nullptr;
    jsonwriter_getoutput(writer, &text);
    if (text && *text)
        post("%s", *text);
    object_free(writer);
}

// ---- the classes ----

struct Binding {
    const char *name;
    method fn;
};

void dictionary_initclass(void)
{
    static bool making = false;
    if (g_dictionary_class || making)
        return;
    making = true;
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
    g_dictionary_class = c;
    making = false;
}
