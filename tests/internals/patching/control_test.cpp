// thispatcher, pcontrol and opened made from box texts: what reaches the
// patcher and when, what the loader is asked for, and which opened objects
// hear of a document.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include <sys/stat.h>

#include "builtin_fixture.h"
#include "console_capture.h"
#include "seam_scope.h"
#include "core/files/io/filetype.h"
#include "core/files/paths/path.h"
#include "core/files/search/pathlist.h"
#include "core/files/search/patcherload_seam.h"
#include "core/sched/qelem.h"
#include "internals/patching/patching.h"
#include "jpatcherlib/patcher/box/jbox.h"
#include "jpatcherlib/patcher/jpatcher_names.h"
#include "patcher_fixtures.h"
#include "relay_class.h"

namespace {

// A stand-in patcher: logs every message; "window getsize" answers through
// the outlet thispatcher lends it, as the patcher does.
struct FakePatcher {
    // The object header has to come first, since the kernel treats a pointer to the struct as a
    // t_object pointer.
    t_object ob;
};

// The message is logged before the answer goes out, so a "patcher:" line comes ahead of its "out:"
// line. The answer carries the incoming name, as in "window answer", and is skipped while no
// outlet is lent.
void fakepatcher_anything(FakePatcher *, t_symbol *s, long argc, t_atom *argv)
{
    probe_log().push_back(std::string("patcher: ") + s->s_name + (argc ? " " + atoms_text(argc, argv) : ""));
    if (auto *out = (t_outlet *)gensym("g_thispatcher_out")->s_thing) {
        t_atom a;
        atom_setsym(&a, gensym("answer"));
        outlet_anything(out, s, 1, &a);
    }
}

t_class *fakepatcher_class()
{
    // The static keeps one class for the whole run. It is not registered under a name, so objects
    // of it are made only through this pointer.
    static t_class *c = [] {
        t_class *k = class_new("controltest_patcher", nullptr, nullptr, sizeof(FakePatcher), nullptr, 0);
        class_addmethod(k, (method)fakepatcher_anything, "anything", ATOMTYPE_GIMME, 0);
        return k;
    }();
    return c;
}

class ControlTest : public BuiltinTest {
protected:
    // Makes the box with the stand-in patcher as the one being built.
    t_object *make_in_patcher(const char *text)
    {
        // One patcher is made on the first call and shared by the later boxes of the same test.
        if (!m_patcher) {
            m_patcher = (t_object *)object_alloc(fakepatcher_class());
            // Goes to the front so that the newest box remains the last entry, which a test that
            // calls pop_back relies on.
            m_made.insert(m_made.begin(), m_patcher);
        }
        t_object *before = gensym("#P")->s_thing;
        gensym("#P")->s_thing = m_patcher;
        t_object *x = make(text);
        gensym("#P")->s_thing = before;
        return x;
    }
    t_object *m_patcher = nullptr;
};

TEST_F(ControlTest, ThispatcherClosesOnlyAfterTheSendingMessageReturned)
{
    t_object *tp = make_in_patcher("thispatcher");
    ASSERT_EQ(gensym("#Q")->s_thing, tp);
    connect(tp, 0, probe("out"), 0);
    // "wclose" waits in the queue while "window getsize" goes through at once, so the second
    // message sent is the first one logged. sched_dequeue then delivers the close.
    send(tp, 0, "wclose");
    send(tp, 0, "window getsize");   // from the file: "#Q" still names it
    EXPECT_EQ(log(), (Lines{"patcher: window getsize", "out: window answer"}));
    sched_dequeue();
    EXPECT_EQ(log(), (Lines{"patcher: wclose", "out: wclose answer"}));

    // "end" unbinds "#Q", and from then on a "window" message is queued as well. "script" still
    // passes at once, so it overtakes "window flags grow".
    send(tp, 0, "end");
    EXPECT_EQ(gensym("#Q")->s_thing, nullptr);
    send(tp, 0, "window flags grow");
    send(tp, 0, "script send x 1");
    EXPECT_EQ(log(), (Lines{"patcher: script send x 1", "out: script answer"}));
    sched_dequeue();
    EXPECT_EQ(log(), (Lines{"patcher: window flags grow", "out: window answer"}));
    // The outlet is lent only while a message is being passed on, so nothing is bound once the
    // queue has run.
    EXPECT_EQ(gensym("g_thispatcher_out")->s_thing, nullptr);
}

TEST_F(ControlTest, AFreedThispatcherLeavesQUnbound)
{
    t_object *tp = make_in_patcher("thispatcher");
    ASSERT_EQ(gensym("#Q")->s_thing, tp);
    // The thispatcher is the newest entry of m_made; it is taken off before the free so that no
    // dead pointer stays in the list.
    m_made.pop_back();
    object_free(tp);
    EXPECT_EQ(gensym("#Q")->s_thing, nullptr);
}

// ---- pcontrol: the loader's by-name load, asked for later.

struct LoadCall {
    std::string name;
    // argc counts the arguments after the patcher's name, so "load sub 1 2" records 2.
    long argc, front, reuse;
    bool operator==(const LoadCall &) const = default;
};

std::vector<LoadCall> &load_calls()
{
    static std::vector<LoadCall> calls;
    return calls;
}

// Records the call and returns null, so nothing is loaded. The record lives outside the test body
// because a plain function pointer carries no context.
void *fake_nameload(const char *name, long argc, t_atom *, long front, long reuse)
{
    load_calls().push_back({name, argc, front, reuse});
    return nullptr;
}

TEST_F(ControlTest, PcontrolLoadsByNameLaterAndNotForANumber)
{
    // Starting from a copy of the current seam changes this one entry and leaves the others as
    // they were.
    t_patcherload_seam seam = patcherload_seam();
    seam.nameload_patcher = fake_nameload;
    SeamScope<t_patcherload_seam> scope(patcherload_seam_install, seam);
    load_calls().clear();
    t_object *pc = make_in_patcher("pcontrol");
    for (const char *text : {"load 5", "load", "load sub 1 2", "shroud sub", "loadunique sub x"})
        send(pc, 0, text);
    // No load happens inside send; the requests are carried out by sched_dequeue.
    EXPECT_TRUE(load_calls().empty());
    sched_dequeue();
    // Five messages make three calls, as "load 5" and a bare "load" name no patcher. "shroud"
    // differs from "load" in front being 0, and "loadunique" in reuse being 1.
    EXPECT_EQ(load_calls(), (std::vector<LoadCall>{{"sub", 2, 1, 0}, {"sub", 0, 0, 0}, {"sub", 1, 1, 1}}));
}

// ---- opened: documents by type, newest first.

TEST_F(ControlTest, OpenedObjectsHearDocumentsOfTheirTypeNewestFirst)
{
    const char *boxes[] = {"opened TEXT", "opened TEXT", "opened", "opened TX"};
    for (const char *b : boxes) {
        t_object *x = make(b);
        ASSERT_NE(x, nullptr);
        // Taken before the two probes are made. Each round adds a box and two probes to m_made,
        // which is why the labels step by three.
        std::string label = std::to_string(m_made.size());
        connect(x, 1, probe((label + " file").c_str()), 0);
        connect(x, 2, probe((label + " type").c_str()), 0);
    }
    // Labels count the made objects: 1, 4, 7 and 10 from the oldest.
    struct Case {
        const char *name;
        t_fourcc type;
        long taken;
        Lines heard;
    };
    const Case cases[] = {
        {"a.txt", FOURCC('T', 'E', 'X', 'T'), 1,
         {"7 type: symbol TEXT", "7 file: symbol a.txt", "4 type: symbol TEXT", "4 file: symbol a.txt",
          "1 type: symbol TEXT", "1 file: symbol a.txt"}},
        {"b.jpg", FOURCC('J', 'P', 'E', 'G'), 1, {"7 type: symbol JPEG", "7 file: symbol b.jpg"}},
        // A short filter is filled with blanks.
        {"c.tx", FOURCC('T', 'X', ' ', ' '), 1,
         {"10 type: symbol TX  ", "10 file: symbol c.tx", "7 type: symbol TX  ", "7 file: symbol c.tx"}},
    };
    for (const Case &c : cases) {
        // The result tells that the document was taken, not by how many: a.txt is heard by three
        // objects and still gives 1.
        EXPECT_EQ(opened_load(c.name, 0, c.type), c.taken) << c.name;
        EXPECT_TRUE(log().empty()) << c.name;   // they report on the main thread's queue
        sched_dequeue();
        Lines heard;
        // Keeps only the lines of the file and type probes, so other output does not affect the
        // comparison.
        for (const std::string &line : log())
            if (line.find(" file: ") != std::string::npos || line.find(" type: ") != std::string::npos)
                heard.push_back(line);
        EXPECT_EQ(heard, c.heard) << c.name;
    }
}

// The handler patcher is loaded and brought to the front at once; the
// outlets report later, on the main thread's queue.
TEST_F(ControlTest, OpenedWithAHandlerFrontsItBeforeItsOutletsReport)
{
    std::string root = std::string(getenv("HOME")) + "/opened_handler";
    mkdir(root.c_str(), 0755);
    // The file must exist in a folder on the search path for the handler's name to be found. Its
    // content does not matter, because the loader below is replaced and never opens it.
    std::ofstream(root + "/controltest_handler.txt") << "max v2;";
    char name[MAX_FILENAME_CHARS];
    short folder = 0;
    ASSERT_EQ(path_frompathname(root.c_str(), &folder, name), 0);
    path_addsearchpath(folder, 0);
    // A lambda used as a plain function pointer cannot capture, so the probe is handed over in a
    // static. It is assigned on its own line because a static's initializer runs only once.
    static t_object *loaded = nullptr;
    loaded = probe("handler");
    t_patcherload_seam seam = patcherload_seam();
    // Returns the probe as if it were the loaded patcher, so the "front" message that follows
    // shows up in the log.
    seam.fileload_type = [](const char *file, short, t_fourcc type) -> void * {
        probe_log().push_back(std::string("load ") + file + " " + (type == FOURCC('T', 'E', 'X', 'T') ? "TEXT" : "?"));
        return loaded;
    };
    SeamScope<t_patcherload_seam> scope(patcherload_seam_install, seam);
    t_object *x = make("opened TEXT controltest_handler.txt");
    connect(x, 1, probe("file"), 0);
    EXPECT_EQ(opened_load("notes.txt", 0, FOURCC('T', 'E', 'X', 'T')), 1);
    sched_dequeue();
    // Takes the folder off the search path again so that later file searches are not affected by
    // this test.
    path_removepath(folder);
    // The first two lines come from opened_load itself and the last from sched_dequeue; reading
    // one log at the end shows their order.
    EXPECT_EQ(log(), (Lines{"load controltest_handler.txt TEXT", "handler: front", "file: symbol notes.txt"}));
}

TEST_F(ControlTest, OpenedWithAHandlerThatIsNotThereSaysSo)
{
    make("opened ZZZZ controltest_nohandler");
    ConsoleCapture cap;
    // The document still counts as taken when the handler cannot be found; only the console tells
    // of it.
    EXPECT_EQ(opened_load("d.zz", 0, FOURCC('Z', 'Z', 'Z', 'Z')), 1);
    EXPECT_TRUE(cap.contains(1, "can't open controltest_nohandler"));
    // Runs whatever opened_load left in the queue, so that it does not carry over into a later
    // test.
    sched_dequeue();
}

// ---- pcontrol's enable reaches the objects of the subpatchers it feeds.

struct Enabled {
    t_object ob;
    t_symbol *tag;
};

// Added as ATOMTYPE_CANT, so it receives a plain long and not atoms, and cannot be called by an
// ordinary message.
void enabled_enable(Enabled *x, long on)
{
    probe_log().push_back(std::string(x->tag->s_name) + " enable " + std::to_string(on));
}

// Declared ahead because the class needs its constructor and the constructor needs the class.
void *enabled_new(t_symbol *s, long argc, t_atom *argv);

t_class *enabled_class()
{
    static t_class *c = [] {
        t_class *k = class_new("controltest_enabled", (method)enabled_new, nullptr, sizeof(Enabled), nullptr,
                               ATOMTYPE_GIMME, 0);
        class_addmethod(k, (method)enabled_enable, "enable", ATOMTYPE_CANT, 0);
        // Registration in the "box" namespace is what lets a box text such as "controltest_enabled
        // e1" make one.
        class_register(gensym("box"), k);
        return k;
    }();
    return c;
}

void *enabled_new(t_symbol *, long argc, t_atom *argv)
{
    auto *x = (Enabled *)object_alloc(enabled_class());
    if (x)
        x->tag = argc > 0 ? atom_getsym(argv) : gensym("?");
    return x;
}

TEST_F(ControlTest, PcontrolEnableReachesTheObjectsOfConnectedSubpatchers)
{
    // The class has to be registered before the patcher is read, or its boxes could not be made.
    enabled_class();
    // The inlet box gives "p inner" the inlet that the cord from pcontrol needs. e1 sits directly
    // in that subpatcher and e2 one level further down.
    std::string inner = patcher_json({R"({"box": {"zunclass": "inlet", "id": "in", "patching_rect": [10.0, 10.0, 25.0, 25.0]}})",
                                      newobj_json("e1", "controltest_enabled e1", 10, 60),
                                      newobj_json("sub2", "p deeper", 10, 90, R"(, "patcher": )" +
                                          patcher_json({newobj_json("e2", "controltest_enabled e2")}))});
    Patcher p(patcher_json({newobj_json("pc", "pcontrol"), newobj_json("s", "p inner", 10, 60, R"(, "patcher": )" + inner)},
                           {cord_json("pc", 0, "s", 0)}));
    t_object *pc = jbox_get_object(jpatcher_getboxfromid(p, gensym("pc")));
    ASSERT_NE(pc, nullptr);
    // Discards anything logged while the patcher was being loaded.
    log();
    send(pc, 0, "enable 0");
    EXPECT_TRUE(log().empty());
    sched_dequeue();
    // Without a second argument only the connected subpatcher's own objects are reached, so e2
    // hears nothing. The extra 1 in "enable 1 1" carries the message into nested subpatchers too.
    EXPECT_EQ(log(), (Lines{"e1 enable 0"}));
    send(pc, 0, "enable 1 1");
    sched_dequeue();
    Lines heard = log();
    // Sorted so that the check does not depend on the order in which the objects are visited.
    std::sort(heard.begin(), heard.end());
    EXPECT_EQ(heard, (Lines{"e1 enable 1", "e2 enable 1"}));
}

} // namespace
