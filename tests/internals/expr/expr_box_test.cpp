// The expr and if boxes made from box texts: their inlets, what they send
// for what arrives, where the if messages go, and their construction errors.
#include <gtest/gtest.h>

#include "builtin_fixture.h"
#include "console_capture.h"
#include "tabledata_stub.h"

using ExprBoxTest = BuiltinTest;

// Only inlet 0 triggers output; the other inlets store their value and stay silent. A list at
// inlet 0 spreads over the inlets before the box evaluates, so "4 5" gives 9 and replaces the
// stored 3, and the bang then gives 9 again.
TEST_F(ExprBoxTest, ExprSendsItsResultForTheHotInlet)
{
    // In the fourth row 3 * 2 + 1 gives 7, then 0.5 is stored silently and the bang gives 3 * 0.5
    // + 1 = 2.5. In the last row "set 3" leaves the number inlet at 0.
    run_cases({
        {"expr $i1 + $i2", {{1, "3"}, {0, "4"}, {0, "4 5"}, {0, "bang"}}, {"0: int 7", "0: int 9", "0: int 9"}},
        {"expr $f1 / 2", {{0, "3"}}, {"0: float 1.5"}},
        {"expr $i1 / 2", {{0, "3.7"}}, {"0: int 1"}},
        {"expr $i1 * $f2 + 1", {{1, "2"}, {0, "3"}, {1, "0.5"}, {0, "bang"}}, {"0: float 7", "0: float 2.5"}},
        {"expr 2 + 3 * 4", {{0, "bang"}, {0, "9"}}, {"0: int 14", "0: int 14"}},
        {"expr $i1 / 0", {{0, "5"}}, {"0: int 5"}},
        {"expr $i3 - $i1", {{2, "10"}, {1, "99"}, {0, "4"}}, {"0: int 6"}},
        {"expr $f1", {{0, "set 3"}, {0, "bang"}}, {"0: float 0"}},
    });
}

// The highest reference decides the count, so "$f2 + $s4[0]" has four inlets though the first and
// third are unused. Without references one inlet remains to take the bang.
TEST_F(ExprBoxTest, ExprMakesAnInletForEachPositionUpToTheLastReference)
{
    expect_ports({{"expr 1", 1, 1}, {"expr $i1", 1, 1}, {"expr $i3", 3, 1}, {"expr $f2 + $s4[0]", 4, 1},
                  {"expr $i9", 9, 1}});
}

TEST_F(ExprBoxTest, ExprReadsTheTableNamedAtASymbolInlet)
{
    TableData t("exprbox_t", {10, 20, 30});
    // Three messages give two results because "set" stores the table name without evaluating,
    // while "symbol" stores it and evaluates.
    run_cases({
        {"expr $s1[2]", {{0, "set exprbox_t"}, {0, "bang"}, {0, "symbol exprbox_t"}}, {"0: int 30", "0: int 30"}},
        {"expr $s2[$i1]", {{1, "symbol exprbox_t"}, {0, "1"}}, {"0: int 20"}},
    });
}

TEST_F(ExprBoxTest, ExprErrors)
{
    struct Case {
        const char *box;
        const char *message;   // sent to the left inlet, or null
        const char *error;
    };
    TableData t("exprbox_t", {10, 20, 30});
    // Index -1 yields the table's name instead of an element, and the box reports a symbol result
    // as unrecognized.
    const Case cases[] = {
        {"expr", nullptr, "missing an expression"},
        {"expr 1 +", nullptr, "missing operand"},
        {"expr $s1[0]", "bang", "no string for inlet"},
        {"expr $s1[0]", "set 3", "list: inlet 1 expects a symbol"},
        {"expr $s1[-1]", "set exprbox_t", "bang: unrecognized result"},
    };
    for (const Case &c : cases) {
        ConsoleCapture cap;
        t_object *x = make(c.box);
        if (!c.message) {
            EXPECT_EQ(x, nullptr) << c.box;
            EXPECT_FALSE(cap.lines(1).empty()) << c.box;
        } else {
            ASSERT_NE(x, nullptr) << c.box;
            // The probes must be attached before anything is sent, or the empty log below would
            // prove nothing.
            probe_all(x);
            send(x, 0, c.message);
            send(x, 0, "bang");
            EXPECT_TRUE(log().empty()) << c.box;
        }
        EXPECT_TRUE(cap.mentions(1, c.error)) << c.box << ": " << c.error;
    }
}

TEST_F(ExprBoxTest, IfSendsTheThenOrElseMessage)
{
    // A false condition without an else sends nothing. A float condition counts as true at 0.5,
    // without truncation, whereas 2.5 arriving for $i2 is stored as 2.
    run_cases({
        {"if $i1 > 5 then 1 else 0", {{0, "7"}, {0, "3"}}, {"0: int 1", "0: int 0"}},
        {"if $i1 then out2 bang", {{0, "1"}, {0, "0"}}, {"1: bang"}},
        {"if $i1 then $i1 else out2 $i1", {{0, "4"}, {0, "0"}}, {"0: int 4", "1: int 0"}},
        {"if $f1 then yes else no", {{0, "0.5"}, {0, "0"}}, {"0: yes", "0: no"}},
        {"if $i1 == $i2 then same $i2", {{1, "3"}, {0, "3"}, {0, "2"}}, {"0: same 3"}},
        {"if $i1 then $f3 $i2", {{2, "1.5"}, {1, "2.5"}, {0, "1"}}, {"0: list 1.5 2"}},
        {"if $i1 then a", {{0, "set 1"}, {0, "bang"}}, {"0: a"}},
    });
}

TEST_F(ExprBoxTest, IfInletsAndOutletsFollowTheTextAndItsMessages)
{
    // References in the messages count too, so $i4 after else makes four inlets. A "send" message
    // needs no outlet.
    expect_ports({
        {"if 1 then a", 1, 1},
        {"if $i1 then out2 bang", 1, 2},
        {"if $i2 then a else $i4", 4, 1},
        {"if $i1 then send foo $i1", 1, 0},
        {"if $i1 then send foo else b", 1, 1},
    });
}

TEST_F(ExprBoxTest, IfSendsToAReceiverByName)
{
    gensym("exprbox_foo")->s_thing = probe("foo");
    t_object *x = make("if $i1 then send exprbox_foo $i1");
    ASSERT_NE(x, nullptr);
    send(x, 0, "6");
    send(x, 0, "0");
    // The symbol outlives this test, so its binding to the probe must be cleared.
    gensym("exprbox_foo")->s_thing = nullptr;
    EXPECT_EQ(log(), (Lines{"foo: int 6"}));
}

TEST_F(ExprBoxTest, IfErrors)
{
    ConsoleCapture cap;
    EXPECT_EQ(make("if 1 > 0"), nullptr);
    EXPECT_TRUE(cap.contains(1, "if: missing then"));
    EXPECT_EQ(make("if 1 + then a"), nullptr);
    EXPECT_TRUE(cap.mentions(1, "bad expression"));

    t_object *x = make("if $i1 then a");
    probe_all(x);
    send(x, 0, "set foo");
    EXPECT_TRUE(cap.contains(1, "type conflict, 0, if 1, in 3"));
    t_object *y = make("if $s1[0] then a");
    probe_all(y);
    send(y, 0, "bang");
    EXPECT_TRUE(cap.mentions(1, "no string for inlet"));
    // One check covers both boxes: neither the rejected "set foo" nor the failed evaluation may
    // send anything.
    EXPECT_TRUE(log().empty());
}
