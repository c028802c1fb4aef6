// midiparse and midiformat: byte streams to values and back, running
// status, the bend bytes, channels and short lists; midiformat's checked
// argument and its number inlets refusing lists.
#include "console_capture.h"
#include "core/kernel/messages/inlet.h"
#include "midi_fixture.h"

namespace {

class MidiParse : public MidiTest {};

TEST_F(MidiParse, ByteStreamsBecomeValuesAndFormatBackToTheSameBytes)
{
    struct Case {
        std::vector<long> bytes;
        std::vector<std::string> parsed;
    } cases[] = {
        {{0x90, 60, 100, 62, 90}, {"6:1", "0:60 100", "6:1", "0:62 90"}},   // running status
        {{0x80, 60, 64}, {"6:1", "0:60 0"}},                                // release velocity dropped
        {{0xE1, 0, 64}, {"6:2", "5:64"}},
        {{0xB0, 7, 0xF8, 100}, {}},                                        // the clock byte took the status
        {{0xA3, 10, 20}, {"6:4", "1:10 20"}},
        {{0xBF, 7, 127}, {"6:16", "2:7 127"}},
        {{0xC2, 5, 6}, {"6:3", "3:5", "6:3", "3:6"}},
        {{0xD0, 9}, {"6:1", "4:9"}},
        {{60, 0x90, 60}, {}},                                              // no status yet, then incomplete
    };
    for (const Case &c : cases) {
        t_object *parse = make("midiparse");
        ASSERT_NE(parse, nullptr);
        std::vector<std::string> heard;
        listen(parse, heard);
        for (long b : c.bytes) {
            t_atom a = long_atom(b);
            typedmess(parse, gensym("int"), 1, &a);
        }
        EXPECT_EQ(heard, c.parsed) << c.bytes[0];
    }
}

// What midiformat sends for one message through one of its inlets.
std::vector<std::string> format(t_object *x, long inlet, std::vector<t_atom> args, std::vector<std::string> &heard)
{
    heard.clear();
    // The object has no inlet of its own: its inlets are the list's, from 1.
    auto *in = (t_object *)inlet_nth(x, inlet + 1);
    EXPECT_NE(in, nullptr) << inlet;
    if (in)
        typedmess(in, gensym(args.size() > 1 ? "list" : "int"), (long)args.size(), args.data());
    return heard;
}

TEST_F(MidiParse, FormatSendsTheBytesOfEachInlet)
{
    t_object *x = make("midiformat", {long_atom(2)});
    ASSERT_NE(x, nullptr);
    std::vector<std::string> heard;
    listen(x, heard);
    struct Case {
        long inlet;
        std::vector<t_atom> args;
        std::vector<std::string> bytes;
    } cases[] = {
        {0, {long_atom(60), long_atom(100)}, {"0:145", "0:60", "0:100"}},
        {1, {long_atom(61), long_atom(20)}, {"0:161", "0:61", "0:20"}},
        {2, {long_atom(7), long_atom(300)}, {"0:177", "0:7", "0:300"}},   // neither clamped nor masked
        {3, {long_atom(0)}, {"0:193", "0:0"}},
        {4, {long_atom(9)}, {"0:209", "0:9"}},
        {5, {long_atom(64)}, {"0:225", "0:0", "0:64"}},
        {5, {long_atom(127)}, {"0:225", "0:126", "0:127"}},
        {5, {long_atom(66)}, {"0:225", "0:4", "0:66"}},
        {0, {long_atom(60)}, {}},                                           // one atom is too short
        {6, {long_atom(0)}, {}},                                            // channel 16 from now on
        {4, {long_atom(1)}, {"0:223", "0:1"}},
        {6, {long_atom(17)}, {}},
        {4, {long_atom(1)}, {"0:208", "0:1"}},
    };
    for (Case &c : cases)
        EXPECT_EQ(format(x, c.inlet, c.args, heard), c.bytes) << "inlet " << c.inlet;
}

TEST_F(MidiParse, FormatChecksItsArgument)
{
    struct Case {
        std::vector<t_atom> args;
        bool made;
        long kind;          // of the console line: 0 post, 1 error, 2 warning
        const char *line;   // within it; null for none
        long status;        // the note status byte sent when made
    } cases[] = {
        {{}, true, 0, nullptr, 0x90},
        {{long_atom(3)}, true, 0, nullptr, 0x92},
        {{sym_atom("foo")}, false, 1, "bad arguments for message \"midiformat\"", 0},
        {{long_atom(3), long_atom(4)}, true, 2, "extra arguments for message \"midiformat\"", 0x92},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.line ? c.line : "no line");
        ConsoleCapture cap;
        t_object *x = make("midiformat", c.args);
        EXPECT_EQ(x != nullptr, c.made);
        if (c.line)
            EXPECT_TRUE(cap.mentions(c.kind, c.line)) << ::testing::PrintToString(cap.texts());
        else
            EXPECT_TRUE(cap.lines().empty()) << ::testing::PrintToString(cap.texts());
        if (!x)
            continue;
        std::vector<std::string> heard;
        listen(x, heard);
        EXPECT_EQ(format(x, 0, {long_atom(60), long_atom(1)}, heard),
                  (std::vector<std::string>{"0:" + std::to_string(c.status), "0:60", "0:1"}));
    }
}

TEST_F(MidiParse, FormatNumberInletsRefuseLists)
{
    t_object *x = make("midiformat");
    ASSERT_NE(x, nullptr);
    std::vector<std::string> heard;
    listen(x, heard);
    for (long inlet = 3; inlet <= 6; inlet++) {
        ConsoleCapture cap;
        EXPECT_EQ(format(x, inlet, {long_atom(5), long_atom(6)}, heard), std::vector<std::string>{}) << inlet;
        EXPECT_TRUE(cap.mentions(1, "inlet: list: wrong message or type")) << inlet;
    }
    // The channel is unchanged: notes still go out on channel 1.
    EXPECT_EQ(format(x, 0, {long_atom(60), long_atom(1)}, heard), (std::vector<std::string>{"0:144", "0:60", "0:1"}));
}

TEST_F(MidiParse, FormattedBytesParseBack)
{
    t_object *f = make("midiformat", {long_atom(5)});
    t_object *p = make("midiparse");
    ASSERT_TRUE(f && p);
    ASSERT_EQ(outlet_add(outlet_nth(f, 0), p), 0);
    std::vector<std::string> heard;
    listen(p, heard);
    std::vector<std::string> ignored;
    format(f, 0, {long_atom(72), long_atom(33)}, ignored);
    format(f, 2, {long_atom(1), long_atom(2)}, ignored);
    format(f, 5, {long_atom(100)}, ignored);
    EXPECT_EQ(heard, (std::vector<std::string>{"6:5", "0:72 33", "6:5", "2:1 2", "6:5", "5:100"}));
}

} // namespace
