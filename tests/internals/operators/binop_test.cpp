// The operator boxes: integer and float classes chosen by the argument,
// hot left and cold right inlets, 32-bit wrapping and the guarded division.
#include <gtest/gtest.h>

#include <cmath>

#include "builtin_fixture.h"
#include "console_capture.h"

using OperatorsTest = BuiltinTest;

TEST_F(OperatorsTest, ResultsOfEachOperator)
{
    // The integer classes cut a float input before they compute: 2.9 into "+ 1" is 2 + 1, and 2.7
    // equals 2. Results wrap at 32 bits, so 65536 * 65536 = 2^32 gives 0. Division by 0 returns
    // the left value, remainder by 0 gives 0, and the lowest integer divided by -1 stays as it is.
    // Shift counts use their low five bits: 33 acts as 1. The comparisons with a float argument
    // still send an int.
    run_cases({
        {"+ 1", {{0, "2"}, {0, "2.9"}}, {"0: int 3", "0: int 3"}},
        {"+ 1.", {{0, "2.9"}, {0, "2"}}, {"0: float 3.9000001", "0: float 3"}},
        {"+ 1", {{0, "2147483647"}}, {"0: int -2147483648"}},
        {"- 2", {{0, "set 5"}, {0, "bang"}}, {"0: int 3"}},
        {"- 0.5", {{1, "1"}, {0, "4"}}, {"0: float 3"}},
        {"* 0", {{1, "4"}, {0, "3"}, {0, "bang"}, {1, "2.5"}, {0, "bang"}}, {"0: int 12", "0: int 12", "0: int 6"}},
        {"* 65536", {{0, "65536"}}, {"0: int 0"}},
        {"/ 0", {{0, "7"}}, {"0: int 7"}},
        {"/ 2", {{0, "-7"}, {1, "0"}, {0, "bang"}}, {"0: int -3", "0: int -7"}},
        {"/ -1", {{0, "-2147483648"}}, {"0: int -2147483648"}},
        {"/ 2.", {{0, "7"}}, {"0: float 3.5"}},
        {"/ 0.", {{0, "7"}}, {"0: float inf"}},
        {"% 3", {{0, "-7"}}, {"0: int -1"}},
        {"% 0", {{0, "5"}}, {"0: int 0"}},
        {"% -1", {{0, "-2147483648"}}, {"0: int 0"}},
        {"% 2.5", {{0, "bang"}, {0, "7"}}, {"0: float 0", "0: float 2"}},
        {"> 1.5", {{0, "2"}, {0, "1"}}, {"0: int 1", "0: int 0"}},
        {">= 2", {{0, "2"}, {0, "1"}}, {"0: int 1", "0: int 0"}},
        {"< 2", {{0, "1"}, {0, "2"}}, {"0: int 1", "0: int 0"}},
        {"<= 2.5", {{0, "2.5"}, {0, "3"}}, {"0: int 1", "0: int 0"}},
        {"== 2", {{0, "2.7"}}, {"0: int 1"}},
        {"!= 2", {{0, "2"}, {0, "3"}}, {"0: int 0", "0: int 1"}},
        {"& 6", {{0, "3"}}, {"0: int 2"}},
        {"| 6", {{0, "3"}}, {"0: int 7"}},
        {"&& 1", {{0, "5"}, {0, "0"}}, {"0: int 1", "0: int 0"}},
        {"|| 0", {{0, "5"}, {0, "0"}}, {"0: int 1", "0: int 0"}},
        {"<< 33", {{0, "1"}}, {"0: int 2"}},
        {"<< 31", {{0, "1"}}, {"0: int -2147483648"}},
        {">> 1", {{0, "-8"}}, {"0: int -4"}},
    });
}

TEST_F(OperatorsTest, FloatRemainderByZeroIsNotANumber)
{
    // Unlike the integer class, which answers 0 here, the float class does not guard the zero.
    Lines out = run("% 0.", {{0, "7"}});
    ASSERT_EQ(out.size(), 1u);
    // Searches for "nan" inside the line because a not-a-number value may be printed with a sign.
    EXPECT_NE(out[0].find("nan"), std::string::npos) << out[0];
}

TEST_F(OperatorsTest, FloatArgumentToAnIntegerOnlyOperatorMakesNothing)
{
    for (const char *box : {"& 1.5", "| 1.5", "&& 1.5", "|| 1.5", "<< 1.5", ">> 1.5"}) {
        // A fresh capture for each box keeps the message of an earlier operator from satisfying
        // the check for this one.
        ConsoleCapture cap;
        EXPECT_EQ(make(box), nullptr) << box;
        EXPECT_TRUE(cap.contains(1, "int only")) << box;
    }
}

TEST_F(OperatorsTest, IntegerAndFloatClassesShareTheOperatorsName)
{
    t_object *i = make("+ 1");
    t_object *f = make("+ 1.");
    ASSERT_TRUE(i && f);
    // The decimal point alone selects the float class, even for a whole value such as "1.". Both
    // classes report the same name, so only the class pointers tell them apart.
    EXPECT_NE(object_class(i), object_class(f));
    EXPECT_STREQ(object_classname(i)->s_name, "+");
    EXPECT_STREQ(object_classname(f)->s_name, "+");
}
