// Names that all share one chain under a fixed, unkeyed hash: the one the
// symbol table used before its hash took a key per process (a multiply per
// eight bytes of the name, both halves folded to 32 bits). A document full
// of them cost a second per few thousand names to load; under a keyed hash
// they must spread like any other names. For the symbol tests, the program's
// tests and the symbol benchmark.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace zun_test {

// The fixed hash of a name of eight bytes or more.
inline uint32_t unkeyed_name_hash(const std::string &name)
{
    constexpr uint64_t k = 0x9e3779b97f4a7c15ULL;
    uint64_t h = (name.size() + 1) * k;
    size_t at = 0;
    for (; name.size() - at > 8; at += 8) {
        uint64_t w;
        memcpy(&w, name.data() + at, 8);
        h = (h ^ w) * k;
    }
    uint64_t last;
    memcpy(&last, name.data() + name.size() - 8, 8);
    h = (h ^ last) * k;
    return (uint32_t)(h >> 32) ^ (uint32_t)h;
}

// Whether every byte of the word lies in '!' to '~', in a few operations
// for all eight at once (a byte below 0x21 borrows into its top bit; one
// above 0x7e carries into it).
inline bool printable_bytes(uint64_t w)
{
    constexpr uint64_t ones = 0x0101010101010101ULL, tops = 0x8080808080808080ULL;
    uint64_t below = (w - 0x21 * ones) & ~w & tops;
    uint64_t above = ((w + (0x7f - 0x7e) * ones) | w) & tops;
    return !(below | above);
}

// count distinct names of eight printable bytes (no space) whose fixed hash
// is target: each 64-bit state that folds to target is run back through the
// multiply (its inverse modulo 2^64) to the name that reaches it, and kept
// when every byte is printable (about one state in 3,000).
inline std::vector<std::string> names_sharing_one_unkeyed_hash(size_t count, uint32_t target)
{
    constexpr uint64_t k = 0x9e3779b97f4a7c15ULL;
    uint64_t inverse = k;   // right in 3 bits; each step doubles them
    for (int i = 0; i < 5; i++)
        inverse *= 2 - k * inverse;
    const uint64_t start = 9 * k;   // the state before an eight-byte name
    std::vector<std::string> names;
    names.reserve(count);
    for (uint64_t high = 0; names.size() < count && high <= UINT32_MAX; high++) {
        uint64_t state = high << 32 | (uint32_t)(high ^ target);
        uint64_t word = (state * inverse) ^ start;
        if (!printable_bytes(word))
            continue;
        char text[8];
        memcpy(text, &word, 8);
        names.emplace_back(text, 8);
    }
    return names;
}

} // namespace zun_test
