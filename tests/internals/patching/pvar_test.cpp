// pvar boxes in loaded patchers: messages reach the box of their name, that
// box's outlets are mirrored, and the link follows names and boxes as they
// come and go.
#include <gtest/gtest.h>

#include <memory>

#include "console_capture.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/atom_build.h"
#include "core/sched/qelem.h"
#include "jpatcherlib/patcher/box/jbox.h"
#include "jpatcherlib/patcher/jpatcher_names.h"
#include "jpatcherlib/patcher/jpatcher_notify.h"
#include "patcher_fixtures.h"
#include "relay_class.h"

namespace {

class PvarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        relay_class();
        relay_log().clear();
    }

    static t_object *object(t_jpatcher *p, const char *id)
    {
        t_jbox *b = jpatcher_getboxfromid(p, gensym(id));
        return b ? jbox_get_object(b) : nullptr;
    }

    static void send_int(t_object *x, long n)
    {
        t_atom a;
        atom_setlong(&a, n);
        typedmess(x, gensym("int"), 1, &a);
    }

    static std::string assist(t_object *x, long kind, long index)
    {
        char s[512] = "";
        auto fn = (void (*)(t_object *, void *, long, long, char *))zgetfn(x, gensym("assist"));
        if (fn)
            fn(x, nullptr, kind, index, s);
        return s;
    }
};

// The pvar "pv" names the relay "n", which comes later in the file; its
// outlets feed relays "out0" and "out1".
std::string pvar_patcher(const std::string &pvar_text)
{
    return patcher_json({newobj_json("pv", pvar_text), newobj_json("n", "zunrelay a", 10, 60, R"(, "varname": "n")"),
                         newobj_json("o0", "zunrelay out0", 10, 90), newobj_json("o1", "zunrelay out1", 10, 120)},
                        {cord_json("pv", 0, "o0", 0), cord_json("pv", 1, "o1", 0)});
}

TEST_F(PvarTest, MessagesReachTheNamedBoxAndItsOutletComesBackOnTheLoadBang)
{
    Patcher p(pvar_patcher("pvar n 2"));
    t_object *pv = object(p, "pv");
    ASSERT_NE(pv, nullptr);
    // Made before the box it names: messages reach the box, nothing is mirrored yet.
    relay_log().clear();
    send_int(pv, 4);
    EXPECT_EQ(relay_log(), (std::vector<std::string>{"a int 4"}));
    EXPECT_EQ(assist(pv, 2, 0), "Object n (Connected) output 1 (Not In Use)");
    relay_log().clear();
    typedmess(pv, gensym("loadbang"), 0, nullptr);
    send_int(pv, 5);
    EXPECT_EQ(relay_log(), (std::vector<std::string>{"a int 5", "out0 int 5"}));
    EXPECT_EQ(assist(pv, 1, 0), "Messages for Object n (Connected)");
    EXPECT_EQ(assist(pv, 2, 0), "Object n (Connected) output 1 (In Use)");
    EXPECT_EQ(assist(pv, 2, 1), "Object n (Connected) output 2 (Not In Use)");
}

// Values reach the named box's methods as over a cord; messages it has no
// method of its own for go through typed dispatch, which reports them from
// that box's object.
TEST_F(PvarTest, EveryKindOfMessageReachesTheNamedBox)
{
    Patcher p(pvar_patcher("pvar n"));
    t_object *pv = object(p, "pv");
    struct Case {
        const char *message;
        std::vector<std::string> heard;
        const char *error;
    };
    const Case cases[] = {
        {"int 5", {"a int 5"}, nullptr},
        {"bang", {"a bang"}, nullptr},
        {"float 2.5", {}, "doesn't understand \"float\""},
        {"list 1 2", {}, "doesn't understand \"list\""},
        {"reset 1", {}, "doesn't understand \"reset\""},
    };
    for (const Case &c : cases) {
        relay_log().clear();
        ConsoleCapture cap;
        long argc = 0;
        t_atom *argv = nullptr;
        atom_setparse(&argc, &argv, c.message);
        typedmess(pv, atom_getsym(argv), argc - 1, argv + 1);
        sysmem_freeptr(argv);
        EXPECT_EQ(relay_log(), c.heard) << c.message;
        if (c.error) {
            ASSERT_EQ(cap.count(1), 1u) << c.message;
            EXPECT_EQ(cap.lines(1)[0].text, c.error);
            EXPECT_EQ(cap.lines(1)[0].object, object(p, "n")) << c.message;
        }
    }
}

TEST_F(PvarTest, ArgumentsGiveTheNameAndTheOutletCount)
{
    struct Case {
        const char *text;
        long outlets;
        const char *inlet_hint;
        const char *error;
    };
    const Case cases[] = {
        {"pvar n", 1, "Messages for Object n (Connected)", nullptr},
        {"pvar 3 n", 3, "Messages for Object  (Disconnected)", nullptr},
        {"pvar n -2", 0, "Messages for Object n (Connected)", "pvar: bad outlet count argument"},
    };
    for (const Case &c : cases) {
        ConsoleCapture cap;
        Patcher p(pvar_patcher(c.text));
        t_object *pv = object(p, "pv");
        ASSERT_NE(pv, nullptr) << c.text;
        EXPECT_EQ(outlet_count(pv), c.outlets) << c.text;
        EXPECT_EQ(assist(pv, 1, 0), c.inlet_hint) << c.text;
        if (c.error) {
            EXPECT_TRUE(cap.contains(1, c.error)) << c.text;
        }
    }
}

TEST_F(PvarTest, TheLinkFollowsRenamingAndSetname)
{
    Patcher p(pvar_patcher("pvar n"));
    t_object *pv = object(p, "pv");
    typedmess(pv, gensym("loadbang"), 0, nullptr);
    sched_dequeue();
    t_jbox *named = jpatcher_getboxfromid(p, gensym("n"));

    // The box loses the name: no message, no mirror.
    object_attr_setsym(named, gensym("varname"), gensym("m"));
    sched_dequeue();
    relay_log().clear();
    send_int(pv, 1);
    send_int(object(p, "n"), 2);
    EXPECT_EQ(relay_log(), (std::vector<std::string>{"a int 2"}));

    // Another box takes it: linked again.
    object_attr_setsym(jpatcher_getboxfromid(p, gensym("o1")), gensym("varname"), gensym("n"));
    sched_dequeue();
    relay_log().clear();
    send_int(pv, 3);
    EXPECT_EQ(relay_log(), (std::vector<std::string>{"out1 int 3", "out0 int 3"}));

    // setname: the same name changes nothing; none leaves it unnamed.
    t_atom name;
    atom_setsym(&name, gensym("n"));
    typedmess(pv, gensym("setname"), 1, &name);
    typedmess(pv, gensym("setname"), 0, nullptr);
    relay_log().clear();
    send_int(pv, 4);
    send_int(object(p, "o1"), 6);
    EXPECT_EQ(relay_log(), (std::vector<std::string>{"out1 int 6"}));
}

// The box is freed before the patcher's notice reaches the pvar: neither the
// notice nor freeing the pvar may touch the freed box's outlets.
TEST_F(PvarTest, ABoxFreedFirstLeavesNothingToTouch)
{
    auto p = std::make_unique<Patcher>(pvar_patcher("pvar n 2"));
    t_object *pv = object(*p, "pv");
    typedmess(pv, gensym("loadbang"), 0, nullptr);
    sched_dequeue();
    ConsoleCapture cap;
    jpatcher_deleteobj(*p, jpatcher_getboxfromid(*p, gensym("n")));
    // A newer object may take the freed one's place.
    t_object *stand_in = (t_object *)object_new(gensym("box"), gensym("zunrelay"));
    EXPECT_EQ(assist(pv, 2, 0), "Object n (Disconnected) output 1 (In Use)");
    p.reset();
    object_free(stand_in);
    sched_dequeue();
    EXPECT_TRUE(cap.lines().empty());
}

} // namespace
