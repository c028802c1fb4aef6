// Not offered to plug-ins; may change. The look-up memo of a read-only hash
// table (hashtab.cpp): the entry found for each key asked for lately, or
// that there is none, with the count of changes the table had made when it
// was found. A memo answers only while that count is still the table's, so
// that every store, removal or clear ends what it remembered.
//
// Read-only tables are read without a lock from any thread, so readers fill
// the memo side by side: each cell is written under its own sequence count
// and a reader takes only what it read whole. A cell another reader is
// writing is passed by, never waited for. The orderings are those of the
// atomics themselves (no fences), so that the thread checker sees them.
#pragma once

#include <atomic>
#include <cstdint>

#include "core/kernel/containers/hashtab.h"

struct HashtabSlotIndex;

// A table's count of changes starts at 1, so a cell never filled (0) never answers.
struct HashtabMemoCell {
    std::atomic<uint32_t> seq{0};   // odd while a reader fills the cell
    std::atomic<const t_symbol *> key{nullptr};
    std::atomic<t_hashtab_entry *> entry{nullptr};
    std::atomic<uint64_t> changes{0};
};

struct HashtabLookupMemo {
    HashtabMemoCell *cells = nullptr;
    size_t mask = 0;   // cell count - 1, a power of two
};

// The table as the kernel allocates it: the record plugins see, then the
// indexes of its long slot lists (an array of slotcount pointers, made when
// the first slot list grows long; each index guarded by its slot's lock),
// the count of changes to its entries (from 1) and the memo of look-ups
// made while it is read-only (made by the first such look-up).
struct HashtabRecord {
    t_hashtab table;
    HashtabSlotIndex **indexes;
    uint64_t changes;
    HashtabLookupMemo *memo;
};

// A memo sized for a table of that many entries; null when memory ran out.
HashtabLookupMemo *lookupmemo_new(long entries);
void lookupmemo_free(HashtabLookupMemo *x);
// Remembers the entry (or null) the table held for the key at that count.
void lookupmemo_fill(HashtabLookupMemo *x, const t_symbol *key, uint64_t changes, t_hashtab_entry *entry);

// The key's cell. Symbols are spread by their address; keys that share a
// cell only take turns in it.
inline HashtabMemoCell &lookupmemo_cell(const HashtabLookupMemo *x, const t_symbol *key)
{
    return x->cells[(size_t)(((uint64_t)(uintptr_t)key * 0x9E3779B97F4A7C15ull) >> 40) & x->mask];
}

// True when the memo knows the key at that count of changes, with the entry
// (null: the table holds none) in *entry.
inline bool lookupmemo_find(const HashtabLookupMemo *x, const t_symbol *key, uint64_t changes,
                            t_hashtab_entry **entry)
{
    const HashtabMemoCell &c = lookupmemo_cell(x, key);
    // The fields are read with acquire (and written with release): the
    // second read of the count cannot move before them, and a field written
    // by a filler that began after the first read makes that read stale.
    uint32_t before = c.seq.load(std::memory_order_acquire);
    const t_symbol *k = c.key.load(std::memory_order_acquire);
    t_hashtab_entry *e = c.entry.load(std::memory_order_acquire);
    uint64_t at = c.changes.load(std::memory_order_acquire);
    if ((before & 1) || c.seq.load(std::memory_order_relaxed) != before || k != key || at != changes)
        return false;
    *entry = e;
    return true;
}

// The value a read-only table holds for the key (null: none), when its memo
// knows the key; false when the table must be asked (hashtab_lookup).
inline bool hashtab_memo_lookup(const t_hashtab *x, const t_symbol *key, t_object **val)
{
    const auto *r = (const HashtabRecord *)x;
    if (!x || !__atomic_load_n(&x->readonly, __ATOMIC_RELAXED))
        return false;
    HashtabLookupMemo *memo = __atomic_load_n(&r->memo, __ATOMIC_ACQUIRE);
    t_hashtab_entry *e = nullptr;
    if (!memo || !lookupmemo_find(memo, key, __atomic_load_n(&r->changes, __ATOMIC_ACQUIRE), &e))
        return false;
    *val = e ? e->value : nullptr;
    return true;
}
