// The number objects made from box texts: int, float, accum, abs, change,
// random, swap and fswap, bangbang and active.
#include <gtest/gtest.h>

#include "builtin_fixture.h"
#include "console_capture.h"

using NumbersTest = BuiltinTest;

TEST_F(NumbersTest, SendsWhatEachInputGivesInOrder)
{
    // int cuts toward zero (3.9 gives 3, -3.9 gives -3), but integer accum rounds its result,
    // halves away from zero: (1 + 2) * 1.5 = 4.5 gives 5, and -4.5 gives -5. change starts from 0,
    // so a first 0 is a repeat and silent. Leaving 0 sends 1 from outlet 1 before the value, and
    // coming back to 0 sends 1 from outlet 2. "set" stores without output, so a 5 after "set 5" is
    // a repeat too. swap sends its left value from outlet 1 first, then the stored right value
    // from outlet 0.
    run_cases({
        {"i", {{0, "3.9"}, {0, "-3.9"}, {1, "7"}, {0, "bang"}, {0, "set 2"}, {0, "bang"}},
         {"0: int 3", "0: int -3", "0: int 7", "0: int 2"}},
        {"int 5", {{0, "bang"}, {1, "2.5"}, {0, "bang"}}, {"0: int 5", "0: int 2"}},
        {"f", {{0, "3"}, {1, "2.5"}, {0, "bang"}, {0, "set 4"}, {0, "bang"}}, {"0: float 3", "0: float 2.5", "0: float 4"}},
        {"float 1.5", {{0, "bang"}}, {"0: float 1.5"}},
        {"accum 1", {{1, "2"}, {2, "1.5"}, {0, "bang"}}, {"0: int 5"}},
        {"accum -1", {{1, "-2"}, {2, "1.5"}, {0, "bang"}}, {"0: int -5"}},
        {"accum", {{0, "2.6"}, {0, "set 7"}, {0, "bang"}}, {"0: int 3", "0: int 7"}},
        {"accum 1.5", {{0, "bang"}, {1, "0.25"}, {2, "2"}, {0, "bang"}, {0, "3"}}, {"0: float 1.5", "0: float 3.5", "0: float 3"}},
        {"abs", {{0, "-2147483648"}, {0, "-2.7"}, {0, "4"}}, {"0: int -2147483648", "0: int 2", "0: int 4"}},
        {"abs 0.", {{0, "-3"}, {0, "-2.5"}}, {"0: float 3", "0: float 2.5"}},
        {"change", {{0, "0"}, {0, "5"}, {0, "5"}, {0, "0"}}, {"1: int 1", "0: int 5", "2: int 1", "0: int 0"}},
        {"change", {{0, "2.7"}, {0, "set 5"}, {0, "5"}, {0, "6"}}, {"1: int 1", "0: int 2", "0: int 6"}},
        {"change 0.", {{0, "1.5"}, {0, "1.5"}}, {"1: int 1", "0: float 1.5"}},
        {"change 3 +", {{0, "4"}, {0, "2"}, {0, "mode -"}, {0, "1"}, {0, "mode"}, {0, "9"}}, {"0: int 1", "0: int -1", "0: int 9"}},
        {"random 1", {{0, "bang"}, {0, "bang"}, {1, "0"}, {0, "bang"}}, {"0: int 0", "0: int 0", "0: int 0"}},
        {"swap 1.5", {{0, "3"}}, {"1: int 3", "0: float 1.5"}},
        {"swap", {{1, "4.7"}, {0, "1"}, {0, "bang"}}, {"1: int 1", "0: int 4", "1: int 1", "0: int 4"}},
        {"fswap", {{0, "2.5"}, {1, "2"}, {0, "bang"}}, {"1: float 2.5", "0: int 0", "1: float 2.5", "0: int 2"}},
        {"fswap 0.5", {{1, "2"}, {0, "1"}}, {"1: float 1", "0: float 2"}},
        {"b 3", {{0, "bang"}, {0, "foo 1"}}, {"2: bang", "1: bang", "0: bang", "2: bang", "1: bang", "0: bang"}},
        {"bangbang", {{0, "4"}, {0, "1.5"}}, {"1: bang", "0: bang", "1: bang", "0: bang"}},
    });
}

TEST_F(NumbersTest, BangbangOutletsAreCountedFromOneToForty)
{
    // A count above the limit is held to it, so 100 gives 40 outlets, while 0 and -3 fall back to
    // the default of 2. 1 is accepted as it stands.
    expect_ports({{"b 100", 1, 40}, {"b 0", 1, 2}, {"b", 1, 2}, {"b 1", 1, 1}, {"b -3", 1, 2}});
}

TEST_F(NumbersTest, ConstructionErrorsAndWarnings)
{
    ConsoleCapture cap;
    // A symbol argument stops accum from being made at all, unlike the surplus argument to swap
    // below, which only puts a line on the console.
    EXPECT_EQ(make("accum foo"), nullptr);
    EXPECT_TRUE(cap.contains(1, "accum: bad input arg"));
    EXPECT_NE(make("swap 1 2"), nullptr);
    EXPECT_TRUE(cap.contains(ConsoleCapture::k_any_kind, "swap: too many arguments"));
}

TEST_F(NumbersTest, RandomWithOneSeedRepeatsItsSequenceWithinTheRange)
{
    // a and b share range and seed, so they must agree draw for draw. big is checked only against
    // its own range.
    t_object *a = make("random 100 7");
    t_object *b = make("random 100 7");
    t_object *big = make("random 100000 3");
    connect(a, 0, probe("a"), 0);
    connect(b, 0, probe("b"), 0);
    connect(big, 0, probe("big"), 0);
    Lines first, second;
    for (int i = 0; i < 50; i++) {
        send(a, 0, "bang");
        send(b, 0, "bang");
        send(big, 0, "bang");
        // Reading the log once per round gives one line for each box, in the order of the bangs:
        // a, b, big. The size is asserted before the lines are indexed.
        Lines out = log();
        ASSERT_EQ(out.size(), 3u);
        // Dropping the three characters of "a: " or "b: " leaves text such as "int 42", which can
        // be compared between the two boxes.
        first.push_back(out[0].substr(3));
        second.push_back(out[1].substr(3));
        // "a: int " is 7 characters long and "big: int " below is 9, so what is left for stol
        // starts at the number.
        long n = std::stol(out[0].substr(7));
        EXPECT_TRUE(n >= 0 && n < 100) << n;
        long m = std::stol(out[2].substr(9));
        EXPECT_TRUE(m >= 0 && m < 100000) << m;
    }
    EXPECT_EQ(first, second);
    // Two generators stuck on one value would also agree with each other. Fewer than 50 copies of
    // the first draw rules that out.
    EXPECT_NE(std::count(first.begin(), first.end(), first[0]), 50) << "a constant sequence";
}

TEST_F(NumbersTest, SendMessageReachesTheBoundObject)
{
    t_object *target = probe("target");
    t_symbol *name = gensym("numbers_test_target");
    name->s_thing = target;
    send(make("i 4"), 0, "send numbers_test_target");
    // With a value after the name, "send" passes that value on in place of the stored one. The
    // float box turns a given 2 into a float message in the same way.
    send(make("i"), 0, "send numbers_test_target 9");
    send(make("f 1.5"), 0, "send numbers_test_target");
    send(make("f"), 0, "send numbers_test_target 2");
    // Unbinds the name before the test ends, as the symbol stays in the symbol table with whatever
    // s_thing it holds.
    name->s_thing = nullptr;
    EXPECT_EQ(log(), (Lines{"target: int 4", "target: int 9", "target: float 1.5", "target: float 2"}));

    ConsoleCapture cap;
    send(make("i"), 0, "send 3");
    EXPECT_TRUE(cap.contains(1, "missing or incorrect arguments to send"));
}

TEST_F(NumbersTest, ActiveHasNoInletAndReportsTheWindowState)
{
    t_object *x = make("active");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(inlet_count(x), 0);
    probe_all(x);
    // With no inlet to send to, the int message goes to the object itself. Any state that is not 0
    // is reported as 1, so 5 gives 1.
    t_atom a[] = {L(5)};
    typedmess(x, gensym("int"), 1, a);
    a[0] = L(0);
    typedmess(x, gensym("int"), 1, a);
    EXPECT_EQ(log(), (Lines{"0: int 1", "0: int 0"}));
}
