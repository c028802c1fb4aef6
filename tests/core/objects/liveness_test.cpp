// The registry of live objects: answers follow every add and remove, an
// address reused by a newer object does not pass for the old one.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <thread>
#include <vector>

#include "core/objects/liveness.h"

namespace {

// Addresses that no object occupies: the registry only stores them.
const void *fake(uintptr_t n)
{
    // Spaces the addresses 16 bytes apart, so fake(1) is 0x100000000010. Nothing may dereference
    // them.
    return reinterpret_cast<const void *>(0x100000000000ULL + n * 16);
}

} // namespace

TEST(Liveness, AnswersFollowAddsAndRemovesThroughGrowthAndWraparound)
{
    // Holds the serial of each address now live; an address absent here must read back as serial
    // 0.
    std::map<const void *, uint64_t> model;
    // The fixed seed repeats the same sequence of steps on each run.
    std::mt19937 rng(7);
    for (int step = 0; step < 200000; step++) {
        const void *x = fake(rng() % 5000);
        if (rng() % 3 == 0) {
            // Runs even when x is not live, so removing an unknown address is exercised too.
            liveness_remove(x);
            model.erase(x);
        } else if (!model.count(x)) {
            // Reached only when the model lacks x, so no address is added twice without a remove
            // in between.
            model[x] = liveness_add(x);
        }
        if (step % 1000 == 0) {
            for (uintptr_t n = 0; n < 5000; n++) {
                auto it = model.find(fake(n));
                ASSERT_EQ(liveness_serial(fake(n)), it == model.end() ? 0 : it->second) << n;
            }
        }
    }
    for (auto &[x, serial] : model)
        liveness_remove(x);
    EXPECT_FALSE(object_isalive(fake(1)));
}

TEST(Liveness, AReusedAddressIsANewObject)
{
    const void *x = fake(900001);
    uint64_t first = liveness_add(x);
    EXPECT_TRUE(liveness_check(x, first));
    liveness_remove(x);
    EXPECT_FALSE(liveness_check(x, first));
    uint64_t second = liveness_add(x);
    EXPECT_NE(first, second);
    // The address is live again here, so only the serial can tell the old object from the new.
    EXPECT_FALSE(liveness_check(x, first));
    EXPECT_TRUE(liveness_check(x, second));
    liveness_remove(x);
    // Serial 0 is the answer for an absent address, so a plain comparison of serials would wrongly
    // call this alive.
    EXPECT_FALSE(liveness_check(nullptr, 0));
}

TEST(Liveness, ThreadsAddAndRemoveTheirOwnObjectsAtOnce)
{
    std::vector<std::thread> threads;
    for (uintptr_t t = 0; t < 8; t++)
        threads.emplace_back([t] {
            for (int round = 0; round < 50; round++) {
                std::vector<uint64_t> serials;
                // The ranges are disjoint: thread 3 uses 1003000 to 1003499, so the threads share
                // the registry but no address.
                for (uintptr_t n = 0; n < 500; n++)
                    serials.push_back(liveness_add(fake(1000000 + t * 1000 + n)));
                for (uintptr_t n = 0; n < 500; n++) {
                    EXPECT_TRUE(liveness_check(fake(1000000 + t * 1000 + n), serials[n]));
                    liveness_remove(fake(1000000 + t * 1000 + n));
                }
            }
        });
    for (auto &th : threads)
        th.join();
    for (uintptr_t n = 0; n < 8000; n++)
        EXPECT_FALSE(object_isalive(fake(1000000 + n)));
}
