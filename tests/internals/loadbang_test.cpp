// The "loadbang" and "closebang" boxes in their patcher's passes: the order
// of a patcher's load-bang pass (presets, other objects and whole
// subpatchers, then the load-bang objects), at most one pass per patcher and
// tick (the first always runs), close-bang staying in its patcher, and the
// boxes that name them.
#include <gtest/gtest.h>

#include <memory>

#include <string>
#include <vector>

#include "core/kernel/objects/mess.h"
#include "core/kernel/seams/shell_seam.h"
#include "seam_scope.h"
#include "jpatcherlib/patcher/box/jbox.h"
#include "jpatcherlib/patcher/box/jbox_io.h"
#include "jpatcherlib/patcher/box/jpreset.h"
#include "jpatcherlib/patcher/jpatcher_loadbang.h"
#include "jpatcherlib/patcher/jpatcher_names.h"
#include "patcher_fixtures.h"
#include "relay_class.h"

namespace {

// ---- The preset box's load-bang, logged: the pass calls boxes of class
// "preset" first.

void preset_loadbang(t_jpreset *x, long pass)
{
    relay_log().push_back("preset loadbang " + std::to_string(pass));
    jpreset_loadbang(x);
}

void preset_class()
{
    static bool logged = [] {
        t_class *c = class_findbyname(gensym("box"), gensym("preset"));
        return c && class_addmethod(c, (method)preset_loadbang, "loadbang", ATOMTYPE_CANT, 0) == 0;
    }();
    ASSERT_TRUE(logged);
}

std::string preset_json(const std::string &id)
{
    return R"({"box": {"zunclass": "preset", "id": ")" + id + R"("}})";
}

// The tick serial the patchers read, set by the test.
long s_tick = 0;
long test_serialno(void)
{
    return s_tick;
}

// A patcher holding a load-bang object wired to a relay tagged with tag.
std::string loadbang_patcher_json(const std::string &tag)
{
    return patcher_json({newobj_json("lb", "loadbang"), newobj_json("r", "zunrelay " + tag, 10, 60)},
                        {cord_json("lb", 0, "r", 0)});
}

class LoadBang : public ::testing::Test {
protected:
    void SetUp() override
    {
        relay_class();
        preset_class();
        t_shell_seam shell = shell_seam();
        shell.serialno = test_serialno;
        m_shell = std::make_unique<SeamScope<t_shell_seam>>(shell_seam_install, shell);
        s_tick = 1;
        relay_log().clear();
    }
    void TearDown() override
    {
        m_shell.reset();
    }
    std::unique_ptr<SeamScope<t_shell_seam>> m_shell;
};

TEST_F(LoadBang, PresetsThenOthersAndSubpatchersThenLoadBangObjects)
{
    // From front to back: a load-bang object L (wired to relay l), a
    // subpatcher S holding a preset, a relay and its own load-bang object,
    // and a preset P. A patcher file lists its boxes front first.
    std::string sub = patcher_json({newobj_json("l2", "loadbang"), newobj_json("r2", "zunrelay l2", 10, 60),
                                    newobj_json("o2", "zunrelay other", 10, 90), preset_json("p2")},
                                   {cord_json("l2", 0, "r2", 0)});
    Patcher p(patcher_json({newobj_json("l", "loadbang"), newobj_json("r", "zunrelay l", 10, 60),
                            newobj_json("s", "p sub", 10, 90, R"(, "patcher": )" + sub),
                            preset_json("p")},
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

// Object boxes name them through the creation object's table.
TEST_F(LoadBang, BoxesOfTheBuiltInNamesHoldTheBuiltInClasses)
{
    Patcher p(patcher_json({newobj_json("obj-1", "loadbang"), newobj_json("obj-2", "closebang")}));
    t_jbox *load = jpatcher_getboxfromid(p, gensym("obj-1"));
    t_jbox *close = jpatcher_getboxfromid(p, gensym("obj-2"));
    EXPECT_EQ(jbox_getclassname(load), gensym("loadbang"));
    EXPECT_EQ(jbox_getclassname(close), gensym("closebang"));
    // The close-bang object has no inlet; the load-bang object has one.
    EXPECT_EQ(jbox_numinlets(load), 1);
    EXPECT_EQ(jbox_numinlets(close), 0);
    EXPECT_EQ(jbox_numoutlets(close), 1);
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

} // namespace
