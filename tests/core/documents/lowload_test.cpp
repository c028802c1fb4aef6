// Loading patcher files end to end: a file of object boxes and cords opens
// by name, by drop or from memory, its objects are made from their texts,
// the load-bang pass runs once the outermost load is over and messages
// flow; abstractions take their arguments with "#0" numbering and padding;
// a patcher that loads itself is refused; readers that are not there yet
// say so on the console; collectives open their patchers; a patcher made
// from memory takes the extension prototype it is given; a file already
// shown in a window is not loaded again where the caller reuses windows.
#include <gtest/gtest.h>

#include <malloc.h>

#include <cstddef>
#include <cstdio>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "console_capture.h"
#include "fresh_process.h"
#include "core/files/io/filetype.h"
#include "core/documents/lowload.h"
#include "core/files/paths/fileref.h"
#include "core/files/search/pathlist.h"
#include "core/files/collectives/xpcoll.h"
#include "core/kernel/containers/attr.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/class_attr.h"
#include "core/kernel/containers/hashtab.h"
#include "core/kernel/memory/heapstats_runtime.h"
#include "core/kernel/objects/obex.h"
#include "core/sched/qelem.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/legacy.h"
#include "core/kernel/messages/outlet.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/patcher.h"
#include "jpatcherlib/patcher/box/jbox.h"
#include "jpatcherlib/patcher/jpatcher.h"
#include "jpatcherlib/patcher/jpatcher_names.h"
#include "patcher_fixtures.h"
#include "relay_class.h"
#include "test_folder.h"
#include "tick_standin.h"
#include "window_standin.h"

namespace {

constexpr long k_error = 1;

// The file text of a patcher dictionary.
std::string patcher_file(const std::string &patcher)
{
    return R"({"patcher": )" + patcher + "}";
}

// Relay lines of the log that say "bang" or "int".
std::vector<std::string> messages()
{
    std::vector<std::string> out;
    for (const std::string &line : relay_log())
        if (line.find(" loadbang ") == std::string::npos)
            out.push_back(line);
    return out;
}

class Loading : public TestFolder {
protected:
    void SetUp() override
    {
        TestFolder::SetUp();
        relay_class();
        relay_log().clear();
    }
    void TearDown() override
    {
        for (void *p : m_loaded)
            object_free(p);
        path_removepath(rootid);
    }
    TickStandIn m_tick;
    // Writes a file into the test's folder; search() then puts the folder
    // on the search path.
    void write(const std::string &name, const std::string &text)
    {
        std::ofstream(root + "/" + name) << text;
    }
    void search() { path_addsearchpath(rootid, 0); }
    // Keeps what was loaded until the test ends.
    t_object *keep(void *x)
    {
        if (x)
            m_loaded.push_back(x);
        return (t_object *)x;
    }
    std::vector<void *> m_loaded;
};

// A load-bang object wired through two relays: the bang flows along cords.
const std::string k_chain = patcher_file(patcher_json(
    {newobj_json("obj-1", "loadbang"), newobj_json("obj-2", "zunrelay first", 10, 60),
     newobj_json("obj-3", "zunrelay second", 10, 90)},
    {cord_json("obj-1", 0, "obj-2", 0), cord_json("obj-2", 0, "obj-3", 0)}));

TEST_F(Loading, APatcherFileOpensByNameAndItsLoadBangRuns)
{
    write("zunchain.zunpat", k_chain);
    search();
    long err = -1;
    t_object *p = keep(nameload("zunchain", 0, nullptr, 0, &err));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(err, 0);
    EXPECT_TRUE(ispatcher(p));
    EXPECT_EQ(jpatcher_getcount((t_jpatcher *)p), 3);
    EXPECT_EQ(messages(), (std::vector<std::string>{"first bang", "second bang"}));
    EXPECT_EQ(jpatcher_get_name((t_jpatcher *)p), gensym("zunchain"));
}

TEST_F(Loading, DropsAndMemoryLoadTheSameWay)
{
    write("zunchain.zunpat", k_chain);
    search();
    EXPECT_EQ(dropload("zunchain.zunpat", rootid), 1);
    EXPECT_EQ(messages(), (std::vector<std::string>{"first bang", "second bang"}));
    // The dropped patcher is a document the test program cannot close by
    // name; the memory load is freed here.
    relay_log().clear();
    std::string text = k_chain;
    keep(lowload_jpatcher_frombuffer(text.c_str(), (long)text.size()));
    EXPECT_EQ(messages(), (std::vector<std::string>{"first bang", "second bang"}));
}

// What an "opened" object's outlet sends, as text.
struct Heard {
    t_object ob;
};

std::vector<std::string> &heard()
{
    static std::vector<std::string> lines;
    return lines;
}

void heard_anything(Heard *, t_symbol *s, long argc, t_atom *argv)
{
    heard().push_back(std::string(s->s_name) + (argc > 0 ? std::string(" ") + atom_getsym(argv)->s_name : ""));
}

t_class *heard_class()
{
    static t_class *c = [] {
        t_class *k = class_new("zunloadingheard", nullptr, nullptr, sizeof(Heard), nullptr, 0);
        class_addmethod(k, (method)heard_anything, "anything", ATOMTYPE_GIMME, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

// A dropped text that is no patcher goes to the "opened" objects of its type.
TEST_F(Loading, ADroppedTextThatIsNoPatcherReachesTheOpenedObjects)
{
    write("notes.txt", "these are notes, not a patcher\n");
    t_atom type;
    atom_setsym(&type, gensym("TEXT"));
    auto *opened = (t_object *)newinstance(gensym("opened"), 1, &type);
    ASSERT_NE(opened, nullptr);
    auto *ear = (t_object *)object_alloc(heard_class());
    outlet_add(outlet_nth(opened, 1), ear);
    heard().clear();
    {
        ConsoleCapture quiet;   // the text reader says why it is no patcher
        EXPECT_EQ(dropload("notes.txt", rootid), 1);
    }
    sched_dequeue();
    EXPECT_EQ(heard(), (std::vector<std::string>{"symbol notes.txt"}));
    object_free(opened);
    object_free(ear);
}

// Windows of a window class of the test's own: each shows a patcher through
// its owner's "filepath" and "patcher".
struct ShownIn {
    t_object ob;
    t_symbol *filepath;
    t_object *patcher;
};

std::vector<t_object *> s_owners;

long windows_iterate(void *, long (*fn)(t_object *, void *, t_object *), void *value)
{
    for (auto it = s_owners.rbegin(); it != s_owners.rend(); ++it)
        if (long r = fn(*it, value, nullptr))
            return r;
    return 0;
}

t_class *shownin_class()
{
    static t_class *c = [] {
        t_class *k = class_new("zunloadingshownin", nullptr, nullptr, sizeof(ShownIn), nullptr, 0);
        class_addattr(k, (t_object *)attr_offset_new("filepath", gensym("symbol"), 0, nullptr, nullptr,
                                                     offsetof(ShownIn, filepath)));
        class_addattr(k, (t_object *)attr_offset_new("patcher", gensym("object"), 0, nullptr, nullptr,
                                                     offsetof(ShownIn, patcher)));
        class_register(gensym("nobox"), k);
        t_class *windows = class_new("jwind", nullptr, nullptr, sizeof(t_object), nullptr, 0);
        class_addmethod(windows, (method)windows_iterate, "iterate", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), windows);
        return k;
    }();
    return c;
}

// A load that may reuse an open window of the file brings that patcher
// back; one that may not loads the file again. The window class lasts for
// the process, so this runs in one of its own.
TEST_F(Loading, AFileShownInAWindowIsReusedWhenTheLoadAllowsIt)
{
    write("zunchain.zunpat", k_chain);
    search();
    expect_in_fresh_process([this] {
        long err = -1;
        t_object *open = keep(nameload("zunchain", 0, nullptr, 0, &err));
        ASSERT_NE(open, nullptr);
        auto *window = (ShownIn *)object_alloc(shownin_class());
        window->filepath = object_attr_getsym(open, gensym("filepath"));
        window->patcher = open;
        s_owners = {(t_object *)window};
        err = -1;
        EXPECT_EQ(nameload_unique("zunchain", 0, nullptr, 0, 1, &err), open);
        EXPECT_EQ(err, 0);
        t_object *again = keep(nameload_unique("zunchain", 0, nullptr, 0, 0, &err));
        EXPECT_NE(again, nullptr);
        EXPECT_NE(again, open);
        window->filepath = gensym("elsewhere.zunpat");
        t_object *third = keep(nameload_unique("zunchain", 0, nullptr, 0, 1, &err));
        EXPECT_NE(third, open);
    });
}

// A plug-in that makes a patcher from memory with an extension prototype
// hands every patcher of the tree the entries marked to be passed on (flag
// 0x200), and the root also those that are not.
TEST_F(Loading, APatcherFromMemoryTakesItsExtensionPrototype)
{
    constexpr long k_passedon = 0x200;
    t_object *shared = (t_object *)hashtab_new(0);
    t_object *rootonly = (t_object *)hashtab_new(0);
    t_hashtab *prototype = hashtab_new(0);
    hashtab_storeflags(prototype, gensym("zunshared"), shared, ITEMFLAG_KEEP | k_passedon);
    hashtab_storeflags(prototype, gensym("zunrootonly"), rootonly, ITEMFLAG_KEEP);
    std::string inner = patcher_json({newobj_json("obj-1", "zunrelay inner")});
    std::string text = patcher_file(patcher_json({newobj_json("obj-1", "p inner", 10, 10, R"(, "patcher": )" + inner)}));
    t_object *p = keep(lowload_jpatcher_frombuffer_withobexprototype(text.c_str(), (long)text.size(), prototype));
    ASSERT_NE(p, nullptr);
    t_object *sub = jbox_get_object(jpatcher_getboxfromid((t_jpatcher *)p, gensym("obj-1")));
    ASSERT_TRUE(sub && ispatcher(sub));
    t_object *found = nullptr;
    EXPECT_EQ(object_obex_lookup(p, gensym("zunshared"), &found), ERR_NONE);
    EXPECT_EQ(found, shared);
    found = nullptr;
    EXPECT_EQ(object_obex_lookup(p, gensym("zunrootonly"), &found), ERR_NONE);
    EXPECT_EQ(found, rootonly);
    found = nullptr;
    EXPECT_EQ(object_obex_lookup(sub, gensym("zunshared"), &found), ERR_NONE);
    EXPECT_EQ(found, shared);
    EXPECT_NE(object_obex_lookup(sub, gensym("zunrootonly"), &found), ERR_NONE);
    object_free(p);
    m_loaded.clear();
    object_free(prototype);
    object_free(shared);
    object_free(rootonly);
}

// A collective of the chain: once as an "init*" patcher that also opens at
// load, once as the top-level patcher, and once as a file nothing opens.
void write_collective(const std::string &name, short path)
{
    t_xpcoll *w = nullptr;
    ASSERT_EQ(xpcoll_beginwrite(name.c_str(), path, &w), 0);
    t_handle h = sysmem_newhandle((long)k_chain.size());
    std::copy(k_chain.begin(), k_chain.end(), *h);
    xpcoll_addhandle(w, h, "init*chain.json", FOURCC('T', 'E', 'X', 'T'), 0, 0, XPCENTRY_FLAG_OPEN, 0);
    xpcoll_addhandle(w, h, "zunchain.json", FOURCC('J', 'S', 'O', 'N'), 0, 0,
                     XPCENTRY_FLAG_OPEN | XPCENTRY_FLAG_TOPLEVEL, 0);
    xpcoll_addhandle(w, h, "spare.json", FOURCC('J', 'S', 'O', 'N'), 0, 0, 0, 0);
    sysmem_freehandle(h);
    ASSERT_EQ(xpcoll_endwrite(w), 0);
    freeobject(&w->c_ob);
}

TEST_F(Loading, ACollectiveOpensItsPatchersOnceWhenDroppedOrNamed)
{
    write_collective("zunchains.znf", rootid);
    const std::vector<std::string> twice = {"first bang", "second bang", "first bang", "second bang"};
    EXPECT_EQ(dropload("zunchains.znf", rootid), 1);
    EXPECT_EQ(messages(), twice);
    relay_log().clear();
    search();
    long err = -1;
    nameload("zunchains.znf", 0, nullptr, 0, &err);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(messages(), twice);
}

void keep_loaded(void *client, t_xpcoll *, void *patcher)
{
    static_cast<std::vector<void *> *>(client)->push_back(patcher);
}

TEST_F(Loading, AnAbstractionInsideACollectiveLoadsFromIt)
{
    std::string abs = patcher_file(patcher_json({newobj_json("obj-1", "loadbang"),
                                                 newobj_json("obj-2", "zunrelay inside #1", 10, 60)},
                                                {cord_json("obj-1", 0, "obj-2", 0)}));
    std::string host = patcher_file(patcher_json({newobj_json("obj-1", "zuninnerabs 5")}));
    t_xpcoll *w = nullptr;
    ASSERT_EQ(xpcoll_beginwrite("zunnest.znf", rootid, &w), 0);
    for (auto [name, text, flags] : {std::tuple{"zuninnerabs.zunpat", abs, 0L},
                                     std::tuple{"zunouter.zunpat", host, (long)XPCENTRY_FLAG_OPEN}}) {
        t_handle h = sysmem_newhandle((long)text.size());
        std::copy(text.begin(), text.end(), *h);
        xpcoll_addhandle(w, h, name, FOURCC('J', 'S', 'O', 'N'), 0, 0, flags, 0);
        sysmem_freehandle(h);
    }
    ASSERT_EQ(xpcoll_endwrite(w), 0);
    freeobject(&w->c_ob);

    // The abstraction is nowhere on disk: only the open collective has it.
    t_xpcoll *x = xpcoll_open("zunnest.znf", rootid, FOURCC('z', 'n', '@', 'c'), 0, 0, nullptr);
    ASSERT_NE(x, nullptr);
    xpcoll_setclientcallback(x, &m_loaded, keep_loaded);
    xpcoll_load(x, 0, nullptr);
    ASSERT_EQ(m_loaded.size(), 1u);
    ASSERT_NE(m_loaded[0], nullptr);
    EXPECT_EQ(messages(), std::vector<std::string>{"inside bang"});
}

TEST_F(Loading, MissingFilesAndBrokenTextsAreReported)
{
    ConsoleCapture cap;
    long err = 0;
    EXPECT_EQ(nameload("zunnosuchpatcher", 0, nullptr, 0, &err), nullptr);
    EXPECT_EQ(err, -1);
    write("zunbroken.zunpat", R"({"patcher": {"boxes": [)");
    search();
    EXPECT_EQ(keep(fileload("zunbroken.zunpat", rootid)), nullptr);
    EXPECT_GE(cap.count(k_error), 1u);
    EXPECT_TRUE(relay_log().empty());
}

TEST_F(Loading, AnAbstractionTakesItsArgumentsWithNumberingAndPadding)
{
    write("zunabs.zunpat", patcher_file(patcher_json(
                             {newobj_json("obj-1", "loadbang"), newobj_json("obj-2", "zunrelay abs #1 #2 #0", 10, 60)},
                             {cord_json("obj-1", 0, "obj-2", 0)})));
    write("zunhost.zunpat", patcher_file(patcher_json(
                              {newobj_json("obj-1", "zunabs 7"), newobj_json("obj-2", "zunabs 8 nine", 10, 60)})));
    search();
    long err = -1;
    auto *host = (t_jpatcher *)keep(nameload("zunhost", 0, nullptr, 0, &err));
    ASSERT_NE(host, nullptr);
    std::vector<std::string> args;
    for (const char *id : {"obj-1", "obj-2"}) {
        t_jbox *b = jpatcher_getboxfromid(host, gensym(id));
        ASSERT_TRUE(b && b->b_heldobject && ispatcher(b->b_heldobject)) << id;
        auto *abs = (t_jpatcher *)b->b_heldobject;
        t_jbox *relay = jpatcher_getboxfromid(abs, gensym("obj-2"));
        ASSERT_TRUE(relay && relay->b_heldobject) << id;
        args.push_back(relay_args(relay->b_heldobject));
    }
    // "#0" is a number of its own for each abstraction, from 1000 up; a
    // missing argument is 0.
    ASSERT_EQ(args.size(), 2u);
    long n1 = 0, n2 = 0;
    ASSERT_EQ(std::sscanf(args[0].c_str(), "abs 7 0 %ld", &n1), 1) << args[0];
    ASSERT_EQ(std::sscanf(args[1].c_str(), "abs 8 nine %ld", &n2), 1) << args[1];
    EXPECT_GE(n1, 1000);
    EXPECT_NE(n1, n2);
    // Both abstractions fired their load-bang objects, after the load.
    EXPECT_EQ(messages(), (std::vector<std::string>{"abs bang", "abs bang"}));
}

TEST_F(Loading, APatcherThatLoadsItselfIsRefused)
{
    write("zunself.zunpat", patcher_file(patcher_json({newobj_json("obj-1", "zunself")})));
    search();
    ConsoleCapture cap;
    long err = -1;
    auto *p = (t_jpatcher *)keep(nameload("zunself", 0, nullptr, 0, &err));
    ASSERT_NE(p, nullptr);
    t_jbox *b = jpatcher_getboxfromid(p, gensym("obj-1"));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->b_bogus, 1);
    EXPECT_TRUE(cap.mentions(k_error, "patcher attempting to load itself: ")) << cap.last_text();
    EXPECT_TRUE(cap.contains(k_error, "perhaps you have mistakenly named a patcher file the same name as an object "
                                     "it contains. this is not permitted."));
}

TEST_F(Loading, AnOldFormatPatcherRunsAsTheSamePatcherInJson)
{
    // The chain above in the old text format: boxes are numbered from the
    // newest (0) back.
    write("zunchain.zunpat", k_chain);
    write("zunoldchain.txt", "zun v2;\n#N vpatcher 10 10 200 200;\n"
                             "#P newex 10 10 60 196617 loadbang;\n"
                             "#P newex 10 60 60 196617 zunrelay first;\n"
                             "#P newex 10 90 60 196617 zunrelay second;\n"
                             "#P connect 2 0 1 0;\n#P connect 1 0 0 0;\n#P pop;\n");
    search();
    long err = -1;
    ASSERT_NE(keep(nameload("zunchain", 0, nullptr, 0, &err)), nullptr);
    const std::vector<std::string> from_json = relay_log();
    ASSERT_FALSE(from_json.empty());
    relay_log().clear();
    ConsoleCapture cap;
    ASSERT_NE(keep(lowload_type("zunoldchain.txt", rootid, FOURCC('T', 'E', 'X', 'T'), 0, nullptr, 0)), nullptr)
        << cap.last_text();
    EXPECT_EQ(relay_log(), from_json);
    EXPECT_EQ(messages(), (std::vector<std::string>{"first bang", "second bang"}));
}

TEST_F(Loading, OldFormatTextFilesOpenAsPatchers)
{
    write("zunold.txt", "zun v2;\n#N vpatcher 10 10 200 200;\n#P pop;\n");
    search();
    ConsoleCapture cap;
    t_object *loaded = keep(lowload_type("zunold.txt", rootid, FOURCC('T', 'E', 'X', 'T'), 0, nullptr, 0));
    ASSERT_NE(loaded, nullptr);
    EXPECT_STREQ(object_classname(loaded)->s_name, "jpatcher");
    EXPECT_FALSE(cap.mentions(k_error, "zunold.txt")) << cap.last_text();
}

// Opening and closing a patcher, in either format, leaves nothing behind:
// after a warm-up, a thousand more of each leave the same live objects,
// small blocks, symbols and process-heap bytes. The fixtures hold object
// boxes, cords and a subpatcher. The warm-up first lets more than 10,000
// patchers go, since the registry takes a patcher's unique name again only
// after that many went (until then each name is a new symbol, and may be
// the first in its slot of the registry's table); then it opens each
// fixture a few times.
TEST_F(Loading, OpeningAndClosingPatchersLeavesTheHeapsAsTheyWere)
{
    const std::string inner = patcher_json({newobj_json("obj-1", "+ 2"), newobj_json("obj-2", "- 1", 10, 60)},
                                           {cord_json("obj-1", 0, "obj-2", 0)});
    const std::string json = patcher_file(patcher_json(
        {newobj_json("obj-1", "loadbang"), newobj_json("obj-2", "+ 1", 10, 60), newobj_json("obj-3", "t b i", 10, 90),
         newobj_json("obj-4", "p inner", 100, 10, R"(, "patcher": )" + inner)},
        {cord_json("obj-1", 0, "obj-2", 0), cord_json("obj-2", 0, "obj-3", 0)}));
    const std::string old = "#N vpatcher 10 10 400 400;\n#P newex 10 10 50 196617 loadbang;\n"
                            "#P newex 10 40 50 196617 + 1;\n#P newex 10 70 50 196617 t b i;\n"
                            "#N vpatcher 20 20 200 200;\n#P newex 10 10 50 196617 + 2;\n#P newex 10 40 50 196617 - 1;\n"
                            "#P connect 1 0 0 0;\n#P pop;\n"
                            "#P newobj 100 10 50 196617 p inner;\n#P connect 3 0 2 0;\n#P connect 2 0 1 0;\n"
                            "#P pop;\n";
    write("zunkept.json", json);
    write("zunkept.txt", old);
    struct Fixture {
        const char *file;
        t_fourcc type;
    } fixtures[] = {{"zunkept.json", FOURCC('J', 'S', 'O', 'N')}, {"zunkept.txt", FOURCC('T', 'E', 'X', 'T')}};
    auto open_and_close = [&](const Fixture &f) {
        void *x = lowload_type(f.file, rootid, f.type, 0, nullptr, 0);
        ASSERT_NE(x, nullptr) << f.file;
        ASSERT_EQ(jpatcher_getcount((t_jpatcher *)x), 4) << f.file;
        object_free(x);
        sched_dequeue();
    };
    ConsoleCapture quiet;
    for (int i = 0; i < 10100; i++)
        object_free(object_new(gensym("nobox"), gensym("jpatcher")));
    for (int i = 0; i < 20; i++)
        for (const Fixture &f : fixtures)
            open_and_close(f);
    const t_heapstats before = heapstats_get();
    const size_t heap_before = mallinfo2().uordblks;
    for (int i = 0; i < 1000; i++)
        for (const Fixture &f : fixtures)
            open_and_close(f);
    const t_heapstats after = heapstats_get();
    const size_t heap_after = mallinfo2().uordblks;
    EXPECT_EQ(after.objects, before.objects);
    EXPECT_EQ(after.smallbytes, before.smallbytes);
    EXPECT_EQ(after.symbols, before.symbols);
    EXPECT_EQ(heap_after, heap_before);
    EXPECT_FALSE(quiet.mentions(k_error, "")) << quiet.last_text();
}

// The window walk lasts as long as the process (a class of its own).
TEST_F(Loading, AFileShownInAWindowIsReusedOnlyWhereAsked)
{
    write("zunchain.zunpat", k_chain);
    search();
    expect_in_fresh_process([this] {
        WindowStandIn windows;
        ASSERT_TRUE(windows.ours());
        t_object *first = keep(fileload_unique("zunchain.zunpat", rootid, 0, 1));
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(loader_findtoplevelwindow("zunchain.zunpat", rootid), nullptr);   // not shown yet
        windows.show(first);
        relay_log().clear();
        EXPECT_EQ(loader_findtoplevelwindow("zunchain.zunpat", rootid), first);
        EXPECT_EQ(fileload_unique("zunchain.zunpat", rootid, 0, 1), first);
        EXPECT_EQ(stringload_unique("zunchain", 1), first);
        long err = -1;
        EXPECT_EQ(nameload_unique("zunchain", 0, nullptr, 0, 1, &err), first);
        EXPECT_TRUE(messages().empty());   // nothing loaded again
        t_object *second = keep(fileload("zunchain.zunpat", rootid));
        ASSERT_NE(second, nullptr);
        EXPECT_NE(second, first);
        EXPECT_EQ(messages(), (std::vector<std::string>{"first bang", "second bang"}));
    });
}

} // namespace
