// The hostmidi driver's port map against a fake sequencer: ports that
// appear and leave, their names and letters, input through the reader loop
// into the ring and on to MIDI objects while ports come and go, output to
// the sequencer; long system-exclusive messages both ways through ALSA's
// own event coder, and what the ring cannot hold or the decoder refuses
// counted; and the real driver's path on a machine without (or with) a
// sequencer device.
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>

#include "../midi_fixture.h"
#include "console_capture.h"
#include "fresh_process.h"
#include "midisystem/drivers/hostmidi_coder.h"
#include "midisystem/drivers/hostmidi_map.h"

namespace {

class FakeSeq : public HostSeq {
public:
    std::vector<HostSeqPort> list;
    std::set<std::pair<int, int>> subscribed;
    std::vector<std::vector<unsigned char>> sent;   // client, port, bytes...

    std::vector<HostSeqPort> ports() override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return list;
    }
    bool subscribe(int client, int port) override
    {
        subscribed.insert({client, port});
        return true;
    }
    void send(int client, int port, const unsigned char *bytes, long n) override
    {
        std::vector<unsigned char> v = {(unsigned char)client, (unsigned char)port};
        v.insert(v.end(), bytes, bytes + n);
        std::lock_guard<std::mutex> guard(m_lock);
        sent.push_back(v);
    }
    HostSeqEvent wait(int timeout_ms) override
    {
        std::unique_lock<std::mutex> guard(m_lock);
        m_ready.wait_for(guard, std::chrono::milliseconds(timeout_ms), [this] { return !m_events.empty() || m_woken; });
        m_woken = false;
        HostSeqEvent e;
        if (!m_events.empty()) {
            e = m_events.front();
            m_events.pop_front();
        }
        return e;
    }
    void wake() override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_woken = true;
        m_ready.notify_all();
    }
    void push(const HostSeqEvent &e)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_events.push_back(e);
        m_ready.notify_all();
    }
    void set_ports(std::vector<HostSeqPort> ports)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        list = std::move(ports);
    }
    size_t pending()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_events.size();
    }

private:
    std::mutex m_lock;
    std::condition_variable m_ready;
    std::deque<HostSeqEvent> m_events;
    bool m_woken = false;
};

HostSeqEvent data(int client, int port, std::vector<unsigned char> bytes)
{
    HostSeqEvent e;
    e.kind = HostSeqEvent::Data;
    e.client = client;
    e.port = port;
    e.bytes = std::move(bytes);
    return e;
}

// A sequencer whose sending and receiving go through ALSA's event coder, as
// the real one's do: what is sent is encoded and decoded back, one entry per
// event; what arrives is decoded from a sequencer event.
class CodingSeq : public FakeSeq {
public:
    CodingSeq()
    {
        snd_midi_event_new(16, &m_decoder);
        snd_midi_event_no_status(m_decoder, 1);
    }
    ~CodingSeq() override { snd_midi_event_free(m_decoder); }

    void send(int client, int port, const unsigned char *bytes, long n) override
    {
        m_encoders.encode(client, port, bytes, n, [&](snd_seq_event_t *ev) {
            std::vector<unsigned char> b;
            hostmidi_decode(m_decoder, ev, b);
            FakeSeq::send(client, port, b.data(), (long)b.size());
        });
    }

    // Data from a port as the sequencer delivers it: one event of any length.
    void arrive(int client, int port, std::vector<unsigned char> message)
    {
        snd_seq_event_t ev;
        snd_seq_ev_clear(&ev);
        snd_seq_ev_set_sysex(&ev, (unsigned)message.size(), message.data());
        HostSeqEvent e;
        e.kind = HostSeqEvent::Data;
        e.client = client;
        e.port = port;
        hostmidi_decode(m_decoder, &ev, e.bytes);
        push(e);
    }

private:
    HostEncoders m_encoders;
    snd_midi_event_t *m_decoder = nullptr;
};

std::vector<unsigned char> sysex(long length)
{
    std::vector<unsigned char> b = {0xF0};
    for (long i = 1; i < length - 1; i++)
        b.push_back((unsigned char)((i * 7) & 0x7F));
    b.push_back(0xF7);
    return b;
}

// A driver record of the test's own whose ports the map makes.
struct TestDriver {
    t_mididriver d;
};
FakeSeq *s_seq = nullptr;
HostMap *s_map = nullptr;

void testdriver_send(t_mididriver *, t_midiportinfo *port, long count, long b0, long b1, long b2)
{
    const long bytes[3] = {b0, b1, b2};
    s_map->send(*s_seq, port, count, bytes);
}

void testdriver_nothing(TestDriver *)
{
}

long s_openports = 0;

void testdriver_openports(TestDriver *)
{
    s_openports++;
}

class HostMidiMap : public MidiTest {
protected:
    // The driver is added once; each test has a sequencer and a map of its
    // own, whose ports all leave again when it ends.
    static t_mididriver *test_driver()
    {
        static t_mididriver *driver = [] {
            t_class *c = class_new("fakehost", nullptr, nullptr, sizeof(TestDriver), nullptr, 0);
            class_addmethod(c, (method)testdriver_nothing, "setup", ATOMTYPE_CANT, 0);
            class_addmethod(c, (method)testdriver_nothing, "portenable", ATOMTYPE_CANT, 0);
            class_addmethod(c, (method)testdriver_openports, "openports", 0);
            class_register(gensym("nobox"), c);
            auto *d = (t_mididriver *)object_alloc(c);
            d->d_name = gensym("fakehost");
            d->d_send = testdriver_send;
            d->d_available = 1;
            sysmidi_adddriver(d);
            return d;
        }();
        return driver;
    }

    // In place of the loopback driver: the map's ports are the only ones.
    static void SetUpTestSuite() { test_driver(); }

    void SetUp() override
    {
        MidiTest::SetUp();
        s_seq = new FakeSeq();
        s_map = new HostMap(&test_driver()->d_ob);
    }

    void TearDown() override
    {
        s_seq->set_ports({});
        s_map->refresh(*s_seq);
        drain();
        delete s_map;
        delete s_seq;
        s_map = nullptr;
        s_seq = nullptr;
        MidiTest::TearDown();
    }

    t_midiportinfo *in(const char *name) { return sysmidi_nametoport(gensym(name), 1); }
    t_midiportinfo *out(const char *name) { return sysmidi_nametoport(gensym(name), 0); }
};

TEST_F(HostMidiMap, SequencerPortsBecomePortsWithNamesAndLettersAndLeaveWithThem)
{
    s_seq->set_ports({{20, 0, "Keys", true, false}, {24, 0, "Synth", true, true}, {28, 0, "Keys", true, false}});
    s_map->refresh(*s_seq);
    EXPECT_EQ(s_seq->subscribed, (std::set<std::pair<int, int>>{{20, 0}, {24, 0}, {28, 0}}));
    struct Expect {
        const char *name;
        short isinput, abbrev;
    } expected[] = {{"Keys", 1, 1}, {"Synth", 1, 2}, {"Keys 2", 1, 3}, {"Synth", 0, 1}};
    for (const Expect &e : expected) {
        t_midiportinfo *p = sysmidi_nametoport(gensym(e.name), e.isinput);
        ASSERT_NE(p, nullptr) << e.name;
        EXPECT_EQ(p->p_abbrev, e.abbrev) << e.name;
        EXPECT_EQ(p->p_offset, 16 * (e.abbrev - 1)) << e.name;
        EXPECT_EQ(p->p_enabled, 1);
    }
    EXPECT_EQ(out("Keys"), nullptr);
    EXPECT_EQ(sysmidi_numinports(), 3);
    short synth = in("Synth")->p_id;

    // Synth leaves, Pads arrives: the free letter a is Pads's.
    s_seq->set_ports({{20, 0, "Keys", true, false}, {28, 0, "Keys", true, false}, {32, 1, "Pads", false, true}});
    s_map->refresh(*s_seq);
    EXPECT_EQ(in("Synth"), nullptr);
    EXPECT_EQ(out("Synth"), nullptr);
    ASSERT_NE(out("Pads"), nullptr);
    EXPECT_EQ(out("Pads")->p_abbrev, 1);
    EXPECT_GT(out("Pads")->p_id, synth);
    EXPECT_EQ(out("Pads")->p_refnum, 32 * 256 + 1);
    // Unchanged ports keep their records.
    EXPECT_EQ(s_map->input_of(20, 0), in("Keys"));
    EXPECT_EQ(s_map->input_of(24, 0), nullptr);
}

TEST_F(HostMidiMap, InputReachesObjectsAndOutputReachesTheSequencer)
{
    s_seq->set_ports({{20, 0, "Keys", true, false}, {24, 0, "Synth", true, true}});
    s_map->refresh(*s_seq);
    t_object *notein = make("notein", {sym_atom("Keys")});
    std::vector<std::string> heard;
    listen(notein, heard);
    std::atomic<bool> running{true};
    std::atomic<int> changes{0};
    std::thread reader([&] { s_map->pump(*s_seq, running, [&] { changes++; }); });
    s_seq->push(data(20, 0, {0x90, 60, 100}));
    s_seq->push(data(24, 0, {0x90, 61, 100}));   // another port: not this notein's
    HostSeqEvent changed;
    changed.kind = HostSeqEvent::Changed;
    s_seq->push(changed);
    while (s_seq->pending() || changes.load() == 0)
        std::this_thread::yield();
    running = false;
    s_seq->wake();
    reader.join();
    drain();
    EXPECT_EQ(heard, (std::vector<std::string>{"2:1", "1:100", "0:60"}));
    EXPECT_EQ(changes.load(), 1);

    t_object *noteout = make("noteout", {sym_atom("Synth"), long_atom(2)});
    t_object *raw = make("midiout", {sym_atom("Synth")});
    t_atom a = long_atom(90);
    typedmess(noteout, gensym("in1"), 1, &a);
    typedmess(noteout, gensym("int"), 1, &a);
    std::vector<t_atom> sysex = {long_atom(0xF0), long_atom(1), long_atom(2), long_atom(0xF7)};
    typedmess(raw, gensym("list"), (long)sysex.size(), sysex.data());
    EXPECT_EQ(s_seq->sent, (std::vector<std::vector<unsigned char>>{{24, 0, 0x91, 90, 90}, {24, 0, 0xF0, 1, 2, 0xF7}}));
}

// Runs the reader loop until every event pushed so far has gone into the ring.
void pump_all(FakeSeq &seq, HostMap &map)
{
    std::atomic<bool> running{true};
    std::atomic<int> changes{0};
    std::thread reader([&] { map.pump(seq, running, [&] { changes++; }); });
    HostSeqEvent changed;
    changed.kind = HostSeqEvent::Changed;
    seq.push(changed);
    while (changes.load() == 0)
        std::this_thread::yield();
    running = false;
    seq.wake();
    reader.join();
}

TEST_F(HostMidiMap, LongSysexCrossesTheDriverWholeBothWays)
{
    auto *seq = new CodingSeq();
    delete s_seq;
    s_seq = seq;
    s_seq->set_ports({{20, 0, "Keys", true, false}, {24, 0, "Synth", false, true}, {32, 1, "Pads", false, true}});
    s_map->refresh(*s_seq);

    t_object *sysexin = make("sysexin", {sym_atom("Keys")});
    std::vector<std::string> heard, expected;
    listen(sysexin, heard);
    for (long length : {600L, 5000L}) {
        std::vector<unsigned char> message = sysex(length);
        seq->arrive(20, 0, message);
        for (unsigned char b : message)
            expected.push_back("0:" + std::to_string(b));
    }
    pump_all(*s_seq, *s_map);
    while (sysmidi_ringpending())
        drain();
    EXPECT_EQ(heard, expected);

    // Out: a long message in two lists with another port's note between.
    t_object *synth = make("midiout", {sym_atom("Synth")});
    t_object *pads = make("midiout", {sym_atom("Pads")});
    std::vector<unsigned char> message = sysex(5000);
    auto send = [](t_object *x, const unsigned char *b, long n) {
        std::vector<t_atom> list;
        for (long i = 0; i < n; i++)
            list.push_back(long_atom(b[i]));
        typedmess(x, gensym("list"), n, list.data());
    };
    const unsigned char note[3] = {0x90, 60, 100};
    send(synth, message.data(), 600);
    send(pads, note, 3);
    send(synth, message.data() + 600, (long)message.size() - 600);
    std::vector<unsigned char> to_synth;
    long notes = 0;
    for (const std::vector<unsigned char> &event : s_seq->sent) {
        ASSERT_GE(event.size(), 3u);
        EXPECT_LE((long)event.size() - 2, SYSMIDI_MAXRECORD);
        if (event[0] == 24)
            to_synth.insert(to_synth.end(), event.begin() + 2, event.end());
        else
            notes += event == std::vector<unsigned char>{32, 1, 0x90, 60, 100};
    }
    EXPECT_EQ(to_synth, message);
    EXPECT_EQ(notes, 1);
}

TEST_F(HostMidiMap, SysexLongerThanTheRingHoldsIsCountedAndReported)
{
    auto *seq = new CodingSeq();
    delete s_seq;
    s_seq = seq;
    s_seq->set_ports({{20, 0, "Keys", true, false}});
    s_map->refresh(*s_seq);
    make("sysexin", {sym_atom("Keys")});
    while (sysmidi_ringpending())
        drain();
    t_sysmidi_ringstats before, after;
    sysmidi_ringstats(&before);

    const long length = 200000;   // more than the ring's 150,000 bytes
    seq->arrive(20, 0, sysex(length));
    pump_all(*s_seq, *s_map);
    ConsoleCapture cap;
    while (sysmidi_ringpending())
        drain();
    sysmidi_ringstats(&after);
    // Losses are reported at most once a second: an earlier report may hold
    // this one back for a while.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (!cap.mentions(1, "input packets dropped") && std::chrono::steady_clock::now() < until) {
        drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const long records = (length + SYSMIDI_MAXRECORD - 1) / SYSMIDI_MAXRECORD;
    EXPECT_GT(after.s_dropped, before.s_dropped);
    EXPECT_EQ((after.s_delivered - before.s_delivered) + (after.s_dropped - before.s_dropped), records);
    EXPECT_TRUE(cap.mentions(1, "input packets dropped")) << ::testing::PrintToString(cap.texts());
}

TEST_F(HostMidiMap, EventsTheDecoderRefusesAreCountedAndReported)
{
    s_seq->set_ports({{20, 0, "Keys", true, false}});
    s_map->refresh(*s_seq);
    ConsoleCapture cap;
    HostSeqEvent refused;
    refused.kind = HostSeqEvent::Refused;
    refused.client = 20;
    s_seq->push(refused);
    s_seq->push(refused);
    pump_all(*s_seq, *s_map);
    EXPECT_EQ(s_map->refused(), 2);
    EXPECT_TRUE(cap.mentions(1, "input events refused")) << ::testing::PrintToString(cap.texts());
}

TEST_F(HostMidiMap, PortsLeavingWhileInputFlowsLoseOnlyTheirOwnInput)
{
    s_seq->set_ports({{20, 0, "Keys", true, false}, {40, 0, "Flaky", true, false}});
    s_map->refresh(*s_seq);
    std::atomic<bool> running{true};
    std::thread reader([&] { s_map->pump(*s_seq, running, [] {}); });
    std::thread device([&] {
        for (int i = 0; i < 2000; i++) {
            s_seq->push(data(40, 0, {0x90, 1, 1}));
            if (i % 8 == 0)
                std::this_thread::yield();
        }
    });
    for (int i = 0; i < 50; i++) {
        s_seq->set_ports({{20, 0, "Keys", true, false}});
        s_map->refresh(*s_seq);
        drain();
        s_seq->set_ports({{20, 0, "Keys", true, false}, {40, 0, "Flaky", true, false}});
        s_map->refresh(*s_seq);
        drain();
    }
    device.join();
    while (s_seq->pending())
        std::this_thread::yield();
    running = false;
    s_seq->wake();
    reader.join();
    drain();
    ASSERT_NE(in("Keys"), nullptr);
    EXPECT_EQ(s_map->input_of(20, 0), in("Keys"));
}

// The ports are opened once for the whole process: the first MIDI object is
// made in a process of its own.
TEST_F(HostMidiMap, TheFirstMidiObjectOpensTheDriversPortsOnce)
{
    expect_in_fresh_process([this] {
        EXPECT_EQ(s_openports, 0);
        make("notein");
        EXPECT_EQ(s_openports, 1);
        make("midiout");
        make("ctlin");
        EXPECT_EQ(s_openports, 1);
    });
}

// The program's driver folder: without a sequencer device hostmidi says so
// once and the loopback driver stands in; with one, hostmidi lists its ports.
// Drivers and their ports stay loaded: the folder is loaded in a process of
// its own, where no other test's ports are.
TEST(HostMidiDevice, ProgramDriversRunWithOrWithoutASequencer)
{
    expect_in_fresh_process([] {
        std::string folder;
        for (auto &e : std::filesystem::directory_iterator(std::string(ZUN_FRAMEWORKS_DIR) + "/.."))
            if (std::filesystem::exists(e.path() / "mididrivers" / "hostmidi.zno"))
                folder = (e.path() / "mididrivers").string();
        ASSERT_FALSE(folder.empty());
        machoglue_setfolders(ZUN_FRAMEWORKS_DIR, "/nonexistent");
        machoglue_init();
        short path = 0;
        char name[MAX_PATH_CHARS];
        ASSERT_EQ(path_frompathname(folder.c_str(), &path, name), 0);
        ConsoleCapture cap;
        long added = sysmidi_loadfolder(path);
        bool device = std::filesystem::exists("/dev/snd/seq");
        if (device) {
            EXPECT_EQ(added, 1);
            sysmidi_listinfo();
            EXPECT_TRUE(cap.contains(0, "input ports"));
            GTEST_LOG_(INFO) << "sequencer ports listed: " << sysmidi_numinports() << " in";
            return;
        }
        EXPECT_EQ(added, 1);   // the loopback driver
        long told = 0;
        for (auto &l : cap.lines(0))
            told += l.text == "hostmidi: no MIDI sequencer device (/dev/snd/seq): MIDI runs without it";
        EXPECT_EQ(told, 1);
        EXPECT_NE(sysmidi_nametoport(gensym("loopback"), 1), nullptr);
        // A second look at the folder does not say it again.
        sysmidi_loadfolder(path);
        told = 0;
        for (auto &l : cap.lines(0))
            told += l.text.rfind("hostmidi: no MIDI", 0) == 0;
        EXPECT_EQ(told, 1);
    });
}

} // namespace
