// Critical regions: recursion on the owner, exclusion of other threads and
// the global timer region reached through null and -1.
#include <gtest/gtest.h>

#include <atomic>

#include "core/kernel/threads/critical.h"

namespace {

// Whether another thread can enter the region right now (it leaves at once).
bool other_thread_can_enter(t_critical x)
{
    // The probe runs on a second thread because the region is recursive: a tryenter from the
    // calling thread would succeed even while that thread holds it.
    t_systhread t = nullptr;
    auto body = [](void *p) -> void * {
        t_critical region = static_cast<t_critical>(p);
        if (critical_tryenter(region) != 0)
            return nullptr;
        critical_exit(region);
        // The join hands this pointer back as a long, and nonzero means "entered". A null region
        // is a valid argument here, so 1 stands in for it; otherwise a successful entry through
        // null would read as a refusal.
        return p ? p : reinterpret_cast<void *>(1);
    };
    EXPECT_EQ(systhread_create(body, x, 0, 0, 0, &t), 0);
    long r = 0;
    systhread_join(t, &r);
    return r != 0;
}

} // namespace

TEST(Critical, GlobalRegionsExistAfterStartup)
{
    EXPECT_NE(g_timer_critical, nullptr);
    EXPECT_NE(g_clock_critical, nullptr);
    // The alias checks below rest on these being two regions: they hold the timer region and
    // expect the clock region to stay open.
    EXPECT_NE(g_timer_critical, g_clock_critical);
}

TEST(Critical, NullAndMinusOneNameTheGlobalTimerRegion)
{
    for (t_critical alias : {t_critical(nullptr), reinterpret_cast<t_critical>(-1)}) {
        critical_enter(alias);
        EXPECT_FALSE(other_thread_can_enter(g_timer_critical));
        EXPECT_TRUE(other_thread_can_enter(g_clock_critical));
        critical_enter(alias);   // twice on one thread, out twice: free again
        critical_exit(alias);
        // One of two levels is left, so the region is still closed. Asking through null also shows
        // that the alias leads a second thread to the same region.
        EXPECT_FALSE(other_thread_can_enter(nullptr));
        critical_exit(alias);
        EXPECT_TRUE(other_thread_can_enter(g_timer_critical));
    }
    // Entered through -1 and left through null: the pair balances because both name one region.
    EXPECT_EQ(critical_tryenter(reinterpret_cast<t_critical>(-1)), 0);
    EXPECT_FALSE(other_thread_can_enter(g_timer_critical));
    critical_exit(nullptr);
}

TEST(Critical, RegionIsRecursiveOnItsOwnerAndClosedToOthers)
{
    t_critical region = nullptr;
    ASSERT_EQ(critical_new(&region), 0);
    ASSERT_NE(region, nullptr);
    EXPECT_TRUE(other_thread_can_enter(region));

    critical_enter(region);
    // A successful tryenter adds a level like enter does. The depth runs 1, 2, 3 over these three
    // calls, the next two exits bring it back to 1, and the last one opens the region.
    EXPECT_EQ(critical_tryenter(region), 0);   // the owner gets in again
    critical_enter(region);
    critical_exit(region);
    critical_exit(region);
    EXPECT_FALSE(other_thread_can_enter(region));   // still one level held
    critical_exit(region);
    EXPECT_TRUE(other_thread_can_enter(region));

    critical_free(region);
}

TEST(Critical, RegionExcludesConcurrentWriters)
{
    struct Shared {
        t_critical region = nullptr;
        long counter = 0;
    } s;
    ASSERT_EQ(critical_new(&s.region), 0);
    constexpr int N = 6;
    t_systhread threads[N];
    for (t_systhread &t : threads) {
        auto body = [](void *p) -> void * {
            Shared *s = static_cast<Shared *>(p);
            for (int k = 0; k < 2000; k++) {
                // The region is entered twice per round so that recursion is exercised under
                // contention; the counter is a plain long and relies on the region alone.
                critical_enter(s->region);
                critical_enter(s->region);
                s->counter++;
                critical_exit(s->region);
                critical_exit(s->region);
            }
            return nullptr;
        };
        ASSERT_EQ(systhread_create(body, &s, 0, 0, 0, &t), 0);
    }
    for (t_systhread t : threads)
        systhread_join(t, nullptr);
    // With 6 threads the total is 12000, and a lost update would leave it lower. The joins above
    // make it fine to read without the region.
    EXPECT_EQ(s.counter, N * 2000);
    critical_free(s.region);
}

TEST(Critical, NullArgumentsAreHarmless)
{
    EXPECT_EQ(critical_new(nullptr), 0);
    critical_free(nullptr);
    critical_free(reinterpret_cast<t_critical>(-1));   // never releases the global region
    EXPECT_TRUE(other_thread_can_enter(g_timer_critical));
}
