// The object slot heap (the kernel's own: not offered to plug-ins, may
// change): memory for kernel objects. Each slot carries a serial in a
// header in front of it that changes when the slot is taken and when it is
// given back, so that whether an object lives (and whether it is still the
// object a serial was taken from) is read from the slot itself, without a
// table. Object allocation and the liveness registry call it.
#pragma once

#include <cstddef>
#include <cstdint>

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
// Marks kept with a live slot (bits the caller defines), cleared when the
// slot is taken. Setting marks on a slot that does not live does nothing
// (or, racing with the slot's end, marks a slot nobody reads). p must be a
// slot the heap handed out.
void slotheap_mark(void *p, uint64_t bits);
uint64_t slotheap_marks(const void *p);
