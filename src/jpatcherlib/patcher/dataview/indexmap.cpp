// The row order map of table models: an array of entries in position order
// and a look-up table of 1,021 slots from row pointer to entry. The table
// model keeps its rows here; sorting reorders the array, never the rows.
#include "jpatcherlib/patcher/dataview/indexmap.h"
#include "jpatcherlib/patcher/dataview/indexmap_internal.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/kernel/memory/sysmem.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"

namespace {

constexpr long k_growth = 100;
constexpr size_t k_slots = 1021;

t_class *s_indexmap_class = nullptr;

} // namespace

// Chained slots: a row's entry lies in the slot its pointer hashes to. Each
// link keeps the row beside its entry, so a search reads one array.
struct indexmap_lookup {
    struct t_link {
        const void *data;
        t_indexmap_entry *entry;
    };
    std::array<std::vector<t_link>, k_slots> slots;

    static size_t slot_of(const void *data)
    {
        uint64_t h = (uint64_t)(uintptr_t)data;
        h ^= h >> 17;
        h *= 0x9E3779B97F4A7C15ull;
        return (size_t)((h >> 32) % k_slots);
    }
    t_indexmap_entry *find(const void *data) const
    {
        for (const t_link &l : slots[slot_of(data)])
            if (l.data == data)
                return l.entry;
        return nullptr;
    }
    void add(t_indexmap_entry *e) { slots[slot_of(e->data)].push_back({e->data, e}); }
    void remove(t_indexmap_entry *e)
    {
        auto &chain = slots[slot_of(e->data)];
        auto it = std::find_if(chain.begin(), chain.end(), [e](const t_link &l) { return l.entry == e; });
        if (it == chain.end())
            return;
        *it = chain.back();
        chain.pop_back();
    }
    void clear()
    {
        for (auto &chain : slots)
            chain.clear();
    }
};

namespace {

// Holds the map's mutex for a scope.
class MapLock {
public:
    explicit MapLock(t_indexmap *x) : m_x(x) { systhread_mutex_lock(x->lock); }
    ~MapLock() { systhread_mutex_unlock(m_x->lock); }
    MapLock(const MapLock &) = delete;
    MapLock &operator=(const MapLock &) = delete;

private:
    t_indexmap *m_x;
};

// A fresh array of 100 cleared slots. The array lives in the C library's
// memory so that growing it in place (realloc) saves copying long tables.
t_indexmap_entry **slots_new(void)
{
    return (t_indexmap_entry **)std::calloc(k_growth, sizeof(t_indexmap_entry *));
}

// Frees every entry and gives the map a fresh array of 100 cleared slots.
void indexmap_reset(t_indexmap *x)
{
    for (long i = 0; i < x->count; i++)
        sysmem_freeptr(x->byindex[i]);
    x->bydata->clear();
    std::free(x->byindex);
    x->byindex = slots_new();
    x->capacity = k_growth;
    x->count = 0;
}

// Gives each entry from `from` to the end its position.
void indexmap_renumber(t_indexmap *x, long from)
{
    for (long i = from; i < x->count; i++)
        x->byindex[i]->index = i;
}

// Takes the entry out of the array, closing the gap behind it.
void indexmap_unlink(t_indexmap *x, t_indexmap_entry *e)
{
    long at = e->index;
    std::copy(x->byindex + at + 1, x->byindex + x->count, x->byindex + at);
    x->count--;
    x->byindex[x->count] = nullptr;
    indexmap_renumber(x, at);
}

// Removes the marked entries in one sweep, keeping the others' order.
void indexmap_sweep(t_indexmap *x)
{
    long kept = 0;
    for (long i = 0; i < x->count; i++) {
        t_indexmap_entry *e = x->byindex[i];
        if (e->mark) {
            x->bydata->remove(e);
            sysmem_freeptr(e);
            continue;
        }
        e->index = kept;
        x->byindex[kept++] = e;
    }
    std::fill(x->byindex + kept, x->byindex + x->count, nullptr);
    x->count = kept;
}

void *indexmap_new_object(void)
{
    t_indexmap *x = (t_indexmap *)object_alloc(s_indexmap_class);
    if (!x)
        return nullptr;
    x->bydata = new indexmap_lookup;
    x->byindex = slots_new();
    x->capacity = k_growth;
    x->count = 0;
    systhread_mutex_new(&x->lock, 0);
    return x;
}

} // namespace

void indexmap_initclass(void)
{
    if (s_indexmap_class)
        return;
    s_indexmap_class = class_new("indexmap", (method)indexmap_new_object, (method)indexmap_free,
                                 sizeof(t_indexmap), nullptr, 0);
}

t_indexmap *indexmap_new(void)
{
    indexmap_initclass();
    return (t_indexmap *)indexmap_new_object();
}

void indexmap_free(t_indexmap *x)
{
    for (long i = 0; i < x->count; i++)
        sysmem_freeptr(x->byindex[i]);
    delete x->bydata;
    x->bydata = nullptr;
    std::free(x->byindex);
    x->byindex = nullptr;
    x->count = 0;
    systhread_mutex_free(x->lock);
}

void indexmap_clear(t_indexmap *x)
{
    MapLock lock(x);
    indexmap_reset(x);
}

void indexmap_append(t_indexmap *x, void *data)
{
    if (!data)
        return;
    MapLock lock(x);
    if (x->bydata->find(data))
        return;   // a row stands in the map once: a second entry would outlive its look-up
    if (x->count == x->capacity) {
        auto *grown = (t_indexmap_entry **)std::realloc(x->byindex,
                                                        (x->capacity + k_growth) * sizeof(t_indexmap_entry *));
        if (!grown)
            return;
        std::fill(grown + x->capacity, grown + x->capacity + k_growth, nullptr);
        x->byindex = grown;
        x->capacity += k_growth;
    }
    auto *e = (t_indexmap_entry *)sysmem_newptrclear(sizeof(t_indexmap_entry));
    e->index = x->count;
    e->data = data;
    x->bydata->add(e);
    x->byindex[x->count++] = e;
}

t_err indexmap_delete(t_indexmap *x, void *data)
{
    MapLock lock(x);
    t_indexmap_entry *e = x->bydata->find(data);
    if (!e)
        return ERR_GENERIC;
    x->bydata->remove(e);
    indexmap_unlink(x, e);
    sysmem_freeptr(e);
    return ERR_NONE;
}

t_err indexmap_delete_index(t_indexmap *x, long index)
{
    void *data = indexmap_datafromindex(x, index);
    return data ? indexmap_delete(x, data) : ERR_GENERIC;
}

t_err indexmap_delete_multi(t_indexmap *x, long count, void **data)
{
    MapLock lock(x);
    for (long i = 0; i < count; i++)
        if (t_indexmap_entry *e = x->bydata->find(data[i]))
            e->mark = 1;
    indexmap_sweep(x);
    return ERR_NONE;
}

t_err indexmap_delete_index_multi(t_indexmap *x, long count, long *indices)
{
    MapLock lock(x);
    for (long i = 0; i < count; i++)
        if (indices[i] >= 0 && indices[i] < x->count)
            x->byindex[indices[i]]->mark = 1;
    indexmap_sweep(x);
    return ERR_NONE;
}

t_err indexmap_move(t_indexmap *x, void *data, long newindex)
{
    t_indexmap_entry *e = x->bydata->find(data);
    if (!e)
        return ERR_GENERIC;
    indexmap_unlink(x, e);
    long at = std::clamp(newindex, 0L, x->count);
    std::copy_backward(x->byindex + at, x->byindex + x->count, x->byindex + x->count + 1);
    x->byindex[at] = e;
    x->count++;
    indexmap_renumber(x, at);
    return ERR_NONE;
}

void *indexmap_datafromindex(t_indexmap *x, long index)
{
    if (index < 0 || index >= x->count)
        return nullptr;
    return x->byindex[index]->data;
}

t_err indexmap_indexfromdata(t_indexmap *x, void *data, long *index)
{
    t_indexmap_entry *e = x->bydata->find(data);
    if (!e)
        return ERR_GENERIC;
    *index = e->index;
    return ERR_NONE;
}

long indexmap_getsize(t_indexmap *x)
{
    return x->count;
}

void indexmap_sort(t_indexmap *x, t_lltest cmp)
{
    MapLock lock(x);
    t_linklist *order = linklist_new();
    linklist_flags(order, ITEMFLAG_DATA);
    for (long i = 0; i < x->count; i++)
        linklist_append(order, x->byindex[i]->data);
    linklist_sort(order, cmp);
    long j = 0;
    for (t_llelem *el = order->l_head; el; el = el->l_next, j++) {
        t_indexmap_entry *e = x->bydata->find(el->l_item);
        e->index = j;
        x->byindex[j] = e;
    }
    object_free(order);
}

namespace {

// One pass of the kernel's list sort over an array: runs of runlen merged
// pairwise from the start, the earlier run's item taken while cmp says so.
// Returns the number of merges.
template <typename T, typename Cmp> long merge_pass(const std::vector<T> &from, std::vector<T> &to, long runlen, Cmp cmp)
{
    long n = (long)from.size(), merges = 0, out = 0;
    for (long start = 0; start < n; start += 2 * runlen) {
        merges++;
        long p = start, pend = std::min(start + runlen, n);
        long q = pend, qend = std::min(pend + runlen, n);
        while (p < pend || q < qend) {
            bool from_p = q == qend || (p < pend && cmp(from[p], from[q]));
            to[out++] = from_p ? from[p++] : from[q++];
        }
    }
    return merges;
}

} // namespace

namespace {

// Sorts the entries by their keys with the merge passes of the kernel's list sort.
template <typename K, typename Cmp> void indexmap_sort_pairs(t_indexmap *x, const K *keys, Cmp cmp)
{
    MapLock lock(x);
    using t_keyed = std::pair<K, t_indexmap_entry *>;
    std::vector<t_keyed> a((size_t)x->count), b((size_t)x->count);
    for (long i = 0; i < x->count; i++)
        a[(size_t)i] = {keys[i], x->byindex[i]};
    auto by_key = [cmp](const t_keyed &p, const t_keyed &q) { return cmp(p.first, q.first); };
    for (long runlen = 1; x->count > 0; runlen *= 2) {
        long merges = merge_pass(a, b, runlen, by_key);
        a.swap(b);
        if (merges <= 1)
            break;
    }
    for (long j = 0; j < x->count; j++) {
        x->byindex[j] = a[(size_t)j].second;
        x->byindex[j]->index = j;
    }
}

} // namespace

void indexmap_sort_keyed(t_indexmap *x, void **keys, t_lltest cmp)
{
    indexmap_sort_pairs(x, keys, [cmp](void *a, void *b) { return cmp(a, b) != 0; });
}

void indexmap_sort_floats(t_indexmap *x, const float *keys, long fwd)
{
    bool ordered = std::none_of(keys, keys + x->count, [](float k) { return std::isnan(k); });
    if (!ordered) {
        // Not-a-number compares false both ways: only the passes themselves give the order.
        if (fwd)
            indexmap_sort_pairs(x, keys, [](float a, float b) { return b > a; });
        else
            indexmap_sort_pairs(x, keys, [](float a, float b) { return !(b > a); });
        return;
    }
    // Among ordered keys the passes' result is the one stable order in which
    // ties stay in place (descending) or are reversed (ascending, where the
    // later row of two equal ones is taken first).
    MapLock lock(x);
    using t_keyed = std::pair<float, t_indexmap_entry *>;
    std::vector<t_keyed> a((size_t)x->count);
    for (long i = 0; i < x->count; i++)
        a[(size_t)i] = {keys[i], x->byindex[i]};
    if (fwd) {
        std::reverse(a.begin(), a.end());
        std::stable_sort(a.begin(), a.end(), [](const t_keyed &p, const t_keyed &q) { return p.first < q.first; });
    } else {
        std::stable_sort(a.begin(), a.end(), [](const t_keyed &p, const t_keyed &q) { return p.first > q.first; });
    }
    for (long j = 0; j < x->count; j++) {
        x->byindex[j] = a[(size_t)j].second;
        x->byindex[j]->index = j;
    }
}
