// Not offered to plug-ins and may change: the dictionary's storage, shared
// by the dictionary's files, the atom array and the JSON reader and writer.
//
// A dictionary keeps its entries in one ordered array of slots (key, value
// atom, flags) with an index of positions that is built only once a lookup
// meets more than a few entries and that grows with them. Values the JSON
// reader makes are kept inline, without objects: a text, a list of atoms
// and a nested table each sit in one plain block, under atom types of their
// own that never leave the storage. Whoever asks for such a value as an
// object (an entry, a string, an atom array, a dictionary) gets it made on
// demand, once, in place of the inline form; the value itself never changes.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "core/kernel/containers/dictionary.h"

// Atom types of inline values. a_w.w_obj holds the block, cast.
enum : short {
    DICT_ATOM_TEXT = 0x7d01,    // a DictText
    DICT_ATOM_ARRAY = 0x7d02,   // a DictArray; its atoms are owned by it
    DICT_ATOM_STORE = 0x7d03,   // a DictStore: a nested table not yet made a dictionary
};

// Block flag: the block lies inside the block of the table (or list) that
// holds it and goes with that one; it is never freed by itself.
constexpr uint32_t DICT_BLOCK_EMBEDDED = 1;

// A text value, zero-terminated. The block is allocated with room for the
// text after the header (offsetof(DictText, text) + length + 1 bytes).
struct DictText {
    uint32_t length;
    uint32_t flags;
    char text[];   // length bytes and a zero
};

// A list value. Inline values among its atoms, and the objects they hold,
// belong to it. The block is allocated with room for its atoms
// (offsetof(DictArray, atoms) + count atoms).
struct DictArray {
    uint32_t count;
    uint32_t flags;
    t_atom atoms[];   // count atoms
};

// One entry. A removed entry keeps its place with a null key until the
// array is compacted.
struct DictSlot {
    t_symbol *key;
    t_atom value;
    int32_t flags;
    uint32_t spare;
    t_atom *view;   // the value as handed out by dictionary_getatoms, or null
};

// The blocks of one JSON document, taken from a few large chunks. Each
// dictionary object wrapping one of its tables holds a reference; the
// chunks go with the last one. Until anything in the document is changed or
// made an object ("touched"), freeing it needs no walk through its tables.
struct DictArena;

// A table. The JSON reader puts the texts and lists of its values in the
// same block, after the slots.
struct DictStore {
    DictSlot *slots;     // in order of addition; may be the block right after the store
    uint32_t used;       // slots in use, removed ones included
    uint32_t capacity;
    uint32_t live;       // entries
    uint32_t mask;       // index size less one; 0 when there is no index
    uint32_t *index;     // positions plus one; 0 marks a free cell
    DictArena *arena;    // the document whose chunk holds the block, or null
    uint64_t keybits;    // dict_keybit of every key it has held: a key whose bit is clear is absent
};

// A key's bit among a store's keybits.
inline uint64_t dict_keybit(const t_symbol *key)
{
    return uint64_t(1) << (((uintptr_t)key * 0x9E3779B97F4A7C15ull) >> 58);
}

// A dictionary's lock: recursive, so that a callback of dictionary_funall
// may call back in. Every dictionary call takes it, nearly always with no
// other thread near: taking it then costs one compare-and-swap, and a
// thread that finds it held sleeps on a futex until it is given back.
class DictMutex {
public:
    void lock()
    {
        const uintptr_t self = thread_tag();
        if (m_owner.load(std::memory_order_relaxed) == self) {
            m_depth++;
            return;
        }
        uint32_t seen = 0;
        if (!m_state.compare_exchange_strong(seen, 1, std::memory_order_acquire, std::memory_order_relaxed))
            wait(seen);
        m_owner.store(self, std::memory_order_relaxed);
        m_depth = 1;
    }
    void unlock()
    {
        if (--m_depth)
            return;
        m_owner.store(0, std::memory_order_relaxed);
        if (m_state.fetch_sub(1, std::memory_order_release) != 1)
            wake();
    }

private:
    // An address no other living thread has.
    static uintptr_t thread_tag()
    {
        static thread_local char tag;
        return (uintptr_t)&tag;
    }
    void wait(uint32_t seen);   // until the lock is taken; seen is its state found
    void wake();                // gives the lock back to one sleeper

    std::atomic<uint32_t> m_state{0};   // 0 free, 1 held, 2 held and perhaps waited for
    uint32_t m_depth = 0;               // the owner's nesting, read and written by it alone
    std::atomic<uintptr_t> m_owner{0};  // the owner's thread tag, or 0
};

// The dictionary object. The lock serialises every call on it. It lives in
// the object itself (d_lockroom), made and ended with it.
struct dictionary {
    t_object d_obj;
    DictStore *d_store;
    DictMutex *d_lock;
    int32_t d_readonly;
    int32_t d_readonce;   // its lists' elements are released once read (dictionary_readonce)
    alignas(DictMutex) unsigned char d_lockroom[sizeof(DictMutex)];
};

using DictLock = std::lock_guard<DictMutex>;

extern t_class *g_dictionary_class;
extern t_class *g_dictionary_entry_class;

constexpr long k_entry_shared = DICTIONARY_ENTRY_REFERENCE | DICTIONARY_ENTRY_DATA;

// The class name of an object the caller holds alive (an owned value), read
// without asking the liveness registry.
inline t_symbol *owned_classname(const t_object *o)
{
    return o ? ob_class(o)->c_sym : nullptr;
}

inline bool dict_is_inline(short type)
{
    return type == DICT_ATOM_TEXT || type == DICT_ATOM_ARRAY || type == DICT_ATOM_STORE;
}

inline DictText *dict_text(const t_atom *a)
{
    return (DictText *)(void *)a->a_w.w_obj;
}
inline DictArray *dict_array(const t_atom *a)
{
    return (DictArray *)(void *)a->a_w.w_obj;
}
inline DictStore *dict_store(const t_atom *a)
{
    return (DictStore *)(void *)a->a_w.w_obj;
}

// ---- blocks ----

// A store with room for capacity slots, and extra bytes after them, in one
// block; null without memory.
DictStore *dictstore_new(uint32_t capacity, size_t extra = 0);
// An arena whose first chunk holds about first_chunk bytes, with one
// reference for its maker; null without memory.
DictArena *dictarena_new(size_t first_chunk);
// 8-aligned room for size bytes, never freed by itself; null without memory.
void *dictarena_alloc(DictArena *a, size_t size);
void dictarena_retain(DictArena *a);
// Drops a reference; the last one frees the chunks.
void dictarena_release(DictArena *a);
// Counts a table made in the arena (for the count of live dictionaries).
void dictarena_count_store(DictArena *a);
// A store taken from the arena, like dictstore_new.
DictStore *dictstore_new_in(DictArena *a, uint32_t capacity, size_t extra);
// Marks the store's document as changed (or its values made objects), so
// that freeing it walks its tables. Called before any change in place.
void dict_touch(DictStore *s);

// A text block holding a copy of length bytes, zero-terminated.
DictText *dicttext_new(const char *text, size_t length);
// A list block of count atoms (contents left to the caller).
DictArray *dictlist_new(uint32_t count);
// Sets an atom to hold an inline block.
inline void dict_setinline(t_atom *a, short type, void *block)
{
    a->a_type = type;
    a->a_w.w_obj = (t_object *)block;
}

// ---- lookup and change (the caller holds the dictionary's lock) ----

// Lookups scan the slots up to this many; past it they build an index. A
// box's dictionary has about a dozen entries: it is scanned.
constexpr uint32_t k_dict_scan_limit = 16;

// The slot of a key in a store that has an index or needs one, or null.
DictSlot *dictstore_find_indexed(DictStore *s, t_symbol *key);
// The slot of a key, or null. Keys whose bit the store lacks are absent.
inline DictSlot *dictstore_find(DictStore *s, t_symbol *key)
{
    if (!s || !key || !(s->keybits & dict_keybit(key)))
        return nullptr;
    if (s->mask || s->used > k_dict_scan_limit)
        return dictstore_find_indexed(s, key);
    for (uint32_t i = 0; i < s->used; i++)
        if (s->slots[i].key == key)
            return &s->slots[i];
    return nullptr;
}
// Appends an entry (the key must be absent); false without memory.
bool dictstore_append(DictStore *s, t_symbol *key, const t_atom *value, int32_t flags);
// Makes room for more slots at once, so that a run of appends does not
// move the slots at every doubling; without memory the appends grow as usual.
void dictstore_reserve(DictStore *s, uint32_t more);
// Removes a slot; its value is released unless keep_value is set.
void dictstore_remove(DictStore *s, DictSlot *slot, bool keep_value);
// Calls fun with each live slot in order of addition.
template <typename Fun> void dictstore_each(DictStore *s, Fun &&fun)
{
    for (uint32_t i = 0; i < s->used; i++)
        if (s->slots[i].key)
            fun(&s->slots[i]);
}
// Removes earlier slots of keys that appear again, so the last one wins.
void dictstore_dedupe(DictStore *s);

// ---- releasing, without recursion at any depth ----

// Releases an owned value: inline blocks, and objects (a dictionary or an
// atom array that owns its atoms is emptied first, so no free recurses).
void dict_release_value(t_atom *a);
// Releases the table of a dictionary object: every slot and the store
// itself (or its reference on the arena that holds it).
void dictstore_free(DictStore *s);
// Releases the atoms of a block that owned its objects (objects already
// freed elsewhere are skipped); the block itself stays the caller's.
void dict_release_owned_atoms(t_atom *atoms, long count);
// Releases owned values (inline blocks and objects), as dict_release_value
// does for each, in one walk.
void dict_release_values(const t_atom *atoms, long count);
// Empties a store that is no arena's in place, keeping its room: the values
// it owned go into owned (room for s->live atoms), for the caller to release
// with no lock held; their count.
long dictstore_takevalues(DictStore *s, t_atom *owned);
// Adds to (or takes from) the count of live dictionaries.
void dict_count_instances(long delta);

// ---- values made on demand ----

// A dictionary object wrapping a store it takes over (not counted again).
// A store of an arena takes a reference on it; one that is not the
// document's top table touches it.
t_dictionary *dictionary_wrapstore(DictStore *s, bool top = false);
// Turns an inline value into the object it stands for, in place: a string,
// an atom array owning its atoms, or a dictionary. Other atoms are left as
// they are. false without memory (the value then stays inline).
bool dict_materialize(t_atom *a);
// The value as a plain atom: a text reads as the symbol of its text, any
// other inline value is made an object first.
t_atom dict_plain_atom(t_atom *a);
// A deep copy of a value; inline values are copied inline, owned objects
// are cloned when clone_objects is set (null with the label's message when
// they cannot be).
t_atom dict_copy_value(const t_atom *a, bool clone_objects, t_symbol *key, const char *label);
// A copy of the value's atoms (a list's, or the one atom of any other
// value), with strings read as symbols when convert is set, kept in a view
// that lives as long as the slot; null without memory.
t_atom *dict_slot_view(DictStore *owner, DictSlot *slot, long *count, bool convert);
// The same atoms as dict_slot_view gives, written into the caller's room
// when they fit (the slot keeps no view); their count either way.
long dict_slot_values(DictStore *owner, DictSlot *slot, t_atom *room, long size, bool convert);

// ---- access to dictionary objects ----

// Like dictionary_funall, for the entries whose key pick accepts: pick is
// asked before the value is made an object, so that the values no one
// reads stay inline; fun gets the value as dictionary_funall shows it.
void dictionary_funpicked(t_dictionary *d, bool (*pick)(t_symbol *key, void *arg),
                          void (*fun)(t_symbol *key, t_atom *value, void *arg), void *arg);
// As dictionary_funpicked, except that fun gets the entry's own value as it
// is kept, perhaps still inline: fun makes it an object (dict_materialize)
// where it needs one. fun runs under the dictionary's lock.
void dictionary_funpicked_kept(t_dictionary *d, bool (*pick)(t_symbol *key, void *arg),
                               void (*fun)(t_symbol *key, t_atom *value, void *arg), void *arg);

inline DictStore *dict_store_of(t_dictionary *d)
{
    return d->d_store;
}
// The text of a string value (inline or object), or null when it is not one.
const char *dict_string_text(const t_atom *a);

// ---- dictionary files ----

