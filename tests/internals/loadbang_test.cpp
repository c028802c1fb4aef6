// Load-bang passes and the load-bang queue: the order of a patcher's pass
// (presets, other objects and whole subpatchers, then the load-bang
// objects), at most one pass per patcher and tick (the first always runs),
// close-bang staying in its patcher, and the queue's order, membership and
// unlinking.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/kernel/objects/mess.h"
#include "internals/loadbang.h"
#include "jpatcherlib/patcher/jpatcher_hooks.h"
#include "jpatcherlib/patcher/jpatcher_loadbang.h"
#include "patcher_fixtures.h"
#include "relay_class.h"

namespace {

// ---- A preset stand-in: the pass calls objects of class "preset" first.

struct Preset {
    t_object ob;
};

void preset_loadbang(Preset *, long pass)
{
    relay_log().push_back("preset loadbang " + std::to_string(pass));
}

t_class *preset_class()
{
    static t_class *c = [] {
        t_class *made = class_new("preset", (method) + [](t_symbol *, long, t_atom *) -> void * {
            return object_alloc(class_findbyname(gensym("box"), gensym("preset")));
        }, nullptr, sizeof(Preset), nullptr, ATOMTYPE_GIMME, 0);
        class_addmethod(made, (method)preset_loadbang, "loadbang", ATOMTYPE_CANT, 0);
        class_register(gensym("box"), made);
        return made;
    }();
    return c;
}

// The tick serial the patchers read, set by the test.
long s_tick = 0;
long test_serialno(void)
{
    return s_tick;
}

// A patcher's "clean" is logged through a view-free stand-in: the queue's
// order is seen in the relays' log, so each queued patcher holds a
// load-bang object wired to a relay tagged with its name.
std::string loadbang_patcher_json(const std::string &tag, const std::vector<std::string> &more = {})
{
    std::vector<std::string> boxes = {newobj_json("lb", "loadbang"), newobj_json("r", "zunrelay " + tag, 10, 60)};
    boxes.insert(boxes.end(), more.begin(), more.end());
    return patcher_json(boxes, {cord_json("lb", 0, "r", 0)});
}

class LoadBang : public ::testing::Test {
protected:
    void SetUp() override
    {
        relay_class();
        preset_class();
        t_jpatcher_hooks hooks = jpatcher_hooks();
        m_saved = hooks.serialno;
        hooks.serialno = test_serialno;
        jpatcher_hooks_set(hooks);
        s_tick = 1;
        loadbang_clearqueue();
        relay_log().clear();
    }
    void TearDown() override
    {
        loadbang_clearqueue();
        t_jpatcher_hooks hooks = jpatcher_hooks();
        hooks.serialno = m_saved;
        jpatcher_hooks_set(hooks);
    }
    long (*m_saved)(void) = nullptr;
};

TEST_F(LoadBang, PresetsThenOthersAndSubpatchersThenLoadBangObjects)
{
    // From front to back: a load-bang object L (wired to relay l), a
    // subpatcher S holding a preset, a relay and its own load-bang object,
    // and a preset P. A patcher file lists its boxes front first.
    std::string sub = patcher_json({newobj_json("l2", "loadbang"), newobj_json("r2", "zunrelay l2", 10, 60),
                                    newobj_json("o2", "zunrelay other", 10, 90), newobj_json("p2", "preset")},
                                   {cord_json("l2", 0, "r2", 0)});
    Patcher p(patcher_json({newobj_json("l", "loadbang"), newobj_json("r", "zunrelay l", 10, 60),
                            newobj_json("s", "p sub", 10, 90, R"(, "patcher": )" + sub),
                            newobj_json("p", "preset", 10, 120)},
                           {cord_json("l", 0, "r", 0)}));
    relay_log().clear();
    s_tick = 2;
    typedmess((t_object *)p.get(), gensym("loadbang"), 0, nullptr);
    EXPECT_EQ(relay_log(), (std::vector<std::string>{"preset loadbang 0", "preset loadbang 0", "other loadbang 1",
                                                     "l2 loadbang 1", "l2 bang", "l loadbang 1", "l bang"}));
}

TEST_F(LoadBang, OncePerTickAndTheFirstPassRunsBeforeAnyTick)
{
    s_tick = 0;   // no tick yet
    Patcher p(loadbang_patcher_json("a"));
    relay_log().clear();
    jpatcher_loadbang(p);
    jpatcher_loadbang(p);
    EXPECT_EQ(relay_log(), (std::vector<std::string>{"a loadbang 1", "a bang"}));
    s_tick = 1;
    jpatcher_loadbang(p);
    EXPECT_EQ(relay_log().size(), 4u);
}

TEST_F(LoadBang, CloseBangStaysInItsPatcher)
{
    std::string sub = patcher_json({newobj_json("cb2", "closebang"), newobj_json("r2", "zunrelay inner", 10, 60)},
                                   {cord_json("cb2", 0, "r2", 0)});
    Patcher p(patcher_json({newobj_json("cb", "closebang"), newobj_json("r", "zunrelay outer", 10, 60),
                            newobj_json("s", "p sub", 10, 90, R"(, "patcher": )" + sub)},
                           {cord_json("cb", 0, "r", 0)}));
    relay_log().clear();
    jpatcher_closebang(p);
    EXPECT_EQ(relay_log(), (std::vector<std::string>{"outer bang"}));
}

TEST_F(LoadBang, TheQueueSendsFirstQueuedFirstAndHoldsEachPatcherOnce)
{
    Patcher a(loadbang_patcher_json("a")), b(loadbang_patcher_json("b")), c(loadbang_patcher_json("c"));
    loadbang_clearqueue();
    relay_log().clear();
    s_tick = 5;
    for (t_jpatcher *p : {a.get(), b.get(), a.get(), c.get()})
        loadbang_queueobject((t_object *)p);
    // Queueing a patcher that is queued already leaves the queue as it was:
    // the list never turns into a circle.
    EXPECT_EQ(loadbang_queuesize(), 3);
    loadbang_dequeue();
    EXPECT_EQ(relay_log(), (std::vector<std::string>{"a loadbang 1", "a bang", "b loadbang 1", "b bang",
                                                     "c loadbang 1", "c bang"}));
    EXPECT_EQ(loadbang_queuesize(), 0);
}

TEST_F(LoadBang, RemovingPatchersFromTheQueue)
{
    Patcher a(loadbang_patcher_json("a")), b(loadbang_patcher_json("b")), c(loadbang_patcher_json("c")),
        d(loadbang_patcher_json("d"));
    struct Case {
        const char *name;
        t_jpatcher *removed;
        std::vector<std::string> sent;
    } cases[] = {
        {"the head (queued last)", c, {"a bang", "b bang"}},
        {"the middle", b, {"a bang", "c bang"}},
        {"the first queued", a, {"b bang", "c bang"}},
        {"one not queued", d, {"a bang", "b bang", "c bang"}},
    };
    for (const Case &k : cases) {
        loadbang_clearqueue();
        for (t_jpatcher *p : {a.get(), b.get(), c.get()})
            loadbang_queueobject((t_object *)p);
        loadbang_deleteobject((t_object *)k.removed);
        relay_log().clear();
        s_tick++;
        loadbang_dequeue();
        std::vector<std::string> bangs;
        for (const std::string &line : relay_log())
            if (line.find(" bang") != std::string::npos)
                bangs.push_back(line);
        EXPECT_EQ(bangs, k.sent) << k.name;
    }
    loadbang_deleteobject((t_object *)a.get());   // an empty queue: nothing happens
    EXPECT_EQ(loadbang_queuesize(), 0);
}

TEST_F(LoadBang, APatcherFreedWhileQueuedLeavesTheQueue)
{
    Patcher a(loadbang_patcher_json("a"));
    auto b = std::make_unique<Patcher>(loadbang_patcher_json("b"));
    loadbang_clearqueue();
    loadbang_queueobject((t_object *)a.get());
    loadbang_queueobject((t_object *)b->get());
    b.reset();
    EXPECT_EQ(loadbang_queuesize(), 1);
    relay_log().clear();
    s_tick++;
    loadbang_dequeue();
    EXPECT_EQ(relay_log(), (std::vector<std::string>{"a loadbang 1", "a bang"}));
}

TEST_F(LoadBang, AWholeTreeGetsItsPassesSubpatchersFirst)
{
    std::string a1 = loadbang_patcher_json("a1");
    std::string a = loadbang_patcher_json("a", {newobj_json("s", "p a1", 10, 90, R"(, "patcher": )" + a1)});
    std::string b = loadbang_patcher_json("b");
    Patcher top(loadbang_patcher_json("top", {newobj_json("sa", "p a", 10, 120, R"(, "patcher": )" + a),
                                              newobj_json("sb", "p b", 10, 150, R"(, "patcher": )" + b)}));
    relay_log().clear();
    s_tick++;
    EXPECT_EQ(loadbang_patcher((t_object *)top.get()), 0);
    std::vector<std::string> bangs;
    for (const std::string &line : relay_log())
        if (line.find(" bang") != std::string::npos)
            bangs.push_back(line);
    // Children before their parents; siblings back-most first (the last of
    // the file's boxes is the back-most).
    EXPECT_EQ(bangs, (std::vector<std::string>{"b bang", "a1 bang", "a bang", "top bang"}));
    EXPECT_EQ(loadbang_patcher(nullptr), 0);
}

} // namespace
