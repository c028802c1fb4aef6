// follow: matching played pitches against a recorded score with missed,
// late and wrong notes, the window that late notes are absorbed in, the
// octave flag, starting further in, "next", and playing the score's pitches.
#include "console_capture.h"
#include "midi_fixture.h"
#include "scheduler_time.h"

namespace {

// Each test records a short score into a fresh follow object, puts it into follow mode or plays it
// back, then feeds it pitches and compares what its outlets sent. The probes write "outlet:value"
// strings into one shared log, so tests clear the log between steps to check only the latest
// output.
class Follow : public MidiTest {
protected:
    void SetUp() override
    {
        MidiTest::SetUp();
        scheduler_time_reset();
    }
    void message(t_object *x, const char *name, std::vector<t_atom> args = {})
    {
        typedmess(x, gensym(name), (long)args.size(), args.data());
    }
    void play(t_object *x, long pitch)
    {
        message(x, "int", {long_atom(pitch)});
    }
    // A follower whose score holds the pitches apart ms apart; its outlets log into heard.
    t_object *follower(std::vector<long> pitches, long apart, std::vector<t_atom> args = {})
    {
        // The probes are attached after "stop", so nothing sent while recording reaches the log.
        // With apart at 100, four pitches are recorded at 0, 100, 200 and 300 ms.
        t_object *x = make("follow", std::move(args));
        EXPECT_NE(x, nullptr);
        message(x, "record");
        double t = 0;
        for (long p : pitches) {
            poll_scheduler_at(t);
            play(x, p);
            t += apart;
        }
        message(x, "stop");
        listen(x, heard);
        return x;
    }
    // Probes keep a pointer to this log; TearDown frees them before the member is destroyed.
    std::vector<std::string> heard;
};

using Heard = std::vector<std::string>;

TEST_F(Follow, MissedNotesAreCaughtUpAndLateOnesAbsorbedWithinTheWindow)
{
    t_object *x = follower({60, 62, 64, 65}, 100);
    message(x, "follow");
    play(x, 60);
    // Skipping 62 reports both positions, 2 and 3. The late 62 then adds nothing, and 65 moves on
    // to 4.
    play(x, 64);
    play(x, 62);
    play(x, 65);
    EXPECT_EQ(heard, (Heard{"0:0", "0:1", "0:2", "0:3", "0:4"}));

}

TEST_F(Follow, LateNoteOutsideTheWindowIsSearchedAheadAndFoundNowhere)
{
    t_object *x = follower({60, 62, 64, 65}, 500);
    message(x, "follow");
    play(x, 60);
    play(x, 64);
    heard.clear();
    // 62 was recorded 500 ms before 64, and only 65 remains ahead, so nothing matches and the
    // position stays at 3.
    play(x, 62);
    EXPECT_TRUE(heard.empty());
    play(x, 65);
    EXPECT_EQ(heard, (Heard{"0:4"}));
}

TEST_F(Follow, ReachIsTheMaximumSkipThenTheWindow)
{
    struct Case {
        long apart;
        long pitch;
        Heard expected;
    } cases[] = {
        {100, 65, {"0:1", "0:2", "0:3", "0:4"}},   // 65 lies 100 ms after 64
        {200, 65, {}},                             // 200 ms: out of reach
        {100, 61, {}},                             // a wrong note costs nothing
    };
    for (const Case &c : cases) {
        heard.clear();
        t_object *x = follower({60, 62, 64, 65}, c.apart);
        message(x, "follow");
        // Drops the "0:0" that "follow" itself sends.
        heard.clear();
        play(x, c.pitch);
        EXPECT_EQ(heard, c.expected) << c.apart << " " << c.pitch;
        heard.clear();
        play(x, 60);
        // After a match, 65 has already taken the position to 4, so 60 tests the position only
        // where nothing matched.
        if (c.expected.empty()) {
            EXPECT_EQ(heard, (Heard{"0:1"})) << "the position stayed";
        }
    }
}

TEST_F(Follow, OctavesStartingFurtherInAndNext)
{
    t_object *x = follower({60, 62, 64, 65}, 100, {sym_atom("-o")});
    message(x, "follow");
    play(x, 72);
    EXPECT_EQ(heard, (Heard{"0:0", "0:1"}));

    heard.clear();
    t_object *y = follower({60, 62, 64, 65}, 100);
    message(y, "follow", {long_atom(2)});
    play(y, 64);
    EXPECT_EQ(heard, (Heard{"0:2", "0:3"}));
    heard.clear();
    message(y, "next");
    // The pitch leaves outlet 1 before the new position leaves outlet 0.
    EXPECT_EQ(heard, (Heard{"1:65", "0:4"}));

    ConsoleCapture cap;
    message(y, "stop");
    message(y, "next");
    EXPECT_TRUE(cap.contains(1, "next: need to turn on follow"));
}

TEST_F(Follow, RecordsLowSevenBitsAndPlaysTheScoresPitches)
{
    // 200 keeps its low seven bits: 200 - 128 = 72.
    t_object *x = follower({200, 62}, 100);
    heard.clear();
    poll_scheduler_at(1000);
    message(x, "bang");
    // The 200 ms run covers the recorded 100 ms gap, so the second pitch is played too.
    run_scheduler(1000, 1200);
    EXPECT_EQ(heard, (Heard{"1:72", "1:62"}));
}

} // namespace
