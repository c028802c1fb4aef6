// The map from memory chunks to the heap that owns them; the small-block
// heaps and the object slot heap write it, pointer checks read it.
#include "core/kernel/memory/arenamap_internal.h"

#include <sys/mman.h>

namespace arenamap_detail {
std::atomic<uint8_t *> g_root[k_root_size];
} // namespace arenamap_detail

bool arenamap_set(uintptr_t base, size_t bytes, uint8_t mark)
{
    using namespace arenamap_detail;
    if ((base + bytes - 1) >> k_address_bits)
        return false;
    for (uintptr_t chunk = base >> ARENAMAP_CHUNK_SHIFT; chunk < (base + bytes) >> ARENAMAP_CHUNK_SHIFT; chunk++) {
        std::atomic<uint8_t *> &root = g_root[chunk >> k_leaf_bits];
        uint8_t *leaf = root.load(std::memory_order_acquire);
        if (!leaf && mark) {
            // A fresh mapping reads as zero, and only the pages whose marks
            // are written become resident. Two heaps may reach an empty root
            // at once: one leaf wins.
            void *m = mmap(nullptr, k_leaf_size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (m == MAP_FAILED)
                return false;
            auto *fresh = static_cast<uint8_t *>(m);
            if (root.compare_exchange_strong(leaf, fresh, std::memory_order_acq_rel))
                leaf = fresh;
            else
                munmap(m, k_leaf_size);
        }
        if (leaf)
            std::atomic_ref<uint8_t>(leaf[chunk & (k_leaf_size - 1)]).store(mark, std::memory_order_release);
    }
    return true;
}
