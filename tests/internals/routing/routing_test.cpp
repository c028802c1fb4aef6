// route, messfilt, select, gate and switch made from box texts: which
// outlet answers which message, and what it sends.
#include <gtest/gtest.h>

#include "builtin_fixture.h"
#include "console_capture.h"

using RoutingTest = BuiltinTest;

// Each case sends its {inlet, text} messages to one box in order and expects "outlet: message"
// lines. A match drops the matched element: foo 7 leaves int 7, foo alone a bang. A lone 3. misses
// the integer 3, though 3. heading a list matches it.
TEST_F(RoutingTest, RouteSendsTheRestToEveryMatch)
{
    run_cases({
        {"route 1 1", {{0, "1"}}, {"0: bang", "1: bang"}},
        {"route 3", {{0, "3."}, {0, "3. foo"}, {0, "3 4.5"}}, {"1: float 3", "0: foo", "0: float 4.5"}},
        {"route list", {{0, "1 2"}, {0, "foo 1"}}, {"0: list 1 2", "1: foo 1"}},
        {"route foo", {{0, "foo"}, {0, "foo 7"}, {0, "foo 7 8"}, {0, "foo bar 9"}, {0, "bang"}},
         {"0: bang", "0: int 7", "0: list 7 8", "0: bar 9", "1: bang"}},
        {"route", {{0, "0"}, {0, "1"}}, {"0: bang", "1: int 1"}},
        {"route int float", {{0, "5"}, {0, "2.5"}, {0, "x"}}, {"0: int 5", "1: float 2.5", "2: x"}},
        {"route 1 2.5", {{0, "2.5 7"}, {0, "1 2 3"}, {0, "list 1"}, {0, "1. 6"}, {0, "2 3"}},
         {"1: int 7", "0: list 2 3", "0: bang", "0: int 6", "2: list 2 3"}},
        {"route bang", {{0, "bang"}}, {"0: bang"}},
        {"route 1", {{0, "list"}}, {}},
    });
}

// Two equal names both answer, right outlet first, the reverse of route's order. A number as
// argument takes up an outlet but matches nothing here, so int 1 leaves at outlet 2 of "messfilt 1
// a".
TEST_F(RoutingTest, MessfiltMatchesNamesFromTheRight)
{
    run_cases({
        {"messfilt a b", {{0, "b 1 2"}, {0, "c 1"}, {0, "a x 3"}, {0, "a 2.5"}},
         {"1: list 1 2", "2: c 1", "0: x 3", "0: float 2.5"}},
        {"messfilt int list bang", {{0, "5"}, {0, "1 2"}, {0, "2.5"}, {0, "bang"}},
         {"0: int 5", "1: list 1 2", "3: float 2.5", "2: bang"}},
        {"messfilt a a", {{0, "a 1"}}, {"1: int 1", "0: int 1"}},
        {"messfilt 1 a", {{0, "1"}}, {"2: int 1"}},
    });
    // Eleven names plus an outlet for the rest would make twelve; the count stops at eleven.
    t_object *x = make("messfilt a b c d e f g h i j k");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(outlet_count(x), 11);
}

// Integer arguments compare with the truncated input, so 3.7 hits 3, and a repeated argument never
// fires its second outlet. With the single argument 5, the right inlet replaces the value: after 7
// arrives there, 5 passes through unmatched.
TEST_F(RoutingTest, SelectBangsTheFirstMatch)
{
    run_cases({
        {"sel 3 5", {{0, "3.7"}, {0, "4"}, {0, "5"}}, {"0: bang", "2: int 4", "1: bang"}},
        {"sel 3 3", {{0, "3"}}, {"0: bang"}},
        {"sel foo", {{0, "foo 1 2"}, {0, "bang"}, {0, "symbol foo"}, {0, "symbol bar"}, {0, "1 2"}},
         {"0: bang", "1: symbol bang", "0: bang", "1: symbol bar", "1: list 1 2"}},
        {"select 5", {{1, "7"}, {0, "7"}, {0, "5"}, {0, "bang"}, {0, "7.9"}, {0, "2.5"}},
         {"0: bang", "1: int 5", "1: bang", "0: bang", "1: float 2.5"}},
        {"sel", {{0, "0"}, {0, "foo"}}, {"0: bang", "1: foo"}},
        {"sel 1.5 2", {{0, "1.5"}, {0, "2.7"}, {0, "2"}, {0, "1"}}, {"0: bang", "1: bang", "1: bang", "2: int 1"}},
        {"sel bang", {{0, "bang"}}, {"0: bang"}},
    });
}

// Both boxes start closed without an initial argument and clamp large choices to the last port.
// Negatives differ: -5 opens gate's first outlet, while -2 opens switch's second data inlet. The
// lowest 32-bit integer has no positive counterpart in that width, yet must still land on inlet 3.
TEST_F(RoutingTest, GateAndSwitchRedirectTheirDataInlets)
{
    run_cases({
        {"gate 3", {{1, "1"}, {0, "-5"}, {1, "9"}, {0, "7"}, {1, "foo 2"}, {0, "0"}, {1, "1"}, {0, "bang"}},
         {"0: int 9", "2: foo 2", "0: int 0"}},
        {"gate 3", {{0, "2.9"}, {1, "1 2"}, {0, "bang"}}, {"1: list 1 2", "0: int 2"}},
        {"gate 2 2", {{1, "4"}}, {"1: int 4"}},
        {"gate 2 9", {{1, "4"}}, {"1: int 4"}},
        {"switch 3", {{1, "1"}, {0, "-2"}, {2, "5"}, {1, "6"}, {0, "9"}, {3, "x"}, {0, "bang"}},
         {"0: int 5", "0: x", "0: int 3"}},
        {"switch 3", {{0, "-2147483648"}, {3, "1"}, {0, "3"}, {3, "2"}}, {"0: int 1", "0: int 2"}},
        {"switch 2 1", {{1, "4"}, {2, "5"}}, {"0: int 4"}},
    });
    // Columns are inlets, then outlets. Switch counts its control inlet too, so 200 gives 100 data
    // inlets plus one.
    expect_ports({{"switch 1", 3, 1},
                  {"switch", 3, 1},
                  {"switch 200", 101, 1},
                  {"gate 0", 2, 1},
                  {"gate", 2, 1},
                  {"gate 200", 2, 100}});
}

TEST_F(RoutingTest, GrabCatchesTheAnswersOfWhatItSendsTo)
{
    // Without a name: the objects on its send outlet (the rightmost).
    t_object *g = make("grab");
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(outlet_count(g), 2);
    t_object *plus = make("+ 5");
    connect(g, 1, plus, 0);
    connect(plus, 0, probe("own"), 0);
    connect(g, 0, probe("caught"), 0);
    // The answer 3 + 5 = 8 goes to grab instead of along the cord to "own"; the direct send after
    // it shows that this cord works again.
    send(g, 0, "3");
    send(plus, 0, "1");
    EXPECT_EQ(log(), (Lines{"caught: int 8", "own: int 6"}));

    // By name: every object fed by a receive of the name answers to grab.
    t_object *named = make("grab 1 routing_grab");
    ASSERT_EQ(outlet_count(named), 1);
    connect(named, 0, probe("named"), 0);
    connect(make("r routing_grab"), 0, make("+ 1"), 0);
    connect(make("r routing_grab"), 0, make("* 2"), 0);
    send(named, 0, "10");
    EXPECT_EQ(log(), (Lines{"named: int 20", "named: int 11"}));

    // A name bound to another object: that object answers directly.
    t_object *times = make("* 3");
    gensym("routing_grab_obj")->s_thing = times;
    send(named, 0, "set routing_grab_obj");
    send(named, 0, "4");
    // The name is looked up at each send, so the second 4 finds no object and only 4 * 3 = 12 is
    // logged.
    gensym("routing_grab_obj")->s_thing = nullptr;
    send(named, 0, "4");
    EXPECT_EQ(log(), (Lines{"named: int 12"}));
}

TEST_F(RoutingTest, GrabReachesOnlyLeftmostInlets)
{
    t_object *g = make("grab");
    connect(g, 1, make("+ 5"), 1);
    ConsoleCapture cap;
    // The cord to the right inlet is accepted when made; the error is posted on sending.
    send(g, 0, "3");
    EXPECT_TRUE(cap.contains(1, "grab: can only connect to leftmost inlet"));
}
