// The redraw queue: the refresh interval between passes, collapsing sets
// between passes, the per-pass throttle, elements that set themselves again
// and elements freed while queued.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/sched/sysqelem.h"
#include "core/sched/timebase.h"

namespace {

std::vector<long> g_ran;

void run_tag(void *arg, void *)
{
    g_ran.push_back((long)(intptr_t)arg);
}

// Sets its own element again from its function, once.
void run_and_set_again(void *arg, void *element)
{
    g_ran.push_back((long)(intptr_t)arg);
    if (g_ran.size() == 1)
        sysqelem_set((t_sysqelem *)element);
}

class SysqelemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sysqelem_initclass();
        m_flushrate = g_zun_flushrate;
        g_zun_flushrate = -1;   // passes run every time unless a test says otherwise
        for (int i = 0; i < 10; i++)
            sysqelem_dequeue();
        g_ran.clear();
    }
    void TearDown() override
    {
        for (t_sysqelem *e : m_elements)
            object_free(e);
        g_zun_flushrate = m_flushrate;
        sysqelem_setthrottle(1000, nullptr);
    }
    t_sysqelem *make(long tag, method fn = (method)run_tag)
    {
        t_sysqelem *e = sysqelem_new((void *)(intptr_t)tag, fn, nullptr, nullptr);
        m_elements.push_back(e);
        return e;
    }
    double m_flushrate = 0;
    std::vector<t_sysqelem *> m_elements;
};

void sleep_ms(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace

TEST_F(SysqelemTest, Sysqelem_PassesKeepRefreshIntervalAndSetTwiceRunsOnce)
{
    g_zun_flushrate = m_flushrate;
    EXPECT_DOUBLE_EQ(g_zun_flushrate, 33.333333);
    t_sysqelem *e = make(1);
    sleep_ms(40);
    double before = systimer_gettime();
    sysqelem_dequeue();   // a pass: the interval starts again from here
    sysqelem_set(e);
    sysqelem_set(e);
    double ran_at = -1;
    while (ran_at < 0 && systimer_gettime() - before < 200) {
        sysqelem_dequeue();
        if (!g_ran.empty())
            ran_at = systimer_gettime();
    }
    ASSERT_GE(ran_at, 0);
    EXPECT_GT(ran_at - before, g_zun_flushrate) << "ran within the refresh interval";
    sleep_ms(40);
    sysqelem_dequeue();
    EXPECT_EQ(g_ran, (std::vector<long>{1}));
}

TEST_F(SysqelemTest, Sysqelem_PassRunsAtMostThrottleInOrder)
{
    for (long i = 0; i < 1005; i++)
        sysqelem_set(make(i));
    sysqelem_dequeue();
    ASSERT_EQ(g_ran.size(), 1000u);
    EXPECT_EQ(g_ran.front(), 0);
    EXPECT_EQ(g_ran.back(), 999);
    sysqelem_dequeue();
    ASSERT_EQ(g_ran.size(), 1005u);
    EXPECT_EQ(g_ran.back(), 1004);

    long old = 0;
    sysqelem_setthrottle(2, &old);
    EXPECT_EQ(old, 1000);
    sysqelem_setthrottle(-1, &old);   // only reads
    EXPECT_EQ(old, 2);
    g_ran.clear();
    for (long i = 0; i < 3; i++)
        sysqelem_set(m_elements[i]);
    sysqelem_dequeue();
    EXPECT_EQ(g_ran, (std::vector<long>{0, 1}));
}

TEST_F(SysqelemTest, Sysqelem_UnsetOrFreedElementDoesNotRunAndSelfSetQueuesAgain)
{
    t_sysqelem *a = make(1), *b = make(2), *c = make(3, (method)run_and_set_again);
    t_sysqelem *d = sysqelem_new((void *)4, (method)run_tag, nullptr, nullptr);
    sysqelem_set(c);
    sysqelem_set(a);
    sysqelem_set(d);
    sysqelem_set(b);
    sysqelem_unset(a);
    object_free(d);   // the free method takes it out of the queue
    object_method(b, gensym("unset"));
    object_method(b, gensym("set"));   // the messages the class answers
    sysqelem_dequeue();   // c was unset before its call, so it queues again behind b
    EXPECT_EQ(g_ran, (std::vector<long>{3, 2, 3}));
    sysqelem_dequeue();
    EXPECT_EQ(g_ran.size(), 3u);
}
