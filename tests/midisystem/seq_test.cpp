// seq: recording with running status and long gaps, playing at speeds and
// by ticks on the scheduler's virtual time, "delay" and "print", and its
// files: MIDI files read from byte-written fixtures (hostile ones too),
// written and read back, text files both ways, and a write by message that
// replaces only a file of its kind.
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "command_output.h"
#include "console_capture.h"
#include "midi_fixture.h"
#include "scheduler_time.h"
#include "seam_scope.h"
#include "test_folder.h"

#include "core/files/io/filedialog_seam.h"
#include "core/kernel/base/post.h"
#include "core/kernel/seams/window_seam.h"

#include "core/sched/clock.h"
#include "midisystem/seq_runtime.h"

namespace {

using zun::seq::Event;

// Logs "byte@time" for ints and "bang@time" for bangs.
struct Timed {
    // The object header comes first, so a Timed pointer and a pointer to its ob are the same
    // address, and outlets can be connected to &p->ob while the methods get a Timed.
    t_object ob;
    // Borrowed, not owned: it points at the fixture's heard, so a probe must get no message once
    // the fixture is gone.
    std::vector<std::string> *log;
};

double time_now()
{
    double t = 0;
    clock_getftime(&t);
    return t;
}

void timed_int(Timed *x, t_atom_long n)
{
    // The cast drops any fraction of a millisecond, so expected strings hold whole times: 144 at
    // 1000.9 would log as "144@1000".
    x->log->push_back(std::to_string(n) + "@" + std::to_string((long)time_now()));
}

void timed_bang(Timed *x)
{
    x->log->push_back("bang@" + std::to_string((long)time_now()));
}

t_class *timed_class()
{
    // The static initializer runs on the first call only, so the class is registered once per
    // process and later tests reuse it.
    static t_class *c = [] {
        t_class *k = class_new("seqprobe", nullptr, nullptr, sizeof(Timed), nullptr, 0);
        class_addmethod(k, (method)timed_int, "int", ATOMTYPE_LONG, 0);
        class_addmethod(k, (method)timed_bang, "bang", 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

class Seq : public MidiTest {
protected:
    void SetUp() override
    {
        MidiTest::SetUp();
        // The recordings below start at time 0, so the time left by an earlier test must not carry
        // over.
        scheduler_time_reset();
    }
    // A seq whose two outlets log into heard.
    t_object *make_seq(std::vector<t_atom> args = {})
    {
        t_object *x = make("seq", std::move(args));
        EXPECT_NE(x, nullptr);
        // Runs until outlet_nth gives null past the last outlet. The probes share one log, so the
        // order between bytes and the final bang is checked too.
        for (long i = 0; t_outlet *o = outlet_nth(x, i); i++) {
            auto *p = (Timed *)object_alloc(timed_class());
            p->log = &heard;
            outlet_add(o, &p->ob);
            m_objects.push_back(&p->ob);
        }
        return x;
    }
    void send(t_object *x, std::vector<long> bytes)
    {
        for (long b : bytes) {
            t_atom a = long_atom(b);
            typedmess(x, gensym("int"), 1, &a);
        }
    }
    void message(t_object *x, const char *name, std::vector<t_atom> args = {})
    {
        typedmess(x, gensym(name), (long)args.size(), args.data());
    }
    // Records the bytes at the given times.
    void record(t_object *x, std::vector<std::pair<double, std::vector<long>>> at)
    {
        // Each time is set before its bytes are sent, because the event takes its time from the
        // scheduler. Times must therefore be given in rising order.
        message(x, "record");
        for (auto &[t, bytes] : at) {
            poll_scheduler_at(t);
            send(x, bytes);
        }
        message(x, "stop");
    }
    std::vector<std::string> heard;
};

using Heard = std::vector<std::string>;

TEST_F(Seq, RecordsWithRunningStatusAndPlaysTheNotesBackAtTheirTimes)
{
    t_object *x = make_seq();
    // The second note has no status byte of its own. On playback it comes out complete, as 144 62
    // 80, because the recorder fills in the running 0x90.
    record(x, {{0, {0x90, 60, 100}}, {100, {62, 80}}});
    poll_scheduler_at(1000);
    message(x, "bang");
    run_scheduler(1000, 1200);
    // The gap of 100 ms is counted from the start of playing, so the second note lands at 1000 +
    // 100, and the bang that ends the sequence comes with it.
    EXPECT_EQ(heard, (Heard{"144@1000", "60@1000", "100@1000", "144@1100", "62@1100", "80@1100", "bang@1100"}));
}

TEST_F(Seq, SpeedsAndTicksScaleTheTimes)
{
    // 1024 is normal speed, so the 100 ms gap becomes 100 * 1024 / 2048 = 50 ms or 100 * 1024 /
    // 512 = 200 ms. 0 also plays at normal speed, while -1 leaves the time to the "tick" messages.
    struct Case {
        const char *how;
        long speed;
        long tick_every;   // 0: no ticks
        long low, high;    // when the second note may come, after the start
    } cases[] = {
        {"twice as fast", 2048, 0, 50, 50},
        {"half as fast", 512, 0, 200, 200},
        {"normal", 0, 0, 100, 100},
        {"ticks 10 ms apart", -1, 10, 40, 60},
    };
    for (const Case &c : cases) {
        scheduler_time_reset();
        heard.clear();
        t_object *x = make_seq();
        record(x, {{0, {0x90, 60, 100}}, {100, {0x90, 62, 80}}});
        heard.clear();
        poll_scheduler_at(1000);
        message(x, "start", {long_atom(c.speed)});
        // Stays -1 if the note never comes within 400 ms, which then fails the lower bound.
        long came = -1;
        for (long t = 1000; t <= 1400 && came < 0; t++) {
            poll_scheduler_at(t);
            // The first tick goes out at the start itself, and the log is searched after the tick,
            // so a note a tick releases is credited to that same millisecond.
            if (c.tick_every && (t - 1000) % c.tick_every == 0)
                message(x, "tick");
            for (const std::string &h : heard)
                if (h.rfind("62@", 0) == 0)
                    came = std::stol(h.substr(3)) - 1000;
        }
        EXPECT_GE(came, c.low) << c.how;
        EXPECT_LE(came, c.high) << c.how;
    }
}

TEST_F(Seq, LongGapsBecomeDelayOnlyEventsAndPrintShowsThem)
{
    t_object *x = make_seq();
    ConsoleCapture cap;
    message(x, "print");
    EXPECT_TRUE(cap.contains(0, "no sequence"));
    // A delay holds at most 65535 ms, so the gap of 70000 is kept as a delay-only event of 65535
    // and a note after the remaining 4465. The next gap, 70010 - 70000, fits in one event.
    record(x, {{0, {0x90, 60, 100}}, {70000, {0x90, 62, 80}}, {70010, {0xC0, 5}}});
    message(x, "print");
    EXPECT_TRUE(cap.contains(0, "(65535)-> "));
    EXPECT_TRUE(cap.contains(0, "(4465) 144 62 80"));
    EXPECT_TRUE(cap.contains(0, "(10) 192 5"));
}

TEST_F(Seq, DelayIsLimitedAndAnEmptySequenceDoesNothing)
{
    t_object *x = make_seq();
    ConsoleCapture cap;
    // With nothing recorded there is no first event to delay, so this only warns, and the bang
    // after it sends nothing, not even the closing bang.
    message(x, "delay", {long_atom(5)});
    EXPECT_TRUE(cap.contains(2, "empty"));
    message(x, "bang");
    run_scheduler(0, 50);
    EXPECT_TRUE(heard.empty());

    record(x, {{0, {0x90, 60, 100}}});
    // The limit value itself already draws the message. The later delay of 30 then takes its
    // place, so the first byte comes at 100 + 30 = 130.
    message(x, "delay", {long_atom(65535)});
    EXPECT_TRUE(cap.contains(1, "delay limited to 65535"));
    message(x, "delay", {long_atom(30)});
    poll_scheduler_at(100);
    message(x, "bang");
    run_scheduler(100, 200);
    EXPECT_EQ(heard.front(), "144@130");
}

// ---- Files as bytes.

std::vector<uint8_t> header(uint16_t format, uint16_t division)
{
    // 22 bytes: a 14-byte file header, with one track and the division high byte first, then the
    // 8-byte track header. The track length stays 0, and only the low byte of format is kept, so
    // formats must be below 256.
    return {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, (uint8_t)format, 0, 1, (uint8_t)(division >> 8), (uint8_t)division,
            'M', 'T', 'r', 'k', 0, 0, 0, 0};
}

// The track is appended without setting its length. The cases that read events from such a file
// show that the reader goes by the end of the data, not by the length in the header.
std::vector<uint8_t> file(uint16_t format, uint16_t division, std::vector<uint8_t> track)
{
    std::vector<uint8_t> out = header(format, division);
    out.insert(out.end(), track.begin(), track.end());
    return out;
}

std::string text_of(const std::vector<Event> &events)
{
    std::string out;
    // All four bytes are printed, unused ones as 0, so a stray value in a byte the message doesn't
    // use also fails the comparison.
    for (const Event &e : events)
        out += (out.empty() ? "" : " | ") + std::to_string(e.delay) + ":" + std::to_string(e.b[0]) + "," +
               std::to_string(e.b[1]) + "," + std::to_string(e.b[2]) + "," + std::to_string(e.b[3]);
    return out;
}

TEST(SeqFiles, MidiFilesReadAsExpectedAndHostileOnesAreRefusedOrCut)
{
    // Without a tempo event a quarter lasts 500 ms, so 96 ticks at division 96 are 500 ms. Tempo
    // bytes 03 D0 90 are 250000 microseconds, which halves that. The delay F8 00 is 0x78 * 128 =
    // 15360 ticks, or 80000 ms, split into 65535 and 14465.
    struct Case {
        const char *what;
        std::vector<uint8_t> bytes;
        // True for data that starts directly with a track and has no headers. Its delay 81 40 is
        // 128 + 64 = 192 ticks and reads as 1000 ms, so it too counts 96 ticks a quarter.
        bool bare;
        // Refused files give no events, even when a good note came before the bad tempo. Files
        // that merely end early give no error and keep what was complete; a cut system-exclusive
        // message gets a closing 247.
        const char *events;
        const char *error;
    } cases[] = {
        {"running status at 96 ticks a quarter", file(0, 96, {0, 0x90, 60, 100, 96, 62, 80}), false,
         "0:144,60,100,0 | 500:144,62,80,0", ""},
        {"tempo halves the time", file(0, 96, {0, 0xFF, 0x51, 3, 0x03, 0xD0, 0x90, 96, 0x90, 60, 1}), false,
         "0:254,0,0,0 | 250:144,60,1,0", ""},
        {"meta events after a delay", file(0, 96, {96, 0xFF, 0x01, 1, 'a', 0, 0x90, 60, 1, 0, 0xFF, 0x2F, 0}), false,
         "500:254,0,0,0 | 0:144,60,1,0 | 0:254,0,0,0", ""},
        {"delays over 65535 ms", file(0, 96, {0xF8, 0x00, 0x90, 60, 1}), false,
         "65535:254,0,0,0 | 14465:144,60,1,0", ""},
        {"sysex four to an event", file(0, 96, {0, 0xF0, 5, 1, 2, 3, 4, 0xF7}), false,
         "0:240,1,2,3 | 0:4,247,0,0", ""},
        {"bare n8n9 track", {0, 0xC1, 7, 0x81, 0x40, 0xB0, 7, 100}, true, "0:193,7,0,0 | 1000:176,7,100,0", ""},
        {"tempo of 0", file(0, 96, {0, 0xFF, 0x51, 3, 0, 0, 0, 0, 0x90, 60, 1}), false, "", "bad midi file"},
        {"division of 0", file(0, 0, {0, 0x90, 60, 1}), false, "", "bad midi file"},
        {"zero ticks per frame", file(0, 0xE200, {0, 0x90, 60, 1}), false, "", "bad midi file"},
        {"format 1", file(1, 96, {0, 0x90, 60, 1}), false, "", "sorry, I take single-track files only"},
        {"short header", {'M', 'T', 'h', 'd', 0, 0}, false, "", "bad midi file"},
        {"five-byte delay", file(0, 96, {0, 0x90, 60, 1, 0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 60, 1}), false, "",
         "bad midi file"},
        {"five-byte count", file(0, 96, {0, 0xFF, 0x01, 0x81, 0x81, 0x81, 0x81, 0x01, 'a'}), false, "",
         "bad midi file"},
        {"tempo of 0 after a note", file(0, 96, {0, 0x90, 60, 1, 0, 0xFF, 0x51, 3, 0, 0, 0}), false, "",
         "bad midi file"},
        {"count beyond the data", file(0, 96, {0, 0xFF, 0x01, 0x8F, 0xFF, 0xFF, 0x7F, 'a'}), false, "0:254,0,0,0", ""},
        {"sysex cut by the end", file(0, 96, {0, 0xF0, 0x7F, 1, 2}), false, "0:240,1,2,247", ""},
        {"message cut by the end", file(0, 96, {0, 0x90, 60}), false, "", ""},
    };
    for (const Case &c : cases) {
        std::vector<Event> events;
        zun::seq::MidiRead r = zun::seq::read_midi(c.bytes.data(), c.bytes.size(), c.bare, events);
        EXPECT_EQ(text_of(events), c.events) << c.what;
        EXPECT_EQ(r.error, c.error) << c.what;
    }
}

TEST(SeqFiles, AFileSpellingYearsOfSilenceIsRefusedBeforeItFillsTheMemory)
{
    // Each note waits the longest delay a four-byte count gives at two ticks
    // a second: thousands of delay-only events from eight bytes of file.
    std::vector<uint8_t> track;
    // FF FF FF 7F is 268435455 ticks. At 500 ms each that is about 134 billion ms, or some two
    // million delay-only events for a single note, so the reader has to stop at its limit and not
    // at the end of the data.
    for (int i = 0; i < 1100; i++)
        track.insert(track.end(), {0xFF, 0xFF, 0xFF, 0x7F, 0x90, 60, 1});
    std::vector<uint8_t> bytes = file(0, 1, track);
    std::vector<Event> events;
    EXPECT_EQ(zun::seq::read_midi(bytes.data(), bytes.size(), false, events).error, "bad midi file");
    EXPECT_TRUE(events.empty());

    // The same in a text file: lines two billion milliseconds apart.
    t_atom semi;
    // A semicolon atom ends each line of a text file; read_text takes the atoms between two of
    // them as one event.
    semi.a_type = ATOMTYPE_SEMI;
    semi.a_w.w_long = 0;
    std::vector<t_atom> lines;
    // The times alternate between 0 and 2000000000. Each rise needs about 30500 delay-only events,
    // and each fall counts as no delay, so the 550 rises ask for nearly 17 million events.
    for (long i = 0; i < 1100; i++)
        for (t_atom a : {long_atom(i % 2 ? 2000000000 : 0), long_atom(0x90), long_atom(60), long_atom(1), semi})
            lines.push_back(a);
    events.clear();
    EXPECT_FALSE(zun::seq::read_text((long)lines.size(), lines.data(), events));
    // Unlike the MIDI reader, this one may leave events behind when it refuses. The slack of 65536
    // is more than the roughly 30500 events one line here can add after the limit was last
    // checked.
    EXPECT_LE(events.size(), zun::seq::k_most_events + 65536);
}

TEST(SeqFiles, WrittenMidiFilesHaveTheHeaderTicksAndEndOfTrack)
{
    std::vector<Event> events(3);
    events[0] = {0, {0x90, 60, 100, 0}};
    events[1] = {1000, {0xC0, 5, 0, 0}};
    events[2] = {0, {0xF0, 1, 2, 0xF7}};
    std::vector<uint8_t> bytes = zun::seq::write_midi(events);
    std::vector<uint8_t> expected = header(0, 96);
    // 1000 ms are 192 ticks, written as 81 40. The 3 after 0xF0 counts the bytes that follow it,
    // the closing 0xF7 included, and FF 2F 00 ends the track.
    std::vector<uint8_t> track = {0, 0x90, 60, 100, 0x81, 0x40, 0xC0, 5, 0, 0xF0, 3, 1, 2, 0xF7, 0, 0xFF, 0x2F, 0};
    expected.insert(expected.end(), track.begin(), track.end());
    // Byte 21 is the lowest byte of the track length, the last of the header. Setting it alone is
    // enough because the track is 18 bytes, below 256.
    expected[21] = (uint8_t)track.size();
    EXPECT_EQ(bytes, expected);

    // Read back, the end of the track is a delay-only event of its own.
    std::vector<Event> back;
    EXPECT_EQ(zun::seq::read_midi(bytes.data(), bytes.size(), false, back).error, "");
    events.push_back({0, {0xFE, 0, 0, 0}});
    EXPECT_EQ(text_of(back), text_of(events));
}

TEST(SeqFiles, TextFilesRoundTripAndABackwardTimeIsNoDelay)
{
    std::vector<Event> events(4);
    events[0] = {10, {0x90, 60, 100, 0}};
    events[1] = {65535, {0xFE, 0, 0, 0}};
    events[2] = {20, {0xD0, 9, 0, 0}};
    events[3] = {5, {0xF0, 1, 2, 3}};
    // A system-exclusive message longer than four bytes goes on in the next event, which then
    // starts with a data byte below 0x80 and not with a status.
    events.push_back({0, {4, 0xF7, 0, 0}});
    // Lines of text hold times from the start, not delays, so the 65535 + 20 ms before the 0xD0
    // event have to be split again in the same way on reading.
    std::vector<t_atom> atoms = zun::seq::write_text(events);
    std::vector<Event> back;
    EXPECT_TRUE(zun::seq::read_text((long)atoms.size(), atoms.data(), back));
    EXPECT_EQ(text_of(back), "10:144,60,100,0 | 65535:254,0,0,0 | 20:208,9,0,0 | 5:240,1,2,3 | 0:4,247,0,0");

    // "100 144 60 1; 50 144 62 1;": the second time is before the first.
    auto num = [](long v) { return long_atom(v); };
    t_atom semi;
    semi.a_type = ATOMTYPE_SEMI;
    semi.a_w.w_long = 0;
    std::vector<t_atom> two = {num(100), num(0x90), num(60), num(1), semi, num(50), num(0x90), num(62), num(1), semi};
    back.clear();
    EXPECT_TRUE(zun::seq::read_text((long)two.size(), two.data(), back));
    EXPECT_EQ(text_of(back), "100:144,60,1,0 | 0:144,62,1,0");

    back.clear();
    // Without its last semicolon the final line is unfinished, and read_text refuses the text.
    two.pop_back();
    EXPECT_FALSE(zun::seq::read_text((long)two.size(), two.data(), back));
}

class SeqFileObject : public Seq {};

TEST_F(SeqFileObject, WritesAndReadsBothKindsAndAFormatOneFileKeepsTheSequence)
{
    // An array and not a pointer to a literal, because mkdtemp writes the folder's real name over
    // the X's.
    char folder[] = "/tmp/zunseqXXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    std::string dir = folder;
    t_object *x = make_seq();
    // 250 ms are exactly 48 ticks, and 48 ticks are 250 ms again, so the MIDI file loses nothing
    // to rounding and both kinds can share one expected result.
    record(x, {{0, {0x90, 60, 100}}, {250, {0x80, 60, 0}}});
    for (const char *name : {"/take.mid", "/take.txt"}) {
        std::string path = dir + name;
        message(x, "write", {sym_atom(path.c_str())});
        // A new object reads the file, so what plays can only have come from the file and not from
        // the recording still held by x.
        t_object *y = make_seq();
        message(y, "read", {sym_atom(path.c_str())});
        // All objects made by the fixture log into the same heard, so it is emptied before each
        // playback.
        heard.clear();
        poll_scheduler_at(5000);
        message(y, "bang");
        run_scheduler(5000, 5300);
        EXPECT_EQ(heard, (Heard{"144@5000", "60@5000", "100@5000", "128@5250", "60@5250", "0@5250", "bang@5250"}))
            << name;
    }
    // Refused files leave the sequence as it was.
    struct Refused {
        const char *name;
        std::vector<uint8_t> bytes;
        const char *said;
    } refused[] = {
        {"/one.mid", file(1, 96, {0, 0x90, 61, 1}), "sorry, I take single-track files only"},
        {"/tempo.mid", file(0, 96, {0, 0x90, 61, 1, 0, 0xFF, 0x51, 3, 0, 0, 0}), "bad midi file"},
    };
    // Starts after the 5300 reached above and grows by 1000 for each file, so the scheduler's time
    // never runs backward.
    long at = 9000;
    for (const Refused &r : refused) {
        std::string path = dir + r.name;
        // The unnamed stream closes at the end of the statement, so the file is complete before
        // "read" opens it.
        std::ofstream(path, std::ios::binary).write((const char *)r.bytes.data(), (std::streamsize)r.bytes.size());
        ConsoleCapture cap;
        message(x, "read", {sym_atom(path.c_str())});
        heard.clear();
        poll_scheduler_at(at);
        message(x, "bang");
        run_scheduler(at, at + 300);
        ASSERT_GE(heard.size(), 2u) << r.name;
        EXPECT_EQ(heard[0], "144@" + std::to_string(at)) << r.name;
        EXPECT_EQ(heard[1], "60@" + std::to_string(at)) << r.name;
        EXPECT_TRUE(cap.mentions(ConsoleCapture::k_any_kind, r.said)) << r.name;
        at += 1000;
    }
}

// A name from a message replaces only a sequence file of the kind written
// (a MIDI file by its content, a text file for a text name), never another
// file the user may write, even through a link; a new name is written, and
// a name the user chose in the save dialog replaces what is there.
TEST_F(SeqFileObject, AWriteByMessageReplacesOnlyAFileOfItsKind)
{
    std::string dir = std::string(getenv("HOME")) + "/seqwrites";
    mkdir(dir.c_str(), 0755);
    auto put = [&](const std::string &name, const std::string &bytes) {
        std::ofstream(dir + "/" + name, std::ios::binary) << bytes;
    };
    // A missing file reads as an empty string, so "new.mid" counts as changed as soon as anything
    // is written to it.
    auto bytes = [&](const std::string &name) {
        std::ifstream in(dir + "/" + name, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    };
    std::vector<uint8_t> midi = file(0, 96, {0, 0x90, 61, 1});
    put("take.mid", std::string(midi.begin(), midi.end()));
    put("notes", "precious\n");
    // The name says MIDI but the content does not, so the write must be refused; "old.txt" is
    // accepted for its name.
    put("song.mid", "precious\n");
    put("page.zunpat", "{\"patcher\": {\"boxes\": [], \"lines\": []}}\n");
    put("old.txt", "1 144 60 1;\n");
    symlink((dir + "/notes").c_str(), (dir + "/link.mid").c_str());
    t_object *x = make_seq();
    record(x, {{0, {0x90, 60, 100}}});
    struct Case {
        const char *name;
        bool replaced;
    };
    const Case cases[] = {
        {"take.mid", true}, {"new.mid", true},      {"old.txt", true},      {"notes", false},
        {"song.mid", false}, {"page.zunpat", false}, {"link.mid", false},
    };
    for (const Case &c : cases) {
        std::string before = bytes(c.name);
        std::string path = dir + "/" + c.name;
        ConsoleCapture cap;
        message(x, "write", {sym_atom(path.c_str())});
        if (c.replaced) {
            EXPECT_NE(bytes(c.name), before) << c.name;
            EXPECT_EQ(cap.count(POST_KIND_ERROR), 0u) << c.name << ": " << cap.last_text();
        } else {
            EXPECT_EQ(bytes(c.name), before) << c.name;
            // Compares the whole list of errors, so the refusal must be reported exactly once,
            // with the full path and no other error beside it.
            EXPECT_EQ(cap.texts(POST_KIND_ERROR), std::vector<std::string>{
                path + ": not replaced: the file there is not of the kind this box writes"}) << c.name;
        }
    }
    EXPECT_EQ(bytes("notes"), "precious\n");   // not through the link either

    short folderid = 0;
    char leaf[MAX_PATH_CHARS];
    ASSERT_EQ(path_frompathname(dir.c_str(), &folderid, leaf), 0);
    // A "write" without a name asks the save dialog, so its answer must be scripted first. It
    // names the same "notes" that was refused above, and this time the file is replaced.
    filedialog_script(FILEDIALOG_SAVE, "notes", folderid, -1);
    message(x, "write");
    EXPECT_NE(bytes("notes"), "precious\n");
}

namespace {

// record_text gets no pointer to the test, so it leaves what it was given here for the test to
// read.
std::string s_dumped_title, s_dumped_text;

void record_text(t_symbol *title, const std::string &text)
{
    s_dumped_title = title->s_name;
    s_dumped_text = text;
}

} // namespace

TEST_F(SeqFileObject, DumpShowsTheChosenFilesBytesEightToALine)
{
    char folder[] = "/tmp/zunseqdumpXXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    std::string path = std::string(folder) + "/take.mid";
    std::vector<uint8_t> bytes = file(0, 96, {0, 0x90, 60, 100});
    std::ofstream(path, std::ios::binary).write((const char *)bytes.data(), (std::streamsize)bytes.size());
    short folderid = 0;
    char name[MAX_PATH_CHARS];
    ASSERT_EQ(path_frompathname(folder, &folderid, name), 0);
    t_object *x = make_seq();

    // Starts from a copy of the installed seam, so only opentext is changed and the other window
    // calls stay as they were.
    t_window_seam windows = window_seam();
    windows.opentext = record_text;
    {
        // The block ends the replacement before the second dump, which needs to find no text
        // window and report that.
        SeamScope<t_window_seam> scope(window_seam_install, windows);
        filedialog_script(FILEDIALOG_OPEN, "take.mid", folderid, -1);
        message(x, "dump");   // on the main thread: at once
    }
    EXPECT_EQ(s_dumped_title, "take.mid");
    // 22 header bytes and 4 track bytes make three lines of eight and one of two. A space follows
    // every number, also before a line break, and the short last line has no break.
    EXPECT_EQ(s_dumped_text, "77 84 104 100 0 0 0 6 \n0 0 0 1 0 96 77 84 \n114 107 0 0 0 0 0 144 \n60 100 ");

    ConsoleCapture cap;
    filedialog_script(FILEDIALOG_OPEN, "take.mid", folderid, -1);
    message(x, "dump");
    EXPECT_TRUE(cap.contains(1, "dump: no text window to show take.mid in")) << cap.last_text();
}

} // namespace

namespace {

bool have_midicsv()
{
    return system("command -v midicsv >/dev/null 2>&1 && command -v csvmidi >/dev/null 2>&1") == 0;
}

std::vector<uint8_t> bytes_of(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

TEST(SeqFiles, MidicsvDecodesWhatIsWrittenAndCsvmidiFilesReadAsExpected)
{
    if (!have_midicsv())
        GTEST_SKIP() << "midicsv and csvmidi are not installed";
    char folder[] = "/tmp/zunseqcsvXXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    std::string dir = folder;

    // Ticks at ms x 0.192 with the fraction carried: 10 ms is 1.92 ticks,
    // so three steps of 10 ms give 1, 2 and 2 ticks (5.76 in all).
    std::vector<Event> events = {{0, {0x90, 60, 100, 0}}, {10, {0x90, 62, 90, 0}}, {10, {0x80, 60, 0, 0}},
                                 {10, {0xC3, 4, 0, 0}},   {65535, {0xFE, 0, 0, 0}}, {4465, {0x80, 62, 0, 0}},
                                 {50, {0xF0, 1, 2, 3}},   {0, {4, 0xF7, 0, 0}}};
    // Only whole ticks are written, from the running total: 70030 ms in are 13445.76 ticks, so
    // 13445, and 70080 ms are 13455.36, so 13455. The delay-only event writes nothing itself; its
    // time goes into the next delay.
    std::vector<uint8_t> bytes = zun::seq::write_midi(events);
    std::string written = dir + "/written.mid";
    std::ofstream(written, std::ios::binary).write((const char *)bytes.data(), (std::streamsize)bytes.size());
    EXPECT_EQ(command_output("midicsv " + written),
              "0, 0, Header, 0, 1, 96\n"
              "1, 0, Start_track\n"
              "1, 0, Note_on_c, 0, 60, 100\n"
              "1, 1, Note_on_c, 0, 62, 90\n"
              "1, 3, Note_off_c, 0, 60, 0\n"
              "1, 5, Program_c, 3, 4\n"
              "1, 13445, Note_off_c, 0, 62, 0\n"
              "1, 13455, System_exclusive, 3, 1, 2, 3\n"
              "1, 13455, System_exclusive_packet, 2, 4, 247\n"
              "1, 13455, End_track\n"
              "0, 0, End_of_file\n");

    struct Case {
        const char *what;
        const char *csv;
        // Passed to csvmidi: "-x" makes it repeat every status byte, and the same notes must come
        // out as with running status.
        const char *flags;
        const char *events;
    } cases[] = {
        {"running status",
         "0, 0, Header, 0, 1, 96\n1, 0, Start_track\n1, 0, Note_on_c, 0, 60, 100\n1, 96, Note_on_c, 0, 62, 80\n"
         "1, 96, End_track\n0, 0, End_of_file\n",
         "", "0:144,60,100,0 | 500:144,62,80,0 | 0:254,0,0,0"},
        {"no running status",
         "0, 0, Header, 0, 1, 96\n1, 0, Start_track\n1, 0, Note_on_c, 0, 60, 100\n1, 96, Note_on_c, 0, 62, 80\n"
         "1, 96, End_track\n0, 0, End_of_file\n",
         "-x", "0:144,60,100,0 | 500:144,62,80,0 | 0:254,0,0,0"},
        {"a tempo change and sysex",
         "0, 0, Header, 0, 1, 96\n1, 0, Start_track\n1, 0, Tempo, 250000\n1, 96, System_exclusive, 3, 1, 2, 247\n"
         "1, 96, End_track\n0, 0, End_of_file\n",
         "", "0:254,0,0,0 | 250:240,1,2,247 | 0:254,0,0,0"},
        {"a delay over 65535 ms",
         "0, 0, Header, 0, 1, 96\n1, 0, Start_track\n1, 15360, Note_on_c, 0, 60, 1\n1, 15360, End_track\n"
         "0, 0, End_of_file\n",
         "", "65535:254,0,0,0 | 14465:144,60,1,0 | 0:254,0,0,0"},
    };
    for (const Case &c : cases) {
        std::string csv = dir + "/in.csv", mid = dir + "/in.mid";
        std::ofstream(csv) << c.csv;
        // All cases reuse in.csv and in.mid, so a failed conversion must stop the test here, or
        // the file of the previous case would be read.
        ASSERT_EQ(system(("csvmidi " + std::string(c.flags) + " " + csv + " " + mid).c_str()), 0) << c.what;
        std::vector<uint8_t> in = bytes_of(mid);
        std::vector<Event> got;
        EXPECT_EQ(zun::seq::read_midi(in.data(), in.size(), false, got).error, "") << c.what;
        EXPECT_EQ(text_of(got), c.events) << c.what;
    }
}
