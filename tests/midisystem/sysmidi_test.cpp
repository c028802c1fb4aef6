// The MIDI system: drivers from a folder, ports made and deleted on request
// with their errors, names and letters, the port listing, and settings
// files written and replayed (ports made on request included), with only
// the system's port settings and the driver reachable from such a file.
#include <fstream>
#include <sstream>

#include "console_capture.h"
#include "core/kernel/containers/linklist.h"
#include "fresh_process.h"
#include "core/files/io/textpreferences.h"
#include "midi_fixture.h"
#include "midisystem/sysmidi_internal.h"

namespace {

class SysMidi : public MidiTest {};

// The tests' start finds no driver folder (the tests keep theirs under
// another name): it says so once, and runs on. Drivers stay loaded, so the
// start is looked at in a process where no test loaded one.
TEST(SysMidiStart, WithoutADriverTheStartSaysSoOnce)
{
    expect_in_fresh_process([] {
        ConsoleCapture cap(true);
        long told = 0;
        for (auto &l : cap.lines(1))
            told += l.text == "No midi driver folder or default driver";
        EXPECT_EQ(told, 1);
        EXPECT_NE(sysmidi_getinstance(), nullptr);
        EXPECT_EQ(sysmidi_hasdriver(), 0);
        EXPECT_EQ(sysmidi_numinports(), 0);
    });
}

std::string prefs_file(const char *name)
{
    short path = 0;
    char folder[MAX_PATH_CHARS] = {};
    char full[MAX_PATH_CHARS] = {};
    if (preferences_path(nullptr, 1, &path) != 0 || path_topathname(path, nullptr, folder) != 0 ||
        path_nameconform(folder, full, PATH_STYLE_SLASH, PATH_TYPE_BOOT) != 0)
        return {};
    return std::string(full) + "/" + name;
}

std::string read_text(const std::string &file)
{
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST_F(SysMidi, LoopbackDriverMakesItsPairAndTheListingNamesEveryPort)
{
    ASSERT_EQ(sysmidi_hasdriver(), 1);
    t_midiportinfo *in = sysmidi_nametoport(gensym("loopback"), 1);
    ASSERT_NE(in, nullptr);
    ASSERT_NE(sysmidi_nametoport(gensym("loopback"), 0), nullptr);
    make_pair("listed", 16, 3);
    t_midiportinfo *listed = sysmidi_nametoport(gensym("listed"), 1);
    ConsoleCapture cap;
    sysmidi_listinfo();
    std::vector<std::string> lines;
    for (auto &l : cap.lines())
        lines.push_back(l.text);
    const std::vector<std::string> expected = {
        "input ports",
        " 1 -- loopback (loopback) - 0 " + std::to_string(in->p_id) + " 0",
        " 2 -- listed (loopback) c 0 " + std::to_string(listed->p_id) + " 16",
        "output ports",
        " 1 -- loopback (loopback) - 0 " + std::to_string(sysmidi_nametoport(gensym("loopback"), 0)->p_id) + " 0",
        " 2 -- listed (loopback) c 0 " + std::to_string(sysmidi_nametoport(gensym("listed"), 0)->p_id) + " 16",
    };
    EXPECT_EQ(lines, expected);
}

TEST_F(SysMidi, PortNamesAndLettersResolveByTheRules)
{
    make_pair("b");
    make_pair("second", 16, 2);   // the letter b
    short first = sysmidi_indextoport(0, 1)->p_id;
    struct Case {
        const char *name;
        short id, found, abbrev;
    } cases[] = {
        {"b", sysmidi_nametoport(gensym("b"), 1)->p_id, 1, 0},   // the name wins over the letter
        {"second", sysmidi_nametoport(gensym("second"), 1)->p_id, 1, 2},
        {"B", first, 0, 0},                                      // upper case is no letter
        {"nowhere", first, 0, 0},
    };
    for (const Case &c : cases) {
        short abbrev = -1, found = -1;
        EXPECT_EQ(sysmidi_parseport(gensym(c.name), 1, &abbrev, &found), c.id) << c.name;
        EXPECT_EQ(found, c.found) << c.name;
        EXPECT_EQ(abbrev, c.abbrev) << c.name;
    }
    sysmidi_nametoport(gensym("b"), 1)->p_abbrev = 5;
    short abbrev = 0, found = 0;
    EXPECT_EQ(sysmidi_parseport(gensym("b"), 1, &abbrev, &found), sysmidi_nametoport(gensym("b"), 1)->p_id);
    EXPECT_EQ(abbrev, 5);
}

TEST_F(SysMidi, RequestsForPortsReportTheirErrors)
{
    make_pair("taken");
    struct Case {
        const char *message;
        std::vector<t_atom> args;
        const char *error;
    } cases[] = {
        {"createinport", {}, "sysmidi: createinport: missing arguments"},
        {"createoutport", {long_atom(3)}, "sysmidi: createoutport: bad arguments"},
        {"createinport", {sym_atom("taken")}, "sysmidi: createinport: port taken already exists"},
        {"createinport", {sym_atom("fresh")}, "sysmidi: createinport: no driver hostmidi"},
        {"createinport", {sym_atom("fresh"), sym_atom("nodriver")}, "sysmidi: createinport: no driver nodriver"},
        {"deleteoutport", {sym_atom("ghost")}, "sysmidi: deleteoutport: no port ghost"},
        {"deleteinport", {}, "sysmidi: deleteinport: missing arguments"},
        {"driver", {long_atom(1)}, "sysmidi_driver: bad message"},
        {"inportinfo", {sym_atom("ghost"), sym_atom("r")}, "sysmidi: inportinfo: no port ghost"},
    };
    for (Case &c : cases) {
        ConsoleCapture cap;
        sysmidi_message(c.message, c.args);
        EXPECT_TRUE(cap.contains(1, c.error)) << c.message << ": " << cap.last_text();
    }
    // The driver is found without regard to letter case.
    sysmidi_message("createinport", {sym_atom("fresh"), sym_atom("LoopBack")});
    m_ports.push_back({"fresh", 1});
    EXPECT_NE(sysmidi_nametoport(gensym("fresh"), 1), nullptr);
}

TEST_F(SysMidi, PortListsComeAsKernelListsInOrder)
{
    make_pair("listed2");
    auto *list = (t_linklist *)object_method(sysmidi_getinstance(), gensym("getinports"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(linklist_getsize(list), sysmidi_numinports());
    for (long i = 0; i < linklist_getsize(list); i++)
        EXPECT_EQ(linklist_getindex(list, i), sysmidi_indextoport(i, 1));
}

TEST_F(SysMidi, DeletedPortsNeverGiveTheirIdsAgain)
{
    make_pair("gone");
    short old = sysmidi_nametoport(gensym("gone"), 1)->p_id;
    sysmidi_message("deleteinport", {sym_atom("gone")});
    EXPECT_EQ(sysmidi_nametoport(gensym("gone"), 1), nullptr);
    EXPECT_EQ(sysmidi_idtoport(old, 1), nullptr);
    make_pair("again");
    EXPECT_GT(sysmidi_nametoport(gensym("again"), 1)->p_id, old);
}

TEST_F(SysMidi, AutosetupGivesLettersAndOffsetsInListOrder)
{
    make_pair("p2");
    make_pair("p3");
    sysmidi_message("autosetup", {});
    for (long i = 0; i < 3; i++) {
        t_midiportinfo *p = sysmidi_indextoport(i, 1);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->p_abbrev, i + 1);
        EXPECT_EQ(p->p_offset, 16 * i);
    }
}

TEST_F(SysMidi, SettingsAreWrittenAtQuitAndRestoredWithPortsMadeOnRequest)
{
    make_pair("kept", 32, 4);
    sysmidi_message("portenable", {sym_atom("kept"), long_atom(0), long_atom(1)});
    EXPECT_EQ(sysmidi_nametoport(gensym("kept"), 0)->p_enabled, 0);
    sysmidi_stop();
    std::string text = read_text(prefs_file("midi@loopback.txt"));
    EXPECT_NE(text.find("#SM createport innum kept;"), std::string::npos) << text;
    EXPECT_NE(text.find("#SM portoffset outnum kept 32;"), std::string::npos) << text;
    EXPECT_NE(text.find("#SM portenable kept 0 1;"), std::string::npos) << text;

    // A new start: the ports made on request come back with their settings.
    sysmidi_message("deleteinport", {sym_atom("kept")});
    sysmidi_message("deleteoutport", {sym_atom("kept")});
    ASSERT_EQ(sysmidi_nametoport(gensym("kept"), 1), nullptr);
    zun::midi::prefs_read(zun::midi::driver_find(gensym("loopback")));
    for (short isinput = 0; isinput < 2; isinput++) {
        t_midiportinfo *p = sysmidi_nametoport(gensym("kept"), isinput);
        ASSERT_NE(p, nullptr) << isinput;
        EXPECT_EQ(p->p_offset, 32);
        EXPECT_EQ(p->p_abbrev, 4);
        EXPECT_EQ(p->p_dynamic, 1);
        EXPECT_EQ(p->p_enabled, isinput ? 1 : 0);
    }
}

TEST_F(SysMidi, SettingsFilesReachOnlyPortSettingsAndTheirDriver)
{
    make_pair("safe");
    std::ofstream(prefs_file("midi@loopback.txt"))
        << "#SM createinport evil loopback;\n"
        << "#SM driver stop;\n"
        << "zun quit;\n"
        << "max quit;\n"
        << "zun midi portoffset innum safe 48;\n";
    ConsoleCapture cap;
    zun::midi::prefs_read(zun::midi::driver_find(gensym("loopback")));
    EXPECT_EQ(sysmidi_nametoport(gensym("evil"), 1), nullptr);
    EXPECT_EQ(sysmidi_nametoport(gensym("safe"), 1)->p_offset, 48);
    EXPECT_EQ(cap.lines(1).size(), 4u) << cap.last_text();
    EXPECT_TRUE(cap.contains(1, "midi@loopback.txt: line ignored"));

    for (const char *bad : {"", "a/b", "..", "up..name"})
        EXPECT_FALSE(zun::midi::driver_name_safe(gensym(bad))) << bad;
    EXPECT_TRUE(zun::midi::driver_name_safe(gensym("hostmidi")));
}

TEST_F(SysMidi, PortInfoAndEnableReachReceiverAndPort)
{
    make_pair("shown", 16, 1);
    t_midiportinfo *p = sysmidi_nametoport(gensym("shown"), 1);
    sysmidi_message("enable", {long_atom(sysmidi_porttoindex(p, 1)), long_atom(0)});
    EXPECT_EQ(p->p_enabled, 0);
    std::vector<std::string> log;
    auto *probe = (Probe *)object_alloc(probe_class());
    probe->log = &log;
    probe->outlet = 0;
    class_addmethod(probe_class(), (method)probe_list, "infolist", ATOMTYPE_GIMME, 0);
    gensym("infoprobe")->s_thing = &probe->ob;
    ConsoleCapture cap;
    sysmidi_message("inportinfo", {sym_atom("shown"), sym_atom("infoprobe")});
    gensym("infoprobe")->s_thing = nullptr;
    object_free(probe);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], "0:shown loopback " + std::to_string(p->p_id) + " 1 16 0 1");
}

} // namespace
