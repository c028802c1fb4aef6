// Pointer blocks and handles: all plain memory of the kernel and plug-ins.
// Small blocks come from the small-block heap once it is installed; the rest
// from the process heap with a 16-byte header written here.
#include "core/kernel/memory/sysmem.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_set>

#include "core/kernel/memory/arenamap_internal.h"
#include "core/kernel/base/post.h"
#include "core/kernel/memory/sysmem_internal.h"

namespace {

std::atomic<const t_sysmem_smallheap *> s_smallheap{nullptr};

// Live process-heap blocks. Freeing asks here before it touches a header,
// so a second free of a block (whose memory may be unmapped by then) is
// caught without reading it.
class LargeBlocks {
public:
    void add(const void *p)
    {
        Stripe &s = stripe(p);
        std::lock_guard<std::mutex> guard(s.lock);
        s.live.insert(p);
    }
    bool remove(const void *p)
    {
        Stripe &s = stripe(p);
        std::lock_guard<std::mutex> guard(s.lock);
        return s.live.erase(p) != 0;
    }

private:
    struct Stripe {
        std::mutex lock;
        std::unordered_set<const void *> live;
    };
    Stripe &stripe(const void *p)
    {
        auto v = reinterpret_cast<uintptr_t>(p);
        return m_stripes[(v >> 4 ^ v >> 14) % m_stripes.size()];
    }
    std::array<Stripe, 32> m_stripes;
};

// Never destroyed: blocks are freed until the very end of the process.
LargeBlocks &large_blocks()
{
    static LargeBlocks *blocks = new LargeBlocks;
    return *blocks;
}

bool is_small_request(long size)
{
    return (unsigned long)size <= (unsigned long)SYSMEM_SMALL_LIMIT;
}

char *large_newptr(long size)
{
    // The header records the size in 32 bits: larger requests cannot be described.
    void *mem = nullptr;
    if ((unsigned long)size <= UINT32_MAX)
        mem = std::malloc((size_t)size + sizeof(t_sysmem_header));
    if (!mem) {
        cpost("sysmem_newptr: unable to allocate block of size %ld!\n", size);
        return nullptr;
    }
    auto *h = static_cast<t_sysmem_header *>(mem);
    *h = {(uint32_t)size, SYSMEM_TAG_LARG, SYSMEM_TAG_GOOD, 0};
    char *ptr = reinterpret_cast<char *>(h + 1);
    large_blocks().add(ptr);
    return ptr;
}

// True when the small-block heap took the block back.
bool small_freeptr(void *ptr)
{
    const t_sysmem_smallheap *heap = s_smallheap.load();
    if (heap && heap->take_back)
        return heap->take_back(ptr);
    if (!heap || (heap->owns && !heap->owns(ptr)))
        return false;
    t_sysmem_header *h = sysmem_header(ptr);
    if (h->size > (uint32_t)SYSMEM_SMALL_LIMIT || h->tag != SYSMEM_TAG_SMAL)
        return false;
    heap->freebytes(ptr, h->size);
    return true;
}

} // namespace

const t_sysmem_smallheap *sysmem_set_smallheap(const t_sysmem_smallheap *heap)
{
    return s_smallheap.exchange(heap);
}

// ---- pointer blocks ----

char *sysmem_newptr(long size)
{
    if (size == 0)
        return nullptr;
    const t_sysmem_smallheap *heap = s_smallheap.load();
    if (heap && is_small_request(size))
        return heap->getbytes(size);
    return large_newptr(size);
}

char *sysmem_newptrclear(long size)
{
    char *ptr = sysmem_newptr(size);
    if (ptr)
        std::memset(ptr, 0, (size_t)size);
    return ptr;
}

long sysmem_ptrsize(const void *ptr)
{
    return ptr ? (long)sysmem_header(ptr)->size : 0;
}

void sysmem_freeptr(void *ptr)
{
    if (!ptr)
        return;
    // Most blocks are small ones in an arena: the map tells so without a
    // lock, and such a block is never one of the process heap's.
    if (arenamap_get((uintptr_t)ptr - sizeof(t_sysmem_header)) & ARENAMAP_MARK_HEADERED) {
        if (!small_freeptr(ptr))
            cpost("sysmem_freeptr: trying to free bad ptr %lx\n", (unsigned long)(uintptr_t)ptr);
        return;
    }
    if (large_blocks().remove(ptr)) {
        t_sysmem_header *h = sysmem_header(ptr);
        h->check = 0;
        std::free(h);
        return;
    }
    if (small_freeptr(ptr))
        return;
    cpost("sysmem_freeptr: trying to free bad ptr %lx\n", (unsigned long)(uintptr_t)ptr);
}

char *sysmem_resizeptr(void *ptr, long size)
{
    if (!ptr)
        return sysmem_newptr(size);
    if (size == 0) {
        sysmem_freeptr(ptr);
        return nullptr;
    }
    char *fresh = sysmem_newptr(size);
    if (!fresh)
        return nullptr;   // the caller still owns the old block and its bytes
    std::memcpy(fresh, ptr, (size_t)std::min(sysmem_ptrsize(ptr), size));
    sysmem_freeptr(ptr);
    return fresh;
}

char *sysmem_resizeptrclear(void *ptr, long size)
{
    long old = sysmem_ptrsize(ptr);
    char *fresh = sysmem_resizeptr(ptr, size);
    if (fresh && size > old)
        std::memset(fresh + old, 0, (size_t)(size - old));
    return fresh;
}

void sysmem_copyptr(const void *src, void *dst, long bytes)
{
    BlockMoveData(src, dst, bytes);
}

void BlockMoveData(const void *src, void *dst, long bytes)
{
    if (bytes > 0)
        std::memmove(dst, src, (size_t)bytes);
}

// ---- handles ----
// A handle is the address of the first field of its record: the master
// pointer. The bytes may move on a resize unless the handle is locked.

namespace {

struct HandleRecord {
    char *data;          // the master pointer; never null
    long size;
    long room;           // bytes allocated behind data
    unsigned char state; // SYSMEM_HANDLE_LOCKED while locked
};

HandleRecord *record(t_handle h)
{
    return reinterpret_cast<HandleRecord *>(h);
}

bool locked(const HandleRecord *r)
{
    return r->state & SYSMEM_HANDLE_LOCKED;
}

// Growth leaves room for more so that repeated appends stay cheap.
long handle_setsize(HandleRecord *r, long size)
{
    if (size < 0)
        return ERR_OUT_OF_MEM;
    if (size <= r->room) {
        r->size = size;
        return ERR_NONE;
    }
    if (locked(r))
        return ERR_OUT_OF_MEM;   // its bytes must stay where they are
    long room = std::max(size, r->room < LONG_MAX / 2 ? r->room + r->room / 2 : size);
    char *data = static_cast<char *>(std::realloc(r->data, (size_t)room));
    if (!data && room > size)
        data = static_cast<char *>(std::realloc(r->data, (size_t)(room = size)));
    if (!data)
        return ERR_OUT_OF_MEM;
    r->data = data;
    r->room = room;
    r->size = size;
    return ERR_NONE;
}

// Copies bytes into the handle with it locked, as code holding its
// address during the copy expects.
void handle_copyin(HandleRecord *r, long offset, const void *p, long len)
{
    unsigned char state = r->state;
    r->state |= SYSMEM_HANDLE_LOCKED;
    std::memcpy(r->data + offset, p, (size_t)len);
    r->state = state;
}

t_handle handle_new(long size)
{
    if (size < 0)
        return nullptr;
    auto *r = static_cast<HandleRecord *>(std::malloc(sizeof(HandleRecord)));
    if (!r)
        return nullptr;
    long room = std::max(size, 1L);
    r->data = static_cast<char *>(std::malloc((size_t)room));
    if (!r->data) {
        std::free(r);
        return nullptr;
    }
    r->size = size;
    r->room = room;
    r->state = 0;
    return &r->data;
}

} // namespace

t_handle sysmem_newhandle(long size)
{
    t_handle h = handle_new(size);
    long granted = h ? record(h)->size : 0;
    if (granted != size)
        cpost("sysmem_newhandle: allocsize %ld is not equal to requested size $d\n", granted);
    return h;
}

t_handle sysmem_newhandleclear(long size)
{
    t_handle h = sysmem_newhandle(size);
    if (!h)
        return nullptr;
    sysmem_hlock(h);
    std::memset(*h, 0, (size_t)size);
    sysmem_hunlock(h);
    return h;
}

long sysmem_resizehandle(t_handle h, long size)
{
    if (!h)
        return ERR_INVALID_PTR;
    HandleRecord *r = record(h);
    long err = handle_setsize(r, size);
    if (r->size != size)
        cpost("sysmem_resizehandle: allocsize %ld is not equal to requested size $d\n", r->size);
    return err;
}

long sysmem_handlesize(t_handle h)
{
    return h ? record(h)->size : 0;
}

void sysmem_freehandle(t_handle h)
{
    if (!h)
        return;
    HandleRecord *r = record(h);
    std::free(r->data);
    std::free(r);
}

long sysmem_hlock(t_handle h)
{
    if (!h)
        return ERR_INVALID_PTR;
    record(h)->state |= SYSMEM_HANDLE_LOCKED;
    return ERR_NONE;
}

long sysmem_hunlock(t_handle h)
{
    if (!h)
        return ERR_INVALID_PTR;
    record(h)->state &= ~SYSMEM_HANDLE_LOCKED;
    return ERR_NONE;
}

long sysmem_lockhandle(t_handle h, long lock)
{
    if (!h)
        return 0;
    long was = record(h)->state & SYSMEM_HANDLE_LOCKED;
    if (lock)
        sysmem_hlock(h);
    else
        sysmem_hunlock(h);
    return was;
}

// Grows the handle by size bytes for an insertion; -1 for missing arguments.
static long handle_growby(const void *p, t_handle h, long size)
{
    if (!p || !h || size <= 0)
        return -1;
    if (size > LONG_MAX - record(h)->size)
        return ERR_OUT_OF_MEM;
    return sysmem_resizehandle(h, record(h)->size + size);
}

long sysmem_ptrandhand(const void *p, t_handle h, long size)
{
    long old = h ? record(h)->size : 0;
    if (long err = handle_growby(p, h, size))
        return err;
    handle_copyin(record(h), old, p, size);
    return 0;
}

long sysmem_ptrbeforehand(const void *p, t_handle h, long size)
{
    long old = h ? record(h)->size : 0;
    if (long err = handle_growby(p, h, size))
        return err;
    HandleRecord *r = record(h);
    std::memmove(r->data + size, r->data, (size_t)old);
    handle_copyin(r, 0, p, size);
    return 0;
}

long sysmem_appendtextptrtohand(const char *text, t_handle h)
{
    if (!text || !h)
        return -1;
    HandleRecord *r = record(h);
    long at = r->size;
    if (at > 0 && r->data[at - 1] == 0)
        at--;   // the text takes the place of the old terminating zero
    long len = (long)std::strlen(text) + 1;
    if (long err = sysmem_resizehandle(h, at + len))
        return err;
    handle_copyin(r, at, text, len);
    return 0;
}

long sysmem_nullterminatehandle(t_handle h)
{
    if (!h)
        return -1;
    HandleRecord *r = record(h);
    long n = r->size;
    if (n > 0 && r->data[n - 1] == 0)
        return 0;
    if (handle_setsize(r, n + 1) == ERR_NONE)
        r->data[n] = 0;
    return 0;
}

t_handle newhandle(long size)
{
    return sysmem_newhandle(size);
}

void disposhandle(t_handle h)
{
    sysmem_freehandle(h);
}

short growhandle(t_handle h, long size)
{
    return sysmem_resizehandle(h, size) == 0 ? 0 : 1;
}
