// The object slot heap: slots of every size, serials that tell a live slot
// from a freed one and from its successor, marks, any address asked about,
// and slots that come back when the thread that held them ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "core/kernel/memory/slotheap_internal.h"
#include "core/kernel/memory/sysmem.h"

namespace {

uint64_t serial_of(const void *p)
{
    bool owned = false;
    return slotheap_serial(p, &owned);
}

} // namespace

TEST(SlotHeap, SlotsOfEverySizeAreAlignedAndApart)
{
    EXPECT_EQ(slotheap_alloc(0), nullptr);
    EXPECT_EQ(slotheap_alloc(SLOTHEAP_MAX_SIZE + 1), nullptr);
    std::vector<std::pair<char *, size_t>> held;
    for (size_t size = 1; size <= SLOTHEAP_MAX_SIZE; size += size < 600 ? 7 : 149) {
        auto *p = static_cast<char *>(slotheap_alloc(size));
        ASSERT_NE(p, nullptr) << size;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u) << size;
        memset(p, (int)(size & 0xFF), size);
        held.push_back({p, size});
    }
    std::sort(held.begin(), held.end());
    for (size_t i = 0; i + 1 < held.size(); i++)
        EXPECT_LE(held[i].first + held[i].second, held[i + 1].first) << held[i].second;
    for (auto [p, size] : held) {
        EXPECT_EQ(p[size - 1], (char)(size & 0xFF)) << size;
        slotheap_free(p);
    }
}

TEST(SlotHeap, SerialTellsALiveSlotFromAFreedOneAndFromItsSuccessor)
{
    void *p = slotheap_alloc(40);
    uint64_t first = serial_of(p);
    EXPECT_NE(first, 0u);
    slotheap_free(p);
    EXPECT_EQ(serial_of(p), 0u);
    slotheap_free(p);   // a second free leaves the slot alone
    void *q = slotheap_alloc(40);
    ASSERT_EQ(q, p);    // the thread's last freed slot comes first
    uint64_t second = serial_of(q);
    EXPECT_NE(second, 0u);
    EXPECT_NE(second, first);
    slotheap_free(q);
}

TEST(SlotHeap, AnyAddressCanBeAsked)
{
    auto *p = static_cast<char *>(slotheap_alloc(100));
    char stack[32];
    void *heap = std::malloc(64);
    char *block = sysmem_newptr(64);
    struct Case {
        const char *name;
        const void *address;
        bool owned;
    } cases[] = {
        {"inside a slot", p + 16, true},
        {"one byte in", p + 1, true},
        {"the slot's header", p - 16, true},
        {"stack", stack, false},
        {"process heap", heap, false},
        {"small-block heap", block, false},
        {"null", nullptr, false},
        {"beyond the address space", reinterpret_cast<void *>(~uintptr_t(0) - 15), false},
    };
    for (const Case &c : cases) {
        bool owned = !c.owned;
        EXPECT_EQ(slotheap_serial(c.address, &owned), 0u) << c.name;
        EXPECT_EQ(owned, c.owned) << c.name;
        EXPECT_EQ(slotheap_owns(c.address), c.owned) << c.name;
    }
    EXPECT_NE(serial_of(p), 0u);
    slotheap_free(p);
    std::free(heap);
    sysmem_freeptr(block);
}

TEST(SlotHeap, MarksStayWithTheLiveSlotOnly)
{
    void *p = slotheap_alloc(24);
    EXPECT_EQ(slotheap_marks(p), 0u);
    slotheap_mark(p, 0x1);
    slotheap_mark(p, 0x4);
    EXPECT_EQ(slotheap_marks(p), 0x5u);
    slotheap_free(p);
    slotheap_mark(p, 0x2);   // freed: nothing happens
    void *q = slotheap_alloc(24);
    ASSERT_EQ(q, p);
    EXPECT_EQ(slotheap_marks(q), 0u);
    void *r = slotheap_alloc(24);   // the free list was not disturbed
    EXPECT_NE(r, q);
    slotheap_free(q);
    slotheap_free(r);
}

// A thread that ends hands its free slots back, so that the next thread
// finds them instead of cutting new ones.
TEST(SlotHeap, SlotsOfAThreadThatEndsAreUsedAgain)
{
    constexpr size_t k_size = 3000;
    constexpr int k_count = 500;
    std::set<void *> theirs;
    std::thread([&] {
        std::vector<void *> held;
        for (int i = 0; i < k_count; i++)
            held.push_back(slotheap_alloc(k_size));
        theirs.insert(held.begin(), held.end());
        for (void *p : held)
            slotheap_free(p);
    }).join();
    ASSERT_EQ(theirs.size(), (size_t)k_count);
    std::vector<void *> next;
    std::thread([&] {
        for (int i = 0; i < k_count; i++)
            next.push_back(slotheap_alloc(k_size));
    }).join();
    for (void *p : next) {
        EXPECT_EQ(theirs.count(p), 1u);
        slotheap_free(p);
    }
}

// A thread cuts new slots a run at once and hands them out one by one; one
// that ends gives back the part of its run it never handed out. Threads in
// turn that each keep one slot thus share one run after another, instead of
// each cutting its own: 128 runs of 8 slots of a kilobyte would span at
// least five 256 KB slabs.
TEST(SlotHeap, NewSlotsAThreadNeverHandedOutComeBackWhenItEnds)
{
    constexpr size_t k_size = 1000;
    constexpr int k_threads = 128;
    std::vector<char *> held;
    for (int t = 0; t < k_threads; t++) {
        std::thread([&held] {
            auto *p = static_cast<char *>(slotheap_alloc(k_size));
            ASSERT_NE(p, nullptr);
            memset(p, 0x33, k_size);
            held.push_back(p);
        }).join();
    }
    ASSERT_EQ(held.size(), (size_t)k_threads);
    std::set<uintptr_t> slabs;
    for (char *p : held) {
        EXPECT_NE(serial_of(p), 0u);
        EXPECT_EQ(p[0], 0x33);
        EXPECT_EQ(p[k_size - 1], 0x33);
        slabs.insert(reinterpret_cast<uintptr_t>(p) >> 18);
    }
    EXPECT_EQ(std::set<char *>(held.begin(), held.end()).size(), held.size());
    EXPECT_LE(slabs.size(), 2u);
    for (char *p : held)
        slotheap_free(p);
}

// Slots a thread gives back beyond its share reach another thread while the
// first still runs, whole batches of them, in every size class (the
// smallest slots too, whose two free words carry a batch); none is cut anew
// while they wait, and each comes out alive and writable.
TEST(SlotHeap, SlotsGivenBackReachOtherThreadsWhileTheirThreadRuns)
{
    for (size_t size : {8, 40, 200, 3000}) {
        constexpr int k_count = 2000;
        std::set<void *> theirs;
        std::mutex m;
        std::condition_variable cv;
        bool freed = false, may_end = false;
        std::thread giver([&] {
            std::vector<void *> held;
            for (int i = 0; i < k_count; i++)
                held.push_back(slotheap_alloc(size));
            theirs.insert(held.begin(), held.end());
            for (void *p : held)
                slotheap_free(p);
            std::unique_lock<std::mutex> lock(m);
            freed = true;
            cv.notify_all();
            cv.wait(lock, [&] { return may_end; });
        });
        {
            std::unique_lock<std::mutex> lock(m);
            cv.wait(lock, [&] { return freed; });
        }
        size_t reused = 0;
        std::vector<void *> mine;
        std::thread([&] {
            for (int i = 0; i < k_count; i++) {
                void *p = slotheap_alloc(size);
                ASSERT_NE(serial_of(p), 0u);
                memset(p, 0x5A, size);
                reused += theirs.count(p);
                mine.push_back(p);
            }
            for (void *p : mine)
                slotheap_free(p);
        }).join();
        {
            std::lock_guard<std::mutex> lock(m);
            may_end = true;
        }
        cv.notify_all();
        giver.join();
        // The giver keeps at most its share (256 slots) for itself.
        EXPECT_GE(reused, (size_t)k_count - 256) << size;
        EXPECT_EQ(std::set<void *>(mine.begin(), mine.end()).size(), mine.size()) << size;
    }
}

// Threads take and give back slots while others ask about them; once a
// slot is given back, the serial it had never answers again.
TEST(SlotHeap, ThreadsTakeGiveAndAskAtOnce)
{
    constexpr int k_threads = 4;
    constexpr int k_rounds = 20000;
    std::atomic<void *> recent[k_threads] = {};
    std::vector<std::vector<std::pair<void *, uint64_t>>> freed(k_threads);
    std::vector<std::thread> threads;
    for (int t = 0; t < k_threads; t++) {
        threads.emplace_back([t, &freed, &recent] {
            std::vector<void *> held;
            for (int i = 0; i < k_rounds; i++) {
                held.push_back(slotheap_alloc(16 + (size_t)(i % 5) * 40));
                (void)serial_of(recent[(t + 1) % k_threads].load());   // perhaps being reused right now
                if (held.size() <= 64)
                    continue;
                size_t k = (size_t)i % held.size();
                void *q = held[k];
                uint64_t serial = serial_of(q);
                std::swap(held[k], held.back());
                held.pop_back();
                slotheap_free(q);
                recent[t].store(q);
                if (freed[t].size() < 1000)
                    freed[t].push_back({q, serial});
            }
            for (void *p : held)
                slotheap_free(p);
        });
    }
    for (auto &th : threads)
        th.join();
    for (auto &list : freed)
        for (auto [p, serial] : list) {
            EXPECT_NE(serial, 0u);
            EXPECT_NE(serial_of(p), serial);
        }
}
