// The keyed hashes: SipHash as the standard gives it (its published answers
// under the rounds of SipHash-2-4 check the rounds and the byte order that
// the symbol table's SipHash-1-3 shares), and a key that is the same for
// the whole process but new in each process.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "core/kernel/memory/keyedhash_internal.h"
#include "fresh_process.h"

namespace {

// Key 00 01 .. 0f, as the standard's examples take it.
constexpr HashKey k_sequence_key{0x0706050403020100ULL, 0x0f0e0d0c0b0a0908ULL};

// Where the fresh process writes its key: named by this process, which the
// fresh one inherits the name from (its own home is another).
std::string key_file()
{
    setenv("ZUN_TEST_KEY_FILE", (std::string(getenv("HOME")) + "/hash_key_of_a_fresh_process").c_str(), 0);
    return getenv("ZUN_TEST_KEY_FILE");
}

} // namespace

TEST(KeyedHash, SipHashGivesThePublishedAnswers)
{
    struct Case {
        size_t length;   // of the message 00 01 02 ..
        uint64_t expected;
    };
    const Case cases[] = {
        {0, 0x726fdb47dd0e0e31ULL},    // no whole word: the length block alone
        {1, 0x74f839c593dc67fdULL},    // one to seven bytes and no word before them
        {2, 0x0d6c8009d9a94f5aULL},
        {3, 0x85676696d7fb7e2dULL},
        {4, 0xcf2794e0277187b7ULL},
        {5, 0x18765564cd99a68dULL},
        {6, 0xcbc9466e58fee3ceULL},
        {7, 0xab0200f58b01d137ULL},
        {8, 0x93f5f5799a932462ULL},    // one whole word, then the length block
        {9, 0x9e0082df0ba9e4b0ULL},    // a word and one byte, two bytes
        {10, 0x7a5dbbc594ddb9f3ULL},
        {15, 0xa129ca6149be45e5ULL},   // the standard's worked example: a word and seven bytes
    };
    unsigned char message[16];
    for (int i = 0; i < 16; i++)
        message[i] = (unsigned char)i;
    for (const Case &c : cases)
        EXPECT_EQ((siphash<2, 4>(k_sequence_key, message, c.length)), c.expected) << c.length << " bytes";
}

TEST(KeyedHash, EveryByteAndTheLengthCount)
{
    const std::string name = "parameter_0001";
    const uint64_t h = hash_bytes(name.data(), name.size());
    EXPECT_EQ(hash_bytes(name.data(), name.size()), h);   // the same key all along
    for (size_t i = 0; i < name.size(); i++) {
        std::string other = name;
        other[i] ^= 1;
        EXPECT_NE(hash_bytes(other.data(), other.size()), h) << "byte " << i;
    }
    EXPECT_NE(hash_bytes(name.data(), name.size() - 1), h);
    const std::string zeros(2, '\0');
    EXPECT_NE(hash_bytes(zeros.data(), 1), hash_bytes(zeros.data(), 2));
}

// A document cannot learn the key from one run and use it in the next.
TEST(KeyedHash, EachProcessDrawsItsOwnKey)
{
    remove(key_file().c_str());
    expect_in_fresh_process([] {
        const HashKey &k = hash_key();
        std::ofstream(key_file()) << k.k0 << ' ' << k.k1;
    });
    uint64_t k0 = 0, k1 = 0;
    std::ifstream in(key_file());
    ASSERT_TRUE(in >> k0 >> k1) << "the fresh process wrote its key";
    EXPECT_FALSE(k0 == hash_key().k0 && k1 == hash_key().k1);
    EXPECT_FALSE(k0 == 0 && k1 == 0);
    remove(key_file().c_str());
}
