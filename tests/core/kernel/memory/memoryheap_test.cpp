// Small-block heaps and getbytes: recycling by size class, arena switches,
// refusal of bad and repeated frees, the hand-over with sysmem before and
// after the heaps exist, and allocation from several threads at once.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "console_capture.h"
#include "core/kernel/memory/kernutils.h"
#include "core/kernel/memory/memoryheap.h"
#include "core/kernel/memory/memoryheap_internal.h"
#include "core/kernel/memory/pager_runtime.h"
#include "core/kernel/base/post.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/memory/sysmem_internal.h"

namespace {

std::string note(const char *who, const void *p)
{
    char text[96];
    snprintf(text, sizeof text, "%s: trying to free bad ptr %lx\n", who, (unsigned long)(uintptr_t)p);
    return text;
}

class Heaps : public ::testing::Test {
protected:
    void SetUp() override { utils_init(); }
};

// A private heap: 32 KB arenas, 16-byte granularity, sizes below 1,024.
class OwnHeap : public ::testing::Test {
protected:
    void SetUp() override { heap = memoryheap_new(32768, 16, 64, 4); ASSERT_NE(heap, nullptr); }
    void TearDown() override { memoryheap_dispose(heap); }
    t_memoryheap *heap = nullptr;
};

TEST_F(Heaps, Getbytes_RecycledBlockServesAnySizeOfItsClass)
{
    char *a = getbytes(10);
    ASSERT_NE(a, nullptr);
    const t_sysmem_header *h = sysmem_header(a);
    EXPECT_EQ(h->size, 10u);
    EXPECT_EQ(h->tag, SYSMEM_TAG_SMAL);
    EXPECT_EQ(h->check, SYSMEM_TAG_GOOD);
    EXPECT_EQ(h->zero, 0u);
    freebytes(a, 10);
    char *b = getbytes(12);   // 10 + 16 and 12 + 16 both pad to 32
    EXPECT_EQ(b, a);
    EXPECT_EQ(sysmem_ptrsize(b), 12);
    freebytes(b, 0);
}

TEST_F(Heaps, Getbytes_NegativeIsAnErrorAndZeroIsNull)
{
    ConsoleCapture cap;
    EXPECT_EQ(getbytes(-1), nullptr);
    EXPECT_TRUE(cap.contains(POST_KIND_ERROR, "getbytes: trying to alloc negative number of bytes"));
    EXPECT_EQ(getbytes(0), nullptr);
    EXPECT_EQ(getbytes16(0), nullptr);
    EXPECT_EQ(cap.count(), 1u);
}

// Every refused free leaves the heap as it was: the block is not handed out twice.
TEST_F(Heaps, Freebytes_RefusesWhatIsNoLiveBlock)
{
    char *twice = getbytes(40);
    freebytes(twice, 0);
    char *inner = getbytes(64);
    std::memset(inner, 0, 64);
    char stack[32] = {};
    char *large = sysmem_newptr(40000);
    char *plain16 = getbytes16(48);
    std::memset(plain16, 0, 48);
    char *unmarked = getbytes(90);
    sysmem_header(unmarked)->check = 0;
    struct Case {
        const char *name;
        void *p;
    } cases[] = {
        {"second free", twice},
        {"header without its mark", unmarked},
        {"inside a block", inner + 16},
        {"stack memory", stack + 16},
        {"inside a large block", large + 32},
        {"block without header", plain16},
    };
    for (const Case &c : cases) {
        StdoutCapture out;
        dofreebytes(c.p, 1);
        EXPECT_EQ(out.text(), note("freebytes", c.p)) << c.name;
    }
    char *first = getbytes(40);
    char *second = getbytes(40);
    EXPECT_EQ(first, twice);
    EXPECT_NE(second, twice);
    sysmem_header(unmarked)->check = SYSMEM_TAG_GOOD;
    for (void *p : {(void *)first, (void *)second, (void *)inner, (void *)unmarked})
        freebytes(p, 0);
    sysmem_freeptr(large);
    freebytes16(plain16, 48);
}

TEST_F(Heaps, Freebytes_SecondFreeIsRefusedWhateverTheBlockSize)
{
    for (short size : {1, 100, 16367, 20000, 32751}) {
        char *p = getbytes(size);
        ASSERT_NE(p, nullptr) << size;
        EXPECT_EQ(sysmem_header(p)->tag, SYSMEM_TAG_SMAL) << size;
        std::memset(p, 0xAB, (size_t)size);
        StdoutCapture out;
        freebytes(p, 0);
        EXPECT_EQ(out.text(), "") << size;
        freebytes(p, 0);   // must not read the block once it is gone
        EXPECT_EQ(out.occurrences("trying to free bad ptr"), 1u) << size;
    }
}

TEST_F(Heaps, Getbytes_AboveSmallLimitComesFromProcessHeap)
{
    char *p = getbytes(32752);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(sysmem_header(p)->tag, SYSMEM_TAG_LARG);
    EXPECT_EQ(sysmem_ptrsize(p), 32752);
    StdoutCapture out;
    freebytes(p, 0);
    EXPECT_EQ(out.text(), "");
    freebytes(p, 0);
    EXPECT_EQ(out.text(), note("sysmem_freeptr", p));
}

TEST_F(Heaps, Sysmem_SmallRequestsAreServedAndTakenBackByTheHeap)
{
    char *small = sysmem_newptr(32751);
    char *large = sysmem_newptr(32752);
    EXPECT_EQ(sysmem_header(small)->tag, SYSMEM_TAG_SMAL);
    EXPECT_EQ(sysmem_header(large)->tag, SYSMEM_TAG_LARG);
    char *tiny = sysmem_newptr(5);
    EXPECT_EQ(sysmem_header(tiny)->tag, SYSMEM_TAG_SMAL);
    StdoutCapture out;
    sysmem_freeptr(tiny);
    EXPECT_EQ(getbytes(7), tiny);   // the same class, recycled
    freebytes(tiny, 0);
    sysmem_freeptr(tiny);           // already back in the heap
    EXPECT_EQ(out.text(), note("sysmem_freeptr", tiny));
    sysmem_freeptr(small);
    sysmem_freeptr(large);
    EXPECT_EQ(out.occurrences("bad ptr"), 1u);
}

TEST_F(Heaps, UtilsInit_SecondCallKeepsTheHeaps)
{
    char *p = sysmem_newptr(8);
    utils_init();
    sysmem_freeptr(p);
    EXPECT_EQ(sysmem_newptr(8), p);
    sysmem_freeptr(p);
}

// Blocks cross the start and the end of the heaps' life without harm.
TEST_F(Heaps, UtilsFree_BlocksFromEitherSideStillFree)
{
    char *heap_block = getbytes(24);
    char *heap_block16 = getbytes16(24);
    char *sysmem_small = sysmem_newptr(24);
    utils_free();

    char *before = sysmem_newptr(100);
    char *before_gb = getbytes(50);
    EXPECT_EQ(sysmem_header(before)->tag, SYSMEM_TAG_LARG);
    EXPECT_EQ(sysmem_header(before_gb)->tag, SYSMEM_TAG_LARG);
    EXPECT_EQ(getbytes16(24), nullptr);

    StdoutCapture out;
    freebytes(heap_block, 0);      // back to the retired heap
    freebytes16(heap_block16, 24); // kept: the heap is gone from use
    sysmem_freeptr(sysmem_small);  // sysmem no longer routes to the heap
    EXPECT_EQ(out.text(), note("sysmem_freeptr", sysmem_small));
    freebytes(sysmem_small, 0);    // but freebytes finds it
    EXPECT_EQ(out.occurrences("bad ptr"), 1u);

    utils_init();
    char *after = sysmem_newptr(100);
    EXPECT_EQ(sysmem_header(after)->tag, SYSMEM_TAG_SMAL);
    sysmem_freeptr(after);
    sysmem_freeptr(before);
    freebytes(before_gb, 0);
    EXPECT_EQ(out.occurrences("bad ptr"), 1u);
}

TEST_F(Heaps, Report_PostsPaddedTotalsOfBothHeaps)
{
    ConsoleCapture cap;
    utils_resetcount();
    freebytes(getbytes(10), 0);          // 32 bytes with its header
    freebytes16(getbytes16(20), 20);     // 32 bytes
    utils_report();
    EXPECT_TRUE(cap.contains(POST_KIND_POST, "s_util_heap_zun_mem: gb 32, fb 32"));
    EXPECT_TRUE(cap.contains(POST_KIND_POST, "s_util_heap_zun_16mem: gb 32, fb 32"));
    EXPECT_GE(freelist_total(), 64);
}

TEST_F(Heaps, Getbytes_ManyThreadsNeverShareABlock)
{
    constexpr int k_threads = 8;
    constexpr int k_rounds = 4000;
    std::vector<std::thread> threads;
    std::vector<int> faults(k_threads, 0);
    for (int t = 0; t < k_threads; t++) {
        threads.emplace_back([t, &faults] {
            std::mt19937 rng(t);
            struct Held {
                unsigned char *p;
                long size;
                int kind;
            };
            std::vector<Held> held;
            for (int i = 0; i < k_rounds; i++) {
                int kind = (int)(rng() % 3);
                long size = 1 + (long)(rng() % (rng() % 8 ? 200 : 20000));
                unsigned char *p = (unsigned char *)(kind == 0   ? getbytes((short)size)
                                                     : kind == 1 ? getbytes16((short)size)
                                                                 : sysmem_newptr(size));
                if (!p) {
                    faults[t]++;
                    continue;
                }
                std::memset(p, (t << 4) | (i & 15), (size_t)size);
                held.push_back({p, size, kind});
                if (held.size() < 64 && rng() % 4)
                    continue;
                std::swap(held[rng() % held.size()], held.back());
                Held h = held.back();
                held.pop_back();
                for (long k = 0; k < h.size; k++)
                    if (h.p[k] >> 4 != t) {
                        faults[t]++;
                        break;
                    }
                if (h.kind == 0)
                    freebytes(h.p, 0);
                else if (h.kind == 1)
                    freebytes16(h.p, (short)h.size);
                else
                    sysmem_freeptr(h.p);
            }
            for (Held &h : held)
                h.kind == 1 ? freebytes16(h.p, (short)h.size) : freebytes(h.p, 0);
        });
    }
    for (auto &th : threads)
        th.join();
    for (int t = 0; t < k_threads; t++)
        EXPECT_EQ(faults[t], 0) << "thread " << t;
}

// ---- a heap of its own

TEST(MemoryHeap, RefusesShapesItCannotServe)
{
    struct Case {
        long arena, granularity, classes, shift;
    } cases[] = {
        {32768, 16, 64, 3},     // shift does not match the granularity
        {32768, 4, 64, 2},      // too small to hold the free-list link
        {32768, 16, 0, 4},      // no classes
        {4096, 16, 512, 4},     // largest class does not fit an arena
        {0, 16, 1, 4},
    };
    for (const Case &c : cases)
        EXPECT_EQ(memoryheap_new(c.arena, c.granularity, c.classes, c.shift), nullptr)
            << c.arena << " " << c.granularity << " " << c.classes << " " << c.shift;
}

TEST_F(OwnHeap, FreshArenaIsTheSparePreparedByPoll)
{
    char *spare = memoryheap_poll(heap);
    ASSERT_NE(spare, nullptr);
    EXPECT_EQ(memoryheap_poll(heap), spare);
    std::set<char *> seen;
    char *prev = nullptr;
    for (int i = 0; i < 32; i++) {   // 32 x 1,008 bytes fill the first arena but 512 bytes
        char *p = memoryheap_getbytes(heap, 1000);
        ASSERT_NE(p, nullptr);
        if (prev) {
            EXPECT_EQ(p, prev + 1008);
        }
        std::memset(p, i, 1000);
        prev = p;
        seen.insert(p);
    }
    char *next = memoryheap_getbytes(heap, 1000);
    EXPECT_EQ(next, spare);
    EXPECT_NE(memoryheap_poll(heap), spare);   // a new spare was prepared
    EXPECT_EQ(seen.count(next), 0u);
}

// Whether the page holding the address is resident.
bool resident(const char *at)
{
    const uintptr_t page = (uintptr_t)sysconf(_SC_PAGESIZE);
    unsigned char in = 0;
    return mincore(reinterpret_cast<void *>((uintptr_t)at & ~(page - 1)), page, &in) == 0 && (in & 1);
}

TEST(MemoryHeap, PagesAheadOfCarvingBecomeResidentOnceTheHeapIsBusy)
{
    t_memoryheap *heap = memoryheap_new(262144, 16, 64, 4);   // 256 KB arenas
    ASSERT_NE(heap, nullptr);
    // Little carved: the pages ahead wait for their blocks.
    char *first = memoryheap_getbytes(heap, 1000);
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(resident(first + 32768));
    // Past 64 KB carved, the next pages are made resident before use.
    char *last = first;
    for (int i = 0; i < 80; i++) {
        char *p = memoryheap_getbytes(heap, 1000);
        ASSERT_NE(p, nullptr);
        last = std::max(last, p);
    }
    ASSERT_LT(last - first, 131072);   // one arena still
    pager_wait();
    EXPECT_TRUE(resident(last + 32768));
    memoryheap_dispose(heap);
}

TEST_F(OwnHeap, TotalCountsFreeBlocksByClass)
{
    char *a = memoryheap_getbytes(heap, 20);    // class 2: 32 bytes
    char *b = memoryheap_getbytes(heap, 100);   // class 7: 112 bytes
    char *big = memoryheap_getbytes(heap, 2000);   // beyond the classes: process heap
    ASSERT_TRUE(a && b && big);
    std::memset(big, 1, 2000);
    EXPECT_EQ(memoryheap_total(heap), 0);
    memoryheap_freebytes(heap, a, 20);
    memoryheap_freebytes(heap, b, 100);
    memoryheap_freebytes(heap, big, 2000);
    EXPECT_EQ(memoryheap_total(heap), 32 + 112);
    EXPECT_EQ(memoryheap_getbytes(heap, 17), a);
    EXPECT_EQ(memoryheap_total(heap), 112);
}

// Blocks a thread keeps for itself count as free and in the totals at once,
// and go back to the shared lists when the thread ends.
TEST_F(OwnHeap, BlocksKeptByAThreadAreCountedAndComeBackWhenItEnds)
{
    constexpr int k_count = 10;
    std::set<char *> theirs;
    std::mutex m;
    std::condition_variable cv;
    bool freed = false, may_end = false;
    std::thread worker([&] {
        std::vector<char *> held;
        for (int i = 0; i < k_count; i++)
            held.push_back(memoryheap_getbytes(heap, 40));   // 48 bytes each
        theirs.insert(held.begin(), held.end());
        for (char *p : held)
            memoryheap_freebytes(heap, p, 40);
        std::unique_lock<std::mutex> lock(m);
        freed = true;
        cv.notify_all();
        cv.wait(lock, [&] { return may_end; });
    });
    {
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [&] { return freed; });
    }
    long handedout = 0, givenback = 0;
    EXPECT_EQ(memoryheap_total(heap), k_count * 48);   // some kept by the worker, the rest shared
    memoryheap_counts(heap, &handedout, &givenback);
    EXPECT_EQ(handedout, k_count * 48);
    EXPECT_EQ(givenback, k_count * 48);
    {
        std::lock_guard<std::mutex> lock(m);
        may_end = true;
    }
    cv.notify_all();
    worker.join();
    EXPECT_EQ(memoryheap_total(heap), k_count * 48);
    memoryheap_counts(heap, &handedout, &givenback);
    EXPECT_EQ(handedout, k_count * 48);
    std::vector<char *> mine;
    for (int i = 0; i < k_count; i++)
        mine.push_back(memoryheap_getbytes(heap, 40));
    for (char *p : mine) {
        EXPECT_EQ(theirs.count(p), 1u);
        memoryheap_freebytes(heap, p, 40);
    }
}

// A thread takes fresh blocks a run at a time (here 16 of 48 bytes). The
// blocks of a run it never handed out are not lost when it ends: they go
// back to the arena when nothing was carved after them, else they join the
// free blocks for any thread to take.
TEST_F(OwnHeap, FreshBlocksAThreadNeverHandedOutOutliveIt)
{
    char *first = nullptr;
    std::thread([&] { first = memoryheap_getbytes(heap, 40); }).join();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(memoryheap_total(heap), 0);
    std::thread([&] { EXPECT_EQ(memoryheap_getbytes(heap, 40), first + 48); }).join();

    char *theirs = nullptr;
    std::thread([&] {
        theirs = memoryheap_getbytes(heap, 40);
        EXPECT_NE(memoryheap_getbytes(heap, 100), nullptr);   // carved after the run
    }).join();
    ASSERT_NE(theirs, nullptr);
    EXPECT_EQ(memoryheap_total(heap), 15 * 48);
    std::thread([&] {
        for (int i = 0; i < 15; i++) {
            char *p = memoryheap_getbytes(heap, 40);
            EXPECT_TRUE(p > theirs && p < theirs + 16 * 48) << i;
        }
    }).join();
    EXPECT_EQ(memoryheap_total(heap), 0);
}

// Blocks a thread gives back beyond its share go to the shared lists, in
// whole batches where a block has room for two links: they are counted free
// at once, reach another thread while the first still runs (none is carved
// anew while they wait), and a second free of one is still refused.
TEST_F(Heaps, BlocksGivenBackBeyondAThreadsShareReachOtherThreads)
{
    t_memoryheap *words = memoryheap_new(32768, 8, 64, 3);   // 8-byte blocks: one link only
    ASSERT_NE(words, nullptr);
    struct Case {
        t_memoryheap *heap;
        short size;
        long padded;
    } cases[] = {
        {getbytes_heap(), 1, 24},
        {getbytes_heap(), 40, 56},
        {getbytes_heap(), 500, 520},
        {words, 8, 8},
    };
    for (const Case &c : cases) {
        bool headered = c.heap == getbytes_heap();
        auto take = [&] { return headered ? getbytes(c.size) : memoryheap_getbytes(c.heap, c.size); };
        auto give = [&](char *p) { headered ? freebytes(p, c.size) : memoryheap_freebytes(c.heap, p, c.size); };
        constexpr int k_count = 1000;
        std::set<char *> theirs;
        std::mutex m;
        std::condition_variable cv;
        bool freed = false, may_end = false;
        long held_total = 0, freed_total = 0;
        std::thread giver([&] {
            std::vector<char *> held;
            for (int i = 0; i < k_count; i++)
                held.push_back(take());
            theirs.insert(held.begin(), held.end());
            held_total = memoryheap_total(c.heap);
            for (char *p : held)
                give(p);
            freed_total = memoryheap_total(c.heap);
            std::unique_lock<std::mutex> lock(m);
            freed = true;
            cv.notify_all();
            cv.wait(lock, [&] { return may_end; });
        });
        {
            std::unique_lock<std::mutex> lock(m);
            cv.wait(lock, [&] { return freed; });
        }
        EXPECT_EQ(freed_total - held_total, k_count * c.padded) << c.size;
        size_t reused = 0;
        std::vector<char *> mine;
        std::thread([&] {
            for (int i = 0; i < k_count; i++) {
                char *p = take();
                ASSERT_NE(p, nullptr);
                std::memset(p, 0x5A, (size_t)c.size);
                reused += theirs.count(p);
                mine.push_back(p);
            }
            if (headered) {
                StdoutCapture out;
                give(mine.back());
                give(mine.back());
                mine.pop_back();
                EXPECT_EQ(out.occurrences("bad ptr"), 1u) << c.size;
            }
            for (char *p : mine)
                give(p);
        }).join();
        {
            std::lock_guard<std::mutex> lock(m);
            may_end = true;
        }
        cv.notify_all();
        giver.join();
        // The giver keeps at most its share (32 blocks) for itself.
        EXPECT_GE(reused, (size_t)k_count - 32) << c.size;
        EXPECT_EQ(std::set<char *>(mine.begin(), mine.end()).size(), mine.size()) << c.size;
    }
    memoryheap_dispose(words);
}

TEST_F(OwnHeap, FreebytesRefusesBlocksOfOtherHeaps)
{
    t_memoryheap *other = memoryheap_new(32768, 16, 64, 4);
    char *theirs = memoryheap_getbytes(other, 64);
    char *big = memoryheap_getbytes(other, 2000);
    char stack[64];
    StdoutCapture out;
    memoryheap_freebytes(heap, theirs, 64);
    memoryheap_freebytes(heap, big, 2000);
    memoryheap_freebytes(heap, stack + 16, 16);
    EXPECT_EQ(out.text(), note("freebytes", theirs) + note("freebytes", big) + note("freebytes", stack + 16));
    EXPECT_EQ(memoryheap_total(heap), 0);
    memoryheap_freebytes(other, big, 2000);
    memoryheap_dispose(other);
    memoryheap_dispose(other);   // already gone: ignored
    memoryheap_freebytes(heap, theirs, 64);   // memory of no heap now
    EXPECT_EQ(out.occurrences("bad ptr"), 4u);
}

TEST_F(OwnHeap, ZeroAndNegativeSizesGiveNothing)
{
    EXPECT_EQ(memoryheap_getbytes(heap, 0), nullptr);
    EXPECT_EQ(memoryheap_getbytes(heap, -5), nullptr);
    EXPECT_EQ(memoryheap_getbytes(nullptr, 10), nullptr);
    char block[16];
    StdoutCapture out;
    memoryheap_freebytes(heap, nullptr, 10);
    memoryheap_freebytes(nullptr, block, 10);
    memoryheap_freebytes(heap, block, 0);
    EXPECT_EQ(out.text(), "");
}

} // namespace
