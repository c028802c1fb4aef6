// The registry of live objects: a striped hash map from address to serial,
// written by allocation and freeing, read by anything that holds a pointer
// it did not keep alive itself.
#include "core/liveness.h"

#include <array>
#include <atomic>
#include <mutex>
#include <unordered_map>

namespace {

constexpr size_t kStripes = 64;

struct Stripe {
    std::mutex lock;
    std::unordered_map<const void *, uint64_t> serials;
};

std::array<Stripe, kStripes> &stripes()
{
    static std::array<Stripe, kStripes> s;   // made on first use, never destroyed before exit
    return s;
}

std::atomic<uint64_t> s_next_serial{1};

Stripe &stripe_of(const void *x)
{
    auto v = reinterpret_cast<uintptr_t>(x);
    return stripes()[(v >> 4 ^ v >> 12) % kStripes];
}

} // namespace

uint64_t liveness_add(const void *x)
{
    uint64_t serial = s_next_serial.fetch_add(1, std::memory_order_relaxed);
    Stripe &s = stripe_of(x);
    std::lock_guard<std::mutex> guard(s.lock);
    s.serials[x] = serial;
    return serial;
}

void liveness_remove(const void *x)
{
    Stripe &s = stripe_of(x);
    std::lock_guard<std::mutex> guard(s.lock);
    s.serials.erase(x);
}

uint64_t liveness_serial(const void *x)
{
    if (!x)
        return 0;
    Stripe &s = stripe_of(x);
    std::lock_guard<std::mutex> guard(s.lock);
    auto it = s.serials.find(x);
    return it == s.serials.end() ? 0 : it->second;
}

bool object_isalive(const void *x)
{
    return liveness_serial(x) != 0;
}

bool liveness_check(const void *x, uint64_t serial)
{
    return serial != 0 && liveness_serial(x) == serial;
}
