// The global zun object: its settings messages with their accepted ranges,
// getters answering the thing bound to a name, the forwarding messages, the
// overdrive lock, options, the settings only the user changes, and messages
// it does not know.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "core/kernel/base/legacycolor.h"
#include "core/kernel/base/legacycolor_runtime.h"
#include "core/kernel/base/post.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/attr_args.h"
#include "core/files/io/filedialog.h"
#include "core/files/io/filetype.h"
#include "core/files/search/locatefile.h"
#include "core/files/search/nametab.h"
#include "core/files/paths/path.h"
#include "core/files/search/pathlist.h"
#include "core/files/search/userchoice_runtime.h"
#include "core/files/collectives/xpcoll.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/atom_build.h"
#include "core/kernel/messages/binbuf.h"
#include "core/kernel/messages/binbuf_eval.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/sched/sched.h"
#include "core/sched/sysqelem.h"
#include "core/shell/settings/preferences.h"
#include "core/shell/zun/zun.h"
#include "core/sched/timebase.h"
#include "jpatcherlib/patcher/data/clipboard.h"
#include "console_capture.h"
#include "open_collective.h"

namespace {

// A receiver bound to "zuntest": it records the answers of getters.
struct Receiver {
    t_object ob;
};

std::vector<std::string> g_answers;

void receiver_any(Receiver *, t_symbol *s, long ac, t_atom *av)
{
    std::string text = s->s_name;
    for (long i = 0; i < ac; i++) {
        char buf[64];
        if (atom_gettype(av + i) == ATOMTYPE_FLOAT)
            snprintf(buf, sizeof buf, " %g", atom_getfloat(av + i));
        else if (atom_gettype(av + i) == ATOMTYPE_SYMBOL)
            snprintf(buf, sizeof buf, " %s", atom_getsym(av + i)->s_name);
        else
            snprintf(buf, sizeof buf, " %ld", (long)atom_getlong(av + i));
        text += buf;
    }
    g_answers.push_back(text);
}

void receiver_int(Receiver *x, t_atom_long n)
{
    t_atom a;
    atom_setlong(&a, n);
    receiver_any(x, gensym("int"), 1, &a);
}

void receiver_float(Receiver *x, double f)
{
    t_atom a;
    atom_setfloat(&a, f);
    receiver_any(x, gensym("float"), 1, &a);
}

t_class *receiver_class()
{
    static t_class *c = [] {
        t_class *k = class_new("zuntest_receiver", nullptr, nullptr, sizeof(Receiver), nullptr, 0);
        class_addmethod(k, (method)receiver_int, "int", ATOMTYPE_LONG, 0);
        class_addmethod(k, (method)receiver_float, "float", ATOMTYPE_FLOAT, 0);
        class_addmethod(k, (method)receiver_any, "list", ATOMTYPE_GIMME, 0);
        class_addmethod(k, (method)receiver_any, "anything", ATOMTYPE_GIMME, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

// Sends the zun object a message written as text ("setsleep 5").
void send(const std::string &text)
{
    long ac = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(atom_setparse(&ac, &av, text.c_str()), ERR_NONE);
    ASSERT_GT(ac, 0);
    typedmess(zun_object(), atom_getsym(av), ac - 1, av + 1);
    sysmem_freeptr(av);
}

// The answer a getter sends to "zuntest".
std::string ask(const std::string &getter)
{
    g_answers.clear();
    send(getter + " zuntest");
    return g_answers.empty() ? "(nothing)" : g_answers.back();
}

class ZunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        receiver_ = (t_object *)object_alloc(receiver_class());
        gensym("zuntest")->s_thing = receiver_;
        flushrate_ = g_zun_flushrate;
        increment_ = g_timer_increment;
    }
    void TearDown() override
    {
        gensym("zuntest")->s_thing = nullptr;
        object_free(receiver_);
        g_zun_flushrate = flushrate_;
        systimer_setinterval(increment_);
        zun_sleep_set(2);
    }
    t_object *receiver_ = nullptr;
    double flushrate_ = 0;
    double increment_ = 0;
};

TEST_F(ZunTest, SettersKeepTheirRangesAndGettersAnswerTheBoundThing)
{
    struct Case {
        const char *set;       // the message, or "" for none
        const char *getter;
        const char *answer;
    };
    const Case cases[] = {
        {"", "getsleep", "int 2"},   // start-up's last value
        {"interval 20", "sendinterval", "float 20"},
        {"interval 0.5", "sendinterval", "float 20"},
        {"interval 25", "sendinterval", "float 20"},
        {"refreshrate 60", "getrefreshrate", "float 60"},
        {"setslop 0.5", "getslop", "float 25"},
        {"setslop 30", "getslop", "float 30"},
        {"setpollthrottle 0", "getpollthrottle", "int 20"},
        {"setpollthrottle 5", "getpollthrottle", "int 5"},
        {"setpollthrottle 20", "getpollthrottle", "int 20"},
        {"setqueuethrottle 12", "getqueuethrottle", "int 12"},
        {"setqueuethrottle 10", "getqueuethrottle", "int 10"},
        {"setsysqelemthrottle -3", "getsysqelemthrottle", "int 1000"},
        {"seteventinterval 0", "geteventinterval", "int 2"},
        {"seteventinterval 6", "geteventinterval", "int 6"},
        {"seteventinterval 2", "geteventinterval", "int 2"},
        {"setsleep -1", "getsleep", "int 2"},
        {"setsleep 0", "getsleep", "int 0"},
        {"setdefaultpatcherwidth 100", "getdefaultpatcherwidth", "int 600"},
        {"setdefaultpatcherwidth 101", "getdefaultpatcherwidth", "int 101"},
        {"fixwidthratio 1.5", "getfixwidthratio", "float 1.5"},
        {"setdlgtofilepath 1", "getsetdlgtofilepath", "int 1"},
        {"autoboxedit 1", "getautoboxedit_patching", "int 1"},
        {"selecttextonclick_presentation 1", "getselecttextonclick_presentation", "int 1"},
        {"enablerefresh 0", "getenablerefresh", "int 0"},
        {"enablerefresh 1", "getenablerefresh", "int 1"},
        {"", "getruntime", "int 1"},
        {"", "getsystem", "macintosh"},
        {"", "getimportfontscale", "float 1"},
    };
    sched_setslop(25, nullptr);
    for (const Case &c : cases) {
        if (*c.set)
            send(c.set);
        EXPECT_EQ(ask(c.getter), c.answer) << c.set;
    }
    sched_setslop(25, nullptr);
    send("setdefaultpatcherwidth 600");
    send("fixwidthratio 1");
    send("setdlgtofilepath 0");
    send("autoboxedit 0");
    send("selecttextonclick_presentation 0");
    // The preference shares the save-dialog flag with its message.
    EXPECT_EQ(object_attr_getchar(zun_object(), gensym("savedialogshowsfilelocation")), 0);
}

TEST_F(ZunTest, BoxColoursSetEntriesOneToFifteenOfTheTableAsHighBytes)
{
    struct Guard {
        ~Guard() { boxcolor_reset(); }
    } guard;
    EXPECT_EQ(ask("getboxcolor 0"), "list 170 170 170");
    send("boxcolor 3 255 0 0 0");
    const RGBColor red{0xFF00, 0, 0};
    EXPECT_EQ(boxcolor_rgb2index(&red), 3);
    EXPECT_EQ(ask("getboxcolor 3"), "list 255 0 0");
    send("boxcolor 0 255 0 0 0");
    send("boxcolor 16 0 255 0 0");
    EXPECT_EQ(ask("getboxcolor 0"), "list 170 170 170");
    const RGBColor green{0, 0xFF00, 0};
    EXPECT_EQ(boxcolor_rgb2index(&green), -1);
}

TEST_F(ZunTest, AGetterWithNothingBoundToItsNameDoesNothing)
{
    gensym("zuntest")->s_thing = nullptr;
    EXPECT_EQ(ask("getsleep"), "(nothing)");
}

TEST_F(ZunTest, SystemAndRuntimeForwardOnlyTheirOwnForms)
{
    struct Case {
        const char *message;
        long sleep;   // the sleep value afterwards (it starts at 2)
    };
    const Case cases[] = {
        {"system macintosh setsleep 5", 5},
        {"system windows setsleep 5", 2},
        {"system macintosh", 2},
        {"runtime 1 setsleep 5", 5},
        {"runtime 0 setsleep 5", 2},
        {"runtime 1. setsleep 5", 2},
    };
    for (const Case &c : cases) {
        zun_sleep_set(2);
        send(c.message);
        EXPECT_EQ(zun_sleep_get(), c.sleep) << c.message;
    }
}

TEST_F(ZunTest, OverdriveLocksNestAndTheLastUnlockRestoresTheSavedState)
{
    auto *x = (t_zun *)zun_object();
    auto overdrive = [] { return std::atomic_ref<char>(g_zun_overdrive).load(); };
    send("preempt 0");
    zun_lockoverdrive(x, 0);
    zun_lockoverdrive(x, 0);
    EXPECT_EQ(overdrive(), 0);
    zun_unlockoverdrive(x, 0);
    EXPECT_EQ(overdrive(), 1);   // still held once: on
    zun_unlockoverdrive(x, 0);
    EXPECT_EQ(overdrive(), 0);   // the saved state
    zun_unlockoverdrive(x, 0);   // no lock left: nothing changes
    EXPECT_EQ(overdrive(), 0);
    send("preempt 1");
    EXPECT_EQ(ask("checkpreempt"), "int 1");
    EXPECT_EQ(object_attr_getchar(zun_object(), gensym("overdrive")), 1);
    send("setoption overdrive 0");
    EXPECT_EQ(overdrive(), 0);
    EXPECT_EQ(ask("checkpreempt"), "int 0");
}

TEST_F(ZunTest, EventIntervalSetOnTheTimerThreadDoesNotRaceTheMainThread)
{
    std::thread writer([] {
        for (int i = 1; i <= 200; i++)
            send("seteventinterval " + std::to_string(i % 7 + 1));
    });
    for (int i = 0; i < 200; i++)
        EXPECT_GE(object_attr_getlong(zun_object(), gensym("eventinterval")), 1);
    writer.join();
    send("seteventinterval 2");
}

// Settings that widen what may load or run: every road a document, pasted
// text or code takes to them is refused with one line naming the setting,
// and the user's own preferences file sets them.
TEST_F(ZunTest, SettingsThatWidenWhatMayRunChangeOnlyByTheUser)
{
    const std::string refused = ": refused: only the user's preferences, windows and command line change ";
    const std::string native = "collectivenativecode" + refused + "the loading of native code from collectives";
    struct Case {
        const char *road;
        void (*take)();
        std::string line;
    };
    const Case cases[] = {
        {"message", [] { send("collectivenativecode 1"); }, native},
        {"forwarded by system", [] { send("system macintosh collectivenativecode 1"); }, native},
        {"forwarded by runtime", [] { send("runtime 1 collectivenativecode 1"); }, native},
        {"document text",
         [] {
             char text[] = "zun collectivenativecode 1;";
             char *at = text;
             t_binbuf *b = binbuf_new();
             binbuf_text(b, &at, (long)strlen(text));
             binbuf_eval(b, 0, nullptr, nullptr);
             binbuf_free(b);
         },
         native},
        {"pasted text",
         [] {
             std::string text = "#N vpatcher 10 10 200 200;\nzun collectivenativecode 1;\n#P pop;\n";
             auto *clip = (t_clipboard *)object_new(gensym("nobox"), gensym("clipboard"));
             clipboard_setdata(clip, (long)text.size(), CLIPBOARD_TYPE_TEXT, text.data());
             if (t_object *pasted = clipboard_newfrom(clip))
                 object_free(pasted);
             object_free(clip);
         },
         native},
        {"code", [] { preferences_setchar("collectivenativecode", 1); }, native},
        {"option", [] { send("setoption usesearchpath 1"); }, "usesearchpath" + refused + "the search path"},
        {"help path", [] { send("sethelppath /tmp"); }, "sethelppath" + refused + "the help path"},
        {"action path", [] { send("setactionpath /tmp"); }, "setactionpath" + refused + "the action path"},
        {"search path", [] { send("setsearchpath 1 /tmp"); }, "setsearchpath" + refused + "the search path"},
    };
    long searched = path_listcount(*path_searchlist());
    for (const Case &c : cases) {
        ConsoleCapture cap;
        c.take();
        EXPECT_EQ(cap.texts(POST_KIND_ERROR), std::vector<std::string>{c.line}) << c.road;
        EXPECT_EQ(xpcoll_nativecodeallowed(), 0) << c.road;
        EXPECT_EQ(preferences_getchar("collectivenativecode"), 0) << c.road;
        EXPECT_EQ(path_listcount(*path_searchlist()), searched) << c.road;
    }

    // The user's preferences file turns it on, and only the user's own
    // settings turn it off again.
    std::string folder = std::string(getenv("XDG_CONFIG_HOME")) + "/Zun";
    mkdir(folder.c_str(), 0755);
    std::string file = folder + "/" + PREFERENCES_FILENAME;
    std::ofstream(file) << R"({ "preferences" : { "collectivenativecode" : 1 } })";
    {
        ConsoleCapture cap;
        preferences_startup();
        EXPECT_EQ(cap.count(POST_KIND_ERROR), 0u);
    }
    EXPECT_EQ(xpcoll_nativecodeallowed(), 1);
    send("collectivenativecode 0");
    EXPECT_EQ(xpcoll_nativecodeallowed(), 1);
    {
        UserChoice user;
        send("collectivenativecode 0");
    }
    EXPECT_EQ(xpcoll_nativecodeallowed(), 0);
    EXPECT_FALSE(userchoice_isopen());
    unlink(file.c_str());
    preferences_startup();   // nothing kept of the file
}

TEST_F(ZunTest, AcceptedMessagesThatDoNothingAndUnknownOnesReportedAsZun)
{
    ConsoleCapture console;
    send("granularity 3");
    send("db.disable");
    EXPECT_EQ(console.count(), 0u);
    send("nosuchmessage 1");
    auto lines = console.lines(POST_KIND_ERROR);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].object, zun_object());   // the console names it by its class, "zun"
    EXPECT_EQ(lines[0].text, "doesn't understand \"nosuchmessage\"");
}

} // namespace

TEST_F(ZunTest, FileMessagesReachTheFileLayer)
{
    std::string folder = std::string(getenv("HOME")) + "/zuntest_files";
    mkdir(folder.c_str(), 0755);
    {
        UserChoice user;                 // as the user's saved entries send it
        send("setsearchpath 3 " + folder + " mine");
    }
    t_symbol *entry = nullptr;
    path_getprefstring(PATHLIST_SEARCH, 3, &entry);
    EXPECT_EQ(std::string(entry->s_name), folder);
    short id = 0;
    char leaf[MAX_FILENAME_CHARS];
    ASSERT_EQ(path_frompathname(folder.c_str(), &id, leaf), 0);
    EXPECT_TRUE(path_inlist(*path_searchlist(), id));

    send("setdialogpath TEXT " + folder);
    short remembered = 0;
    EXPECT_EQ(fileutils_getdialogpath(FOURCC('T', 'E', 'X', 'T'), &remembered), 0);
    EXPECT_EQ(remembered, id);

    send("objectfile zt_obj zt_file zt_help");
    char text[MAX_FILENAME_CHARS];
    EXPECT_EQ(nametab_filename(text, gensym("zt_obj")), 1);
    EXPECT_STREQ(text, "zt_file");

    send("useslowbutcompletesearching 1");
    EXPECT_EQ(locatefile_getslowsearch(), 1);
    send("useslowbutcompletesearching 0");
    send("setoption searchformissingfiles 0");
    EXPECT_EQ(locatefile_getexclusive(), 1);
    send("setoption searchformissingfiles 1");
    EXPECT_EQ(locatefile_getexclusive(), 0);

    ConsoleCapture cap;
    send("paths");
    EXPECT_TRUE(cap.contains(0, "-- search paths:"));
    g_answers.clear();
    send("sendapppath zuntest");
    ASSERT_EQ(g_answers.size(), 1u);
    char app[MAX_PATH_CHARS];
    path_topathname(path_getapppath(), nullptr, app);
    EXPECT_EQ(g_answers[0], std::string(app) + "/");

    // "dumpxpcolls" turns the collective reader's trace on standard output
    // on and off.
    static const char empty[] = "zn@c\0\0\0\x10\0\0\0\0\0\0\0\x10" "dlst\0\0\0\x08";
    auto open_empty = [] {
        t_filehandle f = nullptr;
        sysfile_openptrsize((char *)empty, sizeof empty - 1, 0, &f);
        OpenCollective x(xpcoll_opensysfile("traced.znf", FOURCC('z', 'n', '@', 'c'), f, 0, 0, nullptr));
        ASSERT_NE(x, nullptr);
    };
    for (int on : {1, 0}) {
        send("dumpxpcolls " + std::to_string(on));
        StdoutCapture out;
        open_empty();
        EXPECT_EQ(out.occurrences("(traced.znf) reading directory: starts at offset 16"), (size_t)on);
    }
}
