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
constexpr unsigned k_address_bits = 48;
constexpr unsigned k_leaf_bits = 16;
constexpr size_t k_leaf_size = size_t(1) << k_leaf_bits;
constexpr size_t k_root_size = size_t(1) << (k_address_bits - ARENAMAP_CHUNK_SHIFT - k_leaf_bits);
// Written by heaps as they make and drop arenas, read by anyone. Leaves are
// never freed, so a reader racing with a change still reads valid memory.
extern std::atomic<uint8_t *> g_root[k_root_size];
} // namespace arenamap_detail

// The mark of the chunk holding address a; 0 for memory of no heap. Whatever
// a heap wrote before marking its arena is visible once the mark is seen.
inline uint8_t arenamap_get(uintptr_t a)
{
    using namespace arenamap_detail;
    if (a >> k_address_bits)
        return 0;
    uintptr_t chunk = a >> ARENAMAP_CHUNK_SHIFT;
    uint8_t *leaf = g_root[chunk >> k_leaf_bits].load(std::memory_order_acquire);
    if (!leaf)
        return 0;
    return std::atomic_ref<uint8_t>(leaf[chunk & (k_leaf_size - 1)]).load(std::memory_order_acquire);
}

// Marks the chunks of [base, base + bytes); false when a leaf cannot be had.
bool arenamap_set(uintptr_t base, size_t bytes, uint8_t mark);
