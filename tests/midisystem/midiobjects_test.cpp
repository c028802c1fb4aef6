// MIDI objects through the loopback driver: what output objects send comes
// back to input objects of the same port pair, by port name and letter,
// with the channel rules of each class; and the arguments' errors.
#include "console_capture.h"
#include <atomic>
#include <thread>

#include "midi_fixture.h"
#include "core/sched/timebase.h"

namespace {

class MidiObjects : public MidiTest {
protected:
    void SetUp() override
    {
        MidiTest::SetUp();
        make_pair("near", 0, 0);
        make_pair("far", 16, 6);   // the letter f
        drain();
    }
};

// Each case: an output object and its messages, an input object, and what
// the input object's outlets send (outlet:value, in order).
struct Case {
    const char *out;
    std::vector<t_atom> outargs;
    std::vector<std::pair<const char *, long>> sends;   // message, value
    const char *in;
    std::vector<t_atom> inargs;
    std::vector<std::string> heard;
};

TEST_F(MidiObjects, OutputObjectsReachInputObjectsWithTheirChannelRules)
{
    const Case cases[] = {
        // Notes: velocity stored, then the pitch sends; channel outlet first.
        {"noteout", {sym_atom("near"), long_atom(3)}, {{"in1", 100}, {"int", 60}}, "notein", {sym_atom("near")},
         {"2:3", "1:100", "0:60"}},
        {"noteout", {sym_atom("near"), long_atom(3)}, {{"int", 60}}, "notein", {sym_atom("near"), long_atom(3)},
         {"1:0", "0:60"}},
        // The channel within the port: 3 on the port with offset 16 by letter.
        {"noteout", {sym_atom("f"), long_atom(3)}, {{"in1", 90}, {"int", 61}}, "notein",
         {sym_atom("f"), long_atom(3)}, {"1:90", "0:61"}},
        {"noteout", {sym_atom("f"), long_atom(4)}, {{"in1", 90}, {"int", 61}}, "notein",
         {sym_atom("f"), long_atom(3)}, {}},
        // Controllers: one controller, or all with the number outlet.
        {"ctlout", {sym_atom("near"), long_atom(7), long_atom(2)}, {{"int", 99}}, "ctlin",
         {sym_atom("near"), long_atom(7)}, {"1:2", "0:99"}},
        {"ctlout", {sym_atom("near"), long_atom(7), long_atom(2)}, {{"int", 99}}, "ctlin",
         {sym_atom("near"), long_atom(8)}, {}},
        {"ctlout", {sym_atom("near")}, {{"int", 5}}, "ctlin", {sym_atom("near")}, {"2:1", "1:1", "0:5"}},
        {"ctlout", {sym_atom("near"), long_atom(0)}, {{"int", 5}}, "ctlin", {sym_atom("near"), long_atom(128)},
         {"1:1", "0:5"}},
        {"polyout", {sym_atom("near"), long_atom(64), long_atom(1)}, {{"int", 33}}, "polyin", {sym_atom("near")},
         {"2:1", "1:64", "0:33"}},
        // Programs count from 1 at both ends; values are clamped.
        {"pgmout", {sym_atom("near"), long_atom(1)}, {{"int", 1}}, "pgmin", {sym_atom("near")}, {"1:1", "0:1"}},
        {"pgmout", {sym_atom("near"), long_atom(1)}, {{"int", 0}, {"int", 200}}, "pgmin",
         {sym_atom("near"), long_atom(1)}, {"0:1", "0:128"}},
        {"touchout", {sym_atom("near"), long_atom(16)}, {{"int", 77}}, "touchin", {sym_atom("near")},
         {"1:16", "0:77"}},
        {"bendout", {sym_atom("near"), long_atom(1)}, {{"int", 64}}, "bendin", {sym_atom("near")}, {"1:1", "0:64"}},
        // Without a port name the channel picks the port: 20 is channel 4 of "far".
        {"noteout", {long_atom(20)}, {{"in1", 1}, {"int", 62}}, "notein", {sym_atom("far")},
         {"2:4", "1:1", "0:62"}},
        // An input object without a port counts channels across ports.
        {"noteout", {sym_atom("far"), long_atom(1)}, {{"in1", 1}, {"int", 63}}, "notein", {long_atom(17)},
         {"1:1", "0:63"}},
        // Raw bytes, one message per packet back at raw input objects.
        {"midiout", {sym_atom("near")}, {{"int", 0xC0}, {"int", 5}}, "midiin", {sym_atom("near")},
         {"0:192", "0:5"}},
        {"midiout", {sym_atom("near")}, {{"int", 0xF8}}, "rtin", {sym_atom("near")}, {"0:248"}},
        {"midiout", {sym_atom("near")}, {{"int", 0xF8}}, "midiin", {sym_atom("near")}, {}},
        {"midiout", {sym_atom("near")}, {{"int", 0xF0}, {"int", 1}, {"int", 0xF7}}, "sysexin", {sym_atom("near")},
         {"0:240", "0:1", "0:247"}},
        // A raw input object given the number 1 listens to the port of offset 16.
        {"midiout", {sym_atom("far")}, {{"int", 0xD0}, {"int", 9}}, "midiin", {long_atom(1)}, {"0:208", "0:9"}},
    };
    int i = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(i++) + ": " + c.out + " to " + c.in);
        t_object *out = make(c.out, c.outargs);
        t_object *in = make(c.in, c.inargs);
        ASSERT_NE(out, nullptr);
        ASSERT_NE(in, nullptr);
        std::vector<std::string> heard;
        listen(in, heard);
        for (auto &[message, value] : c.sends) {
            t_atom a = long_atom(value);
            typedmess(out, gensym(message), 1, &a);
        }
        drain();
        EXPECT_EQ(heard, c.heard);
        m_objects.erase(std::remove(m_objects.begin(), m_objects.end(), in), m_objects.end());
        m_objects.erase(std::remove(m_objects.begin(), m_objects.end(), out), m_objects.end());
        object_free(in);
        object_free(out);
    }
}

TEST_F(MidiObjects, ListsFloatsAndPortMessages)
{
    t_object *out = make("midiout", {sym_atom("near")});
    t_object *raw = make("midiin", {sym_atom("far")});
    std::vector<std::string> heard;
    listen(raw, heard);
    typedmess(raw, gensym("port"), 1, std::vector<t_atom>{sym_atom("near")}.data());
    std::vector<t_atom> list = {long_atom(144), sym_atom("skip"), long_atom(60), long_atom(100)};
    typedmess(out, gensym("list"), (long)list.size(), list.data());
    drain();
    EXPECT_EQ(heard, (std::vector<std::string>{"0:144", "0:60", "0:100"}));

    heard.clear();
    t_object *pgm = make("pgmout", {sym_atom("near")});
    t_atom five;
    atom_setfloat(&five, 5.0);
    typedmess(pgm, gensym("float"), 1, &five);
    drain();
    EXPECT_EQ(heard, (std::vector<std::string>{"0:192", "0:4"}));

    // Disabled objects neither send nor receive.
    heard.clear();
    t_atom zero = long_atom(0);
    typedmess(raw, gensym("enable"), 1, &zero);
    typedmess(out, gensym("int"), 1, &zero);
    drain();
    EXPECT_TRUE(heard.empty());
}

TEST_F(MidiObjects, DeletedPortsMoveObjectsToTheirLetterOrTheFirstPort)
{
    make_pair("lettered", 32, 3);   // c
    t_object *out = make("noteout", {sym_atom("c")});
    t_object *in = make("notein", {sym_atom("c")});
    std::vector<std::string> heard;
    listen(in, heard);
    sysmidi_message("deleteoutport", {sym_atom("lettered")});
    sysmidi_message("deleteinport", {sym_atom("lettered")});
    // The first ports are now theirs: "loopback" carries the note.
    t_atom a = long_atom(64);
    typedmess(out, gensym("in1"), 1, &a);
    typedmess(out, gensym("int"), 1, &a);
    drain();
    EXPECT_EQ(heard, (std::vector<std::string>{"2:1", "1:64", "0:64"}));
}

TEST_F(MidiObjects, ArgumentsAndOutletsFollowTheClass)
{
    ConsoleCapture cap;
    t_atom half;
    atom_setfloat(&half, 0.5);
    EXPECT_EQ(make("notein", {sym_atom("near"), half}), nullptr);
    EXPECT_TRUE(cap.contains(1, "notein: bad argument"));
    EXPECT_EQ(make("tcin", {}), nullptr);
    EXPECT_EQ(make("tcin", {half}), nullptr);
    EXPECT_TRUE(cap.contains(1, "tcin: bad argument"));
    struct Outlets {
        const char *cls;
        std::vector<t_atom> args;
        long count;
    } outlets[] = {
        {"ctlin", {long_atom(7)}, 2}, {"ctlin", {}, 3},         {"ctlin", {long_atom(7), long_atom(3)}, 1},
        {"notein", {}, 3},            {"pgmin", {long_atom(2)}, 1}, {"midiin", {}, 1},
    };
    for (auto &o : outlets) {
        t_object *x = make(o.cls, o.args);
        ASSERT_NE(x, nullptr) << o.cls;
        long n = 0;
        while (outlet_nth(x, n))
            n++;
        EXPECT_EQ(n, o.count) << o.cls << " with " << o.args.size() << " arguments";
    }
}

} // namespace

namespace {

std::atomic<long> s_overdrive_heard{0};

struct Counter {
    t_object ob;
};

void counter_int(Counter *, t_atom_long)
{
    s_overdrive_heard++;
}

// In overdrive the timer thread dispatches input while the main thread
// makes and frees input objects and deletes ports: the chains and port
// records change only inside the region the dispatch holds.
TEST_F(MidiObjects, OverdriveDispatchMeetsObjectsAndPortsComingAndGoing)
{
    static t_class *counter = [] {
        t_class *c = class_new("midicounter", nullptr, nullptr, sizeof(Counter), nullptr, 0);
        class_addmethod(c, (method)counter_int, "int", ATOMTYPE_LONG, 0);
        class_register(gensym("nobox"), c);
        return c;
    }();
    auto *count = (t_object *)object_alloc(counter);
    t_object *steady = make("notein", {sym_atom("near")});
    outlet_add(outlet_nth(steady, 0), count);
    g_zun_overdrive = 1;
    systimer_setinterval(1.0);
    systimer_start();
    std::atomic<bool> sending{true};
    std::thread device([&] {
        t_midiportinfo *out = sysmidi_nametoport(gensym("near"), 0);
        while (sending.load()) {
            sysmidi_sendbytes(out, 3, 0x90, 60, 100);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    for (int i = 0; i < 100; i++) {
        t_object *x = (t_object *)object_new_typed(gensym("box"), gensym("notein"), 0, nullptr);
        make_pair("brief");
        std::this_thread::sleep_for(std::chrono::microseconds(500));
        sysmidi_message("deleteinport", {sym_atom("brief")});
        sysmidi_message("deleteoutport", {sym_atom("brief")});
        object_free(x);
    }
    sending = false;
    device.join();
    systimer_stop();
    g_zun_overdrive = 0;
    drain();
    object_free(steady);
    m_objects.erase(std::remove(m_objects.begin(), m_objects.end(), steady), m_objects.end());
    object_free(count);
    EXPECT_GT(s_overdrive_heard.load(), 0);
}

} // namespace
