// The registry of live objects, read by anything that holds a pointer it did
// not keep alive itself. Objects in the slot heap carry their serial in front
// of them and are answered from there; the few others (objects larger than a
// slot, headers made in memory of their own) live in striped open-addressing
// tables from address to serial, each stripe with its own lock.
#include "core/kernel/objects/liveness.h"

#include <array>
#include <atomic>
#include <memory>
#include <mutex>

#include "core/kernel/memory/slotheap_internal.h"
#include "core/kernel/objects/liveness_runtime.h"

namespace {

constexpr size_t k_stripes = 64;

uintptr_t hash_of(const void *x)
{
    auto v = reinterpret_cast<uintptr_t>(x);
    v ^= v >> 33;
    v *= 0xff51afd7ed558ccdULL;
    v ^= v >> 33;
    return v;
}

// A table of (address, serial) pairs with linear probing; a null address
// marks a free slot, and removal shifts later entries back so that no
// tombstones are left.
class Stripe {
public:
    std::mutex lock;

    void insert(const void *x, uint64_t serial)
    {
        if ((m_count + 1) * 2 > m_capacity)
            grow();
        size_t i = slot_of(x);
        while (m_slots[i].key && m_slots[i].key != x)
            i = (i + 1) & (m_capacity - 1);
        if (!m_slots[i].key)
            m_count++;
        m_slots[i] = {x, serial};
    }

    uint64_t find(const void *x) const
    {
        if (!m_capacity)
            return 0;
        for (size_t i = slot_of(x); m_slots[i].key; i = (i + 1) & (m_capacity - 1))
            if (m_slots[i].key == x)
                return m_slots[i].serial;
        return 0;
    }

    void erase(const void *x)
    {
        if (!m_capacity)
            return;
        size_t i = slot_of(x);
        while (m_slots[i].key != x) {
            if (!m_slots[i].key)
                return;
            i = (i + 1) & (m_capacity - 1);
        }
        // Move back every later entry of the run that may sit at i.
        for (size_t j = (i + 1) & (m_capacity - 1); m_slots[j].key; j = (j + 1) & (m_capacity - 1)) {
            size_t home = slot_of(m_slots[j].key);
            bool between = i <= j ? (home > i && home <= j) : (home > i || home <= j);
            if (!between) {
                m_slots[i] = m_slots[j];
                i = j;
            }
        }
        m_slots[i] = {};
        m_count--;
    }

private:
    struct Entry {
        const void *key;
        uint64_t serial;
    };

    size_t slot_of(const void *x) const { return (hash_of(x) / k_stripes) & (m_capacity - 1); }

    void grow()
    {
        size_t old_capacity = m_capacity;
        std::unique_ptr<Entry[]> old = std::move(m_slots);
        m_capacity = old_capacity ? old_capacity * 2 : 64;
        m_slots = std::make_unique<Entry[]>(m_capacity);
        m_count = 0;
        for (size_t i = 0; i < old_capacity; i++)
            if (old[i].key)
                insert(old[i].key, old[i].serial);
    }

    std::unique_ptr<Entry[]> m_slots;
    size_t m_capacity = 0;
    size_t m_count = 0;
};

std::array<Stripe, k_stripes> &stripes()
{
    static std::array<Stripe, k_stripes> s;   // made on first use, never destroyed before exit
    return s;
}

// Serials of the tables have the top bit set, so that they never equal a
// slot's serial at an address that moved from one kind of memory to the other.
constexpr uint64_t k_table_serial = uint64_t(1) << 63;
std::atomic<uint64_t> s_next_serial{k_table_serial | 1};

Stripe &stripe_of(const void *x)
{
    return stripes()[hash_of(x) % k_stripes];
}

} // namespace

uint64_t liveness_add(const void *x)
{
    bool owned;
    uint64_t slot_serial = slotheap_serial(x, &owned);
    if (owned)
        return slot_serial;
    uint64_t serial = s_next_serial.fetch_add(1, std::memory_order_relaxed);
    Stripe &s = stripe_of(x);
    std::lock_guard<std::mutex> guard(s.lock);
    s.insert(x, serial);
    return serial;
}

void liveness_remove(const void *x)
{
    if (slotheap_owns(x))
        return;
    Stripe &s = stripe_of(x);
    std::lock_guard<std::mutex> guard(s.lock);
    s.erase(x);
}

// The serial of an object outside the slots, from its stripe.
[[gnu::noinline]] static uint64_t table_serial(const void *x)
{
    Stripe &s = stripe_of(x);
    std::lock_guard<std::mutex> guard(s.lock);
    return s.find(x);
}

// The serial, without marking anything. Nearly every object lives in a
// slot, which answers without a lock: that path is kept free of the
// stripe's.
static inline uint64_t serial_of(const void *x, bool *in_slot)
{
    *in_slot = false;
    if (!x)
        return 0;
    uint64_t serial = slotheap_serial_inline(x, in_slot);
    return *in_slot ? serial : table_serial(x);
}

uint64_t liveness_serial(const void *x)
{
    bool in_slot;
    uint64_t serial = serial_of(x, &in_slot);
    if (serial && in_slot)
        slotheap_mark(const_cast<void *>(x), LIVENESS_MARK_WATCHED);
    return serial;
}

bool object_isalive(const void *x)
{
    bool in_slot;
    return serial_of(x, &in_slot) != 0;
}

bool liveness_check(const void *x, uint64_t serial)
{
    bool in_slot;
    return serial != 0 && serial_of(x, &in_slot) == serial;
}

void liveness_mark(const void *x, uint64_t marks)
{
    if (slotheap_owns(x))
        slotheap_mark(const_cast<void *>(x), marks);
}

uint64_t liveness_marks(const void *x)
{
    return slotheap_owns(x) ? slotheap_marks(x) : ~uint64_t(0);
}
