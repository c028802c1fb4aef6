// The command line: which texts name a file to open (quoted, padded,
// relative to the working folder), the line written for those that do not,
// and the copy kept for the remote-object server.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/shell/commandline.h"
#include "core/shell/shell_seams.h"
#include "core/shell/startup.h"
#include "console_capture.h"
#include "test_folder.h"

namespace {

std::vector<std::string> g_opened;

// Always reports success, so when a case below returns 0, the text was turned down before the
// opener was reached.
long fake_dropload(const char *name, short)
{
    g_opened.push_back(name);
    return 1;
}

// The file name contains a space, so splitting the text at spaces would miss it. The folder is
// there to show that an existing path which is not a file is refused.
class CommandLineTest : public TestFolder {
protected:
    void SetUp() override
    {
        TestFolder::SetUp();
        previous_ = seam_dropload_set(fake_dropload);
        g_opened.clear();
        std::ofstream(root + "/my patch.zunpat") << "{}";
        mkdir((root + "/folder").c_str(), 0755);
    }
    void TearDown() override { seam_dropload_set(previous_); }
    t_dropload previous_ = nullptr;
};

TEST_F(CommandLineTest, TheWholeTextNamesOneExistingFile)
{
    struct Case {
        std::string text;
        std::string opened;   // "" when nothing opens
        std::string output;
    };
    // Outer spaces and quotes are stripped before the lookup and also from the message, while
    // inner spaces stay: "a b" is one name, not two. The opener receives the file's name without
    // its folder, though the text held a full path.
    const Case cases[] = {
        {"/nope", "", "Zun: unable to open [/nope]\n"},
        {"", "", "Zun: unable to open []\n"},
        {"  \"/no such/file\"  ", "", "Zun: unable to open [/no such/file]\n"},
        {"a b", "", "Zun: unable to open [a b]\n"},
        {root + "/folder", "", "Zun: unable to open [" + root + "/folder]\n"},
        {"\"" + root + "/my patch.zunpat\"", "my patch.zunpat", ""},
        {" " + root + "/my patch.zunpat ", "my patch.zunpat", ""},
    };
    for (const Case &c : cases) {
        g_opened.clear();
        // A new capture for each case, made before the call, so the output compared belongs to
        // that case alone.
        StdoutCapture out;
        EXPECT_EQ(zun_opencommandline(c.text.c_str()), c.opened.empty() ? 0 : 1) << c.text;
        EXPECT_EQ(out.text(), c.output) << c.text;
        EXPECT_EQ(g_opened, c.opened.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.opened});
    }
}

TEST_F(CommandLineTest, ARelativeNameCountsFromTheWorkingFolder)
{
    // The working folder belongs to the whole process, so it is restored before the test ends. The
    // call in between is checked with EXPECT, which carries on after a failure; an ASSERT there
    // would return with the folder still changed.
    char saved[4096];
    ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
    ASSERT_EQ(chdir(root.c_str()), 0);
    EXPECT_EQ(zun_opencommandline("my patch.zunpat"), 1);
    ASSERT_EQ(chdir(saved), 0);
    EXPECT_EQ(g_opened, std::vector<std::string>{"my patch.zunpat"});
}

TEST(CommandLine, AGivenCommandLineIsKeptAndWrittenOut)
{
    StdoutCapture out;
    // An empty command line leaves the pointer null and writes nothing: the output compared at the
    // end holds the second call's line alone.
    zun_savecommandline("");
    EXPECT_EQ(g_zunapp_commandline, nullptr);
    zun_savecommandline("/a/b.zunpat");
    ASSERT_NE(g_zunapp_commandline, nullptr);
    EXPECT_STREQ(g_zunapp_commandline, "/a/b.zunpat");
    EXPECT_EQ(g_zunapp_nocmdline, 0);
    EXPECT_EQ(out.text(), "cmd line /a/b.zunpat\n");
}

} // namespace
