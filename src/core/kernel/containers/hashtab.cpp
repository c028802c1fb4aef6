// The hash table: symbol keys hashed by address into an odd number of slot
// lists of entry objects. It has no lock of its own: each store, look-up or
// removal is one locked pass over its slot list; a slot list grown long gets
// an index under the same lock. Clients attached to a table hear of entries
// coming and going.
#include "core/kernel/containers/hashtab.h"
#include "core/kernel/containers/hashtab_internal.h"
#include "core/kernel/containers/hashtab_lookupmemo_internal.h"
#include "core/kernel/containers/hashtab_slotindex_internal.h"
#include "core/kernel/containers/linklist_internal.h"

#include <algorithm>
#include <cstdarg>

#include "core/kernel/objects/class.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/notify.h"
#include "core/kernel/objects/obex_internal.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/base/post.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/memory/sysmem.h"

t_class *g_hashtab_class = nullptr;
t_class *g_hashtab_entry_class = nullptr;

namespace {

t_symbol *s_entry_new_sym;   // "hashtab_entry_new"
t_symbol *s_entry_free_sym;  // "hashtab_entry_free"
t_symbol *s_free_sym;        // "hashtab_free"

constexpr long k_kept = ITEMFLAG_KEEP | ITEMFLAG_DATA;
// A slot list longer than this gets an index: tables that hold many more
// entries than slots (the registered names of every box) stay fast.
constexpr long k_index_from = 16;

HashtabRecord *record_of(const t_hashtab *x)
{
    return (HashtabRecord *)x;
}

// Ends what the look-up memo remembers: called after every change to the
// entries, whether the table is read-only or not.
void changed(t_hashtab *x)
{
    __atomic_fetch_add(&record_of(x)->changes, 1, __ATOMIC_RELEASE);
}

long table_flags(const t_hashtab *x)
{
    return x ? __atomic_load_n(&x->flags, __ATOMIC_RELAXED) : 0;
}

// ---- Slots.

long slot_index(const t_hashtab *x, const t_symbol *key)
{
    if (!key)
        return 0;
    return (long)((uint32_t)(uintptr_t)key % (uint32_t)x->slotcount);
}

t_linklist *slot_at(const t_hashtab *x, long i)
{
    return __atomic_load_n(&x->slots[i], __ATOMIC_ACQUIRE);
}

t_linklist *slot_of(const t_hashtab *x, const t_symbol *key)
{
    return slot_at(x, slot_index(x, key));
}

// The key's slot list, made on first use. Two threads storing into an empty
// slot at once agree on one list: the loser frees its own.
t_linklist *slot_make(t_hashtab *x, const t_symbol *key)
{
    long i = slot_index(x, key);
    if (t_linklist *l = slot_at(x, i))
        return l;
    t_linklist *l = linklist_new();
    if (!l)
        return nullptr;
    if (__atomic_load_n(&x->readonly, __ATOMIC_RELAXED))
        linklist_readonly(l, 1);
    t_linklist *expected = nullptr;
    if (__atomic_compare_exchange_n(&x->slots[i], &expected, l, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE))
        return l;
    object_free(l);
    return expected;
}

// Detaches the slot list, so that values freed with it cannot reach it
// through the table any more.
t_linklist *slot_take(t_hashtab *x, long i)
{
    return __atomic_exchange_n(&x->slots[i], (t_linklist *)nullptr, __ATOMIC_ACQ_REL);
}

// ---- Indexes of long slot lists (each touched with its slot's lock held).

HashtabSlotIndex *index_at(const t_hashtab *x, long i)
{
    HashtabSlotIndex **indexes = __atomic_load_n(&record_of(x)->indexes, __ATOMIC_ACQUIRE);
    return indexes ? __atomic_load_n(&indexes[i], __ATOMIC_ACQUIRE) : nullptr;
}

// The table's array of indexes, made on first use. Slots of one table do
// not share a lock, so two first makers agree on one array: the loser frees its own.
HashtabSlotIndex **indexes_make(t_hashtab *x)
{
    HashtabRecord *r = record_of(x);
    if (HashtabSlotIndex **indexes = __atomic_load_n(&r->indexes, __ATOMIC_ACQUIRE))
        return indexes;
    auto **made = (HashtabSlotIndex **)sysmem_newptrclear(x->slotcount * (long)sizeof(HashtabSlotIndex *));
    if (!made)
        return nullptr;
    HashtabSlotIndex **expected = nullptr;
    if (__atomic_compare_exchange_n(&r->indexes, &expected, made, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE))
        return made;
    sysmem_freeptr(made);
    return expected;
}

void index_drop(t_hashtab *x, long i)
{
    HashtabSlotIndex **indexes = __atomic_load_n(&record_of(x)->indexes, __ATOMIC_ACQUIRE);
    if (indexes)
        slotindex_free(__atomic_exchange_n(&indexes[i], (HashtabSlotIndex *)nullptr, __ATOMIC_ACQ_REL));
}

// An entry was appended to the slot list: the index learns it, or the list
// gets one once it is long. Without memory for it the list is walked.
void index_added(t_hashtab *x, t_linklist *l, const t_symbol *key, t_llelem *e)
{
    long i = slot_index(x, key);
    if (HashtabSlotIndex *index = index_at(x, i)) {
        if (!slotindex_add(index, key, e))
            index_drop(x, i);
        return;
    }
    if (l->l_count <= k_index_from)
        return;
    HashtabSlotIndex **indexes = indexes_make(x);
    if (indexes)
        __atomic_store_n(&indexes[i], slotindex_new(l), __ATOMIC_RELEASE);
}

void index_removed(t_hashtab *x, const t_symbol *key)
{
    if (HashtabSlotIndex *index = index_at(x, slot_index(x, key)))
        slotindex_remove(index, key);
}

// The index of the key's slot list, when it has one; kept out of line, as
// most tables never have one.
__attribute__((noinline)) HashtabSlotIndex *index_of(const t_hashtab *x, const t_symbol *key)
{
    return index_at(x, slot_index(x, key));
}

// With the slot's lock held: the element holding the key's entry.
inline t_llelem *entry_elem(const t_hashtab *x, t_linklist *l, const t_symbol *key)
{
    if (__atomic_load_n(&record_of(x)->indexes, __ATOMIC_ACQUIRE)) [[unlikely]] {
        if (HashtabSlotIndex *index = index_of(x, key))
            return slotindex_find(index, key);
    }
    for (t_llelem *e = l->l_head; e; e = e->l_next) {
        auto *entry = (t_hashtab_entry *)e->l_item;
        if (entry && entry->key == key)
            return e;
    }
    return nullptr;
}

bool has_slots(const t_hashtab *x)
{
    return x && x->slots;
}

// Calls fun on every slot list that exists, in slot order.
template <class Fun>
void each_slot(t_hashtab *x, Fun &&fun)
{
    for (long i = 0; i < x->slotcount; i++)
        if (t_linklist *l = slot_at(x, i))
            fun(l);
}

// ---- Notifications and values.

// Only a table with an extension can have clients or a box to hear it: most
// tables (those of classes, attributes and entries' owners) have none, and
// every store would otherwise pay for the notification's liveness check.
void notify(t_hashtab *x, t_symbol *msg, t_symbol *key, long entry_flags)
{
    if ((table_flags(x) | entry_flags) & ITEMFLAG_SILENT || !obex_mobex_of(x))
        return;
    object_notify(x, msg, key);
}

// A value replaced by a store: kept when either the table or the old entry
// says so, freed as memory or as a live object otherwise.
void release_replaced(t_hashtab *x, t_object *old, long old_flags)
{
    long flags = table_flags(x) | old_flags;
    if (!old || (flags & k_kept))
        return;
    if (flags & ITEMFLAG_MEMORY)
        sysmem_freeptr(old);
    else if (object_isalive(old))
        object_free(old);
}

// Frees an unlinked slot element and its entry. Key flags that keep the
// value are on the element too; the value is then let go of here, and the
// entry object itself is always freed, so that no entry outlives its table.
void release_entry(t_llelem *e)
{
    auto *entry = (t_hashtab_entry *)e->l_item;
    if (e->l_flags & k_kept)
        entry->value = nullptr;
    freeobject((t_object *)entry);
    sysmem_freeptr(e);
}

struct StoreResult {
    t_err err = ERR_NONE;
    t_object *old = nullptr;
    long old_flags = 0;
    long flags = 0;
    bool replaced = false;
};

// One locked pass: replaces the value of the key's entry, or appends a new
// entry. safe: the entry keeps its flags (a new one gets 0).
StoreResult store_in_slot(t_hashtab *x, t_linklist *l, t_symbol *key, t_object *val, long flags, bool safe)
{
    StoreResult r;
    ListLock lock(l);
    if (t_llelem *e = entry_elem(x, l, key)) {
        auto *entry = (t_hashtab_entry *)e->l_item;
        r.replaced = true;
        r.old = entry->value;
        r.old_flags = entry->flags;
        entry->value = val;
        if (!safe)
            entry->flags = flags;
        r.flags = entry->flags;
        return r;
    }
    r.flags = safe ? 0 : flags;
    t_hashtab_entry *entry = hashtab_entry_new(key, val, r.flags, x);
    if (t_llelem *e = entry ? linklist_link_new(l, entry) : nullptr) {
        index_added(x, l, key, e);
        return r;
    }
    lock.release();
    if (entry) {
        entry->value = nullptr;   // the caller still owns the value
        object_free(entry);
    }
    r.err = ERR_OUT_OF_MEM;
    return r;
}

t_err store(t_hashtab *x, t_symbol *key, t_object *val, long flags, bool safe)
{
    if (!has_slots(x))
        return ERR_GENERIC;
    t_linklist *l = slot_make(x, key);
    if (!l)
        return ERR_OUT_OF_MEM;
    StoreResult r = store_in_slot(x, l, key, val, flags, safe);
    if (r.err)
        return r.err;
    changed(x);
    if (r.replaced && !safe && r.old != val)
        release_replaced(x, r.old, r.old_flags);
    notify(x, s_entry_new_sym, key, r.flags);
    return ERR_NONE;
}

// Removes the key's entry. Clients hear of it while the entry is still in
// the table; the value survives when keep is set (or the flags say so).
t_err remove_key(t_hashtab *x, t_symbol *key, bool keep)
{
    if (!has_slots(x))
        return ERR_GENERIC;
    t_linklist *l = slot_of(x, key);
    if (!l)
        return ERR_GENERIC;
    long entry_flags;
    {
        ListLock lock(l);
        t_llelem *e = entry_elem(x, l, key);
        if (!e)
            return ERR_GENERIC;
        entry_flags = ((t_hashtab_entry *)e->l_item)->flags;
    }
    notify(x, s_entry_free_sym, key, entry_flags);
    t_llelem *e;
    {
        ListLock lock(l);
        e = entry_elem(x, l, key);
        if (!e)
            return ERR_GENERIC;
        auto *entry = (t_hashtab_entry *)e->l_item;
        if (keep || ((table_flags(x) | entry->flags) & k_kept))
            entry->value = nullptr;
        linklist_unlink(l, e);
        index_removed(x, key);
    }
    changed(x);
    release_entry(e);
    return ERR_NONE;
}

// Frees every slot list and with them the entries and their values.
void free_slots(t_hashtab *x)
{
    for (long i = 0; i < x->slotcount; i++) {
        t_linklist *l = slot_take(x, i);
        if (!l)
            continue;
        t_llelem *taken = nullptr;   // chained through l_next
        {
            ListLock lock(l);
            index_drop(x, i);
            while (t_llelem *e = l->l_head) {
                linklist_unlink(l, e);
                e->l_next = taken;
                taken = e;
            }
        }
        while (taken) {
            t_llelem *next = taken->l_next;
            release_entry(taken);
            taken = next;
        }
        object_free(l);
    }
    changed(x);
}

// Calls fun on every entry, walking slot by slot with the lists unlocked
// around each call.
void each_entry(t_hashtab *x, t_llfun fun, void *arg)
{
    each_slot(x, [&](t_linklist *l) { linklist_funall(l, fun, arg); });
}

struct EntryFun {
    t_hashtab_entryfun fun;
    void *arg;
};

void entry_call(void *entry, void *arg)
{
    auto *ef = (EntryFun *)arg;
    ef->fun((t_hashtab_entry *)entry, ef->arg);
}

struct ValueFun {
    t_hashtab_valuefun fun;
    void *arg;
};

void entry_objfun(void *entry, void *arg)
{
    auto *vf = (ValueFun *)arg;
    hashtab_entry_objfun((t_hashtab_entry *)entry, vf->fun, vf->arg);
}

struct Forward {
    t_symbol *s;
    void *w[15];
};

void entry_forward(void *entry, void *arg)
{
    auto *f = (Forward *)arg;
    hashtab_entry_forward((t_hashtab_entry *)entry, f->s, f->w[0], f->w[1], f->w[2], f->w[3], f->w[4],
                          f->w[5], f->w[6], f->w[7], f->w[8], f->w[9], f->w[10], f->w[11], f->w[12],
                          f->w[13], f->w[14]);
}

void append_entry(void *entry, void *list)
{
    linklist_append((t_linklist *)list, entry);
}

struct ToList {
    t_linklist *list;
};

void append_value(void *entry, void *arg)
{
    auto *t = (ToList *)arg;
    if (!t->list && !(t->list = linklist_new()))
        return;
    linklist_append(t->list, ((t_hashtab_entry *)entry)->value);
}

// Calls fun with the entries of the tables in the order cmp gives them.
t_err funall_sorted(t_hashtab *x, t_hashtab *y, t_hashtab_entryfun fun, void *arg, t_hashtab_entrycmp cmp)
{
    if (!has_slots(x) || !fun)
        return ERR_GENERIC;
    t_linklist *sorted = linklist_new();
    if (!sorted)
        return ERR_OUT_OF_MEM;
    linklist_flags(sorted, ITEMFLAG_KEEP);   // the entries stay the tables'
    each_entry(x, append_entry, sorted);
    if (has_slots(y))
        each_entry(y, append_entry, sorted);
    if (cmp)
        linklist_sort(sorted, cmp);
    EntryFun ef{fun, arg};
    linklist_funall(sorted, entry_call, &ef);
    object_free(sorted);
    return ERR_NONE;
}

// A look-up's answer from the entry found (null: none).
t_err answer(const t_hashtab_entry *entry, t_object **val, long *flags)
{
    if (!entry)
        return ERR_GENERIC;
    if (val)
        *val = entry->value;
    if (flags)
        *flags = entry->flags;
    return ERR_NONE;
}

HashtabLookupMemo *memo_make(t_hashtab *x)
{
    HashtabRecord *r = record_of(x);
    if (HashtabLookupMemo *memo = __atomic_load_n(&r->memo, __ATOMIC_ACQUIRE))
        return memo;
    HashtabLookupMemo *made = lookupmemo_new(hashtab_getsize(x));
    if (!made)
        return nullptr;
    HashtabLookupMemo *expected = nullptr;
    if (__atomic_compare_exchange_n(&r->memo, &expected, made, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE))
        return made;
    lookupmemo_free(made);
    return expected;
}

// The key's entry in a read-only table, from the memo when it knows the key
// at the table's present count of changes. The count is read before the
// slot list, so that a change made meanwhile leaves the memo's answer stale.
t_hashtab_entry *readonly_entry(t_hashtab *x, const t_symbol *key)
{
    HashtabRecord *r = record_of(x);
    uint64_t changes = __atomic_load_n(&r->changes, __ATOMIC_ACQUIRE);
    HashtabLookupMemo *memo = __atomic_load_n(&r->memo, __ATOMIC_ACQUIRE);
    t_hashtab_entry *entry = nullptr;
    if (memo && lookupmemo_find(memo, key, changes, &entry))
        return entry;
    if (t_linklist *l = slot_of(x, key)) {
        ListLock lock(l);
        if (t_llelem *e = entry_elem(x, l, key))
            entry = (t_hashtab_entry *)e->l_item;
    }
    if (memo || (memo = memo_make(x)))
        lookupmemo_fill(memo, key, changes, entry);
    return entry;
}

} // namespace

// ---- Making and freeing.

t_hashtab *hashtab_new(long slotcount)
{
    if (!g_hashtab_class)
        hashtab_init();
    if (slotcount <= 0)
        slotcount = HASHTAB_DEFAULT_SLOTS;
    if (!(slotcount & 1))
        slotcount++;
    auto *x = (t_hashtab *)object_alloc(g_hashtab_class);
    if (!x)
        return nullptr;
    // Instances are not zeroed at allocation: every field is set here.
    x->slotcount = slotcount;
    x->readonly = 0;
    x->flags = 0;
    record_of(x)->indexes = nullptr;
    record_of(x)->changes = 1;
    record_of(x)->memo = nullptr;
    x->slots = (t_linklist **)sysmem_newptrclear(slotcount * (long)sizeof(t_linklist *));
    if (!x->slots) {
        object_free(x);
        return nullptr;
    }
    return x;
}

void hashtab_free(t_hashtab *x)
{
    if (!x)
        return;
    if (x->slots) {
        free_slots(x);
        sysmem_freeptr(x->slots);
        x->slots = nullptr;
    }
    sysmem_freeptr(record_of(x)->indexes);
    record_of(x)->indexes = nullptr;
    lookupmemo_free(record_of(x)->memo);
    record_of(x)->memo = nullptr;
    notify(x, s_free_sym, nullptr, 0);
}

// ---- Storing and looking up.

t_err hashtab_storeflags(t_hashtab *x, t_symbol *key, t_object *val, long flags)
{
    return store(x, key, val, flags, false);
}

t_err hashtab_store(t_hashtab *x, t_symbol *key, t_object *val)
{
    return store(x, key, val, 0, false);
}

t_err hashtab_store_safe(t_hashtab *x, t_symbol *key, t_object *val)
{
    return store(x, key, val, 0, true);
}

t_err hashtab_lookupflags(t_hashtab *x, t_symbol *key, t_object **val, long *flags)
{
    if (val)
        *val = nullptr;
    if (flags)
        *flags = 0;
    if (!has_slots(x))
        return ERR_GENERIC;
    if (__atomic_load_n(&x->readonly, __ATOMIC_RELAXED))
        return answer(readonly_entry(x, key), val, flags);
    t_linklist *l = slot_of(x, key);
    if (!l)
        return ERR_GENERIC;
    ListLock lock(l);
    t_llelem *e = entry_elem(x, l, key);
    return answer(e ? (t_hashtab_entry *)e->l_item : nullptr, val, flags);
}

t_err hashtab_lookup(t_hashtab *x, t_symbol *key, t_object **val)
{
    if (!val)
        return ERR_GENERIC;
    return hashtab_lookupflags(x, key, val, nullptr);
}

t_err hashtab_lookupentry(t_hashtab *x, t_symbol *key, t_hashtab_entry **e)
{
    if (e)
        *e = nullptr;
    if (!has_slots(x) || !e)
        return ERR_GENERIC;
    t_linklist *l = slot_of(x, key);
    if (!l)
        return ERR_GENERIC;
    ListLock lock(l);
    t_llelem *el = entry_elem(x, l, key);
    if (!el)
        return ERR_GENERIC;
    *e = (t_hashtab_entry *)el->l_item;
    return ERR_NONE;
}

// ---- Removing.

t_err hashtab_delete(t_hashtab *x, t_symbol *key)
{
    return remove_key(x, key, false);
}

t_err hashtab_chuckkey(t_hashtab *x, t_symbol *key)
{
    return remove_key(x, key, true);
}

t_err hashtab_clear(t_hashtab *x)
{
    if (!has_slots(x))
        return ERR_GENERIC;
    free_slots(x);
    notify(x, s_free_sym, nullptr, 0);
    return ERR_NONE;
}

t_err hashtab_chuck(t_hashtab *x)
{
    if (!has_slots(x))
        return ERR_GENERIC;
    each_slot(x, [](t_linklist *l) {
        ListLock lock(l);
        for (t_llelem *e = l->l_head; e; e = e->l_next)
            ((t_hashtab_entry *)e->l_item)->value = nullptr;
    });
    notify(x, s_free_sym, nullptr, 0);
    object_free(x);
    return ERR_NONE;
}

// ---- Size, keys and flags.

long hashtab_getsize(t_hashtab *x)
{
    if (!has_slots(x))
        return 0;
    long n = 0;
    each_slot(x, [&](t_linklist *l) { n += linklist_getsize(l); });
    return n;
}

// Keys go into the caller's array when it passes one with a count, else
// into a new block the caller frees with sysmem_freeptr.
t_err hashtab_getkeys(t_hashtab *x, long *kc, t_symbol ***kv)
{
    if (!kc || !kv)
        return ERR_NONE;
    bool caller = *kc > 0 && *kv;
    long cap = caller ? *kc : hashtab_getsize(x);
    *kc = 0;
    if (!caller)
        *kv = nullptr;
    if (!has_slots(x) || cap <= 0)
        return ERR_NONE;
    if (!caller && !(*kv = (t_symbol **)sysmem_newptr(cap * (long)sizeof(t_symbol *))))
        return ERR_NONE;
    t_symbol **keys = *kv;
    long n = 0;
    each_slot(x, [&](t_linklist *l) {
        ListLock lock(l);
        for (t_llelem *e = l->l_head; e && n < cap; e = e->l_next)
            keys[n++] = ((t_hashtab_entry *)e->l_item)->key;
    });
    *kc = n;
    return ERR_NONE;
}

void hashtab_readonly(t_hashtab *x, long readonly)
{
    if (!x)
        return;
    __atomic_store_n(&x->readonly, readonly, __ATOMIC_RELAXED);
    if (x->slots)
        each_slot(x, [&](t_linklist *l) { linklist_readonly(l, readonly); });
}

void hashtab_flags(t_hashtab *x, long flags)
{
    if (x)
        __atomic_store_n(&x->flags, flags, __ATOMIC_RELAXED);
}

long hashtab_getflags(t_hashtab *x)
{
    return table_flags(x);
}

// Flags that keep the value also keep the entry object when the slot list
// lets go of it.
t_err hashtab_keyflags(t_hashtab *x, t_symbol *key, long flags)
{
    if (!has_slots(x))
        return ERR_GENERIC;
    t_linklist *l = slot_of(x, key);
    if (!l)
        return ERR_GENERIC;
    ListLock lock(l);
    t_llelem *e = entry_elem(x, l, key);
    if (!e)
        return ERR_GENERIC;
    ((t_hashtab_entry *)e->l_item)->flags = flags;
    if (flags & k_kept)
        e->l_flags = flags;
    return ERR_NONE;
}

long hashtab_getkeyflags(t_hashtab *x, t_symbol *key)
{
    long flags = 0;
    hashtab_lookupflags(x, key, nullptr, &flags);
    return flags;
}

// ---- Walks.

t_err hashtab_findfirst(t_hashtab *x, void **o, t_hashtab_test test, void *arg)
{
    if (!o)
        return ERR_GENERIC;
    *o = nullptr;
    if (!has_slots(x) || !test)
        return ERR_GENERIC;
    for (long i = 0; i < x->slotcount; i++) {
        t_linklist *l = slot_at(x, i);
        if (!l)
            continue;
        ListLock lock(l);
        for (t_llelem *e = l->l_head; e; e = e->l_next) {
            t_object *value = ((t_hashtab_entry *)e->l_item)->value;
            if (test(value, arg)) {
                *o = value;
                return ERR_NONE;
            }
        }
    }
    return ERR_GENERIC;
}

t_err hashtab_funall(t_hashtab *x, t_hashtab_entryfun fun, void *arg)
{
    if (!has_slots(x) || !fun)
        return ERR_GENERIC;
    EntryFun ef{fun, arg};
    each_entry(x, entry_call, &ef);
    return ERR_NONE;
}

t_err hashtab_objfunall(t_hashtab *x, t_hashtab_valuefun fun, void *arg)
{
    if (!has_slots(x) || !fun)
        return ERR_GENERIC;
    ValueFun vf{fun, arg};
    each_entry(x, entry_objfun, &vf);
    return ERR_NONE;
}

t_err hashtab_methodall(t_hashtab *x, t_symbol *s, ...)
{
    if (!has_slots(x) || !s)
        return ERR_GENERIC;
    Forward f{};
    f.s = s;
    va_list ap;
    va_start(ap, s);
    for (void *&w : f.w)
        w = va_arg(ap, void *);
    va_end(ap);
    each_entry(x, entry_forward, &f);
    return ERR_NONE;
}

t_linklist *hashtab_tolinklist(t_hashtab *x, t_linklist *ll)
{
    ToList t{ll};
    if (has_slots(x))
        each_entry(x, append_value, &t);
    return t.list;
}

t_err hashtab_funall_sorted(t_hashtab *x, t_hashtab_entryfun fun, void *arg, t_hashtab_entrycmp cmp)
{
    return funall_sorted(x, nullptr, fun, arg, cmp);
}

t_err hashtab_merge_funall_sorted(t_hashtab *x, t_hashtab *y, t_hashtab_entryfun fun, void *arg,
                                  t_hashtab_entrycmp cmp)
{
    return funall_sorted(x, y, fun, arg, cmp);
}

void hashtab_print(t_hashtab *x)
{
    if (!has_slots(x))
        return;
    long total = 0, used = 0, most = 0;
    for (long i = 0; i < x->slotcount; i++) {
        long n = linklist_getsize(slot_at(x, i));
        if (!n)
            continue;
        post("slot[%ld] contains %ld entries", i, n);
        total += n;
        used++;
        most = std::max(most, n);
    }
    post("total size is %ld entries", total);
    post("using %ld out of %ld slots", used, x->slotcount);
    post("average entries per non-empty slot is %f", used ? (double)total / (double)used : 0.0);
    post("maximum entries in a slot is %ld", most);
}

long entry_symcompare(t_hashtab_entry *e, t_symbol *key)
{
    return e && key && e->key == key ? 1 : 0;
}

// ---- Entries.

t_hashtab_entry *hashtab_entry_new(t_symbol *key, t_object *value, long flags, t_hashtab *table)
{
    if (!g_hashtab_entry_class)
        hashtab_init();
    auto *e = (t_hashtab_entry *)object_alloc(g_hashtab_entry_class);
    if (!e)
        return nullptr;
    e->key = key;
    e->value = value;
    e->flags = flags;
    e->table = table;
    return e;
}

// Memory flags win over keep flags here: a block is never an object.
void hashtab_entry_free(t_hashtab_entry *e)
{
    if (!e)
        return;
    long flags = e->flags | table_flags(e->table);
    if (e->value) {
        if (flags & ITEMFLAG_MEMORY)
            sysmem_freeptr(e->value);
        else if (!(flags & k_kept) && object_isalive(e->value))
            freeobject(e->value);
    }
    e->value = nullptr;
    e->flags = 0;
    e->table = nullptr;
}

void *hashtab_entry_forward(t_hashtab_entry *e, t_symbol *s, ...)
{
    if (!e || !s || !object_isalive(e->value))
        return nullptr;
    if ((e->flags | table_flags(e->table)) & (ITEMFLAG_DATA | ITEMFLAG_MEMORY))
        return nullptr;
    void *w[RAW_ARGS_MAX] = {};
    va_list ap;
    va_start(ap, s);
    for (int i = 0; i < RAW_ARGS_MAX - 1; i++)
        w[i] = va_arg(ap, void *);
    va_end(ap);
    return object_method_imp(e->value, s, w);
}

void hashtab_entry_objfun(t_hashtab_entry *e, t_hashtab_valuefun fun, void *arg)
{
    if (e && fun && object_isalive(e->value))
        fun(e->value, arg);
}

// ---- The classes.

namespace {

struct Binding {
    method fn;
    const char *name;
};

const Binding k_table_bindings[] = {
    {as_method(method_true), "class_hashtab"},
    {as_method(hashtab_store), "store"},
    {as_method(hashtab_lookup), "lookup"},
    {as_method(hashtab_delete), "delete"},
    {as_method(hashtab_clear), "clear"},
    {as_method(hashtab_chuckkey), "chuckkey"},
    {as_method(hashtab_chuck), "chuck"},
    {as_method(hashtab_getsize), "getsize"},
    {as_method(hashtab_print), "print"},
    {as_method(hashtab_findfirst), "findfirst"},
    {as_method(hashtab_methodall), "methodall"},
    {as_method(hashtab_funall), "funall"},
    {as_method(hashtab_funall_sorted), "funall_sorted"},
    {as_method(hashtab_objfunall), "objfunall"},
    {as_method(hashtab_getkeys), "getkeys"},
    {as_method(hashtab_readonly), "readonly"},
    {as_method(hashtab_flags), "flags"},
    {as_method(hashtab_getflags), "getflags"},
    {as_method(hashtab_storeflags), "storeflags"},
    {as_method(hashtab_lookupflags), "lookupflags"},
    {as_method(hashtab_lookupentry), "lookupentry"},
    {as_method(hashtab_keyflags), "keyflags"},
    {as_method(hashtab_getkeyflags), "getkeyflags"},
    {as_method(hashtab_tolinklist), "tolinklist"},
};

const Binding k_entry_bindings[] = {
    {as_method(hashtab_entry_forward), "forward"},
    {as_method(hashtab_entry_objfun), "objfun"},
};

template <size_t N>
t_class *make_class(const char *name, method mnew, method mfree, long size, const Binding (&bindings)[N])
{
    t_class *c = class_new(name, mnew, mfree, size, nullptr, 0);
    if (!c)
        return nullptr;
    c->c_flags |= CLASS_FLAG_NOZERO;
    for (const Binding &b : bindings)
        class_addmethod(c, b.fn, b.name, ATOMTYPE_CANT, 0);
    return c;
}

} // namespace

void hashtab_init(void)
{
    static bool making = false;
    if (g_hashtab_class || making)
        return;
    making = true;
    s_entry_new_sym = gensym("hashtab_entry_new");
    s_entry_free_sym = gensym("hashtab_entry_free");
    s_free_sym = gensym("hashtab_free");
    gensym("forward");
    gensym("objfun");
    // Published only once complete: instances point into the method list,
    // which moves while methods are added.
    g_hashtab_entry_class = make_class("hashtab_entry", as_method(hashtab_entry_new),
                                       as_method(hashtab_entry_free), (long)sizeof(t_hashtab_entry),
                                       k_entry_bindings);
    g_hashtab_class = make_class("hashtab", as_method(hashtab_new), as_method(hashtab_free),
                                 (long)sizeof(HashtabRecord), k_table_bindings);
    making = false;
}
