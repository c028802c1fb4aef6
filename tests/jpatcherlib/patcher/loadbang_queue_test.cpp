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

// A class with no "loadbang" method until a "zungiver" box's load bang
// gives it one; each test makes a class of its own, under a fresh name.
struct Plain {
    t_object ob;
};

t_class *s_plain = nullptr;

void plain_loadbang(Plain *, long pass)
{
    relay_log().push_back("plain loadbang " + std::to_string(pass));
}

std::string new_plain_class()
{
    static int made = 0;
    std::string name = "zunplain" + std::to_string(++made);
    s_plain = class_new(name.c_str(), (method)+[](t_symbol *, long, t_atom *) -> void * {
        return object_alloc(s_plain);
    }, nullptr, sizeof(Plain), nullptr, ATOMTYPE_GIMME, 0);
    class_register(gensym("box"), s_plain);
    return name;
}

void giver_loadbang(Plain *, long pass)
{
    relay_log().push_back("giver loadbang " + std::to_string(pass));
    class_addmethod(s_plain, (method)plain_loadbang, "loadbang", ATOMTYPE_CANT, 0);
}

void giver_class()
{
    static t_class *c = [] {
        static t_class *made = nullptr;
        made = class_new("zungiver", (method)+[](t_symbol *, long, t_atom *) -> void * {
            return object_alloc(made);
        }, nullptr, sizeof(Plain), nullptr, ATOMTYPE_GIMME, 0);
        class_addmethod(made, (method)giver_loadbang, "loadbang", ATOMTYPE_CANT, 0);
        class_register(gensym("box"), made);
        return made;
    }();
    (void)c;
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

// Boxes of one class are asked for their load bang each time a load bang
// has run before them: one that gives their class the method is heard by
// the boxes after it.
TEST_F(LoadBangQueue, ALoadBangThatGivesAClassTheMethodIsHeardByTheBoxesAfterIt)
{
    giver_class();
    const std::string plain = new_plain_class();
    Patcher p(patcher_json({newobj_json("a", plain, 10, 10), newobj_json("b", plain, 10, 40),
                            newobj_json("g", "zungiver", 10, 70), newobj_json("c", plain, 10, 100),
                            newobj_json("d", plain, 10, 130)}));
    relay_log().clear();
    s_tick++;
    loadbang_patcher((t_object *)p.get());
    EXPECT_EQ(relay_log(),
              (std::vector<std::string>{"giver loadbang 1", "plain loadbang 1", "plain loadbang 1"}));
}

} // namespace
