// A patcher's window title: its own title when it has one, else its name
// with the flag saying so; and closing is allowed while nothing of it is
// on the message stack.
#include "jpatcherlib/patcher/jpatcher_closecheck.h"

#include <gtest/gtest.h>

#include "core/kernel/containers/attr_args.h"
#include "core/kernel/objects/symbol.h"
#include "patcher_fixtures.h"

namespace {

TEST(PatcherWindowTitle, OwnTitleElseNameWithTheFlag)
{
    Patcher p;
    char own = 7;
    t_symbol *name = jpatcher_get_name(p);
    EXPECT_EQ(jpatcher_get_windowtitle(p, &own), name ? name : gensym(""));
    EXPECT_EQ(own, 0);
    object_attr_setsym(p.get(), gensym("title"), gensym("Mine"));
    EXPECT_EQ(jpatcher_get_windowtitle(p, &own), gensym("Mine"));
    EXPECT_EQ(own, 1);
    object_attr_setsym(p.get(), gensym("title"), gensym(""));
    EXPECT_EQ(jpatcher_get_windowtitle(p, nullptr), name ? name : gensym(""));
    EXPECT_EQ(jpatcher_get_windowtitle(nullptr, &own), gensym(""));
    EXPECT_EQ(own, 0);
}

TEST(PatcherWindowTitle, NothingOnTheMessageStackAllowsClosing)
{
    Patcher p(patcher_json({testbox_json("a", 10, 10)}));
    EXPECT_EQ(jpatcher_forbidclose(p), 0);
    EXPECT_EQ(jpatcher_forbidclose(nullptr), 0);
}

} // namespace
