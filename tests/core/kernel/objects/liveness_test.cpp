// The registry of live objects: answers follow every add and remove, an
// address reused by a newer object does not pass for the old one.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <map>
#include <random>
#include <thread>
#include <vector>

#include "core/kernel/objects/class.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/objects/liveness_runtime.h"

namespace {

// Addresses that no object occupies: the registry only stores them.
const void *fake(uintptr_t n)
{
    return reinterpret_cast<const void *>(0x100000000000ULL + n * 16);
}

// A class of objects that fit a slot, or of objects too large for one.
t_class *object_class_of(bool large)
{
    static t_class *classes[2] = {};
    t_class *&c = classes[large];
    if (!c) {
        c = class_new(large ? "livenesslarge" : "livenesssmall", nullptr, nullptr,
                      large ? 20000 : (long)sizeof(t_object) + 24, nullptr, 0);
        class_register(gensym("nobox"), c);
    }
    return c;
}

} // namespace

TEST(Liveness, AnswersFollowAddsAndRemovesThroughGrowthAndWraparound)
{
    std::map<const void *, uint64_t> model;
    std::mt19937 rng(7);
    for (int step = 0; step < 200000; step++) {
        const void *x = fake(rng() % 5000);
        if (rng() % 3 == 0) {
            liveness_remove(x);
            model.erase(x);
        } else if (!model.count(x)) {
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
    EXPECT_FALSE(liveness_check(x, first));
    EXPECT_TRUE(liveness_check(x, second));
    liveness_remove(x);
    EXPECT_FALSE(liveness_check(nullptr, 0));
}

TEST(Liveness, ThreadsAddAndRemoveTheirOwnObjectsAtOnce)
{
    std::vector<std::thread> threads;
    for (uintptr_t t = 0; t < 8; t++)
        threads.emplace_back([t] {
            for (int round = 0; round < 50; round++) {
                std::vector<uint64_t> serials;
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

// Objects answer for themselves whatever memory they live in: live, freed,
// succeeded at the same address, or asked about at an address inside them.
TEST(Liveness, ObjectsAnswerFromTheirOwnMemory)
{
    for (bool large : {false, true}) {
        auto *x = (t_object *)object_alloc(object_class_of(large));
        ASSERT_NE(x, nullptr);
        uint64_t serial = liveness_serial(x);
        EXPECT_NE(serial, 0u) << large;
        EXPECT_TRUE(liveness_check(x, serial)) << large;
        EXPECT_FALSE(object_isalive((char *)x + 16)) << large;
        EXPECT_FALSE(liveness_check(x, serial + 2)) << large;
        object_free(x);
        EXPECT_FALSE(object_isalive(x)) << large;
        EXPECT_FALSE(liveness_check(x, serial)) << large;
        // The next object of the class often takes the same memory.
        auto *y = (t_object *)object_alloc(object_class_of(large));
        uint64_t next = liveness_serial(y);
        EXPECT_TRUE(liveness_check(y, next)) << large;
        if (y == x) {
            EXPECT_NE(next, serial) << large;
            EXPECT_FALSE(liveness_check(x, serial)) << large;
        }
        object_free(y);
    }
}

// Objects made on some threads are freed on others while yet others check
// the serials they were handed; once every free is done no check passes.
TEST(Liveness, ObjectsMadeAndFreedAcrossThreads)
{
    constexpr int k_makers = 3;
    constexpr int k_rounds = 3000;
    struct Published {
        std::atomic<t_object *> object{nullptr};
        std::atomic<uint64_t> serial{0};
    };
    t_class *classes[2] = {object_class_of(false), object_class_of(true)};   // made before the threads
    std::array<Published, 64> board;
    std::vector<std::vector<std::pair<t_object *, uint64_t>>> seen(k_makers);
    std::atomic<bool> done{false};
    std::thread checker([&] {
        while (!done.load()) {
            for (Published &p : board)
                (void)liveness_check(p.object.load(), p.serial.load());
        }
    });
    std::vector<std::thread> makers;
    for (int t = 0; t < k_makers; t++) {
        makers.emplace_back([t, &board, &seen, &classes] {
            for (int i = 0; i < k_rounds; i++) {
                auto *x = (t_object *)object_alloc(classes[i % 50 == 0]);
                uint64_t serial = liveness_serial(x);
                Published &slot = board[(size_t)(t * 7 + i) % board.size()];
                // Take the object published there before and free it here,
                // whichever thread made it.
                slot.serial.store(serial);
                t_object *old = slot.object.exchange(x);
                if (old)
                    object_free(old);
                if (i % 100 == 0)
                    seen[t].push_back({x, serial});
            }
        });
    }
    for (auto &th : makers)
        th.join();
    done.store(true);
    checker.join();
    for (Published &p : board)
        if (t_object *x = p.object.exchange(nullptr))
            object_free(x);
    for (auto &list : seen)
        for (auto [x, serial] : list)
            EXPECT_FALSE(liveness_check(x, serial));
}
