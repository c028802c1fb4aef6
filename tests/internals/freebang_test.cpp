// The "freebang" box: it bangs while its patcher is freed, a subpatcher's
// box before its parent's, and describes its outlet.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/kernel/objects/mess.h"
#include "internals/freebang.h"
#include "jpatcherlib/patcher/box/jbox.h"
#include "patcher_fixtures.h"
#include "relay_class.h"

TEST(FreeBang, SubpatchersBangBeforeTheirParentWhenItIsFreed)
{
    relay_class();
    // The inner patcher is built as text first because it is spliced into the "p sub" box below as
    // that box's "patcher" value.
    std::string sub = patcher_json({newobj_json("fb2", "freebang"), newobj_json("r2", "zunrelay inner", 10, 60)},
                                   {cord_json("fb2", 0, "r2", 0)});
    {
        Patcher p(patcher_json({newobj_json("fb", "freebang"), newobj_json("r", "zunrelay outer", 10, 60),
                                newobj_json("s", "p sub", 10, 90, R"(, "patcher": )" + sub)},
                               {cord_json("fb", 0, "r", 0)}));
        // Drops whatever was logged while the patcher loaded. The closing brace then destroys p,
        // so the log checked afterwards holds only what freeing it sent.
        relay_log().clear();
    }
    // Comparing whole vectors checks order and count together: a second bang from either box would
    // fail as well.
    EXPECT_EQ(relay_log(), (std::vector<std::string>{"inner bang", "outer bang"}));
    relay_log().clear();
}

TEST(FreeBang, DescribesItsOutletOnly)
{
    void *x = freebang_new();
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(object_classname(x), gensym("freebang"));
    EXPECT_EQ(freebang_getclass(), class_findbyname(gensym("box"), gensym("freebang")));
    char text[512] = "unchanged";
    // In an assist call 2 asks about an outlet and the next argument is its index from 0. Index 1
    // is past the single outlet, so the buffer must keep its marker text.
    object_method(x, gensym("assist"), nullptr, (void *)2, (void *)1, text);
    EXPECT_STREQ(text, "unchanged");
    object_method(x, gensym("assist"), nullptr, (void *)2, (void *)0, text);
    EXPECT_STREQ(text, " Sends bang When Patcher Is Freed");
    freeobject((t_object *)x);
}
