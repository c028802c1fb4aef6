// The load-bang queue and the pass over a whole tree: the queue's order,
// membership and unlinking, a patcher freed while queued, and a tree's
// passes running subpatchers first. Each patcher holds a relay tagged with
// its name, whose "loadbang" method logs the pass that reached it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/kernel/seams/shell_seam.h"
#include "seam_scope.h"
#include "jpatcherlib/patcher/loadbang_queue.h"
#include "creation_standin.h"
#include "patcher_fixtures.h"
#include "relay_class.h"

namespace {

// The tick serial the patchers read, set by the test: a patcher's pass runs
// at most once a tick.
long s_tick = 0;
long test_serialno(void)
{
    return s_tick;
}

std::string relay_patcher_json(const std::string &tag, const std::vector<std::string> &more = {})
{
    std::vector<std::string> boxes = {newobj_json("r", "zunrelay " + tag)};
    boxes.insert(boxes.end(), more.begin(), more.end());
    return patcher_json(boxes);
}

class LoadBangQueue : public ::testing::Test {
protected:
    void SetUp() override
    {
        creation_standin();
        relay_class();
        t_shell_seam shell = shell_seam();
        shell.serialno = test_serialno;
        m_shell = std::make_unique<SeamScope<t_shell_seam>>(shell_seam_install, shell);
        s_tick = 1;
        loadbang_clearqueue();
        relay_log().clear();
    }
    void TearDown() override
    {
        loadbang_clearqueue();
        m_shell.reset();
    }
    std::unique_ptr<SeamScope<t_shell_seam>> m_shell;
};

TEST_F(LoadBangQueue, TheQueueSendsFirstQueuedFirstAndHoldsEachPatcherOnce)
{
    Patcher a(relay_patcher_json("a")), b(relay_patcher_json("b")), c(relay_patcher_json("c"));
    loadbang_clearqueue();
    relay_log().clear();
    s_tick = 5;
    for (t_jpatcher *p : {a.get(), b.get(), a.get(), c.get()})
        loadbang_queueobject((t_object *)p);
    // Queueing a patcher that is queued already leaves the queue as it was:
    // the list never turns into a circle.
    EXPECT_EQ(loadbang_queuesize(), 3);
    loadbang_dequeue();
    EXPECT_EQ(relay_log(), (std::vector<std::string>{"a loadbang 1", "b loadbang 1", "c loadbang 1"}));
    EXPECT_EQ(loadbang_queuesize(), 0);
}

TEST_F(LoadBangQueue, OnlyPatchersAreQueued)
{
    t_object *notapatcher = (t_object *)object_new(gensym("box"), gensym("zunrelay"));
    ASSERT_NE(notapatcher, nullptr);
    loadbang_queueobject(notapatcher);
    loadbang_queueobject(nullptr);
    EXPECT_EQ(loadbang_queuesize(), 0);
    object_free(notapatcher);
}

TEST_F(LoadBangQueue, RemovingPatchersFromTheQueue)
{
    Patcher a(relay_patcher_json("a")), b(relay_patcher_json("b")), c(relay_patcher_json("c")),
        d(relay_patcher_json("d"));
    struct Case {
        const char *name;
        t_jpatcher *removed;
        std::vector<std::string> sent;
    } cases[] = {
        {"the head (queued last)", c, {"a loadbang 1", "b loadbang 1"}},
        {"the middle", b, {"a loadbang 1", "c loadbang 1"}},
        {"the first queued", a, {"b loadbang 1", "c loadbang 1"}},
        {"one not queued", d, {"a loadbang 1", "b loadbang 1", "c loadbang 1"}},
    };
    for (const Case &k : cases) {
        loadbang_clearqueue();
        for (t_jpatcher *p : {a.get(), b.get(), c.get()})
            loadbang_queueobject((t_object *)p);
        loadbang_deleteobject((t_object *)k.removed);
        relay_log().clear();
        s_tick++;
        loadbang_dequeue();
        EXPECT_EQ(relay_log(), k.sent) << k.name;
    }
    loadbang_deleteobject((t_object *)a.get());   // an empty queue: nothing happens
    EXPECT_EQ(loadbang_queuesize(), 0);
}

TEST_F(LoadBangQueue, APatcherFreedWhileQueuedLeavesTheQueue)
{
    Patcher a(relay_patcher_json("a"));
    auto b = std::make_unique<Patcher>(relay_patcher_json("b"));
    loadbang_clearqueue();
    loadbang_queueobject((t_object *)a.get());
    loadbang_queueobject((t_object *)b->get());
    b.reset();
    EXPECT_EQ(loadbang_queuesize(), 1);
    relay_log().clear();
    s_tick++;
    loadbang_dequeue();
    EXPECT_EQ(relay_log(), (std::vector<std::string>{"a loadbang 1"}));
}

TEST_F(LoadBangQueue, AWholeTreeGetsItsPassesSubpatchersFirst)
{
    std::string a1 = relay_patcher_json("a1");
    std::string a = relay_patcher_json("a", {newobj_json("s", "p a1", 10, 90, R"(, "patcher": )" + a1)});
    std::string b = relay_patcher_json("b");
    Patcher top(relay_patcher_json("top", {newobj_json("sa", "p a", 10, 120, R"(, "patcher": )" + a),
                                           newobj_json("sb", "p b", 10, 150, R"(, "patcher": )" + b)}));
    relay_log().clear();
    s_tick++;
    EXPECT_EQ(loadbang_patcher((t_object *)top.get()), 0);
    // Children before their parents; siblings back-most first (the last of
    // the file's boxes is the back-most).
    EXPECT_EQ(relay_log(), (std::vector<std::string>{"b loadbang 1", "a1 loadbang 1", "a loadbang 1",
                                                     "top loadbang 1"}));
    EXPECT_EQ(loadbang_patcher(nullptr), 0);
}

} // namespace
