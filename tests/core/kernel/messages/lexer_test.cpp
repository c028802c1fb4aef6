// The text lexer: which tokens become which atoms under the current and the
// old rules, the switch between them, positions, and the token limit.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "atoms.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/lexer.h"
#include "core/kernel/objects/symbol.h"

namespace {

using ReadFn = long (*)(char *, char **, long *, long, t_atom *);

// Feeds the text to the given reader until it returns 0 and collects each atom in describe's
// notation. The length is passed explicitly, so NUL bytes inside the text reach the reader instead
// of ending it.
std::vector<std::string> lex(const std::string &text, ReadFn read = readatom_new)
{
    std::vector<char> buffer(LEXER_BUFFER_SIZE);
    std::vector<std::string> out;
    char *p = const_cast<char *>(text.data());
    long pos = 0;
    t_atom a;
    while (read(buffer.data(), &p, &pos, (long)text.size(), &a))
        out.push_back(describe(a));
    return out;
}

// Expected atoms use a prefix for the kind: S symbol, L integer, F float, D a dollar argument and
// DS a symbol that starts with one. Separators appear bare.
struct Case {
    std::string text;
    Atoms expected;
};

TEST(Lexer, CurrentRulesMakeTheRightAtoms)
{
    // Sixty nines are about 1e60, beyond the largest float, so these rows expect the limit
    // 3.40282347e+38 with the sign kept.
    const std::string nines(60, '9');
    // Decimal integers clamp to 32 bits: 2147483648 gives 2147483647. Hex is read as a 32-bit
    // pattern, so 0x80000000 gives -2147483648, while the too long 0x123456789 saturates to all
    // ones, which is -1. A hex prefix counts only as lowercase 0x at the very start, so -0x1F
    // stays a symbol. A dollar takes one digit: $3 is an argument, $12 a symbol. A closed pair of
    // quotes forces a symbol even around 1.5.
    const Case cases[] = {
        {"", {}},
        {" \t\n\v\f\r ", {}},
        {"foo;", {"S:foo", ";"}},
        {"a,b ;c", {"S:a", ",", "S:b", ";", "S:c"}},
        {"a\\;b", {"S:a;b"}},
        {"\\\"x\\\\", {"S:\"x\\"}},
        {"\"1.5\"", {"S:1.5"}},
        {"1.5", {"F:1.5"}},
        {"1.2.3", {"S:1.2.3"}},
        {"-5 -0", {"L:-5", "L:0"}},
        {"0x1F 0xff", {"L:31", "L:255"}},
        {"-0x1F 0x 0X1F 00x1 0x1g", {"S:-0x1F", "S:0x", "S:0X1F", "S:00x1", "S:0x1g"}},
        {"1e5", {"S:1e5"}},
        {"- . -. .5 5. -.5", {"S:-", "S:.", "F:0", "F:0.5", "F:5", "F:-0.5"}},
        {"$3 $0 $1-foo $0x $12", {"D:3", "D:0", "DS:1-foo", "DS:0x", "S:$12"}},
        {"\\$3 \\$1-foo \"$1\"", {"S:$3", "S:$1-foo", "S:$1"}},
        {"$1\\ x", {"DS:1 x"}},
        {"$ $a", {"S:$", "S:$a"}},
        {"\"\" \"a b;c,d\" e", {"S:", "S:a b;c,d", "S:e"}},
        {"ab\"cd ef\"gh", {"S:abcd efgh"}},
        {"\"12", {"L:12"}},         // an unclosed quote does not make a symbol
        {"\\", {}},                  // a lone backslash is nothing
        {"\"", {}},
        {"2147483647 2147483648 -2147483649", {"L:2147483647", "L:2147483647", "L:-2147483648"}},
        {"0xFFFFFFFF 0x80000000 0x123456789", {"L:-1", "L:-2147483648", "L:-1"}},
        {nines + ".5", {"F:3.40282347e+38"}},
        {"-" + nines + ".", {"F:-3.40282347e+38"}},
        {"0." + std::string(400, '0') + "1", {"F:0"}},
        {std::string("a\0b \\\0 c", 8), {"S:a", "S:b", "S:c"}},   // NUL bytes separate
        {"caf\xC3\xA9", {"S:caf\xC3\xA9"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(lex(c.text), c.expected) << "text: " << c.text;
}

TEST(Lexer, OldRulesKeepQuotesOfWordsAndNeverForceSymbols)
{
    // Quotes are dropped only when they hold a space: "foo" keeps them, "a b" loses them. A quote
    // still open where the text runs out leaves a trailing space in the symbol, as in the a" row.
    const Case cases[] = {
        {"\"foo\"", {"S:\"foo\""}},
        {"\"a b\"", {"S:a b"}},
        {"\"1.5\" 1.5 12", {"S:\"1.5\"", "F:1.5", "L:12"}},
        {"x\"a b\"y", {"S:xa by"}},
        {"\xD4word\xD5", {"S:\xD4word\xD5"}},
        {"\xD4two words\xD5", {"S:two words"}},
        {"\"a;b\"", {"S:\"a", ";", "S:b\" "}},   // separators end a token even inside quotes
        {"a\"", {"S:a\" "}},
        {"$1 $1-x \\;", {"D:1", "DS:1-x", "S:;"}},
        {"\xD4\x80", {"S:\xD4\x80"}},             // a UTF-8 character is not a quote
    };
    for (const Case &c : cases)
        EXPECT_EQ(lex(c.text, readatom_old), c.expected) << "text: " << c.text;
}

TEST(Lexer, SwitchChoosesTheLexerAndReturnsThePreviousSetting)
{
    // The setting is global and readatom consults it on each call. This first check needs it to
    // start at 0, and the final call leaves it at 0 for the tests that go through readatom.
    EXPECT_EQ(cmdlex_setoldreadatom(1), 0);
    EXPECT_EQ(lex("\"foo\"", readatom), Atoms{"S:\"foo\""});
    EXPECT_EQ(cmdlex_setoldreadatom(0), 1);
    EXPECT_EQ(lex("\"foo\"", readatom), Atoms{"S:foo"});
    EXPECT_EQ(cmdlex_setoldreadatom(0), 0);
}

TEST(Lexer, PositionAdvancesPastWhatWasReadAndBufferHoldsTheToken)
{
    std::string text = "foo;bar  ";
    std::vector<char> buffer(LEXER_BUFFER_SIZE);
    char *p = text.data();
    long pos = 0;
    t_atom a;
    struct Step {
        long pos;
        const char *token;
    };
    // A separator ends the token before it without being consumed: foo stops at 3, and the next
    // read takes the semicolon and moves to 4.
    for (Step s : {Step{3, "foo"}, Step{4, ";"}, Step{7, "bar"}}) {
        ASSERT_EQ(readatom(buffer.data(), &p, &pos, (long)text.size(), &a), 1);
        EXPECT_EQ(pos, s.pos);
        EXPECT_STREQ(buffer.data(), s.token);
    }
    // The failing read still consumes the two trailing blanks, from 7 to 9.
    EXPECT_EQ(readatom(buffer.data(), &p, &pos, (long)text.size(), &a), 0);
    EXPECT_EQ(pos, (long)text.size());
    // Text past the given length is not read.
    pos = 0;
    // Only pos was rewound, so this also relies on the reader having left p at the start of the
    // text.
    ASSERT_EQ(readatom(buffer.data(), &p, &pos, 2, &a), 1);
    EXPECT_STREQ(buffer.data(), "fo");
}

TEST(Lexer, LongTokensSplitAtTheLimitWithoutLosingOrBreakingCharacters)
{
    std::string text(40000, 'a');
    // Two atoms are expected, so LEXER_TOKEN_MAX must be at least 20000 and below 40000 for this
    // text to serve. The - 2 below takes off the "S:" prefix.
    Atoms atoms = lex(text);
    ASSERT_EQ(atoms.size(), 2u);
    EXPECT_EQ(atoms[0].size() - 2, (size_t)LEXER_TOKEN_MAX);
    EXPECT_EQ(atoms[1].size() - 2, 40000u - LEXER_TOKEN_MAX);

    // A two-byte character that would straddle the limit starts the next token.
    std::string utf8(LEXER_TOKEN_MAX - 1, 'b');
    // The b's leave room for one byte, so only the first half of the character would fit. Both
    // bytes must move on to the second token.
    utf8 += "\xC3\xA9z";
    atoms = lex(utf8);
    ASSERT_EQ(atoms.size(), 2u);
    EXPECT_EQ(atoms[0], "S:" + std::string(LEXER_TOKEN_MAX - 1, 'b'));
    EXPECT_EQ(atoms[1], "S:\xC3\xA9z");
}

TEST(Lexer, StrtoatomsReadsAWholeText)
{
    t_atom atoms[8];
    // Starts at -1 so that a count that is never written cannot pass. strtoatoms is given no
    // capacity, so the array of 8 must hold everything the text yields, here 6 atoms.
    long count = -1;
    strtoatoms("metro 100, 2.5 $1;", &count, atoms);
    ASSERT_EQ(count, 6);
    Atoms got;
    for (long i = 0; i < count; i++)
        got.push_back(describe(atoms[i]));
    EXPECT_EQ(got, (Atoms{"S:metro", "L:100", ",", "F:2.5", "D:1", ";"}));
    // Blank text must reset the count from 6 to 0, not leave the old value standing.
    strtoatoms("   ", &count, atoms);
    EXPECT_EQ(count, 0);
}

} // namespace
