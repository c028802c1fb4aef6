// The layout of pointer-block headers and the seam through which the
// small-block heap takes over small requests once it is set up.
#pragma once

#include <cstdint>

// Requests of 1 to this many bytes go to the small-block heap once it exists.
constexpr long SYSMEM_SMALL_LIMIT = 32751;

constexpr uint32_t SYSMEM_TAG_LARG = 0x4C415247;   // 'LARG'
constexpr uint32_t SYSMEM_TAG_SMAL = 0x534D414C;   // 'SMAL'
constexpr uint32_t SYSMEM_TAG_GOOD = 0x474F4F44;   // 'GOOD'

// The 16 bytes in front of every pointer block.
struct t_sysmem_header {
    uint32_t size;    // usable size as requested
    uint32_t tag;     // 'LARG' or 'SMAL'
    uint32_t check;   // 'GOOD' while the block lives
    uint32_t zero;
};
static_assert(sizeof(t_sysmem_header) == 16);

inline t_sysmem_header *sysmem_header(const void *ptr)
{
    return (t_sysmem_header *)((char *)ptr - sizeof(t_sysmem_header));
}

// The small-block heap's allocator: getbytes returns a block with a 'SMAL'
// header in front (or null when its arena is exhausted); freebytes takes it
// back with its size. owns, when given, tells whether an address is one of
// the heap's blocks, so that freeing a foreign pointer never reads its header.
struct t_sysmem_smallheap {
    char *(*getbytes)(long size);
    void (*freebytes)(void *block, long size);
    bool (*owns)(const void *block);
    // When given, used in place of owns and freebytes: takes back a block of
    // the heap found by its address alone and returns true, or returns false
    // and touches nothing when no live block of the heap starts there.
    bool (*take_back)(void *block);
};

// Installs the small-block heap (null: none, every request goes to the
// process heap) and returns the one it replaces. The record must outlive its use.
const t_sysmem_smallheap *sysmem_set_smallheap(const t_sysmem_smallheap *heap);
