// The dictionary's storage: the ordered slot array and its index, inline
// text, list and table blocks, and the loops that free, copy and turn them
// into objects without recursion. The dictionary's calls, the atom array
// and the JSON reader and writer use it.
#include "core/kernel/containers/dictionary_internal.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

#include <linux/futex.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "core/kernel/memory/keyedhash_internal.h"
#include "core/kernel/memory/pager_runtime.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/containers/atomarray.h"
#include "core/kernel/containers/atomarray_internal.h"
#include "core/kernel/containers/string_object.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/objects/obex.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"

namespace {

std::atomic<long> s_instances{0};

// Keys are symbols, hashed by address under the process's key, so that no
// order of names in a document gathers its keys in one run of the index.
uint32_t key_hash(const t_symbol *key)
{
    return (uint32_t)hash_pointer(key);
}

bool slots_embedded(const DictStore *s)
{
    return s->slots == (DictSlot *)(void *)(s + 1);
}

void free_slots(DictStore *s)
{
    if (!slots_embedded(s))
        free(s->slots);
    s->slots = nullptr;
}

// ---- arenas ----

} // namespace

struct DictArena {
    struct Chunk {
        Chunk *next;
    };
    std::atomic<long> refs{1};
    std::atomic<bool> touched{false};
    std::atomic<long> stores{0};
    Chunk *chunks = nullptr;
    char *next = nullptr;
    char *end = nullptr;
    char *resident = nullptr;   // the current chunk is being made resident up to here
    size_t chunk_size;
};

DictArena *dictarena_new(size_t first_chunk)
{
    auto *a = new (std::nothrow) DictArena;
    if (a)
        a->chunk_size = std::clamp(first_chunk, size_t(256), size_t(64) << 20);
    return a;
}

// A large document's chunks are filled from end to end while it is read: in
// a fresh process, big pages spare it most of the faults of its new memory.
// Only a hint, and only for the chunk's whole big pages; memory the process
// already holds is reused as it is.
void advise_big_pages(void *chunk, size_t bytes)
{
    constexpr uintptr_t k_big_page = uintptr_t(2) << 20;
    if (bytes < 2 * k_big_page)
        return;
    const uintptr_t start = ((uintptr_t)chunk + k_big_page - 1) & ~(k_big_page - 1);
    const uintptr_t end = ((uintptr_t)chunk + bytes) & ~(k_big_page - 1);
    if (end > start)
        madvise((void *)start, end - start, MADV_HUGEPAGE);
}

// A large chunk is filled from end to end as a document is read: its pages
// are made resident this far ahead of the filling, on the pager's thread.
constexpr size_t k_resident_ahead = size_t(1) << 20;

void *dictarena_alloc(DictArena *a, size_t size)
{
    size = (size + 7) & ~size_t(7);
    if ((size_t)(a->end - a->next) < size) {
        size_t bytes = std::max(a->chunk_size, size) + sizeof(DictArena::Chunk);
        auto *chunk = (DictArena::Chunk *)malloc(bytes);
        if (!chunk)
            return nullptr;
        advise_big_pages(chunk, bytes);
        chunk->next = a->chunks;
        a->chunks = chunk;
        a->next = (char *)(chunk + 1);
        a->end = (char *)chunk + bytes;
        // Only a large chunk is worth a hand: a small one is soon filled.
        a->resident = bytes >= k_resident_ahead ? a->next : a->end;
        a->chunk_size = std::min(a->chunk_size * 2, size_t(16) << 20);
    }
    void *p = a->next;
    a->next += size;
    if (a->resident < a->end && a->next + k_resident_ahead / 2 > a->resident) {
        char *to = a->end - a->resident > (ptrdiff_t)k_resident_ahead ? a->resident + k_resident_ahead : a->end;
        pager_ahead(a->resident, (size_t)(to - a->resident));
        a->resident = to;
    }
    return p;
}

void dictarena_retain(DictArena *a)
{
    a->refs.fetch_add(1, std::memory_order_relaxed);
}

void dictarena_release(DictArena *a)
{
    if (a->refs.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    for (DictArena::Chunk *c = a->chunks; c;) {
        DictArena::Chunk *next = c->next;
        free(c);
        c = next;
    }
    delete a;
}

void dictarena_count_store(DictArena *a)
{
    a->stores.fetch_add(1, std::memory_order_relaxed);
}

void dict_touch(DictStore *s)
{
    if (s && s->arena && !s->arena->touched.load(std::memory_order_relaxed))
        s->arena->touched.store(true, std::memory_order_relaxed);
}

namespace {

// ---- the index ----

void index_put(DictStore *s, uint32_t pos)
{
    uint32_t i = key_hash(s->slots[pos].key) & s->mask;
    while (s->index[i])
        i = (i + 1) & s->mask;
    s->index[i] = pos + 1;
}

// An empty index with room for twice the slots in use; false without
// memory (the store then keeps scanning).
bool index_alloc(DictStore *s)
{
    dict_touch(s);   // the index is a block of its own
    free(s->index);
    s->index = nullptr;
    s->mask = 0;
    uint32_t size = 16;
    while (size < s->used * 2 + 2)
        size *= 2;
    s->index = (uint32_t *)calloc(size, sizeof(uint32_t));
    if (s->index)
        s->mask = size - 1;
    return s->index != nullptr;
}

// An index for the live slots, with room to grow to twice their number.
void index_build(DictStore *s)
{
    if (!index_alloc(s))
        return;
    for (uint32_t pos = 0; pos < s->used; pos++)
        if (s->slots[pos].key)
            index_put(s, pos);
}

// Moves the live slots down over the removed ones, keeping their order.
void compact(DictStore *s)
{
    uint32_t to = 0;
    for (uint32_t from = 0; from < s->used; from++)
        if (s->slots[from].key)
            s->slots[to++] = s->slots[from];
    s->used = to;
    if (s->mask)
        index_build(s);
}

// Moves the slots to a block of room for capacity of them.
bool move_slots(DictStore *s, uint32_t capacity)
{
    auto *slots = (DictSlot *)malloc((size_t)capacity * sizeof(DictSlot));
    if (!slots || capacity <= s->capacity) {
        free(slots);
        return false;
    }
    memcpy(slots, s->slots, (size_t)s->used * sizeof(DictSlot));
    free_slots(s);
    s->slots = slots;
    s->capacity = capacity;
    return true;
}

bool grow(DictStore *s)
{
    dict_touch(s);
    if (s->used - s->live >= s->used / 2 && s->used > s->live) {
        compact(s);
        return true;
    }
    return move_slots(s, s->capacity < 4 ? 4 : s->capacity * 2);
}

// ---- releasing ----

// Whether any of the atoms has something to free: an object, or an inline
// value other than a text embedded in the block that holds it.
inline bool any_owned(const t_atom *atoms, uint32_t count)
{
    for (uint32_t i = 0; i < count; i++) {
        const t_atom &a = atoms[i];
        if (a.a_type == DICT_ATOM_TEXT ? !(dict_text(&a)->flags & DICT_BLOCK_EMBEDDED)
                                       : (a.a_type == ATOMTYPE_OBJECT && a.a_w.w_obj) || dict_is_inline(a.a_type))
            return true;
    }
    return false;
}

// Whether releasing the value has anything to free: a block of its own, an
// object, or such a thing among the atoms of a list embedded in the block
// that holds it.
inline bool owns_anything(const t_atom &a)
{
    if (a.a_type == ATOMTYPE_OBJECT)
        return a.a_w.w_obj != nullptr;
    if (!dict_is_inline(a.a_type))
        return false;
    if (a.a_type == DICT_ATOM_TEXT)
        return !(dict_text(&a)->flags & DICT_BLOCK_EMBEDDED);
    if (a.a_type == DICT_ATOM_STORE || !(dict_array(&a)->flags & DICT_BLOCK_EMBEDDED))
        return true;
    return any_owned(dict_array(&a)->atoms, dict_array(&a)->count);
}

struct Pending {
    t_atom atom;
    bool check_alive;   // an object an atom array held: it may be gone already
};

struct PendingList {
    const t_atom *atoms;
    uint32_t count;
};

// A stack whose first N items live in room of its own, the rest on the heap.
// Items are plain records, left unset until pushed.
template <typename T, size_t N> class SmallStack {
public:
    bool empty() const { return m_size == 0; }
    size_t size() const { return m_size; }
    T &operator[](size_t i) { return i < N ? m_room[i] : m_more[i - N]; }
    T &back() { return (*this)[m_size - 1]; }
    void push_back(const T &item)
    {
        if (m_size < N)
            m_room[m_size] = item;
        else
            m_more.push_back(item);
        m_size++;
    }
    void pop_back()
    {
        if (m_size > N)
            m_more.pop_back();
        m_size--;
    }
    void clear()
    {
        m_more.clear();
        m_size = 0;
    }

private:
    T m_room[N];
    std::vector<T> m_more;
    size_t m_size = 0;
};

// Frees values until none is left. Dictionaries and atom arrays are emptied
// into the work list before they are freed, so their own free methods find
// nothing to free and nothing recurses.
class Releaser {
public:
    // Queues a value. A text or list embedded in the block of what holds it
    // is never queued: it goes with that block, which may be freed first. A
    // text, or a list holding nothing to free, in a block of its own goes at
    // once.
    void add(const t_atom &a, bool check_alive = false)
    {
        if (a.a_type == DICT_ATOM_TEXT) {
            if (!(dict_text(&a)->flags & DICT_BLOCK_EMBEDDED))
                free(dict_text(&a));
            return;
        }
        if (a.a_type == DICT_ATOM_ARRAY) {
            DictArray *list = dict_array(&a);
            bool inner = any_owned(list->atoms, list->count);
            if (list->flags & DICT_BLOCK_EMBEDDED) {
                if (inner)
                    add_contents(list->atoms, list->count);
                return;
            }
            if (!inner) {
                free(list);
                return;
            }
        }
        if (dict_is_inline(a.a_type) || (a.a_type == ATOMTYPE_OBJECT && a.a_w.w_obj))
            m_work.push_back({a, check_alive});
    }
    // Queues what a list holds, walking the lists embedded in it now, while
    // their block is still there.
    void add_contents(const t_atom *atoms, uint32_t count)
    {
        size_t base = m_lists.size();
        m_lists.push_back({atoms, count});
        while (m_lists.size() > base) {
            auto [v, n] = m_lists.back();
            m_lists.pop_back();
            for (uint32_t i = 0; i < n; i++) {
                const t_atom &a = v[i];
                if (a.a_type == DICT_ATOM_ARRAY && (dict_array(&a)->flags & DICT_BLOCK_EMBEDDED))
                    m_lists.push_back({dict_array(&a)->atoms, dict_array(&a)->count});
                else
                    add(a);
            }
        }
    }
    void add_store(DictStore *s)
    {
        t_atom a;
        dict_setinline(&a, DICT_ATOM_STORE, s);
        m_work.push_back({a, false});
    }
    // The table of a dictionary object being freed. A document nobody
    // touched holds nothing but its arena's blocks: it goes without a walk.
    void add_table(DictStore *s)
    {
        if (!s)
            return;
        if (DictArena *a = s->arena) {
            m_arenas.push_back(a);
            if (!a->touched.load(std::memory_order_relaxed)) {
                m_uncounted += a->stores.load(std::memory_order_relaxed);
                return;
            }
        }
        add_store(s);
    }
    void run()
    {
        long stores = 0;
        while (!m_work.empty()) {
            Pending p = m_work.back();
            m_work.pop_back();
            switch (p.atom.a_type) {
            case DICT_ATOM_TEXT:
                free(dict_text(&p.atom));   // queued only when it is a block of its own
                break;
            case DICT_ATOM_ARRAY: {
                DictArray *array = dict_array(&p.atom);
                add_contents(array->atoms, array->count);
                free(array);
                break;
            }
            case DICT_ATOM_STORE:
                release_store(dict_store(&p.atom));
                stores++;
                break;
            default:
                release_object(p.atom.a_w.w_obj, p.check_alive);
                break;
            }
        }
        stores += m_uncounted;
        if (stores)
            s_instances.fetch_sub(stores, std::memory_order_relaxed);
        // Only now: the walk may have read blocks of these arenas.
        for (size_t i = 0; i < m_arenas.size(); i++)
            dictarena_release(m_arenas[i]);
        m_arenas.clear();
        m_uncounted = 0;
    }

private:
    void release_store(DictStore *s)
    {
        for (uint32_t i = 0; i < s->used; i++) {
            DictSlot &slot = s->slots[i];
            if (!slot.key)
                continue;
            if (owns_anything(slot.value) && !(slot.value.a_type == ATOMTYPE_OBJECT && (slot.flags & k_entry_shared)))
                add(slot.value);
            if (slot.view)
                free(slot.view);
        }
        free(s->index);
        free_slots(s);
        if (!s->arena)
            free(s);
    }
    // A value another holder has retained stays whole: its contents are
    // not taken for the walk, and its last holder frees them with it.
    static bool held_elsewhere(t_object *o)
    {
        t_mobex *m = object_mobex_get(o);
        return m && std::atomic_ref<int32_t>(m->m_refcount).load(std::memory_order_acquire) > 1;
    }
    void release_object(t_object *o, bool check_alive)
    {
        if (check_alive && !object_isalive(o))
            return;
        if (held_elsewhere(o)) {
            object_free(o);   // lets go of this table's reference only
            return;
        }
        t_symbol *cls = owned_classname(o);
        static t_symbol *const s_dictionary = gensym("dictionary");
        static t_symbol *const s_atomarray = gensym("atomarray");
        if (cls == s_dictionary) {
            auto *d = (t_dictionary *)o;
            DictStore *s = d->d_store;
            d->d_store = nullptr;
            add_table(s);
        } else if (cls == s_atomarray && (atomarray_getflags((t_atomarray *)o) & ATOMARRAY_FLAG_FREECHILDREN)) {
            long count = 0;
            t_atom *block = atomarray_takeatoms((t_atomarray *)o, &count);
            for (long i = 0; i < count; i++)
                add(block[i], true);
            sysmem_freeptr(block);
        }
        object_free(o);
    }

    // Most releases are of a box's or a cord's few values: their work fits
    // in room of the releaser's own, and only a large one takes blocks.
    SmallStack<Pending, 48> m_work;
    SmallStack<PendingList, 16> m_lists;
    SmallStack<DictArena *, 8> m_arenas;   // references to drop after the walk
    long m_uncounted = 0;                                // tables of untouched documents, not walked
};

} // namespace

// ---- blocks ----

static size_t store_bytes(uint32_t capacity, size_t extra)
{
    return sizeof(DictStore) + (size_t)capacity * sizeof(DictSlot) + extra;
}

// An empty store in a block of store_bytes, its slots right after it.
static DictStore *store_init(void *block, uint32_t capacity, DictArena *arena)
{
    auto *s = (DictStore *)block;
    if (!s)
        return nullptr;
    s->slots = (DictSlot *)(void *)(s + 1);
    s->used = 0;
    s->capacity = capacity;
    s->live = 0;
    s->mask = 0;
    s->index = nullptr;
    s->arena = arena;
    s->keybits = 0;
    if (arena)
        dictarena_count_store(arena);
    return s;
}

DictStore *dictstore_new(uint32_t capacity, size_t extra)
{
    return store_init(malloc(store_bytes(capacity, extra)), capacity, nullptr);
}

DictStore *dictstore_new_in(DictArena *a, uint32_t capacity, size_t extra)
{
    return store_init(dictarena_alloc(a, store_bytes(capacity, extra)), capacity, a);
}

DictText *dicttext_new(const char *text, size_t length)
{
    if (length > UINT32_MAX - 8)
        return nullptr;
    auto *t = (DictText *)malloc(offsetof(DictText, text) + length + 1);
    if (!t)
        return nullptr;
    t->length = (uint32_t)length;
    t->flags = 0;
    memcpy(t->text, text, length);
    t->text[length] = 0;
    return t;
}

DictArray *dictlist_new(uint32_t count)
{
    if (count > (UINT32_MAX - 16) / sizeof(t_atom))
        return nullptr;
    auto *a = (DictArray *)malloc(offsetof(DictArray, atoms) + (size_t)count * sizeof(t_atom));
    if (a) {
        a->count = count;
        a->flags = 0;
    }
    return a;
}

// ---- lookup and change ----

DictSlot *dictstore_find_indexed(DictStore *s, t_symbol *key)
{
    if (!s->mask)
        index_build(s);
    if (!s->mask) {
        for (uint32_t i = 0; i < s->used; i++)
            if (s->slots[i].key == key)
                return &s->slots[i];
        return nullptr;
    }
    for (uint32_t i = key_hash(key) & s->mask; s->index[i]; i = (i + 1) & s->mask) {
        DictSlot *slot = &s->slots[s->index[i] - 1];
        if (slot->key == key)
            return slot;
    }
    return nullptr;
}

bool dictstore_append(DictStore *s, t_symbol *key, const t_atom *value, int32_t flags)
{
    dict_touch(s);
    if (s->used == s->capacity && !grow(s))
        return false;
    uint32_t pos = s->used++;
    DictSlot &slot = s->slots[pos];
    slot.key = key;
    slot.value = *value;
    slot.flags = flags;
    slot.spare = 0;
    slot.view = nullptr;
    s->live++;
    s->keybits |= dict_keybit(key);
    if (s->mask) {
        if ((s->used + 1) * 2 > s->mask + 1)
            index_build(s);
        else
            index_put(s, pos);
    }
    return true;
}

void dictstore_reserve(DictStore *s, uint32_t more)
{
    if (s->capacity - s->used >= more || s->used + more < s->used)
        return;
    dict_touch(s);
    uint32_t capacity = s->capacity < 4 ? 4 : s->capacity;
    while (capacity < s->used + more && capacity * 2 > capacity)
        capacity *= 2;
    move_slots(s, capacity);
}

void dictstore_remove(DictStore *s, DictSlot *slot, bool keep_value)
{
    dict_touch(s);
    t_atom value = slot->value;
    bool owned = !(value.a_type == ATOMTYPE_OBJECT && (slot->flags & k_entry_shared));
    free(slot->view);
    slot->view = nullptr;
    slot->key = nullptr;
    slot->value = t_atom{};
    s->live--;
    // Many removed slots make scans and walks slow: close the gaps.
    if (s->used > 2 * k_dict_scan_limit && s->live < s->used / 4)
        compact(s);
    // Released last: freeing an object may call back into the dictionary.
    if (owned && !(keep_value && value.a_type == ATOMTYPE_OBJECT))
        dict_release_value(&value);
}

void dictstore_dedupe(DictStore *s)
{
    auto drop = [s](DictSlot &older) {
        dict_touch(s);
        dict_release_value(&older.value);
        older.key = nullptr;
        s->live--;
    };
    uint32_t before = s->live;
    if (s->used <= 4 * k_dict_scan_limit) {
        for (uint32_t i = 0; i < s->used; i++)
            for (uint32_t j = i + 1; j < s->used && s->slots[i].key; j++)
                if (s->slots[i].key == s->slots[j].key)
                    drop(s->slots[i]);
    } else {
        // Files the slots in order; a key met again replaces the older slot.
        if (!index_alloc(s))
            return;
        // The index is far larger than the caches for many slots: each
        // slot's first cell is fetched some slots before its turn.
        constexpr uint32_t k_ahead = 16;
        uint32_t *index = s->index;
        for (uint32_t pos = 0; pos < s->used; pos++) {
            if (pos + k_ahead < s->used)
                __builtin_prefetch(&index[key_hash(s->slots[pos + k_ahead].key) & s->mask]);
            t_symbol *key = s->slots[pos].key;
            uint32_t i = key_hash(key) & s->mask;
            while (index[i] && s->slots[index[i] - 1].key != key)
                i = (i + 1) & s->mask;
            if (index[i])
                drop(s->slots[index[i] - 1]);
            index[i] = pos + 1;
        }
    }
    if (s->live != before)
        compact(s);
}

// ---- releasing ----

void dict_release_value(t_atom *a)
{
    if (!owns_anything(*a)) {
        *a = t_atom{};
        return;
    }
    Releaser r;
    r.add(*a);
    r.run();
    *a = t_atom{};
}

void dictstore_free(DictStore *s)
{
    if (!s)
        return;
    Releaser r;
    r.add_table(s);
    r.run();
}

void dict_release_owned_atoms(t_atom *atoms, long count)
{
    Releaser r;
    for (long i = 0; i < count; i++)
        r.add(atoms[i], true);
    r.run();
}

// A text, or a list of numbers and symbols, in a block of its own: freed at
// once, with nothing in it to walk.
static bool is_plain_block(const t_atom &a)
{
    if (a.a_type == DICT_ATOM_TEXT)
        return !(dict_text(&a)->flags & DICT_BLOCK_EMBEDDED);
    if (a.a_type != DICT_ATOM_ARRAY || (dict_array(&a)->flags & DICT_BLOCK_EMBEDDED))
        return false;
    const DictArray *list = dict_array(&a);
    for (uint32_t i = 0; i < list->count; i++)
        if (list->atoms[i].a_type == ATOMTYPE_OBJECT || dict_is_inline(list->atoms[i].a_type))
            return false;
    return true;
}

// The values from the first one that holds more than a block of its own.
static void release_with_walk(const t_atom *atoms, long count)
{
    Releaser r;
    for (long i = 0; i < count; i++) {
        if (is_plain_block(atoms[i]))
            free(atoms[i].a_w.w_obj);
        else
            r.add(atoms[i]);
    }
    r.run();
}

// Numbers, symbols and plain blocks are let go without making a releaser:
// a box's or a cord's values are nearly always only those.
void dict_release_values(const t_atom *atoms, long count)
{
    for (long i = 0; i < count; i++) {
        const t_atom &a = atoms[i];
        if (is_plain_block(a)) {
            free(a.a_w.w_obj);
        } else if (dict_is_inline(a.a_type) || (a.a_type == ATOMTYPE_OBJECT && a.a_w.w_obj)) {
            release_with_walk(atoms + i, count - i);
            return;
        }
    }
}

long dictstore_takevalues(DictStore *s, t_atom *owned)
{
    long n = 0;
    for (uint32_t i = 0; i < s->used; i++) {
        DictSlot &slot = s->slots[i];
        if (!slot.key)
            continue;
        if (!(slot.value.a_type == ATOMTYPE_OBJECT && (slot.flags & k_entry_shared)))
            owned[n++] = slot.value;
        free(slot.view);
    }
    free(s->index);
    s->index = nullptr;
    s->mask = 0;
    s->used = 0;
    s->live = 0;
    s->keybits = 0;
    return n;
}

void dict_count_instances(long delta)
{
    s_instances.fetch_add(delta, std::memory_order_relaxed);
}

long dictionary_instancecount(void)
{
    return s_instances.load();
}

// ---- the lock's slow ways ----

void DictMutex::wait(uint32_t seen)
{
    if (seen != 2)
        seen = m_state.exchange(2, std::memory_order_acquire);
    while (seen != 0) {
        syscall(SYS_futex, &m_state, FUTEX_WAIT_PRIVATE, 2, nullptr, nullptr, 0);
        seen = m_state.exchange(2, std::memory_order_acquire);
    }
}

void DictMutex::wake()
{
    m_state.store(0, std::memory_order_release);
    syscall(SYS_futex, &m_state, FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

// ---- values made on demand ----

t_dictionary *dictionary_wrapstore(DictStore *s, bool top)
{
    dictionary_initclass();
    auto *d = (t_dictionary *)object_alloc(g_dictionary_class);
    if (!d)
        return nullptr;
    d->d_lock = new (d->d_lockroom) DictMutex;
    d->d_store = s;
    d->d_readonly = 0;
    d->d_readonce = 0;
    if (s && s->arena) {
        dictarena_retain(s->arena);
        if (!top)
            dict_touch(s);
    }
    return d;
}

namespace {

// Makes the object of one inline value in place; a nested list is filled
// later by the caller's loop (its atoms are queued).
bool make_object(t_atom *a, std::vector<t_atom *> &queue)
{
    switch (a->a_type) {
    case DICT_ATOM_TEXT: {
        DictText *t = dict_text(a);
        t_string *s = string_new(t->text);
        if (!s)
            return false;
        if (!(t->flags & DICT_BLOCK_EMBEDDED))
            free(t);
        atom_setobj(a, s);
        return true;
    }
    case DICT_ATOM_STORE: {
        t_dictionary *d = dictionary_wrapstore(dict_store(a));
        if (!d)
            return false;
        atom_setobj(a, d);
        return true;
    }
    case DICT_ATOM_ARRAY: {
        DictArray *block = dict_array(a);
        t_atomarray *array = atomarray_new((long)block->count, block->atoms);
        if (!array || (long)atomarray_getsize(array) != (long)block->count) {
            if (array)
                object_free(array);
            return false;
        }
        atomarray_flags(array, ATOMARRAY_FLAG_FREECHILDREN);
        if (!(block->flags & DICT_BLOCK_EMBEDDED))
            free(block);
        atom_setobj(a, array);
        long count = 0;
        t_atom *atoms = nullptr;
        atomarray_getatoms(array, &count, &atoms);
        for (long i = 0; i < count; i++)
            if (dict_is_inline(atoms[i].a_type))
                queue.push_back(&atoms[i]);
        return true;
    }
    default:
        return true;
    }
}

} // namespace

bool dict_materialize(t_atom *a)
{
    if (!dict_is_inline(a->a_type))
        return true;
    std::vector<t_atom *> queue;
    if (!make_object(a, queue))
        return false;
    // Atoms inside arrays made here must all become plain: one that cannot
    // (no memory) is released and left empty rather than handed out inline.
    while (!queue.empty()) {
        t_atom *inner = queue.back();
        queue.pop_back();
        if (!make_object(inner, queue)) {
            dict_release_value(inner);
            fprintf(stderr, "dictionary: out of memory, a value was lost\n");
        }
    }
    return true;
}

t_atom dict_plain_atom(t_atom *a)
{
    if (a->a_type == DICT_ATOM_TEXT) {
        t_atom s;
        atom_setsym(&s, gensym(dict_text(a)->text));
        return s;
    }
    if (!dict_materialize(a)) {
        t_atom none{};
        return none;
    }
    return *a;
}

namespace {

const char *class_text(t_object *o)
{
    t_symbol *name = o ? object_classname(o) : nullptr;
    return name ? name->s_name : "<NULL>";
}

t_object *clone_owned(t_object *o, t_symbol *key, const char *label)
{
    t_object *copy = o ? (t_object *)object_clone(o) : nullptr;
    if (!copy) {
        if (key)
            printf("%s: non-clonable entity for key %s; class is %s\n", label, key->s_name, class_text(o));
        else
            printf("atomarray_clone: non-clonable entity; class is %s\n", class_text(o));
        fflush(stdout);
    }
    return copy;
}

struct CopyJob {
    t_atom *to;
    const t_atom *from;
    t_symbol *key;       // the entry's key, for the message; null inside a list
    bool owned;          // the source owns its object
};

// A text, or a list of plain atoms (as most entries of a box dictionary
// are), copied in one step; nothing for any other value, which the general
// copy takes.
std::optional<t_atom> copy_flat(const t_atom *a, bool clone_objects)
{
    t_atom to = *a;
    if (a->a_type == DICT_ATOM_TEXT) {
        DictText *t = dict_text(a);
        DictText *copy = dicttext_new(t->text, t->length);
        if (!copy)
            return t_atom{};
        dict_setinline(&to, DICT_ATOM_TEXT, copy);
        return to;
    }
    if (a->a_type != DICT_ATOM_ARRAY)
        return std::nullopt;
    DictArray *src = dict_array(a);
    for (uint32_t i = 0; i < src->count; i++) {
        short type = src->atoms[i].a_type;
        if (dict_is_inline(type) || (type == ATOMTYPE_OBJECT && clone_objects))
            return std::nullopt;
    }
    DictArray *copy = dictlist_new(src->count);
    if (!copy)
        return t_atom{};
    std::copy(src->atoms, src->atoms + src->count, copy->atoms);
    dict_setinline(&to, DICT_ATOM_ARRAY, copy);
    return to;
}

} // namespace

t_atom dict_copy_value(const t_atom *a, bool clone_objects, t_symbol *key, const char *label)
{
    t_atom result = *a;
    // Numbers, symbols and objects left shared copy as they are.
    if (!dict_is_inline(a->a_type) && (a->a_type != ATOMTYPE_OBJECT || !clone_objects))
        return result;
    if (std::optional<t_atom> flat = copy_flat(a, clone_objects))
        return *flat;
    std::vector<CopyJob> jobs{{&result, a, key, true}};
    while (!jobs.empty()) {
        CopyJob job = jobs.back();
        jobs.pop_back();
        const t_atom *from = job.from;
        t_atom *to = job.to;
        *to = *from;
        switch (from->a_type) {
        case DICT_ATOM_TEXT: {
            DictText *t = dict_text(from);
            DictText *copy = dicttext_new(t->text, t->length);
            if (copy)
                dict_setinline(to, DICT_ATOM_TEXT, copy);
            else
                *to = t_atom{};
            break;
        }
        case DICT_ATOM_ARRAY: {
            DictArray *src = dict_array(from);
            DictArray *copy = dictlist_new(src->count);
            if (!copy) {
                *to = t_atom{};
                break;
            }
            dict_setinline(to, DICT_ATOM_ARRAY, copy);
            for (uint32_t i = 0; i < src->count; i++)
                jobs.push_back({&copy->atoms[i], &src->atoms[i], nullptr, true});
            break;
        }
        case DICT_ATOM_STORE: {
            DictStore *src = dict_store(from);
            DictStore *copy = dictstore_new(src->live);
            if (!copy) {
                *to = t_atom{};
                break;
            }
            dict_count_instances(1);
            dict_setinline(to, DICT_ATOM_STORE, copy);
            copy->keybits = src->keybits;
            dictstore_each(src, [&](DictSlot *slot) {
                DictSlot &c = copy->slots[copy->used++];
                c = *slot;
                c.view = nullptr;
                c.spare = 0;
                copy->live++;
                bool shared = slot->value.a_type == ATOMTYPE_OBJECT && (slot->flags & k_entry_shared);
                if (!shared)
                    jobs.push_back({&c.value, &slot->value, slot->key, true});
            });
            break;
        }
        case ATOMTYPE_OBJECT:
            if (clone_objects && job.owned)
                to->a_w.w_obj = clone_owned(from->a_w.w_obj, job.key, job.key ? label : nullptr);
            break;
        default:
            break;
        }
    }
    return result;
}

const char *dict_string_text(const t_atom *a)
{
    if (a->a_type == DICT_ATOM_TEXT)
        return dict_text(a)->text;
    static t_symbol *const s_string = gensym("string");
    if (a->a_type == ATOMTYPE_OBJECT && a->a_w.w_obj && owned_classname(a->a_w.w_obj) == s_string) {
        const char *text = string_getptr((t_string *)a->a_w.w_obj);
        return text ? text : "";
    }
    return nullptr;
}

namespace {

// The atoms a slot's value shows: a list's, or the one atom of any other.
t_atom *shown_atoms(DictSlot *slot, long *count)
{
    *count = 1;
    if (slot->value.a_type == DICT_ATOM_ARRAY) {
        *count = dict_array(&slot->value)->count;
        return dict_array(&slot->value)->atoms;
    }
    t_atom *atoms = &slot->value;
    if (atomisatomarray(&slot->value))
        atomarray_getatoms((t_atomarray *)slot->value.a_w.w_obj, count, &atoms);
    return atoms;
}

void fill_view(t_atom *atoms, long n, t_atom *to, bool convert)
{
    for (long i = 0; i < n; i++) {
        const char *text = convert ? dict_string_text(&atoms[i]) : nullptr;
        if (text)
            atom_setsym(&to[i], gensym(text));
        else
            to[i] = dict_plain_atom(&atoms[i]);
    }
}

} // namespace

t_atom *dict_slot_view(DictStore *owner, DictSlot *slot, long *count, bool convert)
{
    dict_touch(owner);
    long n = 0;
    t_atom *atoms = shown_atoms(slot, &n);
    if ((uint32_t)n > slot->spare || !slot->view) {
        auto *view = (t_atom *)malloc((size_t)(n ? n : 1) * sizeof(t_atom));
        if (!view)
            return nullptr;
        free(slot->view);
        slot->view = view;
        slot->spare = (uint32_t)(n ? n : 1);
    }
    fill_view(atoms, n, slot->view, convert);
    *count = n;
    return slot->view;
}

long dict_slot_values(DictStore *owner, DictSlot *slot, t_atom *room, long size, bool convert)
{
    long n = 0;
    t_atom *atoms = shown_atoms(slot, &n);
    if (n <= size) {
        dict_touch(owner);
        fill_view(atoms, n, room, convert);
    }
    return n;
}
