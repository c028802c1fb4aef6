// Old-style small blocks. getbytes blocks carry the pointer-block header and
// come from the 8-byte heap, which is also sysmem's small-block heap;
// getbytes16 blocks have no header and come from the 16-byte heap.
#include <atomic>
#include <cstdio>
#include <mutex>

#include "core/kernel/memory/memoryheap.h"
#include "core/kernel/memory/memoryheap_internal.h"
#include "core/kernel/base/post.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/memory/sysmem_internal.h"

namespace {

std::atomic<t_memoryheap *> s_util_heap_zun_mem{nullptr};
std::atomic<t_memoryheap *> s_util_heap_zun_16mem{nullptr};
std::mutex s_setup_lock;

constexpr long k_header_bytes = sizeof(t_sysmem_header);

char *seam_getbytes(long size)
{
    return getbytes((short)size);
}

void seam_freebytes(void *block, long)
{
    freebytes(block, 0);
}

bool seam_owns(const void *block)
{
    return memoryheap_owns_headered(block);
}

bool seam_take_back(void *block)
{
    return memoryheap_free_headered(block) == t_headered_free::freed;
}

const t_sysmem_smallheap s_seam{seam_getbytes, seam_freebytes, seam_owns, seam_take_back};

} // namespace

void getbytes_badptr(const void *block)
{
    cpost("freebytes: trying to free bad ptr %lx\n", (unsigned long)(uintptr_t)block);
}

char *getbytes(short size)
{
    if (size < 0) {
        zun::error("getbytes: trying to alloc negative number of bytes");
        return nullptr;
    }
    if (size == 0)
        return nullptr;
    t_memoryheap *heap = s_util_heap_zun_mem.load(std::memory_order_acquire);
    // Without the heap, sysmem serves the block with the same size word in
    // front, so freebytes still finds its way.
    if (size > SYSMEM_SMALL_LIMIT || !heap)
        return sysmem_newptr(size);
    char *mem = memoryheap_getbytes(heap, (short)(size + k_header_bytes));
    if (!mem)
        return nullptr;
    *reinterpret_cast<t_sysmem_header *>(mem) = {(uint32_t)size, SYSMEM_TAG_SMAL, SYSMEM_TAG_GOOD, 0};
    return mem + k_header_bytes;
}

void freebytes(void *block, short)
{
    if (!block)
        return;
    switch (memoryheap_free_headered(block)) {
    case t_headered_free::freed:
        return;
    case t_headered_free::bad:
        getbytes_badptr(block);
        return;
    case t_headered_free::foreign:
        // Large blocks and those made before the heap existed; sysmem
        // refuses anything it did not hand out without reading it.
        sysmem_freeptr(block);
        return;
    }
}

void dofreebytes(void *block, short size)
{
    if (!block || size == 0)
        return;
    if (memoryheap_free_headered(block) != t_headered_free::freed)
        getbytes_badptr(block);
}

char *getbytes16(short size)
{
    return memoryheap_getbytes(s_util_heap_zun_16mem.load(std::memory_order_acquire), size);
}

// After shutdown the heap is retired: its memory stays valid and the block
// simply stays where it is.
void freebytes16(void *block, short size)
{
    memoryheap_freebytes(s_util_heap_zun_16mem.load(std::memory_order_acquire), block, size);
}

// ---- setting up and letting go

t_memoryheap *getbytes_heap(void)
{
    return s_util_heap_zun_mem.load(std::memory_order_acquire);
}

t_memoryheap *getbytes16_heap(void)
{
    return s_util_heap_zun_16mem.load(std::memory_order_acquire);
}

void getbytes_init(void)
{
    std::lock_guard<std::mutex> guard(s_setup_lock);
    if (getbytes_heap())
        return;
    t_memoryheap *mem = memoryheap_new_headered(262144, 8, 2048, 3);
    t_memoryheap *mem16 = memoryheap_new(32768, 16, 512, 4);
    if (!mem || !mem16) {
        // Without both, every request keeps going to the process heap.
        memoryheap_dispose(mem);
        memoryheap_dispose(mem16);
        return;
    }
    s_util_heap_zun_16mem.store(mem16, std::memory_order_release);
    s_util_heap_zun_mem.store(mem, std::memory_order_release);
    sysmem_set_smallheap(&s_seam);
}

// Small blocks still out at shutdown keep their memory until they come back
// through freebytes; sysmem no longer routes frees here, so sysmem_freeptr
// refuses them with its note rather than touching a heap that is going.
void getbytes_free(void)
{
    std::lock_guard<std::mutex> guard(s_setup_lock);
    if (!getbytes_heap())
        return;
    const t_sysmem_smallheap *previous = sysmem_set_smallheap(nullptr);
    if (previous != &s_seam)
        sysmem_set_smallheap(previous);   // someone else's heap: not ours to remove
    memoryheap_retire(s_util_heap_zun_mem.exchange(nullptr));
    memoryheap_retire(s_util_heap_zun_16mem.exchange(nullptr));
}
