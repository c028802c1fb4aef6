// Kernel-internal: the keyed hashes of the symbol table and the containers;
// not offered to plug-ins, and free to change. Every hash of a name or an
// address takes a key drawn once per process, so that no document can pick
// texts or allocation orders that pile up in one chain.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// The process's two 64-bit key words.
struct HashKey {
    uint64_t k0;
    uint64_t k1;
};

// The key drawn from the system's random source at first use, the same for
// the whole life of the process; any thread.
const HashKey &hash_key(void);

namespace keyedhash {

inline uint64_t rotl(uint64_t x, int bits)
{
    return (x << bits) | (x >> (64 - bits));
}

inline uint64_t load_le64(const unsigned char *p)
{
    uint64_t w;
    memcpy(&w, p, 8);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    w = __builtin_bswap64(w);
#endif
    return w;
}

// The last n (0 to 7) bytes of a message, little-endian in the low bytes
// of a word, read in at most two loads. With a word before them (after_word)
// one load reads back into it and shifts it out.
inline uint64_t load_tail(const unsigned char *p, size_t n, bool after_word)
{
    if (n == 0)
        return 0;
    if (after_word)
        return load_le64(p + n - 8) >> (64 - 8 * n);
    if (n >= 4) {
        uint32_t lo, hi;
        memcpy(&lo, p, 4);
        memcpy(&hi, p + n - 4, 4);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
        lo = __builtin_bswap32(lo);
        hi = __builtin_bswap32(hi);
#endif
        return lo | (uint64_t)hi << (8 * (n - 4));
    }
    return p[0] | (uint64_t)p[n / 2] << (8 * (n / 2)) | (uint64_t)p[n - 1] << (8 * (n - 1));
}

struct SipState {
    uint64_t v0, v1, v2, v3;

    void round()
    {
        v0 += v1;
        v1 = rotl(v1, 13);
        v1 ^= v0;
        v0 = rotl(v0, 32);
        v2 += v3;
        v3 = rotl(v3, 16);
        v3 ^= v2;
        v0 += v3;
        v3 = rotl(v3, 21);
        v3 ^= v0;
        v2 += v1;
        v1 = rotl(v1, 17);
        v1 ^= v2;
        v2 = rotl(v2, 32);
    }
    template <int Rounds> void absorb(uint64_t m)
    {
        v3 ^= m;
        for (int i = 0; i < Rounds; i++)
            round();
        v0 ^= m;
    }
};

} // namespace keyedhash

// SipHash with C compression and D finalisation rounds of len bytes under
// the key (the standard's byte order whatever the machine's).
template <int C, int D>
inline uint64_t siphash(const HashKey &key, const void *data, size_t len)
{
    using namespace keyedhash;
    SipState s{0x736f6d6570736575ULL ^ key.k0, 0x646f72616e646f6dULL ^ key.k1,
               0x6c7967656e657261ULL ^ key.k0, 0x7465646279746573ULL ^ key.k1};
    const auto *p = static_cast<const unsigned char *>(data);
    const unsigned char *whole_end = p + (len & ~size_t(7));
    for (; p != whole_end; p += 8)
        s.absorb<C>(load_le64(p));
    s.absorb<C>((uint64_t)len << 56 | load_tail(p, len & 7, len >= 8));
    s.v2 ^= 0xff;
    for (int i = 0; i < D; i++)
        s.round();
    return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

// The hash of a name's bytes: SipHash-1-3 under the process's key.
inline uint64_t hash_bytes(const void *data, size_t len)
{
    return siphash<1, 3>(hash_key(), data, len);
}

// The hash of an address under the process's key: one wide multiply of the
// keyed word, both halves folded, so that every bit of the result depends
// on every bit of the address.
inline uint64_t hash_pointer(const void *p)
{
    const HashKey &k = hash_key();
    unsigned __int128 m = (unsigned __int128)((uint64_t)(uintptr_t)p ^ k.k0) * (k.k1 | 1);
    return (uint64_t)m ^ (uint64_t)(m >> 64);
}
