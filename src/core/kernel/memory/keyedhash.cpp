// The per-process key of the kernel's hashes: drawn from the system's random
// source the first time a name or an address is hashed, and never changed,
// since every table in the process depends on it.
#include "core/kernel/memory/keyedhash_internal.h"

#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace {

// SplitMix64: spreads the weak fallback seed over all 64 bits.
uint64_t splitmix(uint64_t &state)
{
    uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

// What the process has that differs between runs, for a system without a
// random source: the time, the process number and where its stack lies.
HashKey fallback_key()
{
    int here = 0;
    uint64_t state = (uint64_t)std::chrono::steady_clock::now().time_since_epoch().count() ^
                     (uint64_t)std::chrono::system_clock::now().time_since_epoch().count() ^
                     ((uint64_t)getpid() << 32) ^ (uint64_t)(uintptr_t)&here;
    uint64_t k0 = splitmix(state);
    return {k0, splitmix(state)};
}

HashKey draw_key()
{
    HashKey k{};
    auto *bytes = reinterpret_cast<unsigned char *>(&k);
    size_t got = 0;
    while (got < sizeof k) {
        ssize_t n = getrandom(bytes + got, sizeof k - got, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return fallback_key();
        got += (size_t)n;
    }
    return k;
}

} // namespace

const HashKey &hash_key(void)
{
    static const HashKey key = draw_key();
    return key;
}
