// The look-up memo of a read-only hash table: a direct-mapped array of
// cells from key to entry, each cell tagged with the table's count of
// changes when it was filled and guarded by a sequence count of its own.
#include "core/kernel/containers/hashtab_lookupmemo_internal.h"

#include <atomic>
#include <new>

#include "core/kernel/base/keyedhash_internal.h"

namespace {

// A table's count of changes starts at 1, so a cell never filled (0) never answers.
struct Cell {
    std::atomic<uint32_t> seq{0};   // odd while a reader fills the cell
    std::atomic<const t_symbol *> key{nullptr};
    std::atomic<t_hashtab_entry *> entry{nullptr};
    std::atomic<uint64_t> changes{0};
};

constexpr long k_min_cells = 8;
constexpr long k_max_cells = 256;

} // namespace

struct HashtabLookupMemo {
    Cell *cells = nullptr;
    size_t mask = 0;   // cell count - 1, a power of two
};

namespace {

const Cell &cell_of(const HashtabLookupMemo *x, const t_symbol *key)
{
    return x->cells[(size_t)hash_pointer(key) & x->mask];
}

} // namespace

HashtabLookupMemo *lookupmemo_new(long entries)
{
    // Four cells an entry keep two keys asked for often from sharing a cell.
    long count = k_min_cells;
    while (count < k_max_cells && count < 4 * entries)
        count *= 2;
    auto *x = new (std::nothrow) HashtabLookupMemo;
    if (!x)
        return nullptr;
    x->cells = new (std::nothrow) Cell[(size_t)count];
    if (!x->cells) {
        delete x;
        return nullptr;
    }
    x->mask = (size_t)count - 1;
    return x;
}

void lookupmemo_free(HashtabLookupMemo *x)
{
    if (!x)
        return;
    delete[] x->cells;
    delete x;
}

bool lookupmemo_find(const HashtabLookupMemo *x, const t_symbol *key, uint64_t changes, t_hashtab_entry **entry)
{
    const Cell &c = cell_of(x, key);
    uint32_t before = c.seq.load(std::memory_order_acquire);
    if (before & 1)
        return false;
    const t_symbol *k = c.key.load(std::memory_order_relaxed);
    t_hashtab_entry *e = c.entry.load(std::memory_order_relaxed);
    uint64_t at = c.changes.load(std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_acquire);
    if (c.seq.load(std::memory_order_relaxed) != before || k != key || at != changes)
        return false;
    *entry = e;
    return true;
}

void lookupmemo_fill(HashtabLookupMemo *x, const t_symbol *key, uint64_t changes, t_hashtab_entry *entry)
{
    auto &c = const_cast<Cell &>(cell_of(x, key));
    uint32_t seq = c.seq.load(std::memory_order_relaxed);
    if ((seq & 1) || !c.seq.compare_exchange_strong(seq, seq + 1, std::memory_order_relaxed))
        return;
    std::atomic_thread_fence(std::memory_order_release);
    c.key.store(key, std::memory_order_relaxed);
    c.entry.store(entry, std::memory_order_relaxed);
    c.changes.store(changes, std::memory_order_relaxed);
    c.seq.store(seq + 2, std::memory_order_release);
}
