// The start-up document read ahead: the reader takes the parse of the very
// file it opens, unchanged since; another file, a changed file, text that
// does not parse and a pipe are read by the reader itself, which reports as
// it always does.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "console_capture.h"
#include "core/documents/jpatcher_preparse.h"
#include "core/documents/lowload.h"
#include "core/kernel/containers/dictionary.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "patcher_fixtures.h"
#include "relay_class.h"
#include "test_folder.h"
#include "tick_standin.h"

namespace {

// A load-bang into a relay that says the word.
std::string chain(const std::string &word)
{
    return R"({"patcher": )" +
           patcher_json({newobj_json("obj-1", "loadbang"), newobj_json("obj-2", "zunrelay " + word, 10, 60)},
                        {cord_json("obj-1", 0, "obj-2", 0)}) +
           "}";
}

class Preparse : public TestFolder {
protected:
    void SetUp() override
    {
        TestFolder::SetUp();
        relay_class();
        relay_log().clear();
        jpatcher_preparse_kernelready();
    }
    void TearDown() override
    {
        jpatcher_preparse_discard();
        for (void *p : m_loaded)
            object_free(p);
    }
    std::string write(const std::string &name, const std::string &text)
    {
        std::ofstream(root + "/" + name) << text;
        return root + "/" + name;
    }
    // What the document's load said through its relays.
    std::vector<std::string> load(const char *name)
    {
        relay_log().clear();
        if (void *x = fileload(name, rootid))
            m_loaded.push_back(x);
        std::vector<std::string> said;
        for (const std::string &line : relay_log())
            if (line.find(" loadbang ") == std::string::npos)
                said.push_back(line);
        return said;
    }
    bool has_patcher(t_dictionary *d) { return d && dictionary_hasentry(d, gensym("patcher")); }
    TickStandIn m_tick;
    std::vector<void *> m_loaded;
};

TEST_F(Preparse, TheReaderTakesTheParseOfTheFileItOpens)
{
    std::string doc = write("zundoc.zunpat", chain("first"));
    std::vector<std::string> plain = load("zundoc.zunpat");
    ASSERT_FALSE(plain.empty());
    jpatcher_preparse_start(doc.c_str());
    EXPECT_EQ(load("zundoc.zunpat"), plain);
    // Taken by that load: nothing is left for another.
    EXPECT_EQ(jpatcher_preparse_take("zundoc.zunpat", rootid), nullptr);
}

TEST_F(Preparse, AnotherFileLeavesTheParseForItsOwnFile)
{
    std::string doc = write("zundoc.zunpat", chain("first"));
    write("zunother.zunpat", chain("other"));
    jpatcher_preparse_start(doc.c_str());
    EXPECT_EQ(jpatcher_preparse_take("zunother.zunpat", rootid), nullptr);
    t_dictionary *d = jpatcher_preparse_take("zundoc.zunpat", rootid);
    EXPECT_TRUE(has_patcher(d));
    if (d)
        object_free(d);
}

TEST_F(Preparse, AChangedFileIsLoadedAsItIsNow)
{
    std::string doc = write("zundoc.zunpat", chain("first"));
    jpatcher_preparse_start(doc.c_str());
    // Most likely read by now; either way the load must see the new text.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    write("zundoc.zunpat", chain("changed"));
    struct timespec times[2] = {{0, UTIME_OMIT}, {1234567890, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, doc.c_str(), times, 0), 0);
    std::vector<std::string> said = load("zundoc.zunpat");
    ASSERT_FALSE(said.empty());
    EXPECT_NE(said.front().find("changed"), std::string::npos) << said.front();
}

TEST_F(Preparse, TextsThatDoNotLoadAreReportedByTheReaderAsWithoutIt)
{
    for (const char *text : {R"({"patcher": {"boxes": [)", "  \n", "[1, 2]"}) {
        SCOPED_TRACE(text);
        write("zunbroken.zunpat", text);
        std::vector<std::string> plain;
        {
            ConsoleCapture cap;
            EXPECT_EQ(fileload("zunbroken.zunpat", rootid), nullptr);
            plain = cap.texts();
        }
        EXPECT_FALSE(plain.empty());
        jpatcher_preparse_start((root + "/zunbroken.zunpat").c_str());
        ConsoleCapture cap;
        EXPECT_EQ(fileload("zunbroken.zunpat", rootid), nullptr);
        EXPECT_EQ(cap.texts(), plain);
        jpatcher_preparse_discard();   // the capture ends after the thread
    }
}

TEST_F(Preparse, APipeIsNotWaitedFor)
{
    std::string pipe = root + "/zunpipe.zunpat";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    jpatcher_preparse_start(pipe.c_str());
    EXPECT_EQ(jpatcher_preparse_take("zunpipe.zunpat", rootid), nullptr);
}

} // namespace
