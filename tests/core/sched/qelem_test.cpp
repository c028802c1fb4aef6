// Queue elements on the main-thread queue: collapsing repeated sets, front
// insertion, the per-pass throttle, elements set during a pass, freeing
// queued elements and the purge when an owner is freed.
#include <gtest/gtest.h>

#include <vector>

#include "console_capture.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/object.h"
#include "core/sched/qelem.h"
#include "core/sched/sched.h"
#include "core/kernel/objects/symbol.h"

namespace {

std::vector<int> g_ran;

struct Tagged {
    int tag;
    t_qelem *q = nullptr;
};

void run_tag(void *arg)
{
    g_ran.push_back(((Tagged *)arg)->tag);
}

class QelemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sched_init();
        sched_setqueuethrottle(10, nullptr);
        drain();
        g_ran.clear();
    }
    void TearDown() override
    {
        for (auto &t : m_tags)
            qelem_free(t.q);
        sched_setqueuethrottle(10, nullptr);
    }
    // Elements with tags 0..n-1.
    void make(int n, method fn = (method)run_tag)
    {
        m_tags.resize(n);
        for (int i = 0; i < n; i++) {
            m_tags[i].tag = i;
            m_tags[i].q = qelem_new(&m_tags[i], fn);
        }
    }
    static void drain()
    {
        for (int i = 0; i < 100; i++)
            sched_dequeue();
    }
    std::vector<Tagged> m_tags;
};

t_object *new_owner()
{
    static t_class *c = class_new("qelemtest_owner", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    return (t_object *)object_alloc(c);
}

} // namespace

TEST_F(QelemTest, Qelem_SetThreeTimesBeforeTickRunsOnce)
{
    make(2);
    qelem_set(m_tags[0].q);
    qelem_set(m_tags[0].q);
    qelem_set(m_tags[0].q);
    qelem_set(m_tags[1].q);
    qelem_unset(m_tags[1].q);
    qelem_unset(m_tags[1].q);   // unsetting an unqueued element does nothing
    sched_dequeue();
    sched_dequeue();
    EXPECT_EQ(g_ran, (std::vector<int>{0}));
}

TEST_F(QelemTest, Qelem_FrontMovesQueuedElementToFrontAndRunsOnce)
{
    make(4);
    for (int i = 0; i < 3; i++)
        qelem_set(m_tags[i].q);
    qelem_front(m_tags[2].q);
    qelem_idlefront(m_tags[3].q);   // the idle forms use the same queue
    qelem_set(m_tags[2].q);         // already queued: stays at the front
    sched_dequeue();
    sched_dequeue();
    EXPECT_EQ(g_ran, (std::vector<int>{3, 2, 0, 1}));
}

TEST_F(QelemTest, Qelem_PassRunsAtMostThrottleAndTheRestInLaterPasses)
{
    make(25);
    for (auto &t : m_tags)
        qelem_set(t.q);
    std::vector<int> expected;
    for (int pass = 0; pass < 3; pass++) {
        sched_dequeue();
        for (int i = pass * 10; i < std::min(25, pass * 10 + 10); i++)
            expected.push_back(i);
        EXPECT_EQ(g_ran, expected) << "pass " << pass;
    }
    long old = 0;
    sched_setqueuethrottle(0, &old);
    EXPECT_EQ(old, 10);
    qelem_set(m_tags[0].q);
    sched_dequeue();   // a throttle of 0 runs nothing
    EXPECT_EQ(g_ran.size(), 25u);
}

// Element 0 appends 2 and puts 3 at the front, and sets itself again.
void run_and_requeue(void *arg)
{
    auto *t = (Tagged *)arg;
    g_ran.push_back(t->tag);
    if (g_ran.size() > 1)
        return;
    Tagged *all = t - t->tag;
    qelem_set(all[2].q);
    qelem_front(all[3].q);
    qelem_set(t->q);
}

TEST_F(QelemTest, Qelem_DuringPassFrontRunsWithinCountAndAppendedWaits)
{
    make(4, (method)run_and_requeue);
    qelem_set(m_tags[0].q);
    qelem_set(m_tags[1].q);
    sched_dequeue();   // counted 2 at the start: runs 0, then 3 put at the front
    EXPECT_EQ(g_ran, (std::vector<int>{0, 3}));
    sched_dequeue();
    EXPECT_EQ(g_ran, (std::vector<int>{0, 3, 1, 2, 0}));
}

TEST_F(QelemTest, Qelem_FreeingQueuedElementTakesItOut)
{
    make(3);
    for (auto &t : m_tags)
        qelem_set(t.q);
    qelem_free(m_tags[1].q);
    m_tags[1].q = nullptr;
    qelem_free(m_tags[2].q);   // the tail: later sets must still reach the queue
    m_tags[2].q = nullptr;
    sched_dequeue();
    qelem_set(m_tags[0].q);
    sched_dequeue();
    EXPECT_EQ(g_ran, (std::vector<int>{0, 0}));
}

TEST_F(QelemTest, Qelem_OwnerFreedPurgesOnlyItsElements)
{
    make(4);
    t_object *owner = new_owner();
    qelem_setowner(m_tags[1].q, owner);
    qelem_setowner(m_tags[2].q, owner);
    qelem_setowner(m_tags[3].q, owner);
    for (auto &t : m_tags)
        qelem_set(t.q);
    object_free(owner);
    qelem_set(m_tags[3].q);   // set after the free: the owner is gone, it never runs
    sched_dequeue();
    EXPECT_EQ(g_ran, (std::vector<int>{0}));
}

TEST_F(QelemTest, Qelem_SetOwnerBindsSymbolAndPrintQueueListsElements)
{
    make(2);
    EXPECT_EQ((void *)gensym("qelem_setowner")->s_thing, (void *)qelem_setowner);
    qelem_set(m_tags[1].q);
    qelem_set(m_tags[0].q);
    ConsoleCapture cap;
    sched_printqueue();
    char line[64];
    snprintf(line, sizeof line, "1: %lx", (unsigned long)(uintptr_t)m_tags[0].q);
    EXPECT_EQ(cap.count(), 2u);
    EXPECT_TRUE(cap.contains(0, line));
}

namespace {

struct SelfFreeing {
    t_object ob;
    t_qelem *q;
};

void selffreeing_free(SelfFreeing *x)
{
    qelem_free(x->q);
}

// The element's function frees its owner, whose free method frees the
// element that is running.
void free_owner(void *arg)
{
    g_ran.push_back(-1);
    object_free(arg);
}

} // namespace

TEST_F(QelemTest, Qelem_FunctionMayFreeItsOwnerAndElement)
{
    static t_class *c =
        class_new("qelemtest_selffree", nullptr, (method)selffreeing_free, sizeof(SelfFreeing), nullptr, 0);
    auto *x = (SelfFreeing *)object_alloc(c);
    x->q = qelem_new(x, (method)free_owner);
    qelem_setowner(x->q, &x->ob);
    make(1);
    qelem_set(x->q);
    qelem_set(m_tags[0].q);
    sched_dequeue();
    EXPECT_EQ(g_ran, (std::vector<int>{-1, 0}));
}
