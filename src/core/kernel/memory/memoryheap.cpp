// Small-block heaps: fresh blocks are carved from arenas by a bump pointer and
// recycled through one free list per size class. Each thread also keeps short
// free lists of its own for the smaller classes, so that a block given back
// and taken again on one thread costs no lock. A map of arena memory tells
// which heap a block came from by its address alone, so bad pointers are
// refused without reading memory that is not a heap's.
#include "core/kernel/memory/memoryheap.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <sys/mman.h>
#include <unistd.h>
#include <unordered_set>
#include <vector>

#include "core/kernel/memory/asan_internal.h"

#if defined(ZUN_ADDRESS_CHECKED)
#include <sanitizer/lsan_interface.h>
#endif

#include "core/kernel/objects/legacy.h"
#include "core/kernel/memory/arenamap_internal.h"
#include "core/kernel/memory/freestack_internal.h"
#include "core/kernel/base/lockout.h"
#include "core/kernel/memory/memoryheap_internal.h"
#include "core/kernel/memory/pager_runtime.h"
#include "core/kernel/base/post.h"
#include "core/kernel/memory/kernutils.h"
#include "core/kernel/memory/sysmem_internal.h"
#include "core/kernel/threads/systhread.h"

namespace {
struct HeapCache;
// A class's shared free blocks; see batched below.
using FreeBlocks = freestack::Stack<void, 0>;
}

struct _memoryheap {
    char *mh_current;      // where the next fresh block is carved
    char *mh_resident;     // the current arena's pages are resident up to here
    size_t mh_carved;      // bytes carved from arenas so far
    char *mh_first;        // the first arena as allocated
    char *mh_end;          // end of the current arena
    char *mh_lowmark;      // 1,024 bytes before the end of the current arena
    char *mh_spare;        // the next arena, prepared ahead of need, or null
    FreeBlocks *mh_freelists;   // one list per size class; a free block's first word links on
    long mh_arenasize;
    long mh_granularity;
    long mh_classes;
    long mh_largemask;     // 1 - granularity x classes
    long mh_handedout;     // padded sizes requested
    long mh_givenback;     // padded sizes returned
    long mh_shift;         // log2 of the granularity

    long mh_limit;                        // padded sizes from here come from the process heap
    uint8_t mh_mark;                      // the heap's mark in the arena map
    uint32_t mh_id;                       // no two heaps ever share it
    long mh_kept;                         // classes below this are kept per thread
    uint8_t mh_keep_limit[129];           // how many blocks of each such class a thread keeps
    std::atomic<bool> mh_retired;         // goes away when its last block comes back
    long mh_live;                         // blocks out of the shared lists (in use, or kept by threads)
    HeapCache *mh_caches;                 // the lists threads keep of this heap
    std::vector<char *> mh_arenas;        // every arena, the spare included
    std::unordered_set<void *> mh_large;  // blocks out from the process heap
};

namespace {

constexpr unsigned k_chunk_shift = ARENAMAP_CHUNK_SHIFT;
constexpr uintptr_t k_chunk_bytes = ARENAMAP_CHUNK_BYTES;
constexpr uint8_t k_mark_headered = ARENAMAP_MARK_HEADERED;
// Slots 1 to 126: the mark 127 belongs to the object slot heap.
constexpr size_t k_max_heaps = ARENAMAP_MARK_SLOTS;

constexpr long k_low_mark_distance = 1024;

// Both kernel heaps share one lock: a recycled block is one list pop under it.
std::mutex g_memheap_critical;

// Heaps by slot; the slot array owns the records. Written under the heap
// lock, read also without it by the paths that free blocks.
std::atomic<t_memoryheap *> s_heaps[k_max_heaps];
uint32_t s_last_id = 0;   // heap lock

// Padded sizes up to this are kept in per-thread lists.
constexpr long k_kept_bytes = 1024;
constexpr long k_kept_classes = k_kept_bytes / 8 + 1;
static_assert(k_kept_classes == 129);

// One thread's free lists of one heap. The owning thread changes the lists
// and its counters without a lock; the heap lock guards the link and the
// reset marks, and lets other threads read the counters. Besides its free
// blocks, a thread may hold a run of fresh blocks of a class, carved from an
// arena at once and never handed out yet: they count as out of the heap's
// lists, but not as free.
struct HeapCache {
    uint32_t id;                       // the heap's id; another id means the heap is gone
    void *lists[k_kept_classes];
    uint16_t counts[k_kept_classes];
    char *fresh[k_kept_classes];       // the next block of the run
    uint16_t fresh_left[k_kept_classes];
    std::atomic<long> kept;            // bytes in the lists
    std::atomic<long> handedout;       // this thread's part of the heap's totals
    std::atomic<long> givenback;
    long reset_handedout;              // the counters at the last reset
    long reset_givenback;
    HeapCache *next;                   // the heap's next cache
};

// The calling thread's caches by heap slot. The kernel is linked into the
// program, never loaded later, so its thread data sits in the static block.
[[gnu::tls_model("initial-exec")]] constinit thread_local HeapCache *t_caches[k_max_heaps] = {};
[[gnu::tls_model("initial-exec")]] constinit thread_local bool t_caches_closed = false;

// Changes a counter that only the calling thread writes.
void owner_add(std::atomic<long> &counter, long n)
{
    counter.store(counter.load(std::memory_order_relaxed) + n, std::memory_order_relaxed);
}

// The lockout flag belongs to the main thread's work: other threads leave it
// alone, or restoring it could clear a lockout the main thread holds.
class LockoutGuard {
public:
    LockoutGuard() : m_previous(systhread_ismainthread() ? lockout_set(1) : -1) {}
    ~LockoutGuard()
    {
        if (m_previous >= 0)
            lockout_set(m_previous);
    }
    LockoutGuard(const LockoutGuard &) = delete;
    LockoutGuard &operator=(const LockoutGuard &) = delete;

private:
    long m_previous;
};

// Debug notes gathered under the lock and posted once it is released (posting
// may allocate from the heap).
struct HeapNotes {
    bool memislow = false;
    char *ate = nullptr;
    void post_all() const
    {
        if (!g_zun_debug)
            return;
        if (memislow)
            post("setting g_zun_memislow");
        if (ate)
            post("ate new alloc %lx", (unsigned long)(uintptr_t)ate);
    }
};

long pad(const t_memoryheap *x, long size)
{
    return (size + x->mh_granularity - 1) & ~(x->mh_granularity - 1);
}

size_t arena_bytes(const t_memoryheap *x)
{
    return ((size_t)x->mh_arenasize + k_chunk_bytes - 1) & ~(k_chunk_bytes - 1);
}

// Runs a container insertion; false when memory ran out.
template <class Insert>
bool inserted(Insert insert)
{
    try {
        insert();
        return true;
    } catch (...) {
        return false;
    }
}

size_t page_bytes()
{
    static const size_t bytes = (size_t)sysconf(_SC_PAGESIZE);
    return bytes;
}

size_t round_up(size_t n, size_t to)
{
    return (n + to - 1) / to * to;
}

// Arenas are mapped from the system, aligned to whole chunks. A fresh
// mapping reads as zero, which keeps stale 'GOOD' marks from appearing where
// no block was ever made, without writing it: an arena's pages become
// resident only as its blocks are carved, and a spare arena costs none.
char *arena_map(size_t bytes)
{
    const size_t align = std::max<size_t>(k_chunk_bytes, page_bytes());
    const size_t len = round_up(bytes, page_bytes());
    const size_t span = len + align - page_bytes();
    void *m = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m == MAP_FAILED)
        return nullptr;
    auto raw = reinterpret_cast<uintptr_t>(m);
    uintptr_t start = round_up(raw, align);
    if (start > raw)
        munmap(m, start - raw);
    if (raw + span > start + len)
        munmap(reinterpret_cast<void *>(start + len), raw + span - (start + len));
    auto *a = reinterpret_cast<char *>(start);
#if defined(ZUN_ADDRESS_CHECKED)
    // Blocks in arenas hold pointers to the process heap's blocks.
    __lsan_register_root_region(a, len);
#endif
    return a;
}

void arena_unmap(char *a, size_t bytes)
{
#if defined(ZUN_ADDRESS_CHECKED)
    __lsan_unregister_root_region(a, round_up(bytes, page_bytes()));
#endif
    munmap(a, round_up(bytes, page_bytes()));
}

// A fresh zeroed arena, mapped to the heap; lock held.
char *arena_new(t_memoryheap *x)
{
    size_t bytes = arena_bytes(x);
    char *a = arena_map(bytes);
    if (!a)
        return nullptr;
    if (!arenamap_set((uintptr_t)a, bytes, x->mh_mark) || !inserted([&] { x->mh_arenas.push_back(a); })) {
        arenamap_set((uintptr_t)a, bytes, 0);
        arena_unmap(a, bytes);
        return nullptr;
    }
    return a;
}

void arena_use(t_memoryheap *x, char *a)
{
    x->mh_current = a;
    x->mh_resident = a;
    x->mh_end = a + x->mh_arenasize;
    x->mh_lowmark = x->mh_end - std::min(k_low_mark_distance, x->mh_arenasize);
}

// A heap that has carved more than a little goes on carving: the pages
// ahead of its carving point, as many bytes as it has carved (up to a
// limit), are handed to the pager once the carving is within half that of
// them, to be made resident while it carves the ones before. A hint: pages
// not yet resident still come one fault at a time. Lock held.
constexpr size_t k_ahead_from = 65536;
constexpr size_t k_ahead_most = 65536;

void resident_ahead(t_memoryheap *x)
{
    const size_t ahead = std::min(x->mh_carved, k_ahead_most);
    if (x->mh_current + ahead / 2 <= x->mh_resident)
        return;
    if (x->mh_carved < k_ahead_from) {
        x->mh_resident = std::max(x->mh_resident, x->mh_current);   // its pages come as its blocks are used
        return;
    }
    const uintptr_t page = page_bytes();
    const uintptr_t from = (uintptr_t)x->mh_resident & ~(page - 1);
    uintptr_t to = std::max((uintptr_t)x->mh_current, (uintptr_t)x->mh_resident) + ahead;
    to = std::min(round_up(to, page), round_up((uintptr_t)x->mh_end, page));
    if (to > from)
        pager_ahead(reinterpret_cast<void *>(from), to - from);
    x->mh_resident = reinterpret_cast<char *>(to);
}

// A fresh block at the current pointer, switching to the spare arena when the
// current one is used up; lock held.
char *carve(t_memoryheap *x, long padded, HeapNotes &notes)
{
    if (!x->mh_spare)
        x->mh_spare = arena_new(x);
    if (!x->mh_spare && x->mh_current + padded > x->mh_lowmark) {
        g_zun_memislow = 1;
        notes.memislow = true;
    }
    if (x->mh_current + padded > x->mh_end) {
        if (!x->mh_spare)
            return nullptr;
        notes.ate = x->mh_spare;
        arena_use(x, x->mh_spare);   // the rest of the old arena is abandoned
        x->mh_spare = arena_new(x);
    }
    char *block = x->mh_current;
    x->mh_current += padded;
    x->mh_carved += (size_t)padded;
    resident_ahead(x);
    return block;
}

// The classes that threads keep lists of and whose blocks have room for
// two words trade them in batches (half a thread's share), kept whole on
// the shared list: a thread takes a batch without reading the blocks in it,
// whose memory may have left the caches long ago. Other classes keep a
// plain chain.
bool batched(const t_memoryheap *x, long cls)
{
    return cls < x->mh_kept && cls * x->mh_granularity >= (long)(2 * sizeof(void *));
}

void *pop(t_memoryheap *x, long cls)
{
    FreeBlocks &f = x->mh_freelists[cls];
    if (batched(x, cls))
        return f.pop();
    void *block = f.top;
    if (block)
        f.top = FreeBlocks::next(block);
    return block;
}

void push(t_memoryheap *x, void *block, long cls)
{
    FreeBlocks &f = x->mh_freelists[cls];
    if (batched(x, cls))
        return f.push(block);
    FreeBlocks::set_next(block, f.top);
    f.top = block;
}

// Lock held. The record goes too: x must not be used afterwards. Lists that
// threads keep of it are dropped by them, unread, when they find it gone.
void dispose_locked(t_memoryheap *x)
{
    std::unique_ptr<t_memoryheap> gone(x);
    for (char *a : x->mh_arenas) {
        arenamap_set((uintptr_t)a, arena_bytes(x), 0);
        arena_unmap(a, arena_bytes(x));
    }
    for (void *b : x->mh_large)
        std::free(b);
    delete[] x->mh_freelists;
    s_heaps[x->mh_mark & ~k_mark_headered].store(nullptr, std::memory_order_release);
}

bool registered(const t_memoryheap *x)
{
    for (auto &h : s_heaps)
        if (x && h.load(std::memory_order_relaxed) == x)
            return true;
    return false;
}

// Counts blocks back into the shared lists; lock held. A retired heap goes
// with its last block.
void account_back(t_memoryheap *x, long blocks)
{
    x->mh_live -= blocks;
    if (x->mh_live == 0 && x->mh_retired.load(std::memory_order_relaxed))
        dispose_locked(x);
}

void account_return(t_memoryheap *x, long padded)
{
    x->mh_givenback += padded;
    account_back(x, 1);
}

void *large_alloc(const t_memoryheap *x, long padded)
{
    if (x->mh_granularity <= 16)
        return std::malloc((size_t)padded);
    return std::aligned_alloc((size_t)x->mh_granularity, (size_t)padded);
}

char *take_large(t_memoryheap *x, long padded)
{
    void *b = large_alloc(x, padded);
    LockoutGuard lockout;
    std::lock_guard<std::mutex> lock(g_memheap_critical);
    x->mh_handedout += padded;
    if (b && !inserted([&] { x->mh_large.insert(b); })) {
        std::free(b);
        b = nullptr;
    }
    if (b)
        x->mh_live++;
    return static_cast<char *>(b);
}

HeapCache *cache_of(t_memoryheap *x);
char *cache_take(t_memoryheap *x, HeapCache *c, long padded);

char *take(t_memoryheap *x, long size)
{
    long padded = pad(x, size);
    if (padded >= x->mh_limit)
        return take_large(x, padded);
    if ((padded >> x->mh_shift) < x->mh_kept) {
        if (HeapCache *c = cache_of(x))
            return cache_take(x, c, padded);
    }
    HeapNotes notes;
    char *block;
    {
        LockoutGuard lockout;
        std::lock_guard<std::mutex> lock(g_memheap_critical);
        x->mh_handedout += padded;
        block = static_cast<char *>(pop(x, padded >> x->mh_shift));
        if (!block)
            block = carve(x, padded, notes);
        if (block)
            x->mh_live++;
    }
    notes.post_all();
    return block;
}

bool cache_give(t_memoryheap *x, void *block, long padded);

// Takes back a block of x with its padded size; false when x did not hand it out.
bool give(t_memoryheap *x, void *block, long padded)
{
    if (padded < x->mh_limit) {
        if (arenamap_get((uintptr_t)block) != x->mh_mark || (uintptr_t)block % x->mh_granularity)
            return false;
        if (cache_give(x, block, padded))
            return true;
    }
    void *large = nullptr;
    {
        LockoutGuard lockout;
        std::lock_guard<std::mutex> lock(g_memheap_critical);
        if (padded >= x->mh_limit) {
            if (!x->mh_large.erase(block))
                return false;
            large = block;
        } else {
            if (arenamap_get((uintptr_t)block) != x->mh_mark || (uintptr_t)block % x->mh_granularity)
                return false;
            push(x, block, padded >> x->mh_shift);
        }
        account_return(x, padded);
    }
    std::free(large);
    return true;
}

// The heap whose memory holds address a, and whether a is one of its blocks
// from the process heap; lock held.
t_memoryheap *owner_locked(uintptr_t a, bool *large)
{
    *large = false;
    if (uint8_t mark = arenamap_get(a))
        return mark == ARENAMAP_MARK_SLOTS ? nullptr : s_heaps[mark & ~k_mark_headered].load(std::memory_order_relaxed);
    for (auto &slot : s_heaps) {
        t_memoryheap *h = slot.load(std::memory_order_relaxed);
        if (h && h->mh_large.count(reinterpret_cast<void *>(a))) {
            *large = true;
            return h;
        }
    }
    return nullptr;
}

bool valid_shape(long arenasize, long granularity, long classes, long shift)
{
    // A free block's first word holds the link, and arenas are aligned to chunks.
    if (shift < 3 || shift > (long)k_chunk_shift || granularity != 1L << shift)
        return false;
    if (classes < 1 || classes > arenasize / granularity)
        return false;
    return arenasize > 0 && arenasize <= (1L << 30);
}

long free_slot()
{
    for (size_t i = 1; i < k_max_heaps; i++)
        if (!s_heaps[i].load(std::memory_order_relaxed))
            return (long)i;
    return 0;
}

t_memoryheap *heap_make(long arenasize, long granularity, long classes, long shift, bool headered)
{
    if (!valid_shape(arenasize, granularity, classes, shift))
        return nullptr;
    std::lock_guard<std::mutex> lock(g_memheap_critical);
    long slot = free_slot();
    if (!slot)
        return nullptr;
    std::unique_ptr<t_memoryheap> x(new (std::nothrow) t_memoryheap{});
    if (!x)
        return nullptr;
    x->mh_freelists = new (std::nothrow) FreeBlocks[(size_t)classes]();
    x->mh_arenasize = arenasize;
    x->mh_granularity = granularity;
    x->mh_classes = classes;
    x->mh_limit = granularity * classes;
    x->mh_largemask = 1 - x->mh_limit;
    x->mh_shift = shift;
    x->mh_mark = (uint8_t)(slot | (headered ? k_mark_headered : 0));
    x->mh_id = ++s_last_id;
    x->mh_kept = std::min(classes, k_kept_bytes / granularity + 1);
    for (long cls = 0; cls < x->mh_kept; cls++)
        x->mh_keep_limit[cls] = (uint8_t)std::clamp(2048 / (cls * granularity + 1), 2L, 32L);
    x->mh_first = x->mh_freelists ? arena_new(x.get()) : nullptr;
    if (!x->mh_first) {
        delete[] x->mh_freelists;
        return nullptr;
    }
    arena_use(x.get(), x->mh_first);
    s_heaps[slot].store(x.get(), std::memory_order_release);
    return x.release();
}

// Whether the header at `at` starts a live block of x that fits where it
// lives (in an arena, or from the process heap); its padded size.
t_headered_free headered_check(const t_memoryheap *x, uintptr_t at, bool large, long *padded)
{
    if (at % x->mh_granularity)
        return t_headered_free::bad;
    auto *h = reinterpret_cast<const t_sysmem_header *>(at);
    if (h->check != SYSMEM_TAG_GOOD || h->tag != SYSMEM_TAG_SMAL || h->size == 0 ||
        h->size > (uint32_t)SYSMEM_SMALL_LIMIT)
        return t_headered_free::bad;
    *padded = pad(x, (long)h->size + (long)sizeof(t_sysmem_header));
    if ((*padded >= x->mh_limit) != large)
        return t_headered_free::bad;   // the header does not fit where the block lives
    return t_headered_free::freed;
}

// ---- the lists each thread keeps

// How many blocks of a class a thread keeps; it trades half at once.
long kept_limit(const t_memoryheap *x, long cls)
{
    return x->mh_keep_limit[cls];
}

// Gives every block of a thread's lists back to the shared lists and adds
// its counters to the heap's; lock held, the cache belongs to x.
void cache_drain(t_memoryheap *x, HeapCache *c)
{
    long blocks = 0;
    for (long cls = 0; cls < x->mh_kept; cls++) {
        while (void *b = c->lists[cls]) {
            c->lists[cls] = *static_cast<void **>(b);
            push(x, b, cls);
            blocks++;
        }
        c->counts[cls] = 0;
        // A run that still ends where the heap carves, in the arena it
        // carves from, goes back to it; any other joins the free blocks.
        const long padded = cls * x->mh_granularity;
        const long left = c->fresh_left[cls];
        const char *arena = x->mh_end - x->mh_arenasize;
        if (left && c->fresh[cls] >= arena && c->fresh[cls] + left * padded == x->mh_current) {
            x->mh_current = c->fresh[cls];
        } else {
            for (long n = 0; n < left; n++)
                push(x, c->fresh[cls] + n * padded, cls);
        }
        blocks += left;
        c->fresh[cls] = nullptr;
        c->fresh_left[cls] = 0;
    }
    c->kept.store(0, std::memory_order_relaxed);
    x->mh_handedout += c->handedout.load(std::memory_order_relaxed) - c->reset_handedout;
    x->mh_givenback += c->givenback.load(std::memory_order_relaxed) - c->reset_givenback;
    c->handedout.store(0, std::memory_order_relaxed);
    c->givenback.store(0, std::memory_order_relaxed);
    c->reset_handedout = c->reset_givenback = 0;
    for (HeapCache **link = &x->mh_caches; *link; link = &(*link)->next) {
        if (*link == c) {
            *link = c->next;
            break;
        }
    }
    c->id = 0;
    account_back(x, blocks);   // may dispose of x
}

// The thread's cache of the heap in the slot, if that heap still lives; lock held.
t_memoryheap *cache_heap_locked(const HeapCache *c, size_t slot)
{
    t_memoryheap *x = s_heaps[slot].load(std::memory_order_relaxed);
    return c && x && c->id == x->mh_id ? x : nullptr;
}

// Hands every list back when the thread ends.
struct CacheOwner {
    ~CacheOwner()
    {
        t_caches_closed = true;
        std::lock_guard<std::mutex> lock(g_memheap_critical);
        for (size_t slot = 0; slot < k_max_heaps; slot++) {
            HeapCache *c = t_caches[slot];
            if (t_memoryheap *x = cache_heap_locked(c, slot))
                cache_drain(x, c);
            delete c;
            t_caches[slot] = nullptr;
        }
    }
};
thread_local CacheOwner t_cache_owner;

// Starts the thread's lists of x in the slot's cache (a cache left by a
// heap that is gone is reused, its blocks dropped unread); null when the
// thread keeps none.
[[gnu::noinline]] HeapCache *cache_start(t_memoryheap *x)
{
    if (t_caches_closed || x->mh_retired.load(std::memory_order_relaxed))
        return nullptr;
    size_t slot = x->mh_mark & ~k_mark_headered;
    HeapCache *c = t_caches[slot];
    if (!c) {
        c = new (std::nothrow) HeapCache{};
        if (!c)
            return nullptr;
        t_caches[slot] = c;
        CacheOwner *volatile owner = &t_cache_owner;   // its end hands the lists back
        (void)owner;
    }
    std::lock_guard<std::mutex> lock(g_memheap_critical);
    std::fill(std::begin(c->lists), std::end(c->lists), nullptr);
    std::fill(std::begin(c->counts), std::end(c->counts), 0);
    std::fill(std::begin(c->fresh), std::end(c->fresh), nullptr);
    std::fill(std::begin(c->fresh_left), std::end(c->fresh_left), 0);
    c->kept.store(0, std::memory_order_relaxed);
    c->handedout.store(0, std::memory_order_relaxed);
    c->givenback.store(0, std::memory_order_relaxed);
    c->reset_handedout = c->reset_givenback = 0;
    c->id = x->mh_id;
    c->next = x->mh_caches;
    x->mh_caches = c;
    return c;
}

HeapCache *cache_of(t_memoryheap *x)
{
    HeapCache *c = t_caches[x->mh_mark & ~k_mark_headered];
    if (c && c->id == x->mh_id)
        return c;
    return cache_start(x);
}

// The thread's list and run of the class are empty: refill the list from
// the shared list (half its share), or carve a fresh block and, where the
// arena has room, a run of fresh blocks after it (the rest of its share).
[[gnu::noinline]] char *cache_refill(t_memoryheap *x, HeapCache *c, long cls, long padded)
{
    HeapNotes notes;
    char *block;
    {
        LockoutGuard lockout;
        std::lock_guard<std::mutex> lock(g_memheap_critical);
        long share = kept_limit(x, cls) / 2;
        if (batched(x, cls) && (block = static_cast<char *>(x->mh_freelists[cls].pop_batch()))) {
            void *next = FreeBlocks::next(block);
            if (next)
                __builtin_prefetch(next, 1);
            c->lists[cls] = next;
            c->counts[cls] = (uint16_t)(share - 1);
            owner_add(c->kept, (share - 1) * padded);
            x->mh_live += share - 1;
        } else if (!(block = static_cast<char *>(pop(x, cls)))) {
            block = carve(x, padded, notes);
            long run = block ? std::min(share - 1, (long)((x->mh_end - x->mh_current) / padded)) : 0;
            if (run > 0) {
                c->fresh[cls] = x->mh_current;
                c->fresh_left[cls] = (uint16_t)run;
                x->mh_current += run * padded;
                x->mh_carved += (size_t)(run * padded);
                resident_ahead(x);
                x->mh_live += run;
            }
        } else {
            long more = 0;
            for (long n = share; more < n; more++) {
                void *b = pop(x, cls);
                if (!b)
                    break;
                *static_cast<void **>(b) = c->lists[cls];
                c->lists[cls] = b;
            }
            c->counts[cls] = (uint16_t)more;
            owner_add(c->kept, more * padded);
            x->mh_live += more;
        }
        if (block)
            x->mh_live++;
    }
    notes.post_all();
    return block;
}

char *cache_take(t_memoryheap *x, HeapCache *c, long padded)
{
    long cls = padded >> x->mh_shift;
    auto *block = static_cast<char *>(c->lists[cls]);
    if (block) {
        void *next = FreeBlocks::next(block);
        // The next block's memory is on its way while the caller works.
        if (next)
            __builtin_prefetch(next, 1);
        c->lists[cls] = next;
        c->counts[cls]--;
        owner_add(c->kept, -padded);
    } else if (c->fresh_left[cls]) {
        block = c->fresh[cls];
        c->fresh[cls] += padded;
        c->fresh_left[cls]--;
    } else if (!(block = cache_refill(x, c, cls, padded))) {
        return nullptr;
    }
    owner_add(c->handedout, padded);
    return block;
}

// The thread keeps more than its share of a class: about half goes back,
// its latest blocks, still in the caches.
[[gnu::noinline]] void cache_spill(t_memoryheap *x, HeapCache *c, long cls, long padded)
{
    bool batch = batched(x, cls);
    long give = batch ? kept_limit(x, cls) / 2 : c->counts[cls] / 2;
    LockoutGuard lockout;
    std::lock_guard<std::mutex> lock(g_memheap_critical);
    if (batch) {
        void *first = c->lists[cls];
        void *last = first;
        for (long n = 1; n < give; n++)
            last = FreeBlocks::next(last);
        c->lists[cls] = FreeBlocks::next(last);
        FreeBlocks::set_next(last, nullptr);
        x->mh_freelists[cls].push_batch(first);
    } else {
        for (long n = 0; n < give; n++) {
            void *b = c->lists[cls];
            c->lists[cls] = FreeBlocks::next(b);
            push(x, b, cls);
        }
    }
    c->counts[cls] = (uint16_t)(c->counts[cls] - give);
    owner_add(c->kept, -give * padded);
    account_back(x, give);
}

// Keeps a block given back in the thread's list; false when the thread
// keeps none of its class (the caller gives it back to the shared list).
bool cache_give(t_memoryheap *x, void *block, long padded)
{
    long cls = padded >> x->mh_shift;
    if (cls >= x->mh_kept || x->mh_retired.load(std::memory_order_relaxed))
        return false;
    HeapCache *c = cache_of(x);
    if (!c)
        return false;
    *static_cast<void **>(block) = c->lists[cls];
    c->lists[cls] = block;
    owner_add(c->kept, padded);
    owner_add(c->givenback, padded);
    if (++c->counts[cls] > kept_limit(x, cls))
        cache_spill(x, c, cls, padded);
    return true;
}

} // namespace

// ---- public calls

t_memoryheap *memoryheap_new(long arenasize, long granularity, long classes, long shift)
{
    return heap_make(arenasize, granularity, classes, shift, false);
}

void memoryheap_dispose(t_memoryheap *x)
{
    std::lock_guard<std::mutex> lock(g_memheap_critical);
    if (x && registered(x))
        dispose_locked(x);
}

char *memoryheap_poll(t_memoryheap *x)
{
    if (!x)
        return nullptr;
    LockoutGuard lockout;
    std::lock_guard<std::mutex> lock(g_memheap_critical);
    if (!x->mh_spare)
        x->mh_spare = arena_new(x);
    return x->mh_spare;
}

char *memoryheap_getbytes(t_memoryheap *x, short size)
{
    if (!x || size <= 0)
        return nullptr;
    return take(x, size);
}

void memoryheap_freebytes(t_memoryheap *x, void *block, short size)
{
    if (!x || !block || size <= 0)
        return;
    if (!give(x, block, pad(x, size)))
        getbytes_badptr(block);
}

long memoryheap_total(t_memoryheap *x)
{
    if (!x)
        return 0;
    std::lock_guard<std::mutex> lock(g_memheap_critical);
    long total = 0;
    for (long cls = 0; cls < x->mh_classes; cls++) {
        auto count = [&](void *) { total += cls * x->mh_granularity; };
        if (batched(x, cls))
            x->mh_freelists[cls].each(count);
        else
            for (void *b = x->mh_freelists[cls].top; b; b = FreeBlocks::next(b))
                count(b);
    }
    for (HeapCache *c = x->mh_caches; c; c = c->next)
        total += c->kept.load(std::memory_order_relaxed);
    return total;
}

long freelist_total(void)
{
    return memoryheap_total(getbytes_heap()) + memoryheap_total(getbytes16_heap());
}

// ---- for the getbytes layer and the kernel utilities

t_memoryheap *memoryheap_new_headered(long arenasize, long granularity, long classes, long shift)
{
    return heap_make(arenasize, granularity, classes, shift, true);
}

// A block in an arena is checked and kept by the thread without the lock;
// blocks from the process heap, and any block of a retired heap, are taken
// back under it.
t_headered_free memoryheap_free_headered(void *block)
{
    uintptr_t at = (uintptr_t)block - sizeof(t_sysmem_header);
    uint8_t mark = arenamap_get(at);
    t_memoryheap *x = mark & k_mark_headered ? s_heaps[mark & ~k_mark_headered].load(std::memory_order_acquire) : nullptr;
    if (x && !x->mh_retired.load(std::memory_order_relaxed)) {
        long padded = 0;
        if (t_headered_free verdict = headered_check(x, at, false, &padded); verdict != t_headered_free::freed)
            return verdict;
        reinterpret_cast<t_sysmem_header *>(at)->check = 0;
        if (cache_give(x, reinterpret_cast<void *>(at), padded))
            return t_headered_free::freed;
        LockoutGuard lockout;
        std::lock_guard<std::mutex> lock(g_memheap_critical);
        push(x, reinterpret_cast<void *>(at), padded >> x->mh_shift);
        account_return(x, padded);
        return t_headered_free::freed;
    }
    void *large_block = nullptr;
    {
        LockoutGuard lockout;
        std::lock_guard<std::mutex> lock(g_memheap_critical);
        bool large;
        x = owner_locked(at, &large);
        if (!x || !(x->mh_mark & k_mark_headered))
            return t_headered_free::foreign;
        long padded = 0;
        if (t_headered_free verdict = headered_check(x, at, large, &padded); verdict != t_headered_free::freed)
            return verdict;
        reinterpret_cast<t_sysmem_header *>(at)->check = 0;
        if (large) {
            x->mh_large.erase(reinterpret_cast<void *>(at));
            large_block = reinterpret_cast<void *>(at);
        } else {
            push(x, reinterpret_cast<void *>(at), padded >> x->mh_shift);
        }
        account_return(x, padded);
    }
    std::free(large_block);
    return t_headered_free::freed;
}

bool memoryheap_owns_headered(const void *block)
{
    uintptr_t at = (uintptr_t)block - sizeof(t_sysmem_header);
    if (uint8_t mark = arenamap_get(at))
        return mark & k_mark_headered;
    std::lock_guard<std::mutex> lock(g_memheap_critical);
    bool large;
    t_memoryheap *x = owner_locked(at, &large);
    return x && (x->mh_mark & k_mark_headered);
}

// The calling thread's lists go back first; other threads' lists keep the
// heap (and their blocks' memory) until those threads end.
void memoryheap_retire(t_memoryheap *x)
{
    std::lock_guard<std::mutex> lock(g_memheap_critical);
    if (!x || !registered(x))
        return;
    x->mh_retired.store(true, std::memory_order_relaxed);
    size_t slot = x->mh_mark & ~k_mark_headered;
    if (cache_heap_locked(t_caches[slot], slot) == x)
        cache_drain(x, t_caches[slot]);   // may dispose of x
    else if (x->mh_live == 0)
        dispose_locked(x);
}

void memoryheap_counts(t_memoryheap *x, long *handedout, long *givenback)
{
    std::lock_guard<std::mutex> lock(g_memheap_critical);
    *handedout = x ? x->mh_handedout : 0;
    *givenback = x ? x->mh_givenback : 0;
    for (HeapCache *c = x ? x->mh_caches : nullptr; c; c = c->next) {
        *handedout += c->handedout.load(std::memory_order_relaxed) - c->reset_handedout;
        *givenback += c->givenback.load(std::memory_order_relaxed) - c->reset_givenback;
    }
}

void memoryheap_resetcount(t_memoryheap *x)
{
    std::lock_guard<std::mutex> lock(g_memheap_critical);
    if (!x)
        return;
    x->mh_handedout = 0;
    x->mh_givenback = 0;
    for (HeapCache *c = x->mh_caches; c; c = c->next) {
        c->reset_handedout = c->handedout.load(std::memory_order_relaxed);
        c->reset_givenback = c->givenback.load(std::memory_order_relaxed);
    }
}
