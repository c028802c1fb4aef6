// The object slot heap (the kernel's own: not offered to plug-ins, may
// change): memory for kernel objects. Each slot carries a serial in a
// header in front of it that changes when the slot is taken and when it is
// given back, so that whether an object lives (and whether it is still the
// object a serial was taken from) is read from the slot itself, without a
// table. Object allocation and the liveness registry call it.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "core/kernel/memory/arenamap_internal.h"

// The largest object a slot holds; larger objects come from sysmem.
constexpr size_t SLOTHEAP_MAX_SIZE = 4080;

// A slot of at least size bytes, 16-byte aligned, alive with a new serial and
// no marks; its bytes are not cleared. Null for 0, for sizes beyond
// SLOTHEAP_MAX_SIZE and when memory runs out. Any thread.
void *slotheap_alloc(size_t size);
// Ends the life of the live slot at p (from slotheap_alloc): its serial
// changes at once, and the memory waits for the next slot of its size. The
// memory is never given back to the system. A slot that does not live is
// left alone. Any thread, also one other than the one that took it.
void slotheap_free(void *p);
// True when p lies in the slot heap's memory, whether a live slot starts
// there or not. Reads nothing but the heap's own map.
bool slotheap_owns(const void *p);
// The serial of the live slot that starts at p (odd, never 0), or 0 when
// none does: p freed, inside a slot, or not the heap's memory at all (then
// *owned is false). Safe for any address from any thread.
uint64_t slotheap_serial(const void *p, bool *owned);
// The same, in line: the liveness checks, which nearly every object answers
// from its slot, read it without a call.
inline uint64_t slotheap_serial_inline(const void *p, bool *owned);
// Marks kept with a live slot (bits the caller defines), cleared when the
// slot is taken. Setting marks on a slot that does not live does nothing
// (or, racing with the slot's end, marks a slot nobody reads). p must be a
// slot the heap handed out.
void slotheap_mark(void *p, uint64_t bits);
uint64_t slotheap_marks(const void *p);
// The slots that live now, counted slab by slab (slots other threads take
// or give back meanwhile may or may not count). For tests and diagnostics.
long slotheap_live(void);

// ---- The slabs' layout, for the serial read in line.

namespace slotheap_detail {

constexpr size_t k_slab_shift = 18;
constexpr size_t k_slab_bytes = size_t(1) << k_slab_shift;
constexpr unsigned k_recip_shift = 40;

// The header in front of every slot.
struct Slot {
    std::atomic<uint64_t> serial;   // odd while the slot lives, even while it is free
    std::atomic<uint64_t> marks;    // the caller's marks, cleared when the slot is taken
};
static_assert(sizeof(Slot) == 16);

// The record at the start of each slab; its slots follow.
struct Slab {
    uint32_t slot_size;
    uint32_t cls;
    uint64_t recip;                 // 2^40 / slot_size, rounded up: divides by multiplying
    uint32_t capacity;
    std::atomic<uint32_t> carved;   // slots cut into runs so far; only they are ever read
    uint32_t resident;              // bytes from the start made resident ahead of use
    Slab *older;                    // the slab made before this one (every slab is listed)
};
constexpr size_t k_slab_head = 64;
static_assert(sizeof(Slab) <= k_slab_head);

} // namespace slotheap_detail

inline uint64_t slotheap_serial_inline(const void *p, bool *owned)
{
    using namespace slotheap_detail;
    uintptr_t a = reinterpret_cast<uintptr_t>(p);
    *owned = arenamap_get(a) == ARENAMAP_MARK_SLOTS;
    if (!*owned)
        return 0;
    const auto *slab = reinterpret_cast<const Slab *>(a & ~(k_slab_bytes - 1));
    uintptr_t first = reinterpret_cast<uintptr_t>(slab) + k_slab_head + sizeof(Slot);
    if (a < first)
        return 0;
    uint64_t offset = a - first;
    uint64_t i = (offset * slab->recip) >> k_recip_shift;
    if (i * slab->slot_size != offset || i >= slab->carved.load(std::memory_order_acquire))
        return 0;
    uint64_t serial = (static_cast<const Slot *>(p) - 1)->serial.load(std::memory_order_acquire);
    return serial & 1 ? serial : 0;
}
