// The browsing history: visits and their entries, the back-forward stack,
// "gethistory", and history files written and read in the history folder.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../../support/console_capture.h"
#include "../../support/test_folder.h"
#include "core/files/search/pathlist.h"
#include "core/kernel/containers/linklist.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/web/jweb_history.h"

namespace {

// Messages sent by the history, one line per message. The callback is a plain function and its
// owner is null here, so what it records goes to a global that SetUp clears.
std::vector<std::string> s_sent;

void record(void *owner, t_symbol *msg, long ac, t_atom *av)
{
    std::string line = msg->s_name;
    // Long atoms become decimal text; other types are read as symbols, so a message with a float
    // would need a case of its own.
    for (long i = 0; i < ac; i++)
        line += " " + (av[i].a_type == ATOMTYPE_LONG ? std::to_string(atom_getlong(&av[i]))
                                                      : std::string(atom_getsym(&av[i])->s_name));
    s_sent.push_back(line);
}

class JwebHistory : public TestFolder {
protected:
    void SetUp() override
    {
        TestFolder::SetUp();
        jweb_history_state_init(&h, nullptr, record);
        s_sent.clear();
    }
    void TearDown() override { jweb_history_state_free(&h); }

    void visit(const char *address) { jweb_history_add(&h, address, gensym("T")); }
    std::vector<std::string> stack() const
    {
        std::vector<std::string> out;
        for (long i = 0; i < linklist_getsize(h.stack); i++)
            out.push_back(((t_symbol *)linklist_getindex(h.stack, i))->s_name);
        return out;
    }
    // Reads a written history file in binary, so that the comparison is byte for byte.
    // XDG_DATA_HOME must be set, because a std::string cannot be built from a null pointer.
    static std::string history_file(const char *name)
    {
        std::ifstream in(std::string(getenv("XDG_DATA_HOME")) + "/Zun/Tandrel/" + name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static void command(t_jweb_history_state *x, void (*fn)(t_jweb_history_state *, t_symbol *, long, t_atom *),
                        const char *name)
    {
        t_atom a;
        atom_setsym(&a, gensym(name));
        fn(x, nullptr, 1, &a);
    }

    t_jweb_history_state h;
};

TEST_F(JwebHistory, ASecondVisitCountsTwoAndMovesToTheFront)
{
    visit("http://a.org/x");
    visit("http://b.org/y");
    // The existing entry is reused: its count rises, its title is replaced, and the list does not
    // grow.
    t_jweb_history *e = jweb_history_add(&h, "http://a.org/x", gensym("again"));
    EXPECT_EQ(2, e->views);
    EXPECT_EQ(gensym("again"), e->title);
    EXPECT_EQ(e, linklist_getindex(h.list, 0));
    EXPECT_EQ(2, linklist_getsize(h.list));
}

TEST_F(JwebHistory, SiteRootsGetASlashOnACopy)
{
    // Just the address without a path gains a slash; the others already have one after the host.
    struct Case {
        const char *address, *recorded;
    } cases[] = {
        {"http://host", "http://host/"},
        {"http://host/", "http://host/"},
        {"http://host/page", "http://host/page"},
        {"http://host/a/b", "http://host/a/b"},
    };
    for (const Case &k : cases) {
        char text[32];   // exactly as long as the caller's own text: no room to append
        strcpy(text, k.address);
        t_jweb_history *e = jweb_history_add(&h, text, nullptr);
        EXPECT_STREQ(k.recorded, e->url->s_name);
        EXPECT_STREQ(k.address, text);
    }
    EXPECT_EQ(nullptr, jweb_history_add(&h, "", nullptr));
}

TEST_F(JwebHistory, VisitingAfterStepsBackDropsTheNewerPages)
{
    visit("http://one.org/");
    visit("http://two.org/");
    visit("http://three.org/");
    // The stack holds the newest page at index 0, and position is the index of the page shown.
    // After three visits, two steps back move position from 0 to 2; a third returns null and
    // leaves it there.
    EXPECT_EQ(gensym("http://two.org/"), jweb_history_back(&h));
    EXPECT_EQ(gensym("http://one.org/"), jweb_history_back(&h));
    EXPECT_EQ(0, jweb_history_canback(&h, nullptr));
    EXPECT_EQ(1, jweb_history_canforward(&h, nullptr));
    EXPECT_EQ(nullptr, jweb_history_back(&h));
    EXPECT_EQ(2, h.position);
    // Position is 2, so the entries at 0 and 1 are dropped, one.org becomes the front, and
    // four.org goes in before it.
    visit("http://four.org/");
    EXPECT_EQ((std::vector<std::string>{"http://four.org/", "http://one.org/"}), stack());
    EXPECT_EQ(0, jweb_history_canforward(&h, nullptr));
    EXPECT_EQ(nullptr, jweb_history_forward(&h));
}

TEST_F(JwebHistory, APageReachedByBackIsNotPushedAgain)
{
    visit("http://one.org/");
    visit("http://two.org/");
    t_symbol *back = jweb_history_back(&h);
    // With push at 0 the next add counts the visit but leaves the stack and position alone, then
    // sets push back to 1 for ordinary visits.
    h.push = 0;   // the box clears the flag before it loads the address
    t_jweb_history *e = jweb_history_add(&h, back->s_name, nullptr);
    EXPECT_EQ(2, e->views);
    EXPECT_EQ((std::vector<std::string>{"http://two.org/", "http://one.org/"}), stack());
    EXPECT_EQ(1, h.position);
    EXPECT_EQ(1, h.push);
}

TEST_F(JwebHistory, GetHistorySendsEachEntryThenDone)
{
    // An empty history sends nothing at all, not even the closing done.
    jweb_history_get(&h);
    EXPECT_TRUE(s_sent.empty());
    visit("http://a.org/");
    visit("http://b.org/");
    auto *first = (t_jweb_history *)linklist_getindex(h.list, 0);
    // Times are unsigned 32-bit values but go out as signed ones: 0xB0000000 is sent as
    // -1342177280.
    first->last_access = 0xB0000000u;
    jweb_history_get(&h);
    ASSERT_EQ(3u, s_sent.size());
    EXPECT_EQ("history http://b.org/ T 1 " + std::to_string((int32_t)0xB0000000u), s_sent[0]);
    EXPECT_EQ("history done", s_sent[2]);
}

TEST_F(JwebHistory, SortPutsTheOldestFirst)
{
    visit("http://a.org/");
    visit("http://b.org/");
    visit("http://c.org/");
    // Two of these times have the top bit set. Compared as signed numbers they would be negative
    // and sort before 5; as unsigned ones the order is b, a, c.
    uint32_t times[] = {0xF0000000u, 5, 0x80000000u};   // c, b, a
    for (long i = 0; i < 3; i++)
        ((t_jweb_history *)linklist_getindex(h.list, i))->last_access = times[i];
    jweb_history_sort(&h);
    EXPECT_EQ(gensym("http://b.org/"), ((t_jweb_history *)linklist_getindex(h.list, 0))->url);
    EXPECT_EQ(gensym("http://c.org/"), ((t_jweb_history *)linklist_getindex(h.list, 2))->url);
}

TEST_F(JwebHistory, FilesAreWrittenByteForByteAndReadBackWithTheirCounts)
{
    visit("http://a.org/x?p=1&q=\"2\"");
    visit("http://b.org/");
    auto *b = (t_jweb_history *)linklist_getindex(h.list, 0);
    auto *a = (t_jweb_history *)linklist_getindex(h.list, 1);
    b->views = 3;
    b->last_access = 0xC0000000u;
    a->last_access = 1000;
    // A file of that name elsewhere on the search path is not the one written.
    std::ofstream(root + "/jweb_documentation_history.xml") << "<other />";
    // Putting the test folder on the search path makes the other file findable, so a write that
    // looked its name up there would hit the wrong file.
    path_addsearchpath(rootid, 0);
    command(&h, jweb_history_write, "_documentation");
    path_removepath(rootid);
    std::string expected = "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>\n\n"
                           "<jweb_history>\n"
                           "\t<history_entry url=\"http://b.org/\" title=\"T\" views=\"3\" last_access=\"-1073741824\" />\n"
                           "\t<history_entry url=\"http://a.org/x?p=1&amp;q=&quot;2&quot;\" title=\"T\" views=\"1\" "
                           "last_access=\"1000\" />\n"
                           "</jweb_history>\n";
    EXPECT_EQ(expected, history_file("jweb_documentation_history.xml"));

    t_jweb_history_state back;
    jweb_history_state_init(&back, nullptr, nullptr);
    visit("http://started.org/");   // reading adds to a list that visits have started
    // 2000 lies between the times of a.org (1000) and b.org, so this entry has to end in the
    // middle: reading sorts the merged list with the oldest first.
    jweb_history_add(&back, "http://started.org/", nullptr)->last_access = 2000;
    command(&back, jweb_history_read, "_documentation");
    ASSERT_EQ(3, linklist_getsize(back.list));
    auto *oldest = (t_jweb_history *)linklist_getindex(back.list, 0);
    auto *newest = (t_jweb_history *)linklist_getindex(back.list, 2);
    EXPECT_EQ(gensym("http://a.org/x?p=1&q=\"2\""), oldest->url);
    EXPECT_EQ(gensym("http://b.org/"), newest->url);
    EXPECT_EQ(3, newest->views);
    // The file's -1073741824 is read back as the same 32 bits.
    EXPECT_EQ(0xC0000000u, newest->last_access);
    jweb_history_state_free(&back);
}

TEST_F(JwebHistory, BadNamesAndFilesAreRefusedWithTheBoxErrors)
{
    visit("http://a.org/");
    // An ofstream does not create folders, so this call must come before the file is written.
    ASSERT_NE(0, jweb_history_getpath());   // makes the history folder
    std::ofstream(std::string(getenv("XDG_DATA_HOME")) + "/Zun/Tandrel/other.xml") << "<other />";
    // The first two names are refused for leading out of the folder, the third has no file, and
    // the last file exists but has another root element.
    struct Case {
        const char *name, *error;
    } cases[] = {
        {"../escape.xml", "../escape.xml is not a file name in the history folder"},
        {"/tmp/abs.xml", "/tmp/abs.xml is not a file name in the history folder"},
        {"missing.xml", "could not find specified history file"},
        {"other.xml", "not a jweb_history file"},
    };
    for (const Case &k : cases) {
        // A new capture per case keeps earlier errors out, so index 0 is this case's message.
        ConsoleCapture console;
        command(&h, jweb_history_read, k.name);
        ASSERT_FALSE(console.texts(1).empty()) << k.name;
        EXPECT_EQ(k.error, console.texts(1)[0]) << k.name;
    }
    // None of the refused reads may touch the entry already there.
    EXPECT_EQ(1, linklist_getsize(h.list));
}

} // namespace
