// The look-up memo of a read-only hash table: a direct-mapped array of
// cells from key to entry, each cell tagged with the table's count of
// changes when it was filled and guarded by a sequence count of its own.
#include "core/kernel/containers/hashtab_lookupmemo_internal.h"

#include <new>

namespace {

constexpr long k_min_cells = 8;
constexpr long k_max_cells = 256;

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
    x->cells = new (std::nothrow) HashtabMemoCell[(size_t)count];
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

void lookupmemo_fill(HashtabLookupMemo *x, const t_symbol *key, uint64_t changes, t_hashtab_entry *entry)
{
    HashtabMemoCell &c = lookupmemo_cell(x, key);
    uint32_t seq = c.seq.load(std::memory_order_relaxed);
    if ((seq & 1) || !c.seq.compare_exchange_strong(seq, seq + 1, std::memory_order_relaxed))
        return;
    // Each field with release: none moves before the odd count, and a reader
    // that sees one sees the odd count when it reads the count again.
    c.key.store(key, std::memory_order_release);
    c.entry.store(entry, std::memory_order_release);
    c.changes.store(changes, std::memory_order_release);
    c.seq.store(seq + 2, std::memory_order_release);
}
