// The object slot heap: slabs of 256 KB, each cut into slots of one size,
// so that the slot an address names is found by arithmetic and its header
// read without any table. Each thread keeps its own lists of free slots per
// size and trades them with the shared depot of that size in batches, so a
// slot taken and given back costs no lock. Slabs are never given back.
//
// Slabs are cut from fresh mappings, which read as zero: a slot whose header
// was never written reads as free, so a thread takes a run of new slots at
// once and writes each only when it hands it out, and a slab's pages become
// resident only as its slots are used.
#include "core/kernel/memory/slotheap_internal.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <mutex>
#include <new>

#include <sys/mman.h>
#include <unistd.h>

#include "core/kernel/memory/arenamap_internal.h"
#include "core/kernel/memory/asan_internal.h"
#include "core/kernel/memory/freestack_internal.h"
#include "core/kernel/memory/pager_runtime.h"

#if defined(ZUN_ADDRESS_CHECKED)
#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>
#define SLOT_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define SLOT_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define SLOT_POISON(p, n) ((void)(p), (void)(n))
#define SLOT_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace {

using slotheap_detail::k_recip_shift;
using slotheap_detail::k_slab_bytes;
using slotheap_detail::k_slab_head;
using slotheap_detail::Slab;
using slotheap_detail::Slot;
constexpr size_t k_grain = 16;
constexpr size_t k_max_slot = 4096;

// A free slot's first word of memory links to the next free slot. The link
// is kept out of the header so that a mark set by a late caller on a slot
// that was just given back cannot touch a list.
static_assert(SLOTHEAP_MAX_SIZE + sizeof(Slot) == k_max_slot);

// Slot sizes, header included: every 16 bytes up to 512, then four sizes
// per doubling up to 4,096.
constexpr size_t k_classes = 31 + 12;
constexpr std::array<uint16_t, k_classes> k_slot_sizes = [] {
    std::array<uint16_t, k_classes> sizes{};
    size_t n = 0;
    for (size_t s = 32; s <= 512; s += 16)
        sizes[n++] = (uint16_t)s;
    for (size_t base = 512; base < k_max_slot; base *= 2)
        for (size_t q = 1; q <= 4; q++)
            sizes[n++] = (uint16_t)(base + q * base / 4);
    return sizes;
}();
static_assert(k_slot_sizes[k_classes - 1] == k_max_slot);

// The class of a slot of n grains (header included).
constexpr std::array<uint8_t, k_max_slot / k_grain + 1> k_class_of = [] {
    std::array<uint8_t, k_max_slot / k_grain + 1> of{};
    size_t cls = 0;
    for (size_t g = 0; g < of.size(); g++) {
        while (k_slot_sizes[cls] < g * k_grain)
            cls++;
        of[g] = (uint8_t)cls;
    }
    return of;
}();

// How many free slots of a class a thread keeps; it trades half at once.
constexpr std::array<uint16_t, k_classes> k_keep_limit = [] {
    std::array<uint16_t, k_classes> limits{};
    for (size_t cls = 0; cls < k_classes; cls++)
        limits[cls] = (uint16_t)std::clamp<size_t>(16384 / k_slot_sizes[cls], 8, 256);
    return limits;
}();

// How many slots a thread trades with the depot at once.
constexpr std::array<uint16_t, k_classes> k_batch = [] {
    std::array<uint16_t, k_classes> sizes{};
    for (size_t cls = 0; cls < k_classes; cls++)
        sizes[cls] = (uint16_t)(k_keep_limit[cls] / 2);
    return sizes;
}();

// How many slabs one mapping holds.
constexpr size_t k_slabs_per_map = 16;

// The shared free slots of one class, in batches (the smallest slot's
// memory holds the two words a batch needs), and the slab being cut for it.
using FreeSlots = freestack::Stack<Slot, sizeof(Slot)>;
struct Depot {
    std::mutex lock;
    FreeSlots free;
    Slab *slab = nullptr;
    size_t cut = 0;         // bytes of runs cut so far
};
Depot s_depots[k_classes];

// The rest of the latest mapping, slabs not yet given to a class.
struct SlabSpace {
    std::mutex lock;
    char *next = nullptr;
    char *end = nullptr;
};
SlabSpace s_space;
// The newest slab, through which every slab is reached (slabs are never given back).
std::atomic<Slab *> s_newest{nullptr};

// A thread's own free slots, and the run of new slots it cut last, whose
// headers are not written yet. Plain data, so that reaching it costs
// nothing; the owner below hands it back when the thread ends.
struct ClassCache {
    Slot *head;
    uint32_t count;
    uint32_t fresh_left;    // slots of the run not handed out yet
    char *fresh;            // the run's next slot
};
struct ThreadCache {
    ClassCache lists[k_classes];
    bool owned;      // the owner is in place
    bool closed;     // the thread is ending: slots go straight to the depots
};
// The kernel is linked into the program, never loaded later, so its
// thread data can sit in the static block the cheap way.
[[gnu::tls_model("initial-exec")]] constinit thread_local ThreadCache t_cache{};

Slot *next_of(const Slot *s)
{
    return *reinterpret_cast<Slot *const *>(s + 1);
}

void link(Slot *s, Slot *next)
{
    *reinterpret_cast<Slot **>(s + 1) = next;
}

Slab *slab_of(const void *p)
{
    return reinterpret_cast<Slab *>(reinterpret_cast<uintptr_t>(p) & ~(k_slab_bytes - 1));
}

Slot *slot_at(Slab *slab, uint32_t i)
{
    return reinterpret_cast<Slot *>(reinterpret_cast<char *>(slab) + k_slab_head + (size_t)i * slab->slot_size);
}

// Puts a chain of slots, first to last, on the depot.
void depot_put(size_t cls, Slot *first, Slot *last)
{
    Depot &d = s_depots[cls];
    std::lock_guard<std::mutex> guard(d.lock);
    d.free.push_chain(first, last);
}

// Puts a whole batch, a chain ended by null, on the depot.
void depot_put_batch(size_t cls, Slot *first)
{
    Depot &d = s_depots[cls];
    std::lock_guard<std::mutex> guard(d.lock);
    d.free.push_batch(first);
}

// Gives back the rest of a run, count slots from first: the slab takes
// them back when they are the last it cut, as if they never had been;
// otherwise, still reading as free, they are linked and join the free ones.
void depot_put_run(size_t cls, char *first, uint32_t count)
{
    Depot &d = s_depots[cls];
    const size_t size = k_slot_sizes[cls];
    std::lock_guard<std::mutex> guard(d.lock);
    uint32_t carved = d.slab ? d.slab->carved.load(std::memory_order_relaxed) : 0;
    if (d.slab && first + count * size == reinterpret_cast<char *>(slot_at(d.slab, carved))) {
        d.slab->carved.store(carved - count, std::memory_order_release);
        return;
    }
    Slot *head = reinterpret_cast<Slot *>(first);
    Slot *last = head;
    for (uint32_t i = 1; i < count; i++) {
        Slot *s = reinterpret_cast<Slot *>(first + i * size);
        link(last, s);
        last = s;
    }
    d.free.push_chain(head, last);
}

void cache_close(ThreadCache &tc)
{
    tc.closed = true;
    for (size_t cls = 0; cls < k_classes; cls++) {
        ClassCache &l = tc.lists[cls];
        if (l.fresh_left)
            depot_put_run(cls, l.fresh, l.fresh_left);
        if (l.head) {
            Slot *last = l.head;
            while (Slot *n = next_of(last))
                last = n;
            depot_put(cls, l.head, last);
        }
        l = {};
    }
}

struct CacheOwner {
    ~CacheOwner() { cache_close(t_cache); }
};
thread_local CacheOwner t_owner;

// The first time a thread needs the depots, its owner is put in place so
// that its slots go back when it ends.
void cache_own(ThreadCache &tc)
{
    tc.owned = true;
    CacheOwner *volatile owner = &t_owner;
    (void)owner;
}

// Memory for a new slab, aligned to a slab and reading as zero; null when
// the system has none.
void *slab_memory()
{
    std::lock_guard<std::mutex> guard(s_space.lock);
    if (s_space.next == s_space.end) {
        const size_t len = k_slabs_per_map * k_slab_bytes;
        const size_t span = len + k_slab_bytes;
        void *m = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (m == MAP_FAILED)
            return nullptr;
        auto raw = reinterpret_cast<uintptr_t>(m);
        uintptr_t start = (raw + k_slab_bytes - 1) & ~(k_slab_bytes - 1);
        if (start > raw)
            munmap(m, start - raw);
        if (raw + span > start + len)
            munmap(reinterpret_cast<void *>(start + len), raw + span - (start + len));
        s_space.next = reinterpret_cast<char *>(start);
        s_space.end = s_space.next + len;
#if defined(ZUN_ADDRESS_CHECKED)
        // Slots hold pointers to the process heap's blocks: the leak
        // checker scans the slabs for them.
        __lsan_register_root_region(s_space.next, len);
#endif
    }
    void *mem = s_space.next;
    s_space.next += k_slab_bytes;
    return mem;
}

Slab *slab_new(size_t cls)
{
    void *mem = slab_memory();
    if (!mem)
        return nullptr;
    auto *slab = new (mem) Slab{};
    slab->slot_size = k_slot_sizes[cls];
    slab->cls = (uint32_t)cls;
    slab->recip = ((uint64_t(1) << k_recip_shift) + slab->slot_size - 1) / slab->slot_size;
    slab->capacity = (uint32_t)((k_slab_bytes - k_slab_head) / slab->slot_size);
    // The mark is written last: a reader that sees it sees the record.
    if (!arenamap_set(reinterpret_cast<uintptr_t>(mem), k_slab_bytes, ARENAMAP_MARK_SLOTS))
        return nullptr;   // the slab's memory stays unused, as a slab would
    slab->older = s_newest.load(std::memory_order_relaxed);
    while (!s_newest.compare_exchange_weak(slab->older, slab, std::memory_order_release, std::memory_order_relaxed)) {
    }
    return slab;
}

// A class that has used more than a little memory goes on using it: the
// pages of its next slots, as many bytes as it has used (up to a limit),
// are handed to the pager once the class is within half that of them, to
// be made resident while it uses the ones before. A hint: pages not yet
// resident still come one fault at a time. Depot lock held.
constexpr size_t k_ahead_from = 16384;
constexpr size_t k_ahead_most = 65536;

void resident_ahead(Depot &d, Slab *slab, size_t end)
{
    const size_t ahead = std::min(d.cut, k_ahead_most);
    if (d.cut < k_ahead_from || end + ahead / 2 <= slab->resident)
        return;
    static const size_t page = (size_t)sysconf(_SC_PAGESIZE);
    size_t from = slab->resident & ~(page - 1);
    size_t to = std::min(k_slab_bytes, std::max(end, (size_t)slab->resident) + ahead);
    to = (to + page - 1) & ~(page - 1);
    pager_ahead(reinterpret_cast<char *>(slab) + from, to - from);
    slab->resident = (uint32_t)to;
}

// What a thread takes from a depot: free slots as a chain ended by null,
// or, when the depot has none, a run of new slots side by side.
struct Taken {
    Slot *first = nullptr;
    uint32_t count = 0;
    bool run = false;
};

// Takes up to want slots from the depot: a whole batch at once when one is
// on top, else free ones, else a run cut from the class's slab.
Taken depot_take(size_t cls, uint32_t want)
{
    Depot &d = s_depots[cls];
    std::lock_guard<std::mutex> guard(d.lock);
    if (want == k_batch[cls]) {
        if (Slot *batch = d.free.pop_batch())
            return {batch, want, false};
    }
    Taken t;
    Slot *tail = nullptr;
    while (t.count < want) {
        Slot *s = d.free.pop();
        if (!s)
            break;
        link(s, nullptr);
        if (tail)
            link(tail, s);
        else
            t.first = s;
        tail = s;
        t.count++;
    }
    if (t.count)
        return t;
    if (!d.slab || d.slab->carved.load(std::memory_order_relaxed) == d.slab->capacity) {
        Slab *slab = slab_new(cls);
        if (!slab)
            return t;
        d.slab = slab;
    }
    uint32_t carved = d.slab->carved.load(std::memory_order_relaxed);
    uint32_t n = std::min(want, d.slab->capacity - carved);
    d.slab->carved.store(carved + n, std::memory_order_release);
    resident_ahead(d, d.slab, k_slab_head + (size_t)(carved + n) * d.slab->slot_size);
    d.cut += (size_t)n * d.slab->slot_size;
    return {slot_at(d.slab, carved), n, true};
}

// The thread's list and run of the class are empty: fill them from the
// depot and hand out one slot.
[[gnu::noinline]] Slot *refill(ThreadCache &tc, size_t cls)
{
    if (!tc.owned && !tc.closed)
        cache_own(tc);
    Taken t = depot_take(cls, tc.closed ? 1 : k_batch[cls]);
    if (!t.count)
        return nullptr;
    ClassCache &l = tc.lists[cls];
    if (t.run) {
        l.fresh = reinterpret_cast<char *>(t.first) + k_slot_sizes[cls];
        l.fresh_left = t.count - 1;
        return t.first;
    }
    Slot *next = next_of(t.first);
    if (next)
        __builtin_prefetch(next, 1);
    l.head = next;
    l.count = t.count - 1;
    return t.first;
}

// The thread keeps more than its share: a batch of about half, its latest
// slots, still in the caches, goes back to the depot.
[[gnu::noinline]] void spill(ClassCache &l, size_t cls)
{
    uint32_t give = k_batch[cls];
    Slot *first = l.head;
    Slot *last = first;
    for (uint32_t i = 1; i < give; i++)
        last = next_of(last);
    l.head = next_of(last);
    l.count -= give;
    link(last, nullptr);
    depot_put_batch(cls, first);
}

} // namespace

void *slotheap_alloc(size_t size)
{
    if (size == 0 || size > SLOTHEAP_MAX_SIZE)
        return nullptr;
    size_t cls = k_class_of[(size + sizeof(Slot) + k_grain - 1) / k_grain];
    ThreadCache &tc = t_cache;
    ClassCache &l = tc.lists[cls];
    Slot *s = l.head;
    if (s) {
        Slot *next = next_of(s);
        // The next slot's memory is on its way while the caller works.
        if (next)
            __builtin_prefetch(next, 1);
        l.head = next;
        l.count--;
    } else if (l.fresh_left) {
        s = reinterpret_cast<Slot *>(l.fresh);
        l.fresh += k_slot_sizes[cls];
        l.fresh_left--;
    } else if (!(s = refill(tc, cls))) {
        return nullptr;
    }
    s->marks.store(0, std::memory_order_relaxed);
    s->serial.store(s->serial.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    SLOT_UNPOISON(s + 1, k_slot_sizes[cls] - sizeof(Slot));
    return s + 1;
}

void slotheap_free(void *p)
{
    Slot *s = static_cast<Slot *>(p) - 1;
    uint64_t serial = s->serial.load(std::memory_order_relaxed);
    if (!(serial & 1))
        return;
    s->serial.store(serial + 1, std::memory_order_release);
    size_t cls = slab_of(s)->cls;
    // All but the link word is out of bounds until the slot is taken again.
    SLOT_POISON(reinterpret_cast<char *>(s + 1) + sizeof(Slot *), k_slot_sizes[cls] - sizeof(Slot) - sizeof(Slot *));
    ThreadCache &tc = t_cache;
    if (tc.closed) {
        depot_put(cls, s, s);
        return;
    }
    ClassCache &l = tc.lists[cls];
    link(s, l.head);
    l.head = s;
    if (++l.count > k_keep_limit[cls])
        spill(l, cls);
}

bool slotheap_owns(const void *p)
{
    return arenamap_get(reinterpret_cast<uintptr_t>(p)) == ARENAMAP_MARK_SLOTS;
}

uint64_t slotheap_serial(const void *p, bool *owned)
{
    return slotheap_serial_inline(p, owned);
}

void slotheap_mark(void *p, uint64_t bits)
{
    Slot *s = static_cast<Slot *>(p) - 1;
    if (s->serial.load(std::memory_order_acquire) & 1)
        s->marks.fetch_or(bits, std::memory_order_relaxed);
}

uint64_t slotheap_marks(const void *p)
{
    return (static_cast<const Slot *>(p) - 1)->marks.load(std::memory_order_relaxed);
}

long slotheap_live(void)
{
    long live = 0;
    for (Slab *slab = s_newest.load(std::memory_order_acquire); slab; slab = slab->older) {
        uint32_t carved = slab->carved.load(std::memory_order_acquire);
        for (uint32_t i = 0; i < carved; i++)
            live += (long)(slot_at(slab, i)->serial.load(std::memory_order_relaxed) & 1);
    }
    return live;
}
