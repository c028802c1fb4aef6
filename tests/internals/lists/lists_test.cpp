// pack, unpack and trigger made from box texts: what each sends, in which
// order, for the messages of every kind.
#include <gtest/gtest.h>

#include "builtin_fixture.h"
#include "console_capture.h"

using ListsTest = BuiltinTest;

TEST_F(ListsTest, SendsWhatEachInputGivesInOrder)
{
    // A row holds a box text, its inputs as inlet and message, and the expected lines as outlet
    // and message. A list into a later pack inlet fills from that element on and drops the excess:
    // 6 7 8 9 into inlet 1 of three zeros gives 0 6 7. A number put into a symbol element leaves
    // it empty, hence the trailing blank in "list 0 7 " and the double blank in "foo  c". 16777217
    // comes out of "t f" as 16777216 because a 32-bit float cannot hold it.
    run_cases({
        // pack: typed elements, hot left inlet, conversions into elements.
        {"pack 0 0.5 foo", {{0, "2.7"}}, {"0: list 2 0.5 foo"}},
        {"pack 0 0.5 foo", {{2, "3"}, {1, "7"}, {0, "bang"}}, {"0: list 0 7 "}},
        {"pack foo 1 2", {{0, "bang"}}, {"0: foo 1 2"}},
        {"pack", {{0, "1 2 3"}, {1, "set 5"}, {0, "bang"}}, {"0: list 1 2", "0: list 1 5"}},
        {"list 4 5", {{1, "9"}, {0, "bang"}}, {"0: list 4 9"}},
        {"pack int float sym", {{1, "2"}, {2, "symbol bar"}, {0, "1.5"}}, {"0: list 1 2 bar"}},
        {"pack 0 0 0", {{1, "6 7 8 9"}, {0, "bang"}}, {"0: list 0 6 7"}},
        {"pack 0 0 0", {{0, "foo 1"}}, {"0: list 0 1 0"}},
        {"pack a b c", {{0, "foo 1"}}, {"0: foo  c"}},
        {"pack 3 4", {{0, "nth 0"}, {0, "nth 3"}, {0, "nth 2"}, {0, "nth 1"}}, {"0: int 4", "0: int 3"}},
        {"pack 1. bar", {{0, "nth 1"}, {0, "nth 2"}}, {"0: float 1", "0: bar"}},
        // unpack: right to left, conversions out of elements, bang repeats.
        {"unpack 0 0.", {{0, "1.5 2"}}, {"1: float 2", "0: int 1"}},
        {"unpack foo", {{0, "7"}, {0, "bar"}}, {"0: int 7", "0: bar"}},
        {"unpack 0 0 0", {{0, "foo 1"}}, {"1: int 1", "0: int 0"}},
        {"unpack", {{0, "1 2"}, {0, "5"}, {0, "bang"}}, {"1: int 2", "0: int 1", "0: int 5", "1: int 2", "0: int 5"}},
        {"unpack 0 0 0", {{0, "8 9"}}, {"1: int 9", "0: int 8"}},
        // trigger: one output per argument, rightmost first.
        {"t b i f", {{0, "7"}}, {"2: float 7", "1: int 7", "0: bang"}},
        {"t", {{0, "5"}}, {"1: int 5", "0: int 5"}},
        {"trigger 3 2.5 foo", {{0, "bang"}}, {"2: foo", "1: float 2.5", "0: int 3"}},
        {"t i f l s b", {{0, "1 2.5 foo"}}, {"4: bang", "3:  1 2.5 foo", "2: list 1 2.5 foo", "1: float 1", "0: int 1"}},
        {"t i f s l", {{0, "foo 1 2"}}, {"3: foo 1 2", "2: foo 1 2", "1: float 0", "0: int 0"}},
        {"t i f s l", {{0, "bang"}}, {"3: bang", "2: bang", "1: float 0", "0: int 0"}},
        {"t s l", {{0, "foo"}}, {"1: foo", "0: foo"}},
        {"t l s", {{0, "-2.5"}}, {"1: ", "0: float -2.5"}},
        {"t #1 b", {{0, "4"}, {0, "foo 1"}, {0, "1 2"}}, {"1: bang", "0: int 4", "1: bang", "0: foo 1", "1: bang", "0: int 1"}},
        {"t i", {{0, "list"}}, {}},
        {"t f", {{0, "16777217"}}, {"0: float 16777216"}},
        {"t i", {{0, "-2.7"}}, {"0: int -2"}},
        {"t ii", {{0, "1"}}, {"0: ii"}},
    });
}

TEST_F(ListsTest, OutletsAndInletsFollowTheArguments)
{
    // The two numbers are inlets, then outlets. pack and list get one inlet per argument, unpack
    // and trigger one outlet per argument; pack, unpack and t with no arguments get two.
    expect_ports({{"pack", 2, 1},
                  {"list 1 2 3", 3, 1},
                  {"unpack", 1, 2},
                  {"unpack a 1 2.", 1, 3},
                  {"t", 1, 2},
                  {"trigger b b b b", 1, 4}});
}

TEST_F(ListsTest, PackSendsToTheBoundObject)
{
    t_object *target = probe("target");
    // "send" finds its receiver through the s_thing of the named symbol, so binding the probe here
    // is what makes it reachable.
    gensym("lists_test_target")->s_thing = target;
    t_object *p = make("pack 1 2");
    send(p, 0, "send lists_test_target");
    t_object *q = make("pack foo 2");
    send(q, 0, "send lists_test_target");
    // The symbol outlives the test, so the binding is cleared before it can point at a probe that
    // is gone.
    gensym("lists_test_target")->s_thing = nullptr;
    // The first element decides the message: a leading number makes a list of all elements, while
    // a leading symbol becomes the message name and the rest its arguments, as in "foo 2".
    EXPECT_EQ(log(), (Lines{"target: list 1 2", "target: foo 2"}));

    ConsoleCapture cap;
    // A number cannot name a receiver: the console gets an error and no message goes out.
    send(p, 0, "send 3");
    EXPECT_TRUE(cap.contains(1, "missing or incorrect arguments to send"));
    EXPECT_TRUE(log().empty());
}
