// Start-up folders: every patcher of a start-up folder found on the search
// path loads and runs its load-bang pass; other items are passed over.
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
        // The base class goes first, because the test builds on root and rootid.
        TestFolder::SetUp();
        relay_class();
        // The log is shared, so lines left by an earlier test would be counted here.
        relay_log().clear();
    }
    // Takes back the search path entry the test adds, or later tests would search this folder too.
    void TearDown() override { path_removepath(rootid); }
};

TEST_F(StartupFolder, ItsPatchersLoadAndFireTheirLoadBangObjects)
{
    std::string folder = root + "/zunstartupitems";
    mkdir(folder.c_str(), 0755);
    // The tag goes into the relay's arguments, so the log line "one bang" tells which patcher
    // fired.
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
    // Sorted, as the test relies on no order in which a folder's files load.
    std::sort(bangs.begin(), bangs.end());
    EXPECT_EQ(bangs, (std::vector<std::string>{"one bang", "two bang"}));

    // Emptied first, so that a line here could come from nothing but the unknown folder.
    relay_log().clear();
    startup_load("zunnosuchstartupfolder");
    EXPECT_TRUE(relay_log().empty());
}

} // namespace
