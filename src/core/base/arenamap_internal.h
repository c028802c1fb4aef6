// Not offered to plug-ins; may change. Which of the kernel's heaps an
// address lies in, told from the address alone: one mark per 32 KB chunk of
// memory, kept in a two-level table, so that a pointer is classified without
// reading the memory it points to. The small-block heaps and the object slot
// heap mark their arenas here.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

// Arenas are aligned to whole chunks.
constexpr unsigned ARENAMAP_CHUNK_SHIFT = 15;
constexpr uintptr_t ARENAMAP_CHUNK_BYTES = uintptr_t(1) << ARENAMAP_CHUNK_SHIFT;

// Marks: 0 is no heap's memory; a small-block heap marks with its slot
// (1 to 126, with 0x80 when its blocks carry headers); the object slot heap
// marks with its own value.
constexpr uint8_t ARENAMAP_MARK_HEADERED = 0x80;
constexpr uint8_t ARENAMAP_MARK_SLOTS = 0x7F;

namespace arenamap_detail {
constexpr unsigned kAddressBits = 48;
constexpr unsigned kLeafBits = 16;
constexpr size_t kLeafSize = size_t(1) << kLeafBits;
constexpr size_t kRootSize = size_t(1) << (kAddressBits - ARENAMAP_CHUNK_SHIFT - kLeafBits);
// Written by heaps as they make and drop arenas, read by anyone. Leaves are
// never freed, so a reader racing with a change still reads valid memory.
extern std::atomic<uint8_t *> g_root[kRootSize];
} // namespace arenamap_detail

// The mark of the chunk holding address a; 0 for memory of no heap. Whatever
// a heap wrote before marking its arena is visible once the mark is seen.
inline uint8_t arenamap_get(uintptr_t a)
{
    using namespace arenamap_detail;
    if (a >> kAddressBits)
        return 0;
    uintptr_t chunk = a >> ARENAMAP_CHUNK_SHIFT;
    uint8_t *leaf = g_root[chunk >> kLeafBits].load(std::memory_order_acquire);
    if (!leaf)
        return 0;
    return std::atomic_ref<uint8_t>(leaf[chunk & (kLeafSize - 1)]).load(std::memory_order_acquire);
}

// Marks the chunks of [base, base + bytes); false when a leaf cannot be had.
bool arenamap_set(uintptr_t base, size_t bytes, uint8_t mark);
