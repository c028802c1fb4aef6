// print, error and bag made from box texts: the lines print posts and the
// names it posts under, errors handed to listening error objects, and the
// contents of bags.
#include <gtest/gtest.h>

#include "builtin_fixture.h"
#include "console_capture.h"
#include "internals/builtin_internal.h"
#include "internals/utility/picture.h"
#include "internals/utility/utility.h"

using UtilityTest = BuiltinTest;

// A lone float is posted with six decimals, but inside a list it stays 2.5, and a float as the
// box's name gets two. A lone word keeps a trailing space.
TEST_F(UtilityTest, PrintPostsEachMessageUnderItsName)
{
    struct Case {
        const char *box, *message, *line, *name;
    };
    const Case cases[] = {
        {"print", "3", "3", "print"},
        {"print", "2.5", "2.500000", "print"},
        {"print", "bang", "bang", "print"},
        {"print foo", "hello 1", "hello 1", "foo"},
        {"print foo", "hello", "hello ", "foo"},
        {"print 2.5", "1 bar 2.5", "1 bar 2.5", "2.50"},
        {"print 7", "symbol bar", "symbol bar", "7"},
        {"print print", "x", "x ", "print"},
    };
    for (const Case &c : cases) {
        t_object *x = make(c.box);
        ASSERT_NE(x, nullptr) << c.box;
        // Capturing starts after the box is made, so the single expected line can only come from
        // the message.
        ConsoleCapture cap;
        send(x, 0, c.message);
        auto lines = cap.lines();
        ASSERT_EQ(lines.size(), 1u) << c.box << " " << c.message;
        EXPECT_EQ(lines[0].text, c.line) << c.box << " " << c.message;
        EXPECT_EQ(lines[0].object, x);
        EXPECT_STREQ(builtin_postname(x)->s_name, c.name) << c.box;
    }
}

// An error object listens from the start with argument 1, or once it receives a nonzero integer.
// Each listener sends the word error, the posting box's name with a colon, and the text.
TEST_F(UtilityTest, ListeningErrorObjectsGetEveryErrorNewestFirst)
{
    t_object *counter = make("print counter");
    t_object *early = make("error 1");
    t_object *late = make("error");
    connect(early, 0, probe("early"), 0);
    connect(late, 0, probe("late"), 0);
    send(late, 0, "1");
    {
        ConsoleCapture cap;
        object_error(counter, "bad value %d", 3);
    }
    EXPECT_EQ(log(), (Lines{"late: error counter: bad value 3", "early: error counter: bad value 3"}));

    send(late, 0, "0.5");   // truncated to 0: stops listening
    {
        ConsoleCapture cap;
        object_error(counter, "again");
    }
    EXPECT_EQ(log(), (Lines{"early: error counter: again"}));

    // Freed while listening: no longer told.
    object_free(early);
    // Without this, m_made would keep a pointer to the object just freed.
    m_made.erase(std::find(m_made.begin(), m_made.end(), early));
    ConsoleCapture cap;
    object_error(counter, "once more");
    EXPECT_TRUE(log().empty());
}

// If the second error were handed on too, it would reach "+" again through the same cord and raise
// another, without end.
TEST_F(UtilityTest, AnErrorRaisedWhileErrorsAreHandedOnIsNotHandedOnAgain)
{
    t_object *counter = make("print counter");
    t_object *listener = make("error 1");
    // "+" does not understand "error", which posts another error.
    connect(listener, 0, make("+"), 0);
    connect(listener, 0, probe("heard"), 0);
    ConsoleCapture cap;
    object_error(counter, "first");
    EXPECT_EQ(log(), (Lines{"heard: error counter: first"}));
    // Both errors still reach the console; only the handing on to listeners is held back for the
    // second.
    EXPECT_EQ(cap.lines(1).size(), 2u);
}

TEST_F(UtilityTest, LongErrorTextsReachListenersWhole)
{
    t_object *listener = make("error 1");
    connect(listener, 0, probe("heard"), 0);
    std::string text;
    // The words w0 to w399 make 1890 characters with their spaces. Each brings its own leading
    // space, which is why the expected line has none after the colon.
    for (int i = 0; i < 400; i++)
        text += " w" + std::to_string(i);
    ConsoleCapture cap;
    object_error(make("print long"), "%s", text.c_str());
    Lines out = log();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], "heard: error long:" + text);
}

// Without an argument a bag holds each number once; with one it keeps duplicates, so two 5s give
// length 2. Floats are truncated, and bang sends the newest first. Cut sends and removes the
// oldest: from 1, 2, 3 it takes 1, and bang then gives 3, 2. In removing mode a number takes out
// one copy, the newest, and an absent one such as 9 changes nothing.
TEST_F(UtilityTest, BagKeepsAddsRemovesAndSends)
{
    // A new bag removes until its right inlet sets adding.
    run_cases({
        {"bag", {{0, "5"}, {0, "bang"}}, {}},
        {"bag", {{1, "1"}, {0, "5"}, {0, "5"}, {0, "6.7"}, {0, "bang"}}, {"0: int 6", "0: int 5"}},
        {"bag x", {{1, "1"}, {0, "5"}, {0, "5"}, {0, "length"}}, {"0: int 2"}},
        {"bag", {{1, "1"}, {0, "1"}, {0, "2"}, {0, "3"}, {0, "cut"}, {0, "bang"}}, {"0: int 1", "0: int 3", "0: int 2"}},
        {"bag x", {{1, "7"}, {0, "1"}, {0, "2"}, {0, "1"}, {1, "0"}, {0, "1"}, {0, "9"}, {0, "bang"}}, {"0: int 2", "0: int 1"}},
        {"bag", {{1, "1"}, {0, "1"}, {0, "2"}, {0, "clear"}, {0, "bang"}, {0, "cut"}, {0, "length"}}, {"0: int 0"}},
    });

    t_object *target = probe("target");
    gensym("utility_test_target")->s_thing = target;
    t_object *b = make("bag");
    send(b, 1, "1");
    send(b, 0, "4");
    send(b, 0, "8");
    // A name alone sends the contents there, newest first; with length it sends the count, and an
    // unknown word after the name sends nothing.
    send(b, 0, "send utility_test_target");
    send(b, 0, "send utility_test_target length");
    send(b, 0, "send utility_test_target other");
    gensym("utility_test_target")->s_thing = nullptr;
    EXPECT_EQ(log(), (Lines{"target: int 8", "target: int 4", "target: int 2"}));
    ConsoleCapture cap;
    send(b, 0, "send 3");
    EXPECT_TRUE(cap.contains(1, "missing or incorrect arguments to send"));
}

// The first atom of set is an offset in words and the rest are the words to store from there, so a
// picture can be filled over several messages. Replace gives the number of words beforehand.
TEST_F(UtilityTest, PictureTakesItsWordsFromTheFilesLines)
{
    t_object *x = make("picture");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(gensym("#K")->s_thing, x);
    auto *p = (t_picture *)x;
    typedmess(x, gensym("set"), 0, nullptr);   // no words yet: nothing
    ParsedAtoms replace("3");
    typedmess(x, gensym("replace"), 1, replace.argv);
    ASSERT_EQ(p->p_count, 3);

    ParsedAtoms first("0 16909060 84281096");   // 0x01020304 0x05060708
    typedmess(x, gensym("set"), first.argc, first.argv);
    EXPECT_EQ(p->p_words[0], 0x01020304u) << "not swapped before the last word";
    // This fills word 2, the last of three, which triggers the byte swap of all words on a
    // little-endian machine. The 99 would be word 3 and is dropped.
    ParsedAtoms last("2 168496141 99");          // 0x0A0B0C0D, and one past the end
    typedmess(x, gensym("set"), last.argc, last.argv);
    const uint32_t one = 1;
    const bool little = *(const unsigned char *)&one == 1;
    // Either value lies in memory as the bytes 01 02 03 04, so the stored data has the same byte
    // order on every machine.
    EXPECT_EQ(p->p_words[0], little ? 0x04030201u : 0x01020304u);
    EXPECT_EQ(p->p_words[2], little ? 0x0D0C0B0Au : 0x0A0B0C0Du);

    uint32_t *words = nullptr;
    long count = 0;
    // The pointer handed out is the picture's own storage, not a copy, so it is only good while
    // the picture keeps that storage.
    object_method(x, gensym("getpictdata"), &words, &count);
    EXPECT_EQ(words, p->p_words);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(object_method(x, gensym("getpictsurface")), nullptr) << "no drawing layer";
}

TEST_F(UtilityTest, PictureRefusesBadSizesAndOffsets)
{
    t_object *x = make("picture");
    auto *p = (t_picture *)x;
    ConsoleCapture cap;
    // At four bytes a word, the larger size would need 8,000,000,000 bytes, more than 32 bits can
    // count. A refused size leaves the picture empty.
    for (const char *size : {"-1", "2000000000"}) {
        ParsedAtoms a(size);
        typedmess(x, gensym("replace"), 1, a.argv);
        EXPECT_EQ(p->p_count, 0) << size;
    }
    EXPECT_TRUE(cap.mentions(1, "replace: bad size -1"));
    ParsedAtoms two("2");
    typedmess(x, gensym("replace"), 1, two.argv);
    // The whole message is refused. Skipping only the word before the start would have put 6 into
    // word 0, which the last check rules out.
    ParsedAtoms negative("-1 5 6");
    typedmess(x, gensym("set"), negative.argc, negative.argv);
    EXPECT_TRUE(cap.mentions(1, "set: bad offset -1"));
    EXPECT_EQ(p->p_words[0], 0u);
}

// The three ed_ calls post errors, while off_tooff posts under kind 3 and does so on each call,
// not just the first. For tabfromhandle only a null result is expected, with no line of either
// kind.
TEST_F(UtilityTest, LegacyEntriesReportThatTheyAreGone)
{
    ConsoleCapture cap;
    EXPECT_EQ(ed_new(nullptr), nullptr);
    ed_vis(nullptr);
    ed_settext(nullptr, nullptr, 0);
    EXPECT_EQ(tabfromhandle(), nullptr);
    off_tooff();
    off_tooff();
    EXPECT_EQ(cap.texts(1), (std::vector<std::string>{"ed_new: no longer supported", "ed_vis: no longer supported",
                                                       "ed_settext: no longer supported"}));
    EXPECT_EQ(cap.texts(3), (std::vector<std::string>{"off_tooff: not supported", "off_tooff: not supported"}));
}
