// The command line: which texts name a file to open (quoted, padded,
// relative to the working folder) and open it as a dropped file, the line
// written for those that do not, and the copy kept for the remote-object
// server.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/shell/events/commandline.h"
#include "core/shell/startup.h"
#include "console_capture.h"
#include "patcher_fixtures.h"
#include "relay_class.h"
#include "test_folder.h"

namespace {

class CommandLineTest : public TestFolder {
protected:
    void SetUp() override
    {
        TestFolder::SetUp();
        relay_class();
        relay_log().clear();
        std::ofstream(root + "/my patch.zunpat")
            << R"({"patcher": )" + patcher_json({newobj_json("obj-1", "zunrelay opened")}) + "}";
        mkdir((root + "/folder").c_str(), 0755);
    }
};

// What the relay of "my patch.zunpat" logs when the file opens: its
// patcher's load-bang pass reached it.
const std::vector<std::string> k_opened = {"opened loadbang 1"};

TEST_F(CommandLineTest, TheWholeTextNamesOneExistingFile)
{
    struct Case {
        std::string text;
        bool opens;
        std::string output;
    };
    const Case cases[] = {
        {"/nope", false, "Zun: unable to open [/nope]\n"},
        {"", false, "Zun: unable to open []\n"},
        {"  \"/no such/file\"  ", false, "Zun: unable to open [/no such/file]\n"},
        {"a b", false, "Zun: unable to open [a b]\n"},
        {root + "/folder", false, "Zun: unable to open [" + root + "/folder]\n"},
        {"\"" + root + "/my patch.zunpat\"", true, ""},
        {" " + root + "/my patch.zunpat ", true, ""},
    };
    for (const Case &c : cases) {
        relay_log().clear();
        StdoutCapture out;
        EXPECT_EQ(zun_opencommandline(c.text.c_str()), c.opens ? 1 : 0) << c.text;
        EXPECT_EQ(out.text(), c.output) << c.text;
        EXPECT_EQ(relay_log(), c.opens ? k_opened : std::vector<std::string>{}) << c.text;
    }
}

TEST_F(CommandLineTest, ARelativeNameCountsFromTheWorkingFolder)
{
    char saved[4096];
    ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
    ASSERT_EQ(chdir(root.c_str()), 0);
    EXPECT_EQ(zun_opencommandline("my patch.zunpat"), 1);
    ASSERT_EQ(chdir(saved), 0);
    EXPECT_EQ(relay_log(), k_opened);
}

TEST(CommandLine, AGivenCommandLineIsKeptAndWrittenOut)
{
    StdoutCapture out;
    zun_savecommandline("");
    EXPECT_EQ(g_zunapp_commandline, nullptr);
    zun_savecommandline("/a/b.zunpat");
    ASSERT_NE(g_zunapp_commandline, nullptr);
    EXPECT_STREQ(g_zunapp_commandline, "/a/b.zunpat");
    EXPECT_EQ(g_zunapp_nocmdline, 0);
    EXPECT_EQ(out.text(), "cmd line /a/b.zunpat\n");
}

} // namespace
