// Start-up folders and the version word: every patcher of a start-up folder
// found on the search path loads and runs its load-bang pass; other items
// are passed over; version texts become the version word.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "core/files/search/pathlist.h"
#include "core/documents/startup_load.h"
#include "patcher_fixtures.h"
#include "relay_class.h"
#include "test_folder.h"

namespace {

class StartupFolder : public TestFolder {
protected:
    void SetUp() override
    {
        TestFolder::SetUp();
        relay_class();
        relay_log().clear();
    }
    void TearDown() override { path_removepath(rootid); }
};

TEST_F(StartupFolder, ItsPatchersLoadAndFireTheirLoadBangObjects)
{
    std::string folder = root + "/zunstartupitems";
    mkdir(folder.c_str(), 0755);
    for (const char *tag : {"one", "two"})
        std::ofstream(folder + "/" + tag + ".zunpat")
            << R"({"patcher": )"
            << patcher_json({newobj_json("obj-1", "loadbang"), newobj_json("obj-2", std::string("zunrelay ") + tag)},
                            {cord_json("obj-1", 0, "obj-2", 0)})
            << "}";
    std::ofstream(folder + "/notes.txt") << "not a patcher\n";
    path_addpath(rootid, 1, 0);   // the folder and its subfolders

    startup_load("zunstartupitems");
    std::vector<std::string> bangs;
    for (const std::string &line : relay_log())
        if (line.find(" bang") != std::string::npos)
            bangs.push_back(line);
    std::sort(bangs.begin(), bangs.end());
    EXPECT_EQ(bangs, (std::vector<std::string>{"one bang", "two bang"}));

    relay_log().clear();
    startup_load("zunnosuchstartupfolder");
    EXPECT_TRUE(relay_log().empty());
}

TEST(VersionWord, TextsBecomeVersionWords)
{
    struct Case {
        const char *text;
        long singleplay;
        short word;
    } cases[] = {
        {"8.6.2", 0, 8 * 256 + 6 * 16 + 2},
        {"8.6", 0, 8 * 256 + 6 * 16},
        {"7", 0, 7 * 256},
        {"8.1.12", 0, 8 * 256 + 1 * 16},   // a fix of 10 or more counts 0
        {"8.6.2b301", 0, 8 * 256 + 6 * 16 + 2},
        {"8.6.2", 1, 0x4000 + 8 * 256 + 6 * 16 + 2},
        {"beta", 0, 1120},
        {"", 0, 1120},
    };
    for (const Case &c : cases)
        EXPECT_EQ(zunversion_fromstring(c.text, c.singleplay), c.word) << c.text;
    EXPECT_EQ(zunversion_fromstring(nullptr, 0), 1120);
}

} // namespace
