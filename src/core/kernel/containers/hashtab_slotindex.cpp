// The index of a long slot list of a hash table: an open-addressing table
// from key to list element, probed linearly and kept at most half full.
// hashtab.cpp makes one for a slot list that grows long and keeps it in
// step with the list under the slot's lock.
#include "core/kernel/containers/hashtab_slotindex_internal.h"

#include <cstdint>
#include <new>

#include "core/kernel/memory/keyedhash_internal.h"
#include "core/kernel/containers/hashtab.h"

namespace {

struct Cell {
    const t_symbol *key;
    t_llelem *elem;   // null: the cell is free
};

} // namespace

struct HashtabSlotIndex {
    Cell *cells = nullptr;
    size_t mask = 0;    // capacity - 1; the capacity is a power of two
    size_t count = 0;
};

namespace {

// Keys are symbols, spread by their address under the process's key.
size_t home(const HashtabSlotIndex *x, const t_symbol *key)
{
    return (size_t)hash_pointer(key) & x->mask;
}

void put(HashtabSlotIndex *x, const t_symbol *key, t_llelem *e)
{
    size_t i = home(x, key);
    while (x->cells[i].elem)
        i = (i + 1) & x->mask;
    x->cells[i] = {key, e};
    x->count++;
}

bool resize(HashtabSlotIndex *x, size_t capacity)
{
    auto *cells = new (std::nothrow) Cell[capacity]();
    if (!cells)
        return false;
    Cell *old = x->cells;
    size_t old_capacity = old ? x->mask + 1 : 0;
    x->cells = cells;
    x->mask = capacity - 1;
    x->count = 0;
    for (size_t i = 0; i < old_capacity; i++)
        if (old[i].elem)
            put(x, old[i].key, old[i].elem);
    delete[] old;
    return true;
}

size_t capacity_for(size_t n)
{
    size_t capacity = 16;
    while (capacity < 2 * n + 2)
        capacity *= 2;
    return capacity;
}

} // namespace

HashtabSlotIndex *slotindex_new(t_linklist *l)
{
    auto *x = new (std::nothrow) HashtabSlotIndex;
    if (!x)
        return nullptr;
    if (!resize(x, capacity_for((size_t)l->l_count))) {
        delete x;
        return nullptr;
    }
    for (t_llelem *e = l->l_head; e; e = e->l_next)
        put(x, ((t_hashtab_entry *)e->l_item)->key, e);
    return x;
}

void slotindex_free(HashtabSlotIndex *x)
{
    if (!x)
        return;
    delete[] x->cells;
    delete x;
}

t_llelem *slotindex_find(const HashtabSlotIndex *x, const t_symbol *key)
{
    for (size_t i = home(x, key); x->cells[i].elem; i = (i + 1) & x->mask)
        if (x->cells[i].key == key)
            return x->cells[i].elem;
    return nullptr;
}

bool slotindex_add(HashtabSlotIndex *x, const t_symbol *key, t_llelem *e)
{
    if (2 * (x->count + 1) > x->mask + 1 && !resize(x, 2 * (x->mask + 1)))
        return false;
    put(x, key, e);
    return true;
}

// Removal shifts the cells after the freed one back where their probe
// allows, so that no probe ever stops short at a hole.
void slotindex_remove(HashtabSlotIndex *x, const t_symbol *key)
{
    size_t i = home(x, key);
    while (x->cells[i].elem && x->cells[i].key != key)
        i = (i + 1) & x->mask;
    if (!x->cells[i].elem)
        return;
    x->cells[i].elem = nullptr;
    x->count--;
    for (size_t j = (i + 1) & x->mask; x->cells[j].elem; j = (j + 1) & x->mask) {
        size_t h = home(x, x->cells[j].key);
        // The cell at j may move to the hole at i when its home is not
        // cyclically within (i, j].
        bool stays = i <= j ? (i < h && h <= j) : (i < h || h <= j);
        if (stays)
            continue;
        x->cells[i] = x->cells[j];
        x->cells[j].elem = nullptr;
        i = j;
    }
}
