// The zun object's "handleremotesend": a peer's message reaches the receive
// objects of a name through its hub, and nothing else bound to a name.
#include <gtest/gtest.h>

#include "builtin_fixture.h"
#include "core/kernel/objects/mess.h"
#include "core/shell/zun/zun.h"

namespace {

class RemoteSend : public BuiltinTest {
protected:
    void remote_send(const char *text)
    {
        ParsedAtoms a(text);
        typedmess(zun_object(), gensym("handleremotesend"), a.argc, a.argv);
    }
};

TEST_F(RemoteSend, ReachesTheReceiversOfANameAsASendWould)
{
    connect(make("r remotesend_a"), 0, probe("a"), 0);
    connect(make("r remotesend_b"), 0, probe("b"), 0);
    remote_send("remotesend_a foo 1 2");
    remote_send("remotesend_a int 5");
    remote_send("remotesend_b bang");
    EXPECT_EQ(log(), (Lines{"a: foo 1 2", "a: int 5", "b: bang"}));
}

TEST_F(RemoteSend, LeavesAloneWhatIsNoHubAndIncompleteRequests)
{
    t_object *bound = probe("bound");
    gensym("remotesend_probe")->s_thing = bound;
    connect(make("r remotesend_c"), 0, probe("c"), 0);
    for (const char *text : {"remotesend_probe int 5", "remotesend_unbound int 5", "remotesend_c", "remotesend_c 5", "7 int 5", ""})
        remote_send(text);
    gensym("remotesend_probe")->s_thing = nullptr;
    EXPECT_EQ(log(), Lines{});
}

} // namespace
